/*
 * Draws lines, boxes, handle squares, dotted frames and text through GDI on the device context it
 * is given, and keeps no state between calls. Most helpers create a pen, brush or font, select it,
 * draw, put the previous object back and only then delete their own, since GDI objects must not be
 * deleted while selected. The handle square is the exception: it uses whatever pen and brush are
 * current, which lets the erasing helper recolour it. Both text helpers size their font and double
 * their ampersands through the same two functions.
 */
#include "reports/formdesignerbase/detail/Paint.h"

#include <algorithm>
#include <cstdlib>

#include "platform/win/AfxGdi.h"
#include "platform/win/Gdi.h"
#include "platform/win/System.h"
#include "reports/formdesignerbase/FDDrawTool.h"

namespace fdb::detail {

// The fraction is cut off: 1 point gives 1 (1.39) and 0.5 point gives 0 (0.69), which GDI draws as
// a line one pixel wide.
int PenWidth(float points) { return static_cast<int>(points * 100.0f / 72.0f); }

LOGFONT DrawingFont(const LOGFONT& f, int mode) {
    LOGFONT lf = f;
    // Points to print units with the sign turned: a stored -12 asks for a
    // cell 17 units high, a stored 12 for characters 17 units high.
    lf.lfHeight = -win::MulDiv(f.lfHeight, 100, 72);
    // The cast truncates and the factor is just under 1.4, so a height of 10 becomes 13, not 14,
    // and 17 becomes 23. The width is only scaled, never converted from points; a width of 0 stays
    // 0 and leaves the choice to the font mapper.
    if (mode == 0 || mode == 1) {
        lf.lfHeight = static_cast<LONG>(lf.lfHeight * 1.399999976158142);
        lf.lfWidth = static_cast<LONG>(lf.lfWidth * 1.399999976158142);
    }
    return lf;
}

// Outline and fill come from the pen and brush the caller has selected.
void DrawHandle(win::CDC* dc, CPoint p) {
    // Only a square wholly on the paper is drawn.
    if (CFDDrawTool::IsExceedPape(CRect(p.x - 5, p.y - 5, p.x + 5, p.y + 5))) return;
    win::Rectangle(dc->GetSafeHdc(), p.x - 5, p.y - 5, p.x + 5, p.y + 5);
}

void DrawLine(win::CDC* dc, CPoint a, CPoint b, float thickness, int style, COLORREF colour) {
    const win::HDC h = dc->GetSafeHdc();
    win::HPEN pen = win::CreatePen(style, PenWidth(thickness), colour);
    win::HGDIOBJ old = win::SelectObject(h, pen);
    win::MoveToEx(h, a.x, a.y, nullptr);
    win::LineTo(h, b.x, b.y);
    win::SelectObject(h, old);
    win::DeleteObject(pen);
}

void DrawBox(win::CDC* dc, const CRect& r, const BoxStyle& box) {
    const win::HDC h = dc->GetSafeHdc();
    win::HPEN pen = win::CreatePen(box.penStyle, PenWidth(box.thickness), box.penColour);
    win::HBRUSH brush = box.opaque ? win::CreateSolidBrush(box.fill) : nullptr;
    win::HGDIOBJ oldPen = win::SelectObject(h, pen);
    // The null brush leaves the inside untouched when the box is not opaque. It is a stock object,
    // so only a brush created here is deleted below.
    win::HGDIOBJ oldBrush =
        win::SelectObject(h, brush ? static_cast<win::HGDIOBJ>(brush) : win::GetStockObject(win::NULL_BRUSH));
    win::Rectangle(h, r.left, r.top, r.right, r.bottom);
    win::SelectObject(h, oldBrush);
    win::SelectObject(h, oldPen);
    win::DeleteObject(pen);
    if (brush) win::DeleteObject(brush);
}

void EraseHandleSquares(win::CDC* dc, const CPoint* points, int count, COLORREF colour) {
    const win::HDC h = dc->GetSafeHdc();
    win::HPEN pen = win::CreatePen(0, 0, colour);
    win::HBRUSH brush = win::CreateSolidBrush(colour);
    win::HGDIOBJ oldPen = win::SelectObject(h, pen), oldBrush = win::SelectObject(h, brush);
    for (int i = 0; i < count; ++i) DrawHandle(dc, points[i]);
    win::SelectObject(h, oldBrush);
    win::SelectObject(h, oldPen);
    win::DeleteObject(brush);
    win::DeleteObject(pen);
}

void EraseBox(win::CDC* dc, const CRect& r, const BoxStyle& box, COLORREF colour) {
    BoxStyle b = box;
    b.fill = colour;
    b.penColour = colour;
    DrawBox(dc, r, b);
}

// Expects a normalised rectangle: with left above right or top above bottom the matching loop
// draws nothing. Dots start at left and top, so from 0 to 5 they fall on 0, 2 and 4.
void DrawDottedFrame(win::CDC* dc, const CRect& r, COLORREF colour) {
    const win::HDC h = dc->GetSafeHdc();
    for (int x = r.left; x <= r.right; x += 2) {
        win::SetPixel(h, x, r.top, colour);
        win::SetPixel(h, x, r.bottom, colour);
    }
    for (int y = r.top; y <= r.bottom; y += 2) {
        win::SetPixel(h, r.left, y, colour);
        win::SetPixel(h, r.right, y, colour);
    }
}

std::string DoubleAmpersands(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

int DrawLabelLines(win::CDC* dc, const CRect& r, const std::string& text, const LOGFONT& font, int align, int mode,
                   const BoxStyle& box) {
    const win::HDC h = dc->GetSafeHdc();
    const LOGFONT lf = DrawingFont(font, mode);
    win::HFONT f = win::CreateFontIndirect(&lf);
    win::HGDIOBJ old = win::SelectObject(h, f);
    const int oldMode = win::SetBkMode(h, box.opaque ? win::OPAQUE : win::TRANSPARENT);
    const COLORREF oldBk = win::SetBkColor(h, box.fill);
    win::SIZE one{0, 0};
    win::GetTextExtentPoint32(h, "111", 3, &one);
    // At least 1, so that y falls on every pass and the loop ends even if the measured height is
    // 0.
    const int lineHeight = std::max<int>(1, std::abs(static_cast<int>(one.cy)));
    // y grows upward: the text area runs from its top (larger y) down.
    const int left = r.left + 5, right = r.right - 5, top = r.bottom - 5, bottom = r.top + 5;
    const UINT fmt = win::DT_SINGLELINE | win::DT_VCENTER | (align == 1 ? win::DT_CENTER : align == 2 ? win::DT_RIGHT : 0);
    // Saved after the font and colours are set, so restoring drops only the clip region and the
    // old objects are put back afterwards.
    const int saved = win::SaveDC(h);
    win::IntersectClipRect(h, left, bottom, right, top);
    int drawn = 0;
    std::size_t from = 0;
    // With r.top 0, r.bottom 50 and a line height of 17 the bands are 45 to 28, 28 to 11 and 11 to
    // 5. Allowing from to equal the size makes an empty text, or the end of a text closing with a
    // line feed, count as one blank line.
    for (int y = top; y > bottom && from <= text.size();) {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        std::string line = text.substr(from, to - from);
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        line = DoubleAmpersands(line);
        const int bandBottom = std::max(bottom, y - lineHeight);
        win::RECT band{left, y, right, bandBottom};
        win::DrawText(h, line.c_str(), static_cast<int>(line.size()), &band, fmt);
        ++drawn;
        y -= lineHeight;
        if (to == text.size()) break;
        from = to + 1;
    }
    win::RestoreDC(h, saved);
    win::SetBkColor(h, oldBk);
    win::SetBkMode(h, oldMode);
    win::SelectObject(h, old);
    win::DeleteObject(f);
    return drawn;
}

void DrawBoxText(win::CDC* dc, const CRect& r, const std::string& text, const LOGFONT& font, int align,
                 int mode, bool singleLine, bool opaque) {
    const win::HDC h = dc->GetSafeHdc();
    const LOGFONT lf = DrawingFont(font, mode);
    win::HFONT f = win::CreateFontIndirect(&lf);
    win::HGDIOBJ old = win::SelectObject(h, f);
    const int oldMode = win::SetBkMode(h, opaque ? win::OPAQUE : win::TRANSPARENT);
    // y grows upward in the page's mapping: the text box runs from the top
    // edge down, as DrawText expects.
    win::RECT box{r.left, r.bottom, r.right, r.top};
    UINT fmt = (align == 1 ? win::DT_CENTER : align == 2 ? win::DT_RIGHT : 0);
    if (singleLine) fmt |= win::DT_SINGLELINE | win::DT_VCENTER;
    const std::string shown = DoubleAmpersands(text);
    // An align outside 0 to 2 draws nothing here, whereas DrawLabelLines treats it as left. The
    // length is that of the doubled text: "A&B" is passed as 4 characters.
    if (align >= 0 && align <= 2) win::DrawText(h, shown.c_str(), static_cast<int>(shown.size()), &box, fmt);
    win::SetBkMode(h, oldMode);
    win::SelectObject(h, old);
    win::DeleteObject(f);
}

}  // namespace fdb::detail
