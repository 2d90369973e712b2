// FigureRecord: field access, copies and the dump line.
#include "apps/sheetsolver/model/FigureRecord.h"

#include <cstring>

#include "apps/sheetsolver/model/detail/Bytes.h"
#include "apps/sheetsolver/model/detail/RecordNames.h"

using namespace model_detail;

namespace {
// Reads and writes a packed figure record through these byte offsets, copies it to and from its
// image and prints it. The 16-bit flags word is shared by type (bits 0-7), flagC (8), the frame
// flags C, Z, X and S (9-12), reversed (13) and mark (14-15), so SetFlagsBits changes one range
// and keeps the others. Values from the frame id on are not aligned to four bytes and go through
// the byte helpers instead of pointer casts. Setters call Touch after writing, whereas Load only
// replaces the bytes.
constexpr int kId = 0, kFlags = 4, kFrameId = 6, kPrev = 10, kNext = 14, kParent = 18, kFirst = 22, kLast = 26,
              kRef = 30;
}

// The source must supply at least kSize bytes; nothing here checks it.
void FigureRecord::Load(const void* bytes) { std::memcpy(b_, bytes, kSize); }

std::uint16_t FigureRecord::Flags() const { return Get16(b_ + kFlags); }
void FigureRecord::SetFlagsBits(int shift, int width, std::uint32_t v) {
    Put16(b_ + kFlags, static_cast<std::uint16_t>(WithBits(Flags(), shift, width, v)));
}

// Frame flags and mark keep their values. In a cleared flags word, type 5 with reversed 1 and
// flagC 1 gives 5 + 0x100 + 0x2000 = 0x2105.
void FigureRecord::Set(std::uint32_t id, int type, int reversed, int flagC) {
    PutU32(b_ + kId, id);
    SetFlagsBits(0, 8, static_cast<std::uint32_t>(type));
    SetFlagsBits(13, 1, static_cast<std::uint32_t>(reversed) & 1u);
    SetFlagsBits(8, 1, static_cast<std::uint32_t>(flagC) & 1u);
    Touch();
}

// Null pointers leave their fields alone, and Touch is called only if at least one field was
// given.
void FigureRecord::SetFields(const std::uint32_t* id, const int* type, const int* reversed, const int* flagC) {
    if (id) PutU32(b_ + kId, *id);
    if (type) SetFlagsBits(0, 8, static_cast<std::uint32_t>(*type));
    if (reversed) SetFlagsBits(13, 1, static_cast<std::uint32_t>(*reversed) & 1u);
    if (flagC) SetFlagsBits(8, 1, static_cast<std::uint32_t>(*flagC) & 1u);
    if (id || type || reversed || flagC) Touch();
}

void FigureRecord::SetAll(std::uint32_t id, int type, int flagC, int frameC, int frameZ, int frameX, int frameS,
                          int reversed, EntityRef prev, EntityRef next, EntityRef parent, std::uint32_t frameId,
                          EntityRef firstItem, EntityRef lastItem) {
    // Mark and ref have no argument here, so this clearing is what resets them; the flags word is
    // then built up from zero.
    std::memset(b_, 0, kSize);
    PutU32(b_ + kId, id);
    SetFlagsBits(0, 8, static_cast<std::uint32_t>(type));
    // The mask keeps only the lowest bit of each one-bit flag, so an argument of 2 counts as 0.
    SetFlagsBits(8, 1, flagC & 1);
    SetFlagsBits(9, 1, frameC & 1);
    SetFlagsBits(10, 1, frameZ & 1);
    SetFlagsBits(11, 1, frameX & 1);
    SetFlagsBits(12, 1, frameS & 1);
    SetFlagsBits(13, 1, reversed & 1);
    PutU32(b_ + kFrameId, frameId);
    PutU32(b_ + kPrev, prev.Raw());
    PutU32(b_ + kNext, next.Raw());
    PutU32(b_ + kParent, parent.Raw());
    PutU32(b_ + kFirst, firstItem.Raw());
    PutU32(b_ + kLast, lastItem.Raw());
    Touch();
}

