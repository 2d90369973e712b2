#include "reports/formdesignerbase/detail/Paint.h"

#include "platform/win/AfxGdi.h"
#include "platform/win/Gdi.h"
#include "platform/win/System.h"

namespace fdb::detail {

int PenWidth(float points) { return static_cast<int>(points * 100.0f / 72.0f); }

LOGFONT DrawingFont(const LOGFONT& f, int mode) {
    LOGFONT lf = f;
    lf.lfHeight = -win::MulDiv(f.lfHeight, 100, 72);
    if (lf.lfHeight > 0) lf.lfHeight = -lf.lfHeight;
    if (mode == 0 || mode == 1) {
        lf.lfHeight = static_cast<LONG>(lf.lfHeight * 1.399999976158142);
        lf.lfWidth = static_cast<LONG>(lf.lfWidth * 1.399999976158142);
    }
    return lf;
}

void DrawHandle(win::CDC* dc, CPoint p) {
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
    win::HGDIOBJ oldBrush =
        win::SelectObject(h, brush ? static_cast<win::HGDIOBJ>(brush) : win::GetStockObject(win::NULL_BRUSH));
    win::Rectangle(h, r.left, r.top, r.right, r.bottom);
    win::SelectObject(h, oldBrush);
    win::SelectObject(h, oldPen);
    win::DeleteObject(pen);
    if (brush) win::DeleteObject(brush);
}

void DrawBoxText(win::CDC* dc, const CRect& r, const std::string& text, const LOGFONT& font, int align,
                 int mode, bool singleLine) {
    const win::HDC h = dc->GetSafeHdc();
    const LOGFONT lf = DrawingFont(font, mode);
    win::HFONT f = win::CreateFontIndirect(&lf);
    win::HGDIOBJ old = win::SelectObject(h, f);
    const int oldMode = win::SetBkMode(h, win::TRANSPARENT);
    // y grows upward in the page's mapping: the text box runs from the top
    // edge down, as DrawText expects.
    win::RECT box{r.left, r.bottom, r.right, r.top};
    UINT fmt = win::DT_NOPREFIX | (align == 1 ? win::DT_CENTER : align == 2 ? win::DT_RIGHT : 0);
    if (singleLine) fmt |= win::DT_SINGLELINE | win::DT_VCENTER;
    win::DrawText(h, text.c_str(), static_cast<int>(text.size()), &box, fmt);
    win::SetBkMode(h, oldMode);
    win::SelectObject(h, old);
    win::DeleteObject(f);
}

}  // namespace fdb::detail
