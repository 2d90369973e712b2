// The drawing half of the report's shapes, pages and views: everything that
// paints into a device context or opens a dialog. Programs that only read
// and write reports link the library without this file (and without the
// mouse protocol), with detail/NoView.cpp in their place.
#include "reports/formdesignerbase/detail/Drawing.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/BinaryIO.h"
#include "platform/core/Module.h"
#include "platform/core/Paths.h"
#include "platform/win/AfxDialog.h"
#include "platform/win/AfxDoc.h"
#include "platform/win/AfxGdi.h"
#include "platform/win/Gdi.h"
#include "reports/formdesignerbase/BmpControl.h"
#include "reports/formdesignerbase/FDDrawTool.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Group.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/PageHeader.h"
#include "reports/formdesignerbase/PageSet.h"
#include "reports/formdesignerbase/PictureControl.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"
#include "reports/formdesignerbase/RectShape.h"
#include "reports/formdesignerbase/Rectangle.h"
#include "reports/formdesignerbase/ReportController.h"
#include "reports/formdesignerbase/TableControl.h"
#include "reports/formdesignerbase/TextLabel.h"
#include "reports/formdesignerbase/ZentrovaDataControl.h"
#include "reports/formdesignerbase/detail/Paint.h"

namespace fdb {
namespace {
// Inches of the paper to view units.
int PaperToView(float inches) { return CFDDrawTool::CordConvert_PrintToView(static_cast<int>(inches * 100)); }
// The host's table tool: it draws the tables' contents.
CTableControlOutPutTool*& TableTool() {
    static CTableControlOutPutTool* tool = nullptr;
    return tool;
}
}  // namespace

// The handles go down before the line, so the line stays visible across them. They appear in mode
// 0, the design view, and only while the line is selected (state 1).
void CLine::Draw(win::CDC* dc, int mode) {
    if (!dc) return;
    if (mode == 0 && m_state == 1) {
        detail::DrawHandle(dc, m_start);
        detail::DrawHandle(dc, m_end);
    }
    detail::DrawLine(dc, m_start, m_end, m_thickness, m_penStyle, m_colour);
}

// The Draw methods of the rectangular controls call this last, whatever the mode. The test here
// keeps handles out of print and off unselected shapes, so the callers need no check of their own.
void CRectShape::DrawHandles(win::CDC* dc, int mode) {
    if (mode != 0 || m_state != 1) return;
    CPoint h[8];
    RectHandles(m_rect, h);
    for (const CPoint& q : h) detail::DrawHandle(dc, q);
}

// An unselected group paints nothing, and neither does a group in a mode other than 0. When
// selected, it draws its members again and then its own eight handles, so these lie above the
// members' bodies.
void CGroup::Draw(win::CDC* dc, int mode) {
    if (!dc || mode != 0 || m_state != 1) return;
    for (CShape* s : m_members) s->Draw(dc, 0);
    const int mx = (m_rect.left + m_rect.right) / 2, my = (m_rect.top + m_rect.bottom) / 2;
    for (CPoint h : {CPoint(m_rect.left, m_rect.bottom), CPoint(mx, m_rect.bottom), CPoint(m_rect.right, m_rect.bottom),
                     CPoint(m_rect.left, my), CPoint(m_rect.right, my), CPoint(m_rect.left, m_rect.top),
                     CPoint(mx, m_rect.top), CPoint(m_rect.right, m_rect.top)})
        detail::DrawHandle(dc, h);
}

void CRectangle::Draw(win::CDC* dc, int mode) {
    if (!dc) return;
    detail::DrawBox(dc, m_rect, m_box);
    DrawHandles(dc, mode);
}

void CTextLabel::Draw(win::CDC* dc, int mode) {
    if (!dc) return;
    detail::DrawBox(dc, m_rect, m_box);
    detail::DrawLabelLines(dc, m_rect, m_text, m_font, m_align, mode, m_box);
    // The handles over the body: a fill would hide them.
    DrawHandles(dc, mode);
}

void CZentrovaDataControl::Draw(win::CDC* dc, int mode) {
    if (!dc) return;
    detail::DrawBox(dc, m_rect, m_box);
    // No tool, no text; the design view shows the item's name, print its value.
    CZentrovaDataTypeTool* tool = CZentrovaDataControl::InqToolPointer();
    if (!tool) {
        DrawHandles(dc, mode);
        return;
    }
    std::string text;
    if (mode == 0) {
        // Passing a std::string picks the overload that fills the caller's text, so the design
        // view does not depend on the tool's internal buffer. In the other modes a null value
        // leaves the text empty and the box is still drawn.
        tool->GetDescripTextFromDataTypeID(m_dataType, text);
    } else if (const char* value = tool->GetVariableTextFromDataTypeID(m_dataType)) {
        text = value;
    }
    CRect inner = m_rect;
    // The text keeps 5 units clear of the frame on each side. A box from 0 to 100 leaves 5 to 95
    // for it.
    inner.DeflateRect(5, 5);
    const win::HDC h = dc->GetSafeHdc();
    // Text drawn with an opaque background takes its colour from the DC and not from the brush, so
    // the box's fill colour is set for the call and the old one put back afterwards.
    const COLORREF oldBk = win::SetBkColor(h, m_box.fill);
    detail::DrawBoxText(dc, inner, text, m_font, m_align, mode, true, m_box.opaque != 0);
    win::SetBkColor(h, oldBk);
    DrawHandles(dc, mode);
}

CTableControlOutPutTool::~CTableControlOutPutTool() = default;
std::string CTableControlOutPutTool::GetColumnName(int) { return "NULL"; }

std::string CTableControlOutPutTool::ShownName(int i) {
    // An id list shorter than i counts as -1, so the column's name comes from the virtual
    // GetColumnName instead of an access past the end.
    const int id = i < static_cast<int>(columnIds.size()) ? columnIds[static_cast<std::size_t>(i)] : -1;
    return id == -1 ? GetColumnName(i) : CTableControl::GetDescripTextFromColumnID2(tableType, id);
}

// The engine owns the installed tool. Installing the same pointer again must not delete it, hence
// the comparison; null removes and deletes the current one.
void CTableControl::SetToolPointer(CTableControlOutPutTool* tool) {
    if (TableTool() != tool) delete TableTool();
    TableTool() = tool;
}
CTableControlOutPutTool* CTableControl::InqToolPointer() { return TableTool(); }

namespace {
// Selects a newly made font and keeps its handle in shown, where it must live as long as the DC
// uses it. The answer is null when the font replaced was the one in shown, so a caller repeating
// the call never gets back a font that has just been deleted.
win::CFont* SelectShownFont(win::CDC* dc, win::CFont& shown, const LOGFONT& font, int mode) {
    const LOGFONT lf = detail::DrawingFont(font, mode);
    win::CFont fresh;
    fresh.CreateFontIndirect(&lf);
    win::CFont* before = dc->SelectObject(&fresh);
    // The font selected before the first call is the one to hand back; the
    // previous font of ours is freed once the new one is in the DC.
    if (before && before->GetSafeHandle() == shown.GetSafeHandle()) before = nullptr;
    shown.DeleteObject();
    // Detaching keeps the destructor of the local object from deleting a font that the DC is still
    // using.
    shown.Attach(fresh.Detach());
    return before;
}
}  // namespace

win::CFont* CTableControlOutPutTool::SelectHeaderFont(win::CDC* dc, int mode) {
    return SelectShownFont(dc, headShown_, headFont, mode);
}

win::CFont* CTableControlOutPutTool::SelectTextFont(win::CDC* dc, int mode) {
    return SelectShownFont(dc, textShown_, textFont, mode);
}

void CTableControlOutPutTool::Draw(win::CDC* dc, int mode) {
    if (!dc) return;
    const win::HDC h = dc->GetSafeHdc();
    const win::HGDIOBJ oldBrush = win::SelectObject(h, win::GetStockObject(win::NULL_BRUSH));
    const int oldMode = win::SetBkMode(h, win::TRANSPARENT);
    if (mode == 0) win::Rectangle(h, rect.left, rect.top, rect.right, rect.bottom);
    // The font is saved as a raw handle because SelectHeaderFont may answer null. It has to go
    // back into the DC before headShown_ is deleted, since GDI does not delete a font that is
    // still selected.
    const win::HGDIOBJ oldFont = win::GetCurrentObject(h, win::OBJ_FONT);
    SelectHeaderFont(dc, mode);
    DrawHeader(h, mode);
    win::SelectObject(h, oldFont);
    headShown_.DeleteObject();
    win::SetBkMode(h, oldMode);
    win::SelectObject(h, oldBrush);
}

int CTableControlOutPutTool::DrawHeader(win::HDC h, int mode, const CRect& r) {
    // Measuring still needs the head font selected in the DC, because the line count is derived
    // from its metrics. It draws nothing and creates no brush; mode 2 draws without the grey fill.
    const bool measure = mode == -1;
    win::HBRUSH grey = mode != 2 && !measure ? win::CreateSolidBrush(0xC0C0C0) : nullptr;
    const win::HGDIOBJ oldBrush = grey ? win::SelectObject(h, grey) : nullptr;
    const int oldMode = win::SetBkMode(h, win::TRANSPARENT);
    win::TEXTMETRIC tm;
    win::GetTextMetrics(h, &tm);
    // The lower bound of 1 on both metrics keeps the divisions below from dividing by zero and
    // gives the header some height even when the metrics come back as zero.
    const int lineHeight = std::max<int>(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading));
    const int average = std::max<int>(1, static_cast<int>(tm.tmAveCharWidth));
    auto restore = [&] {
        win::SetBkMode(h, oldMode);
        if (grey) {
            win::SelectObject(h, oldBrush);
            win::DeleteObject(grey);
        }
    };
    const int count = static_cast<int>(columnIds.size());
    if (count == 0) {
        // A table without columns still gets an empty header one line high. It hangs down from
        // r.bottom, which is the upper edge here.
        if (!measure) win::Rectangle(h, r.left, r.bottom - lineHeight, r.right, r.bottom);
        restore();
        return 1;
    }
    // Each column's width and the lines its name needs at the average
    // character width; the header is as high as the column needing most.
    std::vector<std::string> names(static_cast<std::size_t>(count));
    std::vector<int> widths(static_cast<std::size_t>(count));
    int lines = 1;
    for (int i = 0; i < count; ++i) {
        names[static_cast<std::size_t>(i)] = ShownName(i);
        const float scale = i < static_cast<int>(widthScales.size()) ? widthScales[static_cast<std::size_t>(i)] : 0.0f;
        // The width is cut to a whole number, and a column without a scale gets 0. Three scales of
        // 0.333 over a width of 100 give 33 each; when drawing, the last column runs on to r.right
        // and so becomes 34 wide.
        const int w = static_cast<int>(static_cast<float>(r.right - r.left) * scale);
        widths[static_cast<std::size_t>(i)] = w;
        const long long need = static_cast<long long>(names[static_cast<std::size_t>(i)].size()) * average;
        // Rounds up to whole lines: 10 characters of average width 8 need 80 units, and in a
        // column 30 wide (80 + 29) / 30 gives 3 lines. A column narrower than 1 counts as one
        // line, which also avoids dividing by zero.
        const int n = w < 1 ? 1 : static_cast<int>((need + w - 1) / w);
        lines = std::max(lines, n);
    }
    if (!measure) {
        const int top = r.bottom, bottom = r.bottom - lines * lineHeight;
        win::Rectangle(h, r.left, bottom, r.right, top);
        // From here on rectangles are outlines. With the grey brush still selected, the frame
        // drawn after a cell's text would paint over that text.
        const win::HGDIOBJ frameBrush = win::SelectObject(h, win::GetStockObject(win::NULL_BRUSH));
        int x = r.left;
        for (int i = 0; i < count; ++i) {
            const int right = i == count - 1 ? r.right : x + widths[static_cast<std::size_t>(i)];
            const std::string& name = names[static_cast<std::size_t>(i)];
            // Pieces of as many characters as the cell holds, one per band
            // from the header's top down; the last band takes the rest.
            const std::size_t per = static_cast<std::size_t>(std::max(1, (right - x) / average));
            std::size_t from = 0;
            // With 10 characters and 3 to a piece, the three bands take 3, 3 and 4. The last one
            // takes the remainder because the line count was estimated from the total width, not
            // from whole characters per line.
            for (int band = 0; band < lines && from < name.size(); ++band) {
                const std::size_t take = band == lines - 1 ? std::string::npos : per;
                // DrawText reads a single ampersand as an underline prefix. Doubling happens after
                // the cut, so the added characters do not count towards the piece's length and no
                // pair is split between two bands.
                const std::string piece = detail::DoubleAmpersands(name.substr(from, take));
                // The cell's top is the larger y. For a header top at 200 and a line height of 20,
                // band 1 runs from 180 down to 160.
                win::RECT cell{x, top - band * lineHeight, right, top - (band + 1) * lineHeight};
                win::DrawText(h, piece.c_str(), static_cast<int>(piece.size()), &cell,
                              win::DT_LEFT | win::DT_SINGLELINE | win::DT_VCENTER);
                from += per;
            }
            win::Rectangle(h, x, bottom, right, top);
            x = right;
        }
        win::SelectObject(h, frameBrush);
    }
    restore();
    return lines;
}

