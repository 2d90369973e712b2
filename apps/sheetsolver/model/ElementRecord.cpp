// ElementRecord: field access, copies, the stored form and the dump line.
#include "apps/sheetsolver/model/ElementRecord.h"

#include <cstdlib>
#include <cstring>

#include "apps/sheetsolver/model/detail/Bytes.h"
#include "apps/sheetsolver/model/detail/RecordNames.h"

using namespace model_detail;

// Reads and writes the fields of a packed 44-byte element record, converts it to and from the
// 43-byte stored form and prints it. The small fields share two 16-bit words, so their setters go
// through SetWord1Bits and SetWord2Bits, which read the word, replace one bit range and write it
// back. Public setters finish with Touch, which marks the record modified; PutBinLinks and
// FromImage leave that mark alone. Setters and getters that take pointers skip the null ones.
void ElementRecord::SetWord1Bits(int shift, int width, std::uint32_t v) {
    Put16(b_ + kWord1, static_cast<std::uint16_t>(WithBits(Word1(), shift, width, v)));
}
void ElementRecord::SetWord2Bits(int shift, int width, std::uint32_t v) {
    Put16(b_ + kWord2, static_cast<std::uint16_t>(WithBits(Word2(), shift, width, v)));
}

void ElementRecord::Set(std::uint32_t id, int type, int reversed, int pointMode) {
    PutU32(b_ + kId, id);
    SetWord1Bits(0, 3, static_cast<std::uint32_t>(type));
    SetWord2Bits(6, 1, static_cast<std::uint32_t>(reversed));
    SetWord2Bits(7, 3, static_cast<std::uint32_t>(pointMode));
    Touch();
}

// A null pointer leaves its field as it is, and a call with nothing but nulls does not mark the
// record modified.
void ElementRecord::SetFields(const std::uint32_t* id, const int* type, const int* reversed, const int* pointMode) {
    if (id) PutU32(b_ + kId, *id);
    if (type) SetWord1Bits(0, 3, static_cast<std::uint32_t>(*type));
    if (reversed) SetWord2Bits(6, 1, static_cast<std::uint32_t>(*reversed));
    if (pointMode) SetWord2Bits(7, 3, static_cast<std::uint32_t>(*pointMode));
    if (id || type || reversed || pointMode) Touch();
}

void ElementRecord::SetAll(std::uint32_t id, int type, int style, int layer, int widthIndex, int reversed,
                           int pointMode, EntityRef prev, EntityRef next, EntityRef parent, std::int32_t binPrev,
                           std::int32_t binNext, std::uint32_t start, std::uint32_t end, std::int32_t centre) {
    // Zeroing first also clears what no argument covers: ref, bits 14-15 of word 1 and bits 10-15
    // of word 2.
    std::memset(b_, 0, kSize);
    PutU32(b_ + kId, id);
    // Type 2, style 1 and layer 5 give word 1 = 2 + (1 << 3) + (5 << 6) = 330.
    SetWord1Bits(0, 3, static_cast<std::uint32_t>(type));
    SetWord1Bits(3, 3, static_cast<std::uint32_t>(style));
    SetWord1Bits(6, 8, static_cast<std::uint32_t>(layer));
    // Width index 3, reversed 1 and point mode 2 give word 2 = 3 + (1 << 6) + (2 << 7) = 323.
    SetWord2Bits(0, 6, static_cast<std::uint32_t>(widthIndex));
    SetWord2Bits(6, 1, static_cast<std::uint32_t>(reversed));
    SetWord2Bits(7, 3, static_cast<std::uint32_t>(pointMode));
    PutU32(b_ + kPrev, prev.Raw());
    PutU32(b_ + kNext, next.Raw());
    PutU32(b_ + kParent, parent.Raw());
    PutI32(b_ + kBinPrev, binPrev);
    PutI32(b_ + kBinNext, binNext);
    PutU32(b_ + kStart, start);
    PutU32(b_ + kEnd, end);
    PutI32(b_ + kCentre, centre);
    Touch();
}