// Replaces the frame id and all four frame flags together. With c and x set and z and s clear,
// bits 9-12 hold 0x200 + 0x800 = 0xA00; type, flagC, reversed and mark are untouched.
void FigureRecord::SetFrame(std::uint32_t frameId, int c, int z, int x, int s) {
    PutU32(b_ + kFrameId, frameId);
    SetFlagsBits(9, 1, c & 1);
    SetFlagsBits(10, 1, z & 1);
    SetFlagsBits(11, 1, x & 1);
    SetFlagsBits(12, 1, s & 1);
    Touch();
}

// Mark has two bits, so its range is 0 to 3.
void FigureRecord::SetMark(int m) {
    SetFlagsBits(14, 2, static_cast<std::uint32_t>(m));
    Touch();
}
void FigureRecord::SetReversed(int r) {
    SetFlagsBits(13, 1, static_cast<std::uint32_t>(r) & 1u);
    Touch();
}
void FigureRecord::SetLinks(EntityRef prev, EntityRef next, EntityRef parent) {
    PutU32(b_ + kPrev, prev.Raw());
    PutU32(b_ + kNext, next.Raw());
    PutU32(b_ + kParent, parent.Raw());
    Touch();
}
void FigureRecord::SetPrev(EntityRef r) {
    PutU32(b_ + kPrev, r.Raw());
    Touch();
}
void FigureRecord::SetNext(EntityRef r) {
    PutU32(b_ + kNext, r.Raw());
    Touch();
}
void FigureRecord::SetParent(EntityRef r) {
    PutU32(b_ + kParent, r.Raw());
    Touch();
}
// Sets both ends of the item chain at once; SetFirstItem and SetLastItem change one end and leave
// the other, so the caller keeps the two consistent.
void FigureRecord::SetElements(EntityRef firstItem, EntityRef lastItem) {
    PutU32(b_ + kFirst, firstItem.Raw());
    PutU32(b_ + kLast, lastItem.Raw());
    Touch();
}
void FigureRecord::SetFirstItem(EntityRef r) {
    PutU32(b_ + kFirst, r.Raw());
    Touch();
}
void FigureRecord::SetLastItem(EntityRef r) {
    PutU32(b_ + kLast, r.Raw());
    Touch();
}
void FigureRecord::SetRef(std::int32_t r) {
    PutI32(b_ + kRef, r);
    Touch();
}

std::uint32_t FigureRecord::Id() const { return GetU32(b_ + kId); }
int FigureRecord::Type() const { return static_cast<int>(Bits(Flags(), 0, 8)); }
int FigureRecord::FlagC() const { return static_cast<int>(Bits(Flags(), 8, 1)); }
int FigureRecord::Reversed() const { return static_cast<int>(Bits(Flags(), 13, 1)); }
int FigureRecord::Mark() const { return static_cast<int>(Bits(Flags(), 14, 2)); }
// Callers pass null for values they do not need.
void FigureRecord::GetFields(std::uint32_t* id, int* type, int* reversed, int* flagC) const {
    if (id) *id = Id();
    if (type) *type = Type();
    if (reversed) *reversed = Reversed();
    if (flagC) *flagC = FlagC();
}
void FigureRecord::GetFrame(std::uint32_t* frameId, int* c, int* z, int* x, int* s) const {
    if (frameId) *frameId = FrameId();
    if (c) *c = FrameC();
    if (z) *z = FrameZ();
    if (x) *x = FrameX();
    if (s) *s = FrameS();
}
void FigureRecord::GetLinks(EntityRef* prev, EntityRef* next, EntityRef* parent) const {
    if (prev) *prev = Prev();
    if (next) *next = Next();
    if (parent) *parent = Parent();
}
void FigureRecord::GetElements(EntityRef* firstItem, EntityRef* lastItem) const {
    if (firstItem) *firstItem = FirstItem();
    if (lastItem) *lastItem = LastItem();
}
std::int32_t FigureRecord::Ref() const { return GetI32(b_ + kRef); }
int FigureRecord::FrameC() const { return static_cast<int>(Bits(Flags(), 9, 1)); }
int FigureRecord::FrameZ() const { return static_cast<int>(Bits(Flags(), 10, 1)); }
int FigureRecord::FrameX() const { return static_cast<int>(Bits(Flags(), 11, 1)); }
int FigureRecord::FrameS() const { return static_cast<int>(Bits(Flags(), 12, 1)); }
std::uint32_t FigureRecord::FrameId() const { return GetU32(b_ + kFrameId); }
EntityRef FigureRecord::Prev() const { return EntityRef::FromRaw(GetU32(b_ + kPrev)); }
EntityRef FigureRecord::Next() const { return EntityRef::FromRaw(GetU32(b_ + kNext)); }
EntityRef FigureRecord::Parent() const { return EntityRef::FromRaw(GetU32(b_ + kParent)); }
EntityRef FigureRecord::FirstItem() const { return EntityRef::FromRaw(GetU32(b_ + kFirst)); }
EntityRef FigureRecord::LastItem() const { return EntityRef::FromRaw(GetU32(b_ + kLast)); }

