// FlangeRecord: field access, copies and the dump line.
#include "apps/sheetsolver/model/FlangeRecord.h"

#include <cstring>

#include "apps/sheetsolver/model/detail/Bytes.h"
#include "apps/sheetsolver/model/detail/RecordNames.h"

using namespace model_detail;

namespace {
// Reads and writes the fields of one flange straight in a packed byte array, so that the array can
// be stored or loaded as it stands. Setters put values at the fixed offsets below and mark the
// record modified, and getters decode the same bytes again on each call. The type, the frame
// flags, flagF and foldState share one 16-bit word, which is reached through Flags and
// SetFlagsBits. The stored form and the working form exchange the whole block of bytes, and an
// image is dumped through a temporary record.
constexpr int kId = 0, kFlags = 4, kFrameId = 6, kAngle = 10, kRadius = 18, kNa = 26, kParent = 34,
              kBrother = 38, kChild = 42, kFirst = 46, kLast = 50, kRef = 54;
}

// The source must hold kSize bytes. The modified flag stays as it was, so loading does not count
// as a change.
void FlangeRecord::Load(const void* bytes) { std::memcpy(b_, bytes, kSize); }

std::uint16_t FlangeRecord::Flags() const { return Get16(b_ + kFlags); }
// Replaces width bits from shift upwards and writes the whole word back, so the other flags keep
// their values. It does not mark the record modified; a caller has to do that with Touch.
void FlangeRecord::SetFlagsBits(int shift, int width, std::uint32_t v) {
    Put16(b_ + kFlags, static_cast<std::uint16_t>(WithBits(Flags(), shift, width, v)));
}

void FlangeRecord::Set(std::uint32_t id, int type) {
    PutU32(b_ + kId, id);
    SetFlagsBits(0, 8, static_cast<std::uint32_t>(type));
    Touch();
}

// A null pointer leaves its field alone, and with both null the record is not marked modified.
void FlangeRecord::SetFields(const std::uint32_t* id, const int* type) {
    if (id) PutU32(b_ + kId, *id);
    if (type) SetFlagsBits(0, 8, static_cast<std::uint32_t>(*type));
    if (id || type) Touch();
}

void FlangeRecord::SetAll(std::uint32_t id, int type, int frameC, int frameZ, int frameX, int frameS,
                          std::uint32_t parent, std::uint32_t brother, std::uint32_t child, std::uint32_t frameId,
                          EntityRef firstFigure, EntityRef lastFigure) {
    // Nothing below writes the bend values, ref or the upper flag bits, so without this a reused
    // record would keep its old ones.
    std::memset(b_, 0, kSize);
    PutU32(b_ + kId, id);
    SetFlagsBits(0, 8, static_cast<std::uint32_t>(type));
    // Only the lowest bit of a frame argument counts: 2 is stored as 0 and 3 as 1.
    SetFlagsBits(8, 1, frameC & 1);
    SetFlagsBits(9, 1, frameZ & 1);
    SetFlagsBits(10, 1, frameX & 1);
    SetFlagsBits(11, 1, frameS & 1);
    PutU32(b_ + kFrameId, frameId);
    PutU32(b_ + kParent, parent);
    PutU32(b_ + kBrother, brother);
    PutU32(b_ + kChild, child);
    PutU32(b_ + kFirst, firstFigure.Raw());
    PutU32(b_ + kLast, lastFigure.Raw());
    Touch();
}

void FlangeRecord::SetFrame(std::uint32_t frameId, int c, int z, int x, int s) {
    PutU32(b_ + kFrameId, frameId);
    SetFlagsBits(8, 1, c & 1);
    SetFlagsBits(9, 1, z & 1);
    SetFlagsBits(10, 1, x & 1);
    SetFlagsBits(11, 1, s & 1);
    Touch();
}