void CTableControl::Draw(win::CDC* dc, int mode) {
    if (!dc) return;
    if (CTableControlOutPutTool* tool = TableTool()) {
        // One tool serves the tables in turn, so its fields are loaded from this table before each
        // draw. They are copies, so changes the tool makes to its lists do not reach the table.
        tool->rect = m_rect;
        tool->tableType = m_tableType;
        tool->columnIds = m_columns;
        tool->widthScales = m_scales;
        tool->headFont = m_headFont;
        tool->textFont = m_textFont;
        tool->Draw(dc, mode);
    }
    // Without a tool only the handles show: the frame and header are the
    // tool's to draw.
    DrawHandles(dc, mode);
}

void CPictureControl::Draw(win::CDC* dc, int mode) {
    if (!dc) return;
    // The design view shows a dotted frame in place of the picture. The other modes leave the
    // drawing to the tool, and without one nothing appears.
    if (mode == 0) {
        CLine::DrawDotLine(dc, CPoint(m_rect.left, m_rect.top), CPoint(m_rect.right, m_rect.top), 1, 0);
        CLine::DrawDotLine(dc, CPoint(m_rect.left, m_rect.bottom), CPoint(m_rect.right, m_rect.bottom), 1, 0);
        CLine::DrawDotLine(dc, CPoint(m_rect.left, m_rect.top), CPoint(m_rect.left, m_rect.bottom), 1, 0);
        CLine::DrawDotLine(dc, CPoint(m_rect.right, m_rect.top), CPoint(m_rect.right, m_rect.bottom), 1, 0);
    } else if (CPictureControlTool* tool = CPictureControl::InqToolPointer()) {
        tool->rect = m_rect;
        tool->picType = m_picType;
        tool->Draw(dc, mode);
    }
    DrawHandles(dc, mode);
}

