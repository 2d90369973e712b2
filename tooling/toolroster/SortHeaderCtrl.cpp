/*
 * Draws header items itself, with an arrow on the sorted column, and stores the column widths.
 * SetSortArrow records column and direction and marks the item owner-drawn, which leads the
 * control to request DrawItem, where both values are read back. Serialize deals with widths alone,
 * so the sort state is not kept in the archive. Mouse movement is reported to the parent before
 * the header handles it.
 */
#include "tooling/toolroster/SortHeaderCtrl.h"

#include <cstdint>
#include <vector>

#include "tooling/toolroster/ResourceIds.h"

namespace toolroster {

using namespace win;

BEGIN_MESSAGE_MAP(CSortHeaderCtrl, CHeaderCtrl)
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

void CSortHeaderCtrl::SetSortArrow(int column, bool ascending) {
    m_sortColumn = column;
    m_ascending = ascending ? 1 : 0;
    HDITEM item;
    item.mask = HDI_FORMAT;
    if (GetItem(column, &item)) {
        // Adding the bit keeps the justification that DrawItem reads. The flag stays on when the
        // sort moves to another column; DrawItem then paints the old one without an arrow.
        item.fmt |= HDF_OWNERDRAW;
        SetItem(column, &item);
    }
    Invalidate();
}

void CSortHeaderCtrl::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        const int n = GetItemCount();
        ar << static_cast<std::int32_t>(n);
        for (int i = 0; i < n; ++i) {
            HDITEM item;
            item.mask = HDI_WIDTH;
            GetItem(i, &item);
            ar << static_cast<std::int32_t>(item.cxy);
        }
        return;
    }
    std::int32_t n = 0;
    ar >> n;
    // The count has to match before it sizes the vector or any width is applied.
    if (n != GetItemCount()) return;
    std::vector<std::int32_t> widths(static_cast<std::size_t>(n));
    for (auto& w : widths) ar >> w;
    for (int i = 0; i < n; ++i) {
        HDITEM item;
        item.mask = HDI_WIDTH;
        item.cxy = widths[static_cast<std::size_t>(i)];
        SetItem(i, &item);
    }
}

void CSortHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT dis) {
    HDC dc = dis->hDC;
    RECT r = dis->rcItem;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    const int height = r.bottom - r.top;
    // With a height of 20 the inset is 5 and the arrow 10 wide, starting 15 from the right edge;
    // the text of a sorted column ends at 20, leaving a gap of 5.
    const int inset = height / 4;
    // A pressed item shifts text and arrow together; the background is already filled at the
    // unshifted place.
    if (dis->itemState & ODS_SELECTED) {
        r.left += 1;
        r.right += 1;
        r.top += 2;
        r.bottom += 2;
    }

    char title[128] = {};
    HDITEM item;
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = title;
    item.cchTextMax = sizeof title;
    GetItem(static_cast<int>(dis->itemID), &item);

    UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    // HDF_LEFT is zero, so the masked value is compared as a whole and left is what remains.
    if ((item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER) format |= DT_CENTER;
    else if ((item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT) format |= DT_RIGHT;
    else format |= DT_LEFT;

    RECT text = r;
    text.left += inset;
    text.right -= inset;
    const bool sorted = static_cast<int>(dis->itemID) == m_sortColumn;
    if (sorted) text.right -= height * 3 / 4;
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, title, -1, &text, format);
    if (!sorted) return;

    // The arrow: a triangle a quarter of the height from the edges, light
    // edges in the highlight colour, dark ones in the shadow colour.
    const int right = r.right - inset, left = right - (height - 2 * inset);
    const int top = r.top + inset, bottom = r.bottom - inset, mid = (left + right) / 2;
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc, light);
    // Each LineTo starts where the last one ended, so the order of the calls shapes the triangle:
    // point up for ascending, down for descending.
    if (m_ascending) {
        MoveToEx(dc, right, bottom, nullptr);
        LineTo(dc, left, bottom);
        SelectObject(dc, dark);
        LineTo(dc, mid, top);
        SelectObject(dc, light);
        LineTo(dc, right, bottom);
    } else {
        SelectObject(dc, dark);
        MoveToEx(dc, left, top, nullptr);
        LineTo(dc, right, top);
        SelectObject(dc, light);
        LineTo(dc, mid, bottom);
        SelectObject(dc, dark);
        LineTo(dc, left, top);
    }
    // A pen must not be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
}

void CSortHeaderCtrl::OnMouseMove(UINT flags, CPoint p) {
    if (CWnd* list = GetParent()) list->SendMessage(res::kHideEdit);
    CHeaderCtrl::OnMouseMove(flags, p);
}

}  // namespace toolroster