// Layer comes before style here, while SetAll takes style first; all are ints, so the compiler
// will not notice a swap.
void ElementRecord::SetStyle(int layer, int style, int widthIndex) {
    SetWord1Bits(6, 8, static_cast<std::uint32_t>(layer));
    SetWord1Bits(3, 3, static_cast<std::uint32_t>(style));
    SetWord2Bits(0, 6, static_cast<std::uint32_t>(widthIndex));
    Touch();
}
void ElementRecord::SetStyleFields(const int* layer, const int* style, const int* widthIndex) {
    if (layer) SetWord1Bits(6, 8, static_cast<std::uint32_t>(*layer));
    if (style) SetWord1Bits(3, 3, static_cast<std::uint32_t>(*style));
    if (widthIndex) SetWord2Bits(0, 6, static_cast<std::uint32_t>(*widthIndex));
    if (layer || style || widthIndex) Touch();
}
void ElementRecord::SetLineStyle(int style) {
    SetWord1Bits(3, 3, static_cast<std::uint32_t>(style));
    Touch();
}
void ElementRecord::SetPointMode(int mode) {
    SetWord2Bits(7, 3, static_cast<std::uint32_t>(mode));
    Touch();
}
// Only the lowest bit of r counts: 1 and 3 store 1, 2 stores 0.
void ElementRecord::SetReversed(int r) {
    SetWord2Bits(6, 1, static_cast<std::uint32_t>(r) & 1u);
    Touch();
}
void ElementRecord::SetId(std::uint32_t id) {
    PutU32(b_ + kId, id);
    Touch();
}
void ElementRecord::SetType(int type) {
    SetWord1Bits(0, 3, static_cast<std::uint32_t>(type));
    Touch();
}
void ElementRecord::SetLayer(int layer) {
    SetWord1Bits(6, 8, static_cast<std::uint32_t>(layer));
    Touch();
}
void ElementRecord::SetWidthIndex(int index) {
    SetWord2Bits(0, 6, static_cast<std::uint32_t>(index));
    Touch();
}
// The partner id takes the place of the centre, so an earlier centre is lost. Id 17 is stored as
// -17, and Partner turns it back into 17 once the type is LINE and the mode at least 2.
void ElementRecord::SetPartner(int mode, std::int32_t id) {
    SetWord2Bits(7, 3, static_cast<std::uint32_t>(mode));
    PutI32(b_ + kCentre, -id);
    Touch();
}
void ElementRecord::SetPartnerFields(const int* mode, const std::int32_t* id) {
    if (mode) SetWord2Bits(7, 3, static_cast<std::uint32_t>(*mode));
    if (id) PutI32(b_ + kCentre, -*id);
    if (mode || id) Touch();
}
void ElementRecord::SetFigureLinks(EntityRef prev, EntityRef next, EntityRef parent) {
    PutU32(b_ + kPrev, prev.Raw());
    PutU32(b_ + kNext, next.Raw());
    PutU32(b_ + kParent, parent.Raw());
    Touch();
}
void ElementRecord::SetPrev(EntityRef r) {
    PutU32(b_ + kPrev, r.Raw());
    Touch();
}
void ElementRecord::SetNext(EntityRef r) {
    PutU32(b_ + kNext, r.Raw());
    Touch();
}
void ElementRecord::SetParent(EntityRef r) {
    PutU32(b_ + kParent, r.Raw());
    Touch();
}
void ElementRecord::SetBinLinks(std::int32_t prev, std::int32_t next) {
    PutBinLinks(prev, next);
    Touch();
}
void ElementRecord::PutBinLinks(std::int32_t prev, std::int32_t next) {
    PutI32(b_ + kBinPrev, prev);
    PutI32(b_ + kBinNext, next);
}
// Because kKeep means "leave alone", 2147483647 itself cannot be stored through this call. The
// record is marked modified even when all three fields are kept.
void ElementRecord::SetGeometry(std::uint32_t start, std::uint32_t end, std::int32_t centre) {
    if (start != kKeep) PutU32(b_ + kStart, start);
    if (end != kKeep) PutU32(b_ + kEnd, end);
    // The cast lets a signed centre be compared with the unsigned kKeep; a negated partner id such
    // as -17 becomes 4294967279, differs from it and is stored.
    if (static_cast<std::uint32_t>(centre) != kKeep) PutI32(b_ + kCentre, centre);
    Touch();
}
void ElementRecord::SetRef(std::int32_t r) {
    PutI32(b_ + kRef, r);
    Touch();
}

void ElementRecord::GetFields(std::uint32_t* id, int* type, int* reversed, int* pointMode) const {
    if (id) *id = Id();
    if (type) *type = Type();
    if (reversed) *reversed = Reversed();
    if (pointMode) *pointMode = PointMode();
}
void ElementRecord::GetStyle(int* layer, int* style, int* widthIndex) const {
    if (layer) *layer = Layer();
    if (style) *style = LineStyle();
    if (widthIndex) *widthIndex = WidthIndex();
}
void ElementRecord::GetFigureLinks(EntityRef* prev, EntityRef* next, EntityRef* parent) const {
    if (prev) *prev = Prev();
    if (next) *next = Next();
    if (parent) *parent = Parent();
}
void ElementRecord::GetBinLinks(std::int32_t* prev, std::int32_t* next) const {
    if (prev) *prev = BinPrev();
    if (next) *next = BinNext();
}
void ElementRecord::GetGeometry(std::uint32_t* start, std::uint32_t* end, std::int32_t* centre) const {
    if (start) *start = Start();
    if (end) *end = End();
    if (centre) *centre = Centre();
}
// The mode is reported for every element type, even when the result is 0. The abs undoes the
// negation made by SetPartner.
std::int32_t ElementRecord::Partner(int* mode) const {
    if (mode) *mode = PointMode();
    if (PointMode() >= 2 && Type() == ElementType::LINE) return std::abs(Centre());
    return 0;
}