// m_device is a cache built from m_dib. Clearing the pointer after the deletion lets GetBitmap
// create a new bitmap and keeps the old handle from being deleted twice.
void CBmpControl::DropDevice() {
    if (m_device) win::DeleteObject(m_device);
    m_device = nullptr;
}

std::vector<std::uint8_t> CBmpControl::DibOfBitmap(win::HBITMAP bitmap) {
    if (!bitmap) return {};
    win::BITMAP bm{};
    // Bitmaps whose size cannot be read, or with no width or height, give an empty result, which
    // the callers take as failure.
    if (!win::GetObject(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return {};
    win::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = win::BI_RGB;
    // DIB rows are padded to a multiple of four bytes: a row 5 pixels wide has 15 bytes of colour
    // and takes 16.
    const LONG rowBytes = win::DibRowBytes(bm.bmWidth, 24);
    info.bmiHeader.biSizeImage = static_cast<DWORD>(rowBytes * bm.bmHeight);
    std::vector<std::uint8_t> pixels(info.bmiHeader.biSizeImage);
    if (pixels.empty() ||
        win::GetDIBits(nullptr, bitmap, 0, bm.bmHeight, pixels.data(), &info, win::DIB_RGB_COLORS) <= 0)
        return {};
    plat::ByteWriter w;
    const auto& h = info.bmiHeader;
    // The header is written field by field as 40 bytes, uncompressed and 24 bits deep. At that
    // depth no colour table is needed, so the pixels follow directly.
    w.WriteU32(40);
    w.WriteI32(h.biWidth);
    w.WriteI32(h.biHeight);
    w.WriteU16(1);
    w.WriteU16(24);
    w.WriteU32(0);
    w.WriteU32(h.biSizeImage);
    w.WriteI32(0);
    w.WriteI32(0);
    w.WriteU32(0);
    w.WriteU32(0);
    w.WriteBytes(pixels.data(), pixels.size());
    return w.Take();
}

// Takes ownership of the handle: it becomes m_device, or is deleted when no DIB can be made from
// it. The handle must not be the one already held, because DropDevice deletes that before the new
// one is read.
void CBmpControl::SetBitmap(win::HBITMAP bitmap) {
    DropDevice();
    m_dib = DibOfBitmap(bitmap);
    if (m_dib.empty()) {
        if (bitmap) win::DeleteObject(bitmap);
        return;
    }
    m_device = bitmap;
}

namespace {
std::string& LoaderModule() {
    static std::string name = "QXFDGdiHelp";
    return name;
}

// The packed DIB of a whole .bmp file's bytes; empty unless it begins with
// "BM", states its own size and holds a well-formed DIB at the pixel offset.
std::vector<std::uint8_t> PackedDibOfFile(const std::string& path) {
    const std::filesystem::path file = plat::MapPath(path);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // The minimum is a 14-byte file header plus a 40-byte info header. The maximum follows from
    // the size field in the file, which has 32 bits.
    if (ec || size < 14 + 40 || size >= (1ull << 32)) return {};
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return {};
    plat::ByteReader r(bytes);
    if (r.ReadChars(2) != "BM" || r.ReadU32() != size) return {};
    r.ReadU32();
    const std::uint32_t offBits = r.ReadU32();
    const std::uint32_t headerSize = r.ReadU32();
    // The sum is taken in 64 bits, so a huge header size cannot wrap round and pass the test.
    if (!r.Ok() || headerSize < 40 || 14ull + headerSize > size || offBits > size) return {};
    // Header and colour table as written, then the rows from the pixel offset.
    std::vector<std::uint8_t> dib(bytes.begin() + 14, bytes.end());
    std::size_t bitsAt = 0;
    std::vector<std::uint8_t> probe = dib;
    if (!CBmpControl::CheckPackedDib(probe, &bitsAt)) return {};
    // Some files leave a gap before the pixels. In a 24-bit file the rows are expected at 14 + 40
    // = 54; with a stated offset of 58 the four bytes between are dropped to make the DIB packed.
    // An offset inside the header or colour table is refused, while one below 14 is ignored.
    if (offBits >= 14 && 14 + bitsAt != offBits) {
        if (offBits < 14 + bitsAt) return {};
        std::vector<std::uint8_t> packed(dib.begin(), dib.begin() + static_cast<long>(bitsAt));
        packed.insert(packed.end(), bytes.begin() + offBits, bytes.end());
        if (!CBmpControl::CheckPackedDib(packed)) return {};
        return packed;
    }
    return dib;
}
// A sound BMP file whose rows the plain reader does not take: 16 bits a
// pixel, bit fields or run-length rows. Its stated size must be its own.
bool IsOtherBmpVariant(const std::string& path) {
    std::ifstream in(plat::MapPath(path), std::ios::binary);
    std::vector<std::uint8_t> head(54);
    if (!in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()))) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(plat::MapPath(path), ec);
    plat::ByteReader r(head);
    if (ec || r.ReadChars(2) != "BM" || r.ReadU32() != size) return false;
    // Passes over the reserved bytes and the pixel offset to reach the header size. The next skip
    // passes over width and height, and the 16-bit read after it the plane count.
    r.Skip(8);
    if (r.ReadU32() < 40) return false;
    r.Skip(8);
    r.ReadU16();
    const std::uint16_t bits = r.ReadU16();
    const std::uint32_t compression = r.ReadU32();
    return r.Ok() && (bits == 16 || compression == win::BI_RLE8 || compression == win::BI_RLE4 ||
                      compression == win::BI_BITFIELDS);
}
}  // namespace

