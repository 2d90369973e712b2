/*
 * Turns page bands and shapes into byte records, builds them again from such records, and parses a
 * whole template image into a page set. The writers store shape coordinates in print units and put
 * fields in a fixed order that the readers follow step by step, so a change on one side needs the
 * same change on the other. ParseImage checks the file header, the end mark and the report block,
 * then takes each page's header band, footer band and shapes as length-prefixed records. The
 * format version decides which fields are present: the date format in bands from 1101, the table
 * fonts from 1100.
 */
#include "reports/formdesignerbase/detail/RepFile.h"

#include <cstring>
#include <string>

#include "platform/core/BinaryIO.h"
#include "reports/formdesignerbase/BmpControl.h"
#include "reports/formdesignerbase/FDCtrlFactory.h"
#include "reports/formdesignerbase/FDDrawTool.h"
#include "reports/formdesignerbase/Group.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/PageSet.h"
#include "reports/formdesignerbase/PictureControl.h"
#include "reports/formdesignerbase/Rectangle.h"
#include "reports/formdesignerbase/TableControl.h"
#include "reports/formdesignerbase/TextLabel.h"
#include "reports/formdesignerbase/ZentrovaDataControl.h"

namespace fdb::detail {
namespace {

// A value other than 1 and 2 is written as 'L', and PosValue turns a letter other than 'C' and 'R'
// into 0, so a position out of range comes back as 0.
char PosCode(int p) { return p == 1 ? 'C' : p == 2 ? 'R' : 'L'; }
int PosValue(std::uint8_t c) { return c == 'C' ? 1 : c == 'R' ? 2 : 0; }
char YesNo(int v) { return v ? 'Y' : 'N'; }

// The corners are converted one by one and then put through NormalRect, so the result does not
// rely on the conversion keeping left before right or top before bottom.
CRect PrintRect(const CShape& s) {
    const CRect r = s.InqRect();
    CPoint a(r.left, r.top), b(r.right, r.bottom);
    CFDDrawTool::CordConvert_ViewToPrint(a);
    CFDDrawTool::CordConvert_ViewToPrint(b);
    return NormalRect(a, b);
}

void WriteRect(plat::ByteWriter& w, const CRect& r) {
    w.WriteI32(r.left);
    w.WriteI32(r.top);
    w.WriteI32(r.right);
    w.WriteI32(r.bottom);
}

// Height and face name are the parts of the LOGFONT that reach the file; Body::Font leaves the
// other members zero. strnlen stops at kMaxFaceName, so a name without a terminator is not read
// past that limit.
void WriteFont(plat::ByteWriter& w, const LOGFONT& f) {
    w.WriteI32(f.lfHeight);
    const std::size_t n = strnlen(f.lfFaceName, kMaxFaceName);
    w.WriteU32(static_cast<std::uint32_t>(n));
    w.WriteBytes(f.lfFaceName, n);
}

// Takes 17 bytes: one for the opaque letter and four for each of the other fields. Body::Box reads
// them in this order.
void WriteBox(plat::ByteWriter& w, const BoxStyle& b) {
    w.WriteU8(static_cast<std::uint8_t>(YesNo(b.opaque)));
    w.WriteU32(b.fill);
    w.WriteF32(b.thickness);
    w.WriteI32(b.penStyle);
    w.WriteU32(b.penColour);
}

// A reader over one body that refuses any field running past it.
struct Body {
    // Readers take a run of fields and test Ok() once behind it, which relies on a failed read
    // staying on record through the reads that follow.
    plat::ByteReader r;
    // The span does not own the bytes, so they must outlive the Body.
    Body(const std::uint8_t* p, std::size_t n) : r(std::span<const std::uint8_t>(p, n)) {}
    CRect Rect() {
        // Separate locals fix the reading order; reads placed straight in the constructor call
        // could run in any order, since C++ does not order arguments in parentheses.
        const int l = r.ReadI32(), t = r.ReadI32(), rt = r.ReadI32(), b = r.ReadI32();
        return CRect(l, t, rt, b);
    }
    // A counted string, cut to max bytes.
    bool Text(std::size_t max, std::string& out) {
        const std::uint32_t n = r.ReadU32();
        // The length is held against what is left before the characters are taken, so a damaged
        // count ends here instead of asking for a huge string.
        if (!r.Ok() || n > r.Remaining()) return false;
        out = r.ReadChars(n);
        // The cut comes after the full counted length was consumed, so the next field is read from
        // the right place even when the text was longer than max.
        if (out.size() > max) out.resize(max);
        return r.Ok();
    }
    bool Font(LOGFONT& f) {
        // Clearing first sets the members that the file does not hold to zero and leaves nulls
        // behind a name shorter than the array.
        f = LOGFONT{};
        f.lfHeight = r.ReadI32();
        std::string face;
        if (!Text(kMaxFaceName, face)) return false;
        std::memcpy(f.lfFaceName, face.data(), face.size());
        return true;
    }
    void Box(BoxStyle& b) {
        b.opaque = r.ReadU8() == 'Y';
        b.fill = r.ReadU32();
        b.thickness = r.ReadF32();
        b.penStyle = r.ReadI32();
        b.penColour = r.ReadU32();
    }
};

// The cast is unchecked, so T must be the class the factory builds for that type. The new control
// belongs to the caller.
template <typename T>
T* Fresh(int type) {
    CFDCtrlFactory factory;
    return static_cast<T*>(factory.Create(type));
}

// Here n is the length of the whole shape body, including the type number the caller has already
// read. Nothing is created until both marks and the sizes have been checked, so the early returns
// have no control to release.
CShape* ReadBitmap(Body& b, std::size_t n) {
    const CRect rect = b.Rect();
    if (b.r.ReadChars(8) != "BMPBEGIN" || !b.r.Ok()) return nullptr;
    // The bitmap file: 14-byte file header, then the packed DIB.
    if (b.r.ReadChars(2) != "BM") return nullptr;
    const std::uint32_t fileSize = b.r.ReadU32();
    // Steps over the two reserved words and the pixel offset of the bitmap file header.
    b.r.Skip(8);
    // Before the bitmap file lie 28 bytes: type 4, rectangle 16, BMPBEGIN 8; after it come the 6
    // of BMPEND. A file of 58 bytes thus needs a body of at least 92. The ull makes the sum
    // 64-bit, so a size near the 32-bit limit cannot wrap, and the lower bound of 14 keeps the
    // subtraction below from going under zero.
    if (!b.r.Ok() || fileSize < 14 || 28ull + fileSize + 6 > n) return nullptr;
    std::vector<std::uint8_t> dib = b.r.ReadBytes(fileSize - 14);
    if (b.r.ReadChars(6) != "BMPEND" || !b.r.Ok()) return nullptr;
    auto* c = Fresh<CBmpControl>(kShapeBitmap);
    c->SetRect(rect);
    if (!c->SetPackedDib(std::move(dib))) {
        ShowMessage("Failed to load from bmp file!", 0x10);
        c->Release();
        return nullptr;
    }
    return c;
}

}  // namespace

// Writes the newest layout, with the date format letter at the end, so the body belongs in a file
// whose version is at least 1101. A text of 4 characters gives 14 bytes: 3 letters, a 4-byte
// length, the text, and 3 more letters.
Bytes WriteBandBody(const CPageHeader& band) {
    plat::ByteWriter w;
    int show = 0, pos = 0, format = 0;
    band.InqPageNumber(show, pos);
    w.WriteU8(static_cast<std::uint8_t>(YesNo(show)));
    w.WriteU8(static_cast<std::uint8_t>(PosCode(pos)));
    w.WriteU8(static_cast<std::uint8_t>(PosCode(band.CustomTextPosition())));
    const std::string& text = band.CustomText();
    const std::size_t t = std::min<std::size_t>(text.size(), kMaxLabelText);
    w.WriteU32(static_cast<std::uint32_t>(t));
    w.WriteBytes(text.data(), t);
    // show and pos are used again for the date, and the format query below overwrites show, so
    // each pair has to be written before the next query.
    band.InqShowDate(show, pos);
    w.WriteU8(static_cast<std::uint8_t>(YesNo(show)));
    w.WriteU8(static_cast<std::uint8_t>(PosCode(pos)));
    band.InqShowDateFormat(show, format);
    // Formats other than 0, 1 and 2 share the letter 'O', which ReadBandBody turns into 100; the
    // exact number is not kept.
    w.WriteU8(format == 0 ? 'Y' : format == 1 ? 'M' : format == 2 ? 'D' : 'O');
    return w.Take();
}

std::optional<Bytes> WriteShapeBody(const CShape& shape) {
    plat::ByteWriter w;
    // The type number leads the body because ReadShapeBody picks the layout of the rest by it.
    w.WriteU32(static_cast<std::uint32_t>(shape.InqType()));
    switch (shape.InqType()) {
        case kShapeLine: {
            const auto& l = static_cast<const CLine&>(shape);
            // A line is stored as its two end points in their own order, not as a rectangle, which
            // would lose the direction of its slope.
            CPoint a = l.InqStartPt(), b = l.InqEndPt();
            CFDDrawTool::CordConvert_ViewToPrint(a);
            CFDDrawTool::CordConvert_ViewToPrint(b);
            w.WriteI32(a.x);
            w.WriteI32(a.y);
            w.WriteI32(b.x);
            w.WriteI32(b.y);
            w.WriteF32(l.InqPenThickness());
            w.WriteI32(l.InqPenStyle());
            w.WriteU32(l.InqColor());
            break;
        }
        case kShapeRectangle:
            WriteRect(w, PrintRect(shape));
            WriteBox(w, static_cast<const CRectangle&>(shape).InqBoxStyle());
            break;
        case kShapeTextLabel: {
            const auto& c = static_cast<const CTextLabel&>(shape);
            WriteRect(w, PrintRect(shape));
            WriteBox(w, c.InqBoxStyle());
            WriteFont(w, c.InqLogFont());
            w.WriteU8(static_cast<std::uint8_t>(PosCode(c.InqAlignMode())));
            const std::string& text = c.InqTextLabel();
            const std::size_t t = std::min<std::size_t>(text.size(), kMaxLabelText);
            w.WriteU32(static_cast<std::uint32_t>(t));
            w.WriteBytes(text.data(), t);
            break;
        }
        case kShapeBitmap: {
            const auto& c = static_cast<const CBmpControl&>(shape);
            std::size_t offset = 0;
            if (!c.HasBitmap() || !CBmpControl::CheckPackedDib(c.InqPackedDib(), &offset)) return std::nullopt;
            // Works on a copy, since the length and the size field are adjusted below and the
            // control is const.
            std::vector<std::uint8_t> dib = c.InqPackedDib();
            plat::ByteReader h(dib);
            // Skips the header's own size, then reads width and height; the second skip passes
            // over the plane count to reach the bits per pixel.
            h.Skip(4);
            const std::int32_t width = h.ReadI32(), height = h.ReadI32();
            h.Skip(2);
            const std::uint16_t bits = h.ReadU16();
            // A negative height marks a bitmap stored from the top row down. It is widened before
            // the sign changes, because the lowest 32-bit value has no positive counterpart.
            const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
            // Rows are padded to 4 bytes. Width 10 at 24 bits is 240 bits, (240 + 31) / 32 gives 8
            // words or 32 bytes a row, and 5 rows make 160.
            const std::uint32_t image = static_cast<std::uint32_t>(((static_cast<std::int64_t>(width) * bits + 31) / 32) * 4 * rows);
            // Makes the data end exactly with the last row: surplus bytes are dropped, a shortfall
            // is filled with zeros.
            dib.resize(offset + image);
            std::memcpy(dib.data() + 20, &image, 4);  // biSizeImage, little-endian host
            WriteRect(w, PrintRect(shape));
            w.WriteChars("BMPBEGIN");
            w.WriteChars("BM");
            // The bitmap file length counts its own 14-byte header, which ReadBitmap takes off
            // again.
            w.WriteU32(static_cast<std::uint32_t>(dib.size() + 14));
            w.WriteU16(0);
            w.WriteU16(0);
            // The pixel offset counts from the start of the bitmap file, so the 14 header bytes
            // are added to the offset inside the DIB.
            w.WriteU32(static_cast<std::uint32_t>(14 + offset));
            w.WriteBytes(dib.data(), dib.size());
            w.WriteChars("BMPEND");
            break;
        }
        case kShapeData: {
            const auto& c = static_cast<const CZentrovaDataControl&>(shape);
            WriteRect(w, PrintRect(shape));
            WriteBox(w, c.InqBoxStyle());
            WriteFont(w, c.InqLogFont());
            w.WriteU8(static_cast<std::uint8_t>(PosCode(c.InqAlignMode())));
            w.WriteI32(c.InqDataType());
            break;
        }
        case kShapeTable: {
            const auto& c = static_cast<const CTableControl&>(shape);
            WriteRect(w, PrintRect(shape));
            w.WriteI32(c.InqTableType());
            WriteFont(w, c.InqHeadInfoFont());
            WriteFont(w, c.InqTextInfoFont());
            const auto& ids = c.InqColumnIDList();
            const auto& scales = c.InqWidthScaleList();
            // Ids and width scales are matched by index, so the shorter list sets the count and
            // the surplus of the longer one is left out.
            const std::size_t count = std::min(ids.size(), scales.size());
            w.WriteU32(static_cast<std::uint32_t>(count));
            for (std::size_t i = 0; i < count; ++i) {
                w.WriteI32(ids[i]);
                w.WriteF32(scales[i]);
            }
            break;
        }
        case kShapePicture: {
            const auto& c = static_cast<const CPictureControl&>(shape);
            WriteRect(w, PrintRect(shape));
            for (float v : c.values) w.WriteF32(v);
            w.WriteI32(c.InqPicType());
            break;
        }
        case kShapeGroup:
            // For a group the index comes before the rectangle, unlike the other shapes.
            w.WriteI32(static_cast<const CGroup&>(shape).InqGroupIndex());
            WriteRect(w, PrintRect(shape));
            break;
        default:
            return std::nullopt;
    }
    return w.Take();
}

// Everything is read and checked before the first setter runs, so a false answer leaves out as it
// was.
bool ReadBandBody(const std::uint8_t* body, std::size_t n, std::uint32_t version, CPageHeader& out) {
    Body b(body, n);
    const std::uint8_t showNumber = b.r.ReadU8(), numberPos = b.r.ReadU8(), textPos = b.r.ReadU8();
    std::string text;
    if (!b.Text(kMaxLabelText, text)) return false;
    const std::uint8_t showDate = b.r.ReadU8(), datePos = b.r.ReadU8();
    // Files older than 1101 have no format letter and get 1, the value that 'M' stands for.
    int format = 1;
    if (version >= 1101) {
        const std::uint8_t f = b.r.ReadU8();
        format = f == 'Y' ? 0 : f == 'M' ? 1 : f == 'D' ? 2 : 100;
    }
    if (!b.r.Ok()) return false;
    out.SetPageNumber(showNumber == 'Y', PosValue(numberPos));
    out.SetShowDate(showDate == 'Y', PosValue(datePos));
    out.SetShowDateFormat(showDate == 'Y', format);
    out.SetCustomText(text.c_str(), PosValue(textPos));
    return true;
}

// Each branch reads its fields and checks them before it creates a control, so null returns leave
// nothing to release. Bytes left over at the end of a body are not an error. The caller owns the
// shape it gets.
CShape* ReadShapeBody(const std::uint8_t* body, std::size_t n, std::uint32_t version) {
    Body b(body, n);
    const std::uint32_t type = b.r.ReadU32();
    if (!b.r.Ok()) return nullptr;
    CShape* made = nullptr;
    switch (type) {
        case kShapeLine: {
            const int x1 = b.r.ReadI32(), y1 = b.r.ReadI32(), x2 = b.r.ReadI32(), y2 = b.r.ReadI32();
            const float t = b.r.ReadF32();
            const int style = b.r.ReadI32();
            const COLORREF colour = b.r.ReadU32();
            if (!b.r.Ok()) return nullptr;
            auto* c = Fresh<CLine>(kShapeLine);
            c->SetPt(CPoint(x1, y1), CPoint(x2, y2));
            c->SetPenThickness(t);
            c->SetPenStyle(style);
            c->SetColor(colour);
            return c;
        }
        case kShapeRectangle: {
            const CRect r = b.Rect();
            BoxStyle box;
            b.Box(box);
            if (!b.r.Ok()) return nullptr;
            auto* c = Fresh<CRectangle>(kShapeRectangle);
            c->SetRect(r);
            c->SetOpaque(box.opaque);
            c->SetFillColor(box.fill);
            c->SetPenThickness(box.thickness);
            c->SetPenStyle(box.penStyle);
            c->SetPenColor(box.penColour);
            return c;
        }
        case kShapeTextLabel:
        case kShapeData: {
            const CRect r = b.Rect();
            BoxStyle box;
            b.Box(box);
            LOGFONT font;
            // Body::Text tests the reader's state, so a body that already ended inside the
            // rectangle or the box is turned away here too.
            if (!b.Font(font)) return nullptr;
            const int align = PosValue(b.r.ReadU8());
            std::string text;
            int dataType = 0;
            // Both types share the layout up to the alignment letter; just the last field differs.
            if (type == kShapeTextLabel) {
                if (!b.Text(kMaxLabelText, text)) return nullptr;
            } else {
                dataType = b.r.ReadI32();
            }
            if (!b.r.Ok()) return nullptr;
            if (type == kShapeTextLabel) {
                auto* c = Fresh<CTextLabel>(kShapeTextLabel);
                c->SetOpaque(box.opaque);
                c->SetFillColor(box.fill);
                c->SetPenThickness(box.thickness);
                c->SetPenStyle(box.penStyle);
                c->SetPenColor(box.penColour);
                c->SetLogFont(font);
                c->SetAlignMode(align);
                c->SetTextLabel(text);
                made = c;
            } else {
                auto* c = Fresh<CZentrovaDataControl>(kShapeData);
                c->SetOpaque(box.opaque);
                c->SetFillColor(box.fill);
                c->SetPenThickness(box.thickness);
                c->SetPenStyle(box.penStyle);
                c->SetPenColor(box.penColour);
                c->SetLogFont(font);
                c->SetAlignMode(align);
                c->SetDataType(dataType);
                made = c;
            }
            made->SetRect(r);
            return made;
        }
        case kShapeBitmap:
            return ReadBitmap(b, n);
        case kShapeTable: {
            const CRect r = b.Rect();
            const int tableType = b.r.ReadI32();
            LOGFONT head = DefaultReportFont(), text = DefaultReportFont();
            // Tables from before 1100 carry no fonts and keep the defaults set above.
            if (version >= 1100 && (!b.Font(head) || !b.Font(text))) return nullptr;
            const std::uint32_t count = b.r.ReadU32();
            // A column takes 8 bytes, an id and a scale, so 20 bytes left allow 2 columns.
            // Dividing the rest avoids the overflow that count * 8 could have, and after this test
            // the loop below cannot run short.
            if (!b.r.Ok() || count > b.r.Remaining() / 8) return nullptr;
            auto* c = Fresh<CTableControl>(kShapeTable);
            c->SetRect(r);
            c->SetTableType(tableType);
            c->SetHeadInfoFont(head);
            c->SetTextInfoFont(text);
            // Empties the lists so that the table ends up with the columns of the file and none
            // that it was created with.
            c->InqColumnIDList().clear();
            c->InqWidthScaleList().clear();
            for (std::uint32_t i = 0; i < count; ++i) {
                c->InqColumnIDList().push_back(b.r.ReadI32());
                c->InqWidthScaleList().push_back(b.r.ReadF32());
            }
            return c;
        }
        case kShapePicture: {
            const CRect r = b.Rect();
            float values[7];
            for (float& v : values) v = b.r.ReadF32();
            if (!b.r.Ok()) return nullptr;
            auto* c = Fresh<CPictureControl>(kShapePicture);
            c->SetRect(r);
            std::memcpy(c->values, values, sizeof values);
            // The type, the rectangle and seven floats make 4 + 16 + 28 = 48 bytes; the picture
            // type behind them is optional. If it is missing or cut off, the new control's own
            // type stays.
            if (n > 48) {
                const int pic = b.r.ReadI32();
                if (b.r.Ok()) c->SetPicType(pic);
            }
            return c;
        }
        case kShapeGroup: {
            const int index = b.r.ReadI32();
            const CRect r = b.Rect();
            if (!b.r.Ok()) return nullptr;
            auto* g = Fresh<CGroup>(kShapeGroup);
            g->SetGroupIndex(index);
            g->SetRect(r);
            return g;
        }
        default:
            return nullptr;
    }
}

// The header starts with its length, the FD mark, the flag, the total length and the version, 16
// bytes in all. Pages are added while reading, so a caller that gets false should not use them as
// a complete report.
bool ParseImage(const Bytes& image, CPageSet& pages, ReportSettings& s, std::string& error) {
    plat::ByteReader r(image);
    const std::uint32_t headerLen = r.ReadU32();
    const std::string magic = r.ReadChars(2);
    s.flag = r.ReadU16();
    const std::uint32_t total = r.ReadU32();
    const std::uint32_t version = r.ReadU32();
    // The comma expression sets the reason first and then returns false; the later refusals use
    // the same form.
    if (!r.Ok() || magic != "FD") return error = "not a report template (no FD mark)", false;
    // The header's length ends the template: bytes after it (a line feed an
    // editor or a transfer added) are not part of it and are left unread.
    if (total > image.size() || total < 23 || std::memcmp(image.data() + total - 3, "END", 3) != 0)
        return error = "the file's length does not match its header (truncated)", false;
    if (version > kRepVersion) return error = "format version " + std::to_string(version) + " is newer than 1102", false;
    // Leaves the END mark out of the range that records may use. With a total of 98, end is 95.
    const std::size_t end = total - 3;
    // Since headerLen is at most end, the subtraction in the block check below cannot wrap.
    if (headerLen < 20 || headerLen > end) return error = "bad file header length", false;

    // This reader starts at the first byte of the image, so its positions are also offsets into
    // the image; record() depends on that.
    plat::ByteReader data(std::span<const std::uint8_t>(image.data(), end));
    data.Seek(headerLen);
    const std::uint32_t blockLen = data.ReadU32();
    const std::uint32_t pageCount = data.ReadU32();
    if (!data.Ok() || blockLen < 8 || blockLen > end - headerLen) return error = "bad report block", false;
    // Settings are taken from a block of exactly 40 bytes, which counts its own length and the
    // page count; with another length the defaults stay. The fields read here end at byte 36, and
    // the seek below moves to the block's end whatever was read.
    if (blockLen == 40) {
        s.hasSettings = true;
        s.pageMode = data.ReadI32();
        s.width = data.ReadF32();
        s.height = data.ReadF32();
        s.left = data.ReadF32();
        s.right = data.ReadF32();
        s.top = data.ReadF32();
        s.bottom = data.ReadF32();
    }
    data.Seek(headerLen + blockLen);

    // Takes one length-prefixed record. body points into the image and is not a copy. The shared
    // reader has already moved past the record when its body is parsed, so a body that cannot be
    // understood does not upset the place of the next one.
    const auto record = [&](const std::uint8_t*& body, std::uint32_t& n) {
        n = data.ReadU32();
        if (!data.Ok() || n > data.Remaining()) return false;
        body = image.data() + data.Pos();
        data.Skip(n);
        return true;
    };

    for (std::uint32_t p = 0; p < pageCount; ++p) {
        const std::size_t pageStart = data.Pos();
        const std::uint32_t pageLen = data.ReadU32();
        data.Skip(4);
        const std::uint32_t shapeCount = data.ReadU32();
        // The page length counts itself, the 4 bytes skipped and the shape count, hence at least
        // 12. A longer block is accepted and the seek below passes over its extra bytes.
        if (!data.Ok() || pageLen < 12 || pageLen > end - pageStart)
            return error = "page " + std::to_string(p + 1) + ": bad page block", false;
        data.Seek(pageStart + pageLen);
        CPage* page = pages.AddPage();
        const std::uint8_t* body = nullptr;
        std::uint32_t n = 0;
        CPageHeader header;
        CPageFooter footer;
        if (!record(body, n) || !ReadBandBody(body, n, version, header))
            return error = "page " + std::to_string(p + 1) + ": bad header record", false;
        if (!record(body, n) || !ReadBandBody(body, n, version, footer))
            return error = "page " + std::to_string(p + 1) + ": bad footer record", false;
        page->SetPageHeader(&header);
        page->SetPageFooter(&footer);
        for (std::uint32_t i = 0; i < shapeCount; ++i) {
            if (!record(body, n))
                return error = "page " + std::to_string(p + 1) + ": shape record " + std::to_string(i + 1) +
                               " runs past the end of the file", false;
            CShape* shape = ReadShapeBody(body, n, version);
            // An unreadable shape is dropped and loading goes on; a record length that does not
            // fit ends the load instead, as the start of the next record would be unknown.
            if (!shape) continue;
            if (shape->InqType() == kShapeGroup)
                page->AddGroupToGroupListTail(static_cast<CGroup*>(shape));
            else
                page->AddPatternToTail(shape);
        }
        // Waits until the page has all its shapes and groups, so their order in the file does not
        // matter for the grouping.
        page->CollectShapeToGroup();
    }
    // The pages must fill the space up to the END mark exactly; a page count that is too small
    // shows up here.
    if (!data.AtEnd()) return error = "data after the last page", false;
    return true;
}

}  // namespace fdb::detail