// Copies field by field because word 2 also holds reversed, which dst must keep; copying the whole
// word would overwrite it.
void ElementRecord::CopyAttributesTo(ElementRecord& dst) const {
    dst.SetWord1Bits(0, 3, static_cast<std::uint32_t>(Type()));
    dst.SetWord1Bits(3, 3, static_cast<std::uint32_t>(LineStyle()));
    dst.SetWord1Bits(6, 8, static_cast<std::uint32_t>(Layer()));
    dst.SetWord2Bits(0, 6, static_cast<std::uint32_t>(WidthIndex()));
    dst.SetWord2Bits(7, 3, static_cast<std::uint32_t>(PointMode()));
    // Sixteen bytes from offset 28 reach exactly to the end of the 44-byte record, so this relies
    // on the four fields staying adjacent and last.
    std::memcpy(dst.b_ + kStart, b_ + kStart, 16);  // start, end, centre, ref
    dst.Touch();
}

// Writes straight into the bytes of a fresh record without Touch, so the result starts out
// unmodified. The image splits into 4 bytes of id, 3 of packed fields and 36 copied unchanged.
ElementRecord ElementRecord::FromImage(const ElementImage& image) {
    const std::uint8_t* s = image.Data();
    ElementRecord r;
    std::memcpy(r.b_ + kId, s, 4);
    // Bits 0-13 go back to word 1 and bits 14-23 to word 2: 5292362 yields 330 and 323.
    const std::uint32_t packed = Get24(s + 4);
    Put16(r.b_ + kWord1, static_cast<std::uint16_t>(Bits(packed, 0, 14)));
    Put16(r.b_ + kWord2, static_cast<std::uint16_t>(Bits(packed, 14, 10)));
    std::memcpy(r.b_ + kPrev, s + 7, kSize - kPrev);
    return r;
}

void ElementRecord::Dump(std::FILE* file, int status, long row) const {
    DumpTarget t(file);
    std::FILE* f = t.File();
    if (!f) return;
    // Rows 0 and 1 and every negative row print the heading first. Row -5 therefore prints the
    // heading and then a line numbered 5, while row 0 leaves the number column blank.
    if (row < 2)
        std::fprintf(f, "%s%s%s", "   #  S   ID Type Style   L  W D S", " Prnt  PFig  NFig   PBin NBin    ",
                     " S    T    C    Ref\n");
    if (row != 0)
        std::fprintf(f, "%4ld) ", row < 0 ? -row : row);
    else
        std::fputs("      ", f);
    std::fprintf(f, "%1d %4ld ", status, static_cast<long>(Id()));
    PrintElementTypeName(f, Type());
    PrintLineStyleName(f, LineStyle());
    std::fprintf(f, "%3d %2d %1d %1d ", Layer(), WidthIndex(), Reversed(), PointMode());
    Parent().Dump(f);
    Prev().Dump(f);
    Next().Dump(f);
    std::fprintf(f, " %4ld %4ld ", static_cast<long>(BinPrev()), static_cast<long>(BinNext()));
    std::fprintf(f, " %4ld %4ld %4ld ", static_cast<long>(Start()), static_cast<long>(End()),
                 static_cast<long>(Centre()));
    std::fprintf(f, "  %4ld\n", static_cast<long>(Ref()));
}

// The inverse of FromImage. The unused high bits of both words and the modified mark are not
// stored, so they do not survive a round trip.
ElementImage ElementImage::FromRecord(const ElementRecord& r) {
    const std::uint8_t* s = r.Data();
    ElementImage i;
    std::memcpy(i.b_, s, 4);
    // Word 1 carries 14 bits, word 2 ten: together the 24-bit field.
    const std::uint32_t packed = Bits(Get16(s + 4), 0, 14) | (Bits(Get16(s + 6), 0, 10) << 14);
    Put24(i.b_ + 4, packed);
    // From prev onwards everything moves down one byte, since the two words shrink from four bytes
    // to three.
    std::memcpy(i.b_ + 7, s + 8, ElementRecord::kSize - 8);
    return i;
}

// Printing through a temporary record keeps the lines of both forms identical.
void ElementImage::Dump(std::FILE* file, int status, long row) const {
    ElementRecord::FromImage(*this).Dump(file, status, row);
}