// The name is looked up at each load, so a change takes effect with the next picture that needs
// the module.
void CBmpControl::SetPictureLoaderModule(const std::string& name) { LoaderModule() = name; }

win::HBITMAP CBmpControl::CreateBitmapObjectFromDibFile(win::HDC dc, const char* path) {
    if (!path) return nullptr;
    const std::vector<std::uint8_t> dib = PackedDibOfFile(path);
    std::size_t offset = 0;
    if (dib.empty() || !CheckPackedDib(dib, &offset)) return nullptr;
    win::BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), sizeof h);
    // CreateDIBitmap gets a plain 40-byte header even when the file has a longer one. The
    // BITMAPINFO argument still points to the original bytes, whose own size field leads to the
    // colour table.
    h.biSize = sizeof h;
    return win::CreateDIBitmap(dc, &h, win::CBM_INIT, dib.data() + offset,
                               reinterpret_cast<const win::BITMAPINFO*>(dib.data()), win::DIB_RGB_COLORS);
}

bool CBmpControl::LoadPictureFile(const std::string& path, std::vector<std::uint8_t>& dib) {
    dib.clear();
    // The extension test is case-sensitive: "x.BMP" goes to the loader module.
    // A ".bmp" file the plain reader refuses (16-bit, bit fields, run-length
    // rows) is read by the loader module too, as the system reads them all.
    const bool bmp = path.find(".bmp") != std::string::npos;
    if (bmp) dib = PackedDibOfFile(path);
    // Files without ".bmp" in the path go straight to the module. A damaged .bmp file, such as one
    // whose stated size is wrong, does not: it fails here unless IsOtherBmpVariant recognises its
    // format.
    if (dib.empty() && (!bmp || IsOtherBmpVariant(path))) {
        if (win::HMODULE module = win::LoadLibrary(LoaderModule())) {
            using LoadPic = win::HBITMAP (*)(const char*);
            if (auto load = reinterpret_cast<LoadPic>(win::GetProcAddress(module, "LoadPicFile"))) {
                if (win::HBITMAP bmp = load(path.c_str())) {
                    // The module's bitmap is needed only until its pixels are copied, and it is
                    // deleted here whether or not the conversion works.
                    dib = DibOfBitmap(bmp);
                    win::DeleteObject(bmp);
                }
            }
        }
    }
    // Both ways of reading meet in this check, so success means a well-formed DIB. On failure the
    // caller's vector is empty and the user has already been told.
    if (dib.empty() || !CheckPackedDib(dib)) {
        dib.clear();
        ShowMessage("Fail to load picture file", 0);
        return false;
    }
    return true;
}

