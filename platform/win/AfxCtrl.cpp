#include "platform/win/AfxCtrl.h"

#include <string>

namespace win {

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    InitCommonControls();
    return CWnd::Create(WC_HEADER, "", style | WS_CHILD, rect, parent, id);
}

void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) { m_defaultDraw = true; }

BOOL CHeaderCtrl::ReflectOwnerDraw(UINT message, LPARAM lParam, LRESULT* result) {
    if (message != WM_DRAWITEM) return FALSE;
    // A class that does not draw its items leaves them to the parent.
    m_defaultDraw = false;
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (m_defaultDraw) return FALSE;
    *result = TRUE;
    return TRUE;
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    InitCommonControls();
    return CWnd::Create(WC_LISTVIEW, "", style | WS_CHILD, rect, parent, id);
}

int CListCtrl::InsertColumn(int col, LPCSTR heading, int format, int width, int subItem) {
    LVCOLUMN c;
    c.mask = LVCF_FMT | LVCF_TEXT;
    c.fmt = format;
    c.pszText = const_cast<LPSTR>(heading ? heading : "");
    if (width >= 0) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (subItem >= 0) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = subItem;
    }
    return InsertColumn(col, &c);
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
    HWND h = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (!h) return nullptr;
    if (auto* own = dynamic_cast<CHeaderCtrl*>(CWnd::FromHandlePermanent(h))) return own;
    m_headerTemp.m_hWnd = h;
    return &m_headerTemp;
}

int CListCtrl::InsertItem(int item, LPCSTR text) { return InsertItem(LVIF_TEXT, item, text, 0, 0, 0, 0); }

int CListCtrl::InsertItem(UINT mask, int item, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM data) {
    LVITEM it;
    it.mask = mask;
    it.iItem = item;
    it.pszText = const_cast<LPSTR>(text ? text : "");
    it.state = state;
    it.stateMask = stateMask;
    it.iImage = image;
    it.lParam = data;
    return InsertItem(&it);
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCSTR text) {
    LVITEM it;
    it.iSubItem = subItem;
    it.pszText = const_cast<LPSTR>(text ? text : "");
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it)));
}

int CListCtrl::GetItemText(int item, int subItem, LPSTR buf, int size) const {
    LVITEM it;
    it.iSubItem = subItem;
    it.pszText = buf;
    it.cchTextMax = size;
    return static_cast<int>(SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it)));
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    // Grows the buffer until the text fits.
    for (int size = 256;; size *= 4) {
        std::string buf(static_cast<std::size_t>(size), '\0');
        const int n = GetItemText(item, subItem, buf.data(), size);
        if (n < size - 1 || size > (1 << 24)) return CString(buf.substr(0, static_cast<std::size_t>(n)));
    }
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    LVITEM it;
    it.mask = LVIF_PARAM;
    it.iItem = item;
    it.lParam = static_cast<LPARAM>(data);
    return SetItem(&it);
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
    LVITEM it;
    it.mask = LVIF_PARAM;
    it.iItem = item;
    return GetItem(&it) ? static_cast<DWORD_PTR>(it.lParam) : 0;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    LVITEM it;
    it.state = state;
    it.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(static_cast<std::intptr_t>(item)),
                                         reinterpret_cast<LPARAM>(&it)));
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    const int i = GetNextItem(-1, LVNI_SELECTED);
    return reinterpret_cast<POSITION>(static_cast<std::intptr_t>(i + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
    const int i = static_cast<int>(reinterpret_cast<std::intptr_t>(pos)) - 1;
    const int next = GetNextItem(i, LVNI_SELECTED);
    pos = reinterpret_cast<POSITION>(static_cast<std::intptr_t>(next + 1));
    return i;
}

BOOL CListCtrl::GetItemRect(int item, LPRECT rect, UINT code) const {
    if (!rect) return FALSE;
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::GetSubItemRect(int item, int subItem, int area, CRect& rect) const {
    rect.top = subItem;
    rect.left = area;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect)));
}

int CListCtrl::HitTest(CPoint pt, UINT* flags) const {
    LVHITTESTINFO info;
    info.pt = pt;
    const int i = HitTest(&info);
    if (flags) *flags = info.flags;
    return i;
}

void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) { m_defaultDraw = true; }
void CListCtrl::MeasureItem(LPMEASUREITEMSTRUCT) { m_defaultDraw = true; }

BOOL CListCtrl::ReflectOwnerDraw(UINT message, LPARAM lParam, LRESULT* result) {
    m_defaultDraw = false;
    if (message == WM_DRAWITEM)
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    else if (message == WM_MEASUREITEM)
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    else
        return FALSE;
    if (m_defaultDraw) return FALSE;
    *result = TRUE;
    return TRUE;
}

}  // namespace win