void FlangeRecord::SetFoldState(int s) {
    // Two bits hold the states 0 to 3; state 2 sets 0x4000 in the flag word and clears 0x2000.
    SetFlagsBits(13, 2, static_cast<std::uint32_t>(s));
    Touch();
}
void FlangeRecord::SetFlagF(int f) {
    SetFlagsBits(12, 1, static_cast<std::uint32_t>(f) & 1u);
    Touch();
}
// The angle comes first here, but GetBendValues takes the radius first. All three are doubles, so
// the compiler does not notice swapped arguments.
void FlangeRecord::SetBendValues(double angle, double radius, double neutralAxis) {
    PutF64(b_ + kAngle, angle);
    PutF64(b_ + kRadius, radius);
    PutF64(b_ + kNa, neutralAxis);
    Touch();
}
// Each argument is compared with kKeep on its own, and 0 is written like any other value.
// SetLinks(7, kKeep, 0) sets the parent to 7 and the child to 0 and leaves the brother. The record
// is marked modified even when all three are kept.
void FlangeRecord::SetLinks(std::uint32_t parent, std::uint32_t brother, std::uint32_t child) {
    if (parent != kKeep) PutU32(b_ + kParent, parent);
    if (brother != kKeep) PutU32(b_ + kBrother, brother);
    if (child != kKeep) PutU32(b_ + kChild, child);
    Touch();
}
void FlangeRecord::SetFigures(EntityRef first, EntityRef last) {
    PutU32(b_ + kFirst, first.Raw());
    PutU32(b_ + kLast, last.Raw());
    Touch();
}
void FlangeRecord::SetFirstFigure(EntityRef r) {
    PutU32(b_ + kFirst, r.Raw());
    Touch();
}
void FlangeRecord::SetLastFigure(EntityRef r) {
    PutU32(b_ + kLast, r.Raw());
    Touch();
}
void FlangeRecord::SetRef(std::int32_t r) {
    PutI32(b_ + kRef, r);
    Touch();
}

std::uint32_t FlangeRecord::Id() const { return GetU32(b_ + kId); }
int FlangeRecord::Type() const { return static_cast<int>(Bits(Flags(), 0, 8)); }
// Here and in the other getters with pointers, a null pointer skips its field, so a caller can ask
// for just one.
void FlangeRecord::GetFields(std::uint32_t* id, int* type) const {
    if (id) *id = Id();
    if (type) *type = Type();
}
void FlangeRecord::GetFrame(std::uint32_t* frameId, int* c, int* z, int* x, int* s) const {
    if (frameId) *frameId = FrameId();
    if (c) *c = FrameC();
    if (z) *z = FrameZ();
    if (x) *x = FrameX();
    if (s) *s = FrameS();
}
int FlangeRecord::FoldState() const { return static_cast<int>(Bits(Flags(), 13, 2)); }
int FlangeRecord::FlagF() const { return static_cast<int>(Bits(Flags(), 12, 1)); }
void FlangeRecord::GetBendValues(double* radius, double* angle, double* neutralAxis) const {
    if (radius) *radius = Radius();
    if (angle) *angle = Angle();
    if (neutralAxis) *neutralAxis = NeutralAxis();
}
void FlangeRecord::GetLinks(std::uint32_t* parent, std::uint32_t* brother, std::uint32_t* child) const {
    if (parent) *parent = Parent();
    if (brother) *brother = Brother();
    if (child) *child = Child();
}
void FlangeRecord::GetFigures(EntityRef* first, EntityRef* last) const {
    if (first) *first = FirstFigure();
    if (last) *last = LastFigure();
}
std::int32_t FlangeRecord::Ref() const { return GetI32(b_ + kRef); }
int FlangeRecord::FrameC() const { return static_cast<int>(Bits(Flags(), 8, 1)); }
int FlangeRecord::FrameZ() const { return static_cast<int>(Bits(Flags(), 9, 1)); }
int FlangeRecord::FrameX() const { return static_cast<int>(Bits(Flags(), 10, 1)); }
int FlangeRecord::FrameS() const { return static_cast<int>(Bits(Flags(), 11, 1)); }
std::uint32_t FlangeRecord::FrameId() const { return GetU32(b_ + kFrameId); }
double FlangeRecord::Angle() const { return GetF64(b_ + kAngle); }
double FlangeRecord::Radius() const { return GetF64(b_ + kRadius); }
double FlangeRecord::NeutralAxis() const { return GetF64(b_ + kNa); }
std::uint32_t FlangeRecord::Parent() const { return GetU32(b_ + kParent); }
std::uint32_t FlangeRecord::Brother() const { return GetU32(b_ + kBrother); }
std::uint32_t FlangeRecord::Child() const { return GetU32(b_ + kChild); }
EntityRef FlangeRecord::FirstFigure() const { return EntityRef::FromRaw(GetU32(b_ + kFirst)); }
EntityRef FlangeRecord::LastFigure() const { return EntityRef::FromRaw(GetU32(b_ + kLast)); }