win::HBITMAP CBmpControl::GetBitmap() {
    // The device bitmap is made on first need and then reused. The control keeps ownership of the
    // handle returned, and the result is null when there is no picture.
    if (m_device || m_dib.empty()) return m_device;
    std::size_t offset = 0;
    if (!CheckPackedDib(m_dib, &offset)) return nullptr;
    win::BITMAPINFOHEADER h;
    std::memcpy(&h, m_dib.data(), sizeof h);
    h.biSize = sizeof h;
    m_device = win::CreateDIBitmap(nullptr, &h, win::CBM_INIT, m_dib.data() + offset,
                                   reinterpret_cast<const win::BITMAPINFO*>(m_dib.data()), win::DIB_RGB_COLORS);
    return m_device;
}

// Stretches the whole picture over the rectangle without keeping its proportions. With top 100 and
// bottom 300, the target starts at y = 300 and has a height of -200. Without a bitmap only the
// handles can appear.
void CBmpControl::Draw(win::CDC* dc, int mode) {
    if (!dc) return;
    if (win::HBITMAP bmp = GetBitmap()) {
        win::BITMAP bm;
        win::GetObject(bmp, sizeof bm, &bm);
        const win::HDC mem = win::CreateCompatibleDC(dc->GetSafeHdc());
        win::HGDIOBJ old = win::SelectObject(mem, bmp);
        // y grows upward: the picture's top row goes to the rectangle's top.
        win::StretchBlt(dc->GetSafeHdc(), m_rect.left, m_rect.bottom, m_rect.Width(), -m_rect.Height(), mem, 0, 0,
                        bm.bmWidth, bm.bmHeight, win::SRCCOPY);
        // The bitmap has to leave the memory DC before that is deleted, as it stays cached in the
        // control and can be selected into only one DC at a time.
        win::SelectObject(mem, old);
        win::DeleteDC(mem);
    }
    DrawHandles(dc, mode);
}

