// EntityRef: the 32-bit reference by which model records point at one
// another. Bits 0-2 the table kind (0 GEOMETRY, 1 ELEMENT, 2 FIGURE, 3 FIGURE
// as the end marker of its own item chain, 4 FLANGE), bit 3 a request flag,
// bits 4-15 an offset subtracted from the index (0 in every reference the
// model builds), bits 16-31 the record index. 0 is the null reference.
#pragma once

#include <cstdint>
#include <cstdio>

class EntityRef {
public:
    // The table kinds of bits 0-2.
    enum class Kind : int { Geometry = 0, Element = 1, Figure = 2, FigureEnd = 3, Flange = 4 };

    EntityRef() = default;
    // The index must fit 16 bits: a larger one is a programming error.
    EntityRef(int kind, std::int32_t index, int flag) { Set(kind, index, flag); }
    EntityRef(Kind kind, std::int32_t index, int flag) { Set(static_cast<int>(kind), index, flag); }

    EntityRef Set(int kind, std::int32_t index, int flag);
    static std::uint32_t Pack(int kind, std::int32_t index, int flag);
    // 0 makes the null reference; anything else is taken as it is.
    void Assign(std::uint32_t raw) { raw_ = raw; }
    EntityRef AssignRaw(std::uint32_t raw) {
        raw_ = raw;
        return *this;
    }
    std::int32_t AssignRawId(std::uint32_t raw) {
        raw_ = raw;
        return Id();
    }
    static EntityRef FromRaw(std::uint32_t raw) {
        EntityRef r;
        r.raw_ = raw;
        return r;
    }

    std::uint32_t Raw() const { return raw_; }
    int Table() const { return static_cast<int>(raw_ & 7u); }
    int Flag() const { return static_cast<int>((raw_ >> 3) & 1u); }
    std::uint32_t Index() const { return raw_ >> 16; }
    std::uint32_t Offset() const { return (raw_ >> 4) & 0xFFFu; }
    std::int32_t Id() const { return static_cast<std::int32_t>(Index()) - static_cast<std::int32_t>(Offset()); }
    void ToggleFlag() { raw_ ^= 8u; }
    bool IsNull() const { return raw_ == 0; }

    bool operator==(const EntityRef& o) const { return raw_ == o.raw_; }
    bool operator!=(const EntityRef& o) const { return raw_ != o.raw_; }

    // "%4ld" with Id, the kind letter, then "`" for the flag or a blank; to
    // the file or, for null, appended to the debug file.
    void Dump(std::FILE* file = nullptr) const;

private:
    std::uint32_t raw_ = 0;
};