// The flag fields are set one by one, not as a whole word, so that dst keeps its own frame flags
// when withFrame is 0.
void FlangeRecord::CopyTo(FlangeRecord& dst, int withFrame) const {
    dst.SetFlagsBits(0, 8, static_cast<std::uint32_t>(Type()));
    if (withFrame) dst.SetFrame(FrameId(), FrameC(), FrameZ(), FrameX(), FrameS());
    dst.SetFlagsBits(12, 1, static_cast<std::uint32_t>(FlagF()));
    dst.SetFlagsBits(13, 2, static_cast<std::uint32_t>(FoldState()));
    // The 24 bytes from offset 10 are the angle, radius and neutral axis in one run, ending just
    // before the parent at 34. This depends on the three staying next to each other.
    std::memcpy(dst.b_ + kAngle, b_ + kAngle, 24);
    PutI32(dst.b_ + kRef, Ref());
    dst.Touch();
}

// The result counts as unmodified, because a new record starts that way and Load leaves the flag
// alone.
FlangeRecord FlangeRecord::FromImage(const FlangeImage& image) {
    FlangeRecord r;
    r.Load(image.Data());
    return r;
}

void FlangeRecord::Dump(std::FILE* file, int status, long row) const {
    DumpTarget t(file);
    std::FILE* f = t.File();
    if (!f) return;
    // Rows 0 and 1 and negative rows bring the column header. Row 0 then prints blanks in place of
    // a number, while row -5 prints the header and the number 5.
    if (row < 2)
        std::fprintf(f, "%s%s%s%s", "   #  S   ID Type    F S  ", " Prnt Brth Chld  C Z X S View     ",
                     " S     T\t   A     R           NA     ", " Ref\n");
    if (row != 0)
        std::fprintf(f, "%4ld) ", row < 0 ? -row : row);
    else
        std::fputs("      ", f);
    std::fprintf(f, "%1d %4ld ", status, static_cast<long>(Id()));
    PrintEntityTypeName(f, Type());
    std::fprintf(f, " %1d %1d  ", FlagF(), FoldState());
    std::fprintf(f, " %4ld %4ld %4ld ", static_cast<long>(Parent()), static_cast<long>(Brother()),
                 static_cast<long>(Child()));
    std::fprintf(f, " %1d %1d %1d %1d %4ld   ", FrameC(), FrameZ(), FrameX(), FrameS(), static_cast<long>(FrameId()));
    FirstFigure().Dump(f);
    LastFigure().Dump(f);
    std::fprintf(f, "  % .2f % .4e % .2f", Angle(), Radius(), NeutralAxis());
    std::fprintf(f, "   %4ld\n", static_cast<long>(Ref()));
}

// Only the bytes go over; the modified flag has no place in the stored form.
FlangeImage FlangeImage::FromRecord(const FlangeRecord& r) {
    FlangeImage i;
    std::memcpy(i.b_, r.Data(), kSize);
    return i;
}

void FlangeImage::Dump(std::FILE* file, int status, long row) const {
    FlangeRecord::FromImage(*this).Dump(file, status, row);
}