void CPage::Draw(win::CDC* dc, int mode) {
    if (mode != 0 || !dc) return;
    // The paper in this page's place: each page of the set has its own origin.
    const CPoint o = InqViewOrigin();
    win::SetWindowOrgEx(dc->GetSafeHdc(), o.x, o.y, nullptr);
    // The paper is filled with the DC's current brush and hides what was there, so it has to come
    // before the marks, grid and shapes.
    DrawLayout(dc);
    RedrawAllPattern(dc, 0);
}

void CPage::RedrawAllPattern(win::CDC* dc, int mode) {
    if (!dc) return;
    // Modes 0 and 1 place the page at its own origin in the view. In other modes the origin set by
    // the caller stays.
    if (mode == 0 || mode == 1) {
        const CPoint o = InqViewOrigin();
        win::SetWindowOrgEx(dc->GetSafeHdc(), o.x, o.y, nullptr);
    }
    Draw_JustMainBody(dc, mode);
    if (mode != 0) return;
    CFormDesigner* doc = CFormDesigner::Instance();
    const bool grid = doc && doc->InqPageSet()->IsViewGridLine();
    // A hidden grid is drawn in white, which paints over grid lines left from an earlier draw. The
    // grid precedes the shapes so that it cannot cross them.
    Draw_GridLine(dc, grid ? 0xC0C0C0 : 0xFFFFFF);
    for (ShapeList* list : {&m_back, &m_shapes, &m_front})
        for (CShape* s : *list) s->Draw(dc, 0);
    // The selection is shared by the whole process, so it is drawn with the current page alone.
    // This second pass lifts the selected shapes and their handles above their neighbours, and
    // selected groups follow on top.
    if (doc && doc->InqPageSet()->InqCurrentPage() == this)
        for (CShape* s : CReportController::InqSelectedPatternList()) s->Draw(dc, 0);
    for (CGroup* g : m_groups) g->Draw(dc, 0);
}