// The id, links, item ends and reversed of dst stay as they are, so it keeps its place in its own
// chain. Type, mark and ref are copied every time; flagC, the frame id and the frame flags only
// when withFrame is nonzero.
void FigureRecord::CopyTo(FigureRecord& dst, int withFrame) const {
    dst.SetFlagsBits(0, 8, static_cast<std::uint32_t>(Type()));
    dst.SetFlagsBits(14, 2, static_cast<std::uint32_t>(Mark()));
    if (withFrame) {
        dst.SetFlagsBits(8, 1, static_cast<std::uint32_t>(FlagC()));
        dst.SetFrame(FrameId(), FrameC(), FrameZ(), FrameX(), FrameS());
    }
    PutI32(dst.b_ + kRef, Ref());
    // SetFrame has already called Touch when the frame was copied; this call covers the copy
    // without it.
    dst.Touch();
}

// The figure image has the record's own layout, so a plain byte copy is enough, unlike the element
// image with its packed words.
FigureRecord FigureRecord::FromImage(const FigureImage& image) {
    FigureRecord r;
    r.Load(image.Data());
    return r;
}

void FigureRecord::Dump(std::FILE* file, int status, long row) const {
    DumpTarget t(file);
    std::FILE* f = t.File();
    if (!f) return;
    if (row < 2)
        std::fprintf(f, "%s%s%s", "   #  S   ID Type     C D ", " Prnt  PFln  NFln   C Z X S View     ",
                     " S     T    Ref\n");
    if (row != 0)
        std::fprintf(f, "%4ld) ", row < 0 ? -row : row);
    else
        std::fputs("      ", f);
    std::fprintf(f, "%1d %4ld ", status, static_cast<long>(Id()));
    PrintEntityTypeName(f, Type());
    std::fprintf(f, "  %1d %1d  ", FlagC(), Reversed());
    Parent().Dump(f);
    Prev().Dump(f);
    Next().Dump(f);
    std::fprintf(f, " %1d %1d %1d %1d %4ld   ", FrameC(), FrameZ(), FrameX(), FrameS(), static_cast<long>(FrameId()));
    FirstItem().Dump(f);
    LastItem().Dump(f);
    std::fprintf(f, " %4ld\n", static_cast<long>(Ref()));
}

// Takes the bytes as they stand, so FromImage gives back the same field values, spare bits
// included.
FigureImage FigureImage::FromRecord(const FigureRecord& r) {
    FigureImage i;
    std::memcpy(i.b_, r.Data(), kSize);
    return i;
}

// Goes through a temporary record so that both forms share one line format.
void FigureImage::Dump(std::FILE* file, int status, long row) const {
    FigureRecord::FromImage(*this).Dump(file, status, row);
}
