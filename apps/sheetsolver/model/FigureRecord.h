// FigureRecord: a record of the FIGURE table (contours and other groupings of
// elements and sub-figures), 34 packed little-endian bytes:
//   0 id u32 | 4 flags u16: type 0-7, flagC 8, frameC 9, frameZ 10, frameX 11,
//   frameS 12, reversed 13, mark 14-15 | 6 frameId u32 | 10 prev, 14 next,
//   18 parent, 22 firstItem, 26 lastItem EntityRef | 30 ref i32.
// FigureBuffer adds nothing but the name; the record carries the modified
// flag every setter sets. FigureImage is the stored form (same 34 bytes).
#pragma once

#include <cstdint>
#include <cstdio>

#include "apps/sheetsolver/model/EntityRef.h"

class FigureImage;

class FigureRecord {
public:
    static constexpr std::uint32_t kSize = 34;

    FigureRecord() = default;

    std::uint8_t* Data() { return b_; }
    const std::uint8_t* Data() const { return b_; }
    void Load(const void* bytes);

    void Set(std::uint32_t id, int type, int reversed, int flagC);
    void SetFields(const std::uint32_t* id, const int* type, const int* reversed, const int* flagC);
    // Clears mark and ref.
    void SetAll(std::uint32_t id, int type, int flagC, int frameC, int frameZ, int frameX, int frameS, int reversed,
                EntityRef prev, EntityRef next, EntityRef parent, std::uint32_t frameId, EntityRef firstItem,
                EntityRef lastItem);
    void SetFrame(std::uint32_t frameId, int c, int z, int x, int s);
    void SetMark(int m);
    void SetReversed(int r);
    void SetLinks(EntityRef prev, EntityRef next, EntityRef parent);
    void SetPrev(EntityRef r);
    void SetNext(EntityRef r);
    void SetParent(EntityRef r);
    void SetElements(EntityRef firstItem, EntityRef lastItem);
    void SetFirstItem(EntityRef r);
    void SetLastItem(EntityRef r);
    void SetRef(std::int32_t r);

    std::uint32_t Id() const;
    int Type() const;
    int FlagC() const;
    int Reversed() const;
    int Mark() const;
    void GetFields(std::uint32_t* id, int* type, int* reversed, int* flagC) const;
    void GetFrame(std::uint32_t* frameId, int* c, int* z, int* x, int* s) const;
    void GetLinks(EntityRef* prev, EntityRef* next, EntityRef* parent) const;
    void GetElements(EntityRef* firstItem, EntityRef* lastItem) const;
    std::int32_t Ref() const;
    int FrameC() const;
    int FrameZ() const;
    int FrameX() const;
    int FrameS() const;
    std::uint32_t FrameId() const;
    EntityRef Prev() const;
    EntityRef Next() const;
    EntityRef Parent() const;
    EntityRef FirstItem() const;
    EntityRef LastItem() const;

    // FIGURE CopyTo: type and mark, with withFrame flagC, the frame flags
    // and frameId, always ref; id, reversed and links stay.
    void CopyTo(FigureRecord& dst, int withFrame) const;
    static FigureRecord FromImage(const FigureImage& image);

    void Dump(std::FILE* file, int status, long row) const;

    bool IsModified() const { return modified_ != 0; }
    void SetModified(int v) { modified_ = static_cast<std::uint32_t>(v); }

protected:
    void Touch() { modified_ = 1; }
    std::uint16_t Flags() const;
    void SetFlagsBits(int shift, int width, std::uint32_t v);

    std::uint8_t b_[kSize] = {};
    std::uint32_t modified_ = 0;
};

class FigureBuffer : public FigureRecord {};

class FigureImage {
public:
    static constexpr std::uint32_t kSize = 34;
    static FigureImage FromRecord(const FigureRecord& r);
    std::uint8_t* Data() { return b_; }
    const std::uint8_t* Data() const { return b_; }
    void Dump(std::FILE* file, int status, long row) const;

private:
    std::uint8_t b_[kSize] = {};
};