void CPage::Draw_JustMainBody(win::CDC* dc, int mode) {
    CFormDesigner* doc = CFormDesigner::Instance();
    if (!dc || !doc) return;
    const win::HDC h = dc->GetSafeHdc();
    if (mode == 0) {
        const int w = PaperToView(doc->InqPapeWidth()), ht = PaperToView(doc->InqPapeHeight());
        const int l = PaperToView(doc->InqMarginsLeft()), r = w - PaperToView(doc->InqMarginsRight());
        const int b = PaperToView(doc->InqMarginsBottom()), t = ht - PaperToView(doc->InqMarginsTop());
        win::HPEN pen = win::CreatePen(0, 0, 0xC0C0C0);
        win::HGDIOBJ old = win::SelectObject(h, pen);
        // Each mark is two strokes of 30 units from a corner of the printable area outward into
        // the margins. The signs of dx and dy choose the direction.
        const auto mark = [h](int x, int y, int dx, int dy) {
            win::MoveToEx(h, x, y, nullptr);
            win::LineTo(h, x + dx, y);
            win::MoveToEx(h, x, y, nullptr);
            win::LineTo(h, x, y + dy);
        };
        mark(l, b, -30, -30);
        mark(r, b, 30, -30);
        mark(r, t, 30, 30);
        mark(l, t, -30, 30);
        win::SelectObject(h, old);
        win::DeleteObject(pen);
        // The outline only: the marks and the page drawn before stay.
        win::HGDIOBJ oldBrush = win::SelectObject(h, win::GetStockObject(win::NULL_BRUSH));
        DrawLayout(dc);
        win::SelectObject(h, oldBrush);
    }
    m_header.Draw(dc, mode);
    m_footer.Draw(dc, mode);
}

// Returns the number of vertical lines in cx and of horizontal lines in cy. With a null DC it only
// counts, running the same loops without pen or drawing.
CSize CPage::Draw_GridLine(win::CDC* dc, COLORREF colour) {
    CFormDesigner* doc = CFormDesigner::Instance();
    if (!doc) return CSize(0, 0);
    const CSize g = doc->InqPageSet()->InqGridLineSize();
    const int ox = PaperToView(doc->InqMarginsLeft()), oy = PaperToView(doc->InqMarginsBottom());
    const int w = PaperToView(doc->InqPapeWidth()) - ox - PaperToView(doc->InqMarginsRight());
    const int h = PaperToView(doc->InqPapeHeight()) - oy - PaperToView(doc->InqMarginsTop());
    const win::HDC hdc = dc ? dc->GetSafeHdc() : nullptr;
    win::HPEN pen = hdc ? win::CreatePen(0, 0, colour) : nullptr;
    win::HGDIOBJ old = hdc ? win::SelectObject(hdc, pen) : nullptr;
    CSize count(0, 0);
    // A step below 1 would never end the loop, so it yields no lines. Both borders count: a width
    // of 600 with a step of 50 gives 13 lines.
    if (g.cx >= 1 && h >= 0) {
        for (int x = 0; x <= w; x += g.cx) {
            if (hdc) {
                win::MoveToEx(hdc, ox + x, oy, nullptr);
                win::LineTo(hdc, ox + x, oy + h);
            }
            ++count.cx;
        }
    }
    if (g.cy >= 1 && w >= 0) {
        // Rows are laid from the top margin down, so an incomplete row ends up at the bottom. A
        // height of 105 with a step of 50 gives lines at 105, 55 and 5.
        for (int y = h; y >= 0; y -= g.cy) {
            if (hdc) {
                win::MoveToEx(hdc, ox, oy + y, nullptr);
                win::LineTo(hdc, ox + w, oy + y);
            }
            ++count.cy;
        }
    }
    if (hdc) {
        win::SelectObject(hdc, old);
        win::DeleteObject(pen);
    }
    return count;
}

void CPage::DrawLayout(win::CDC* dc) {
    CFormDesigner* doc = CFormDesigner::Instance();
    if (!dc || !doc) return;
    win::Rectangle(dc->GetSafeHdc(), 0, 0, PaperToView(doc->InqPapeWidth()), PaperToView(doc->InqPapeHeight()));
}

void CPage::ProcessAllCtrlBeforePrint(win::CDC* dc, int) {
    win::SIZE ext{0, 0};
    // The shapes receive the DC's window extent, or a zero extent when there is no DC.
    if (dc) win::GetWindowExtEx(dc->GetSafeHdc(), &ext);
    for (ShapeList* list : {&m_back, &m_shapes, &m_front})
        for (CShape* s : *list) s->AdjustSizeForPrint(CSize(ext));
}

