// ElementRecord: a record of the ELEMENT table (points, lines, arcs,
// circles), 44 packed little-endian bytes:
//   0 id u32 | 4 word 1: type 0-2, style 3-5, layer 6-13 | 6 word 2:
//   widthIndex 0-5, reversed 6, pointMode 7-9 | 8 prev, 12 next, 16 parent
//   EntityRef | 20 binPrev, 24 binNext | 28 start, 32 end u32 | 36 centre i32
//   (or the negated partner id) | 40 ref i32.
// Line styles are the kernel's LineStyle codes 0-5 (three bits).
// ElementImage is the 43-byte stored form of the model image, whose two
// words are packed into one 24-bit field.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "apps/sheetsolver/model/EntityRef.h"
#include "apps/sheetsolver/model/detail/Bytes.h"
#include "lib/geometry/EntityAttributes.h"

class ElementImage;

struct ElementType {
    enum : int { DONE = 0, PNT = 1, LINE = 2, ARCL = 3, ARCG = 4, ARCE = 5, CRCL = 6 };
};

class ElementRecord {
public:
    // The record's fields: byte offsets of its little-endian values (the
    // model edits the bin links in place, in the stored record).
    static constexpr int kId = 0, kWord1 = 4, kWord2 = 6, kPrev = 8, kNext = 12, kParent = 16, kBinPrev = 20,
                         kBinNext = 24, kStart = 28, kEnd = 32, kCentre = 36, kRef = 40;

    static constexpr std::uint32_t kSize = 44;
    static constexpr std::uint32_t kKeep = 2147483647u;

    ElementRecord() = default;

    std::uint8_t* Data() { return b_; }
    const std::uint8_t* Data() const { return b_; }
    void Load(const void* bytes) { std::memcpy(b_, bytes, kSize); }

    void Set(std::uint32_t id, int type, int reversed, int pointMode);
    void SetFields(const std::uint32_t* id, const int* type, const int* reversed, const int* pointMode);
    // Clears ref.
    void SetAll(std::uint32_t id, int type, int style, int layer, int widthIndex, int reversed, int pointMode,
                EntityRef prev, EntityRef next, EntityRef parent, std::int32_t binPrev, std::int32_t binNext,
                std::uint32_t start, std::uint32_t end, std::int32_t centre);
    void SetStyle(int layer, int style, int widthIndex);
    void SetStyleFields(const int* layer, const int* style, const int* widthIndex);
    void SetLineStyle(int style);
    void SetPointMode(int mode);
    void SetReversed(int r);
    void SetId(std::uint32_t id);
    void SetType(int type);
    void SetLayer(int layer);
    void SetWidthIndex(int index);
    // pointMode := mode, centre := -id.
    void SetPartner(int mode, std::int32_t id);
    void SetPartnerFields(const int* mode, const std::int32_t* id);
    void SetFigureLinks(EntityRef prev, EntityRef next, EntityRef parent);
    void SetPrev(EntityRef r);
    void SetNext(EntityRef r);
    void SetParent(EntityRef r);
    void SetBinLinks(std::int32_t prev, std::int32_t next);
    // The bin tree's upkeep of a buffered element: changes the links
    // without marking the record modified.
    void PutBinLinks(std::int32_t prev, std::int32_t next);
    // kKeep keeps a field.
    void SetGeometry(std::uint32_t start, std::uint32_t end, std::int32_t centre);
    void SetRef(std::int32_t r);

    // The getters are inline: the searches and walks read a field or two of
    // every record they pass.
    std::uint32_t Id() const { return U32At(kId); }
    int Type() const { return Word1() & 7; }
    int LineStyle() const { return (Word1() >> 3) & 7; }
    int Layer() const { return (Word1() >> 6) & 0xFF; }
    int WidthIndex() const { return Word2() & 0x3F; }
    int Reversed() const { return (Word2() >> 6) & 1; }
    int PointMode() const { return (Word2() >> 7) & 7; }
    void GetFields(std::uint32_t* id, int* type, int* reversed, int* pointMode) const;
    void GetStyle(int* layer, int* style, int* widthIndex) const;
    void GetFigureLinks(EntityRef* prev, EntityRef* next, EntityRef* parent) const;
    void GetBinLinks(std::int32_t* prev, std::int32_t* next) const;
    void GetGeometry(std::uint32_t* start, std::uint32_t* end, std::int32_t* centre) const;
    std::int32_t Ref() const { return static_cast<std::int32_t>(U32At(kRef)); }
    // The partner id of a LINE with point mode 2 or more, else 0.
    std::int32_t Partner(int* mode) const;
    EntityRef Prev() const { return EntityRef::FromRaw(U32At(kPrev)); }
    EntityRef Next() const { return EntityRef::FromRaw(U32At(kNext)); }
    EntityRef Parent() const { return EntityRef::FromRaw(U32At(kParent)); }
    std::int32_t BinPrev() const { return static_cast<std::int32_t>(U32At(kBinPrev)); }
    std::int32_t BinNext() const { return static_cast<std::int32_t>(U32At(kBinNext)); }
    std::uint32_t Start() const { return U32At(kStart); }
    std::uint32_t End() const { return U32At(kEnd); }
    std::int32_t Centre() const { return static_cast<std::int32_t>(U32At(kCentre)); }

    // type, style, layer, widthIndex, pointMode, start, end, centre and ref;
    // id, reversed, chain and bin links stay.
    void CopyAttributesTo(ElementRecord& dst) const;
    static ElementRecord FromImage(const ElementImage& image);

    void Dump(std::FILE* file, int status, long row) const;

    bool IsModified() const { return modified_ != 0; }
    void SetModified(int v) { modified_ = static_cast<std::uint32_t>(v); }

protected:
    void Touch() { modified_ = 1; }
    // The two 16-bit words of packed fields.
    std::uint16_t Word1() const { return model_detail::Get16(b_ + kWord1); }
    std::uint16_t Word2() const { return model_detail::Get16(b_ + kWord2); }
    std::uint32_t U32At(int at) const { return model_detail::GetU32(b_ + at); }
    void SetWord1Bits(int shift, int width, std::uint32_t v);
    void SetWord2Bits(int shift, int width, std::uint32_t v);

    std::uint8_t b_[kSize] = {};
    std::uint32_t modified_ = 0;
};

class ElementBuffer : public ElementRecord {};

class ElementImage {
public:
    static constexpr std::uint32_t kSize = 43;
    static ElementImage FromRecord(const ElementRecord& r);
    std::uint8_t* Data() { return b_; }
    const std::uint8_t* Data() const { return b_; }
    void Dump(std::FILE* file, int status, long row) const;

private:
    std::uint8_t b_[kSize] = {};
};