void CPageHeader::Draw(win::CDC* dc, int mode) {
    if (!dc || (!m_showNumber && !m_showDate && m_text.empty())) return;
    CFormDesigner* doc = CFormDesigner::Instance();
    if (!doc) return;
    const win::HDC h = dc->GetSafeHdc();
    const auto unit = [mode](float inches) {
        // Print uses hundredths of an inch directly, so 8.5 inches become 850; the other modes
        // convert that number to view units.
        const int print = static_cast<int>(inches * 100);
        return mode == 2 ? print : CFDDrawTool::CordConvert_PrintToView(print);
    };
    const int width = unit(doc->InqPapeWidth()), height = unit(doc->InqPapeHeight());
    const int left = unit(doc->InqMarginsLeft()), right = width - unit(doc->InqMarginsRight());

    // Print keeps the DC's text colour and the view uses grey. The old colour is recorded in
    // either case, so the restore at the end needs no test.
    const COLORREF oldColour = mode == 2 ? win::GetTextColor(h) : win::SetTextColor(h, 0xC0C0C0);
    const LOGFONT lf = detail::DrawingFont(m_font, mode);
    win::HFONT font = win::CreateFontIndirect(&lf);
    win::HGDIOBJ oldFont = win::SelectObject(h, font);
    const int oldBk = win::SetBkMode(h, win::TRANSPARENT);
    win::TEXTMETRIC tm;
    win::GetTextMetrics(h, &tm);
    // The band is four text lines high, and the texts are centred vertically in it. A footer's
    // band rises from the paper's lower edge at 0.
    const int band = 4 * (tm.tmHeight + tm.tmExternalLeading);
    // y grows upward: the band's top edge is the larger y.
    win::RECT box = IsFooter() ? win::RECT{left, band, right, 0} : win::RECT{left, height, right, height - band};
    const auto put = [&](const std::string& text, int position) {
        // DrawText takes a modifiable rectangle, so each text gets its own copy of the band.
        // Number, date and text share one line and overlap if given the same position.
        win::RECT r = box;
        const UINT align = position == 1 ? win::DT_CENTER : position == 2 ? win::DT_RIGHT : 0;
        win::DrawText(h, text.c_str(), static_cast<int>(text.size()), &r,
                      align | win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX);
    };
    if (m_showNumber) put(std::to_string(m_pageIndex + 1), m_numberPos);
    // Format 100 stands for no date. Format 0 puts the year first, 2 the day first, and other
    // values the month first.
    if (m_showDate && m_dateFormat != 100) {
        const char* fmt = m_dateFormat == 0 ? "%Y/%m/%d" : m_dateFormat == 2 ? "%d/%m/%Y" : "%m/%d/%Y";
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char text[32];
        std::strftime(text, sizeof text, fmt, &local);
        put(text, m_datePos);
    }
    if (!m_text.empty()) put(m_text, m_textPos);
    win::SetBkMode(h, oldBk);
    win::SelectObject(h, oldFont);
    win::DeleteObject(font);
    win::SetTextColor(h, oldColour);
}

win::CDC* CReportController::GetDC_WorkView() {
    win::CScrollView* view = InqWorkView();
    if (!view || !view->m_hWnd) return nullptr;
    auto* dc = new win::CClientDC(view);
    view->OnPrepareDC(dc);
    // The mapping mode and origin are set after OnPrepareDC, because a scroll view sets both
    // itself and would override them. Without a current page the view's own origin remains.
    win::SetMapMode(dc->GetSafeHdc(), win::MM_LOENGLISH);
    if (CFormDesigner* doc = CFormDesigner::Instance())
        if (CPage* page = doc->InqPageSet()->InqCurrentPage()) {
            const CPoint o = page->InqViewOrigin();
            win::SetWindowOrgEx(dc->GetSafeHdc(), o.x, o.y, nullptr);
        }
    return dc;
}
void CReportController::ReleaseDC_WorkView(win::CDC* dc) { delete dc; }

namespace detail {
bool PickPictureFile(std::vector<unsigned char>& dib) {
    win::CFileDialog dlg(TRUE, nullptr, nullptr, win::OFN_HIDEREADONLY | win::OFN_FILEMUSTEXIST,
                         "bmp files(*.bmp)|*.bmp|jpeg files(*.jpeg;*.jpg)|*.jpeg;*.jpg||");
    // Cancelling leaves dib as it was, whereas a file that fails to load leaves it empty.
    if (dlg.DoModal() != win::IDOK) return false;
    return CBmpControl::LoadPictureFile(dlg.GetPathName().GetString(), dib);
}
}  // namespace detail

}  // namespace fdb
