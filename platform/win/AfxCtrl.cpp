/*
 * Turns method calls on list view, header and check list objects into window messages, and routes
 * owner-draw messages back to those objects. The list view and header methods pack their arguments
 * into the control's structures, send them and return the reply, so items and columns live in the
 * control. The check list box instead keeps check and enabled states of its own, and its
 * WindowProc follows the messages that add or remove strings so that those states stay aligned
 * with the rows. What ReflectOwnerDraw returns decides whether the object or its parent handles a
 * drawing message.
 */
#include "platform/win/AfxCtrl.h"

#include <string>

namespace win {

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // InitCommonControls registers the common control classes, so it comes before the window is
    // created by class name.
    InitCommonControls();
    return CWnd::Create(WC_HEADER, "", style | WS_CHILD, rect, parent, id);
}

// Only raises the flag that tells ReflectOwnerDraw nothing was drawn. An override that calls this
// base version therefore hands the item on to the parent as well.
void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) { m_defaultDraw = true; }

BOOL CHeaderCtrl::ReflectOwnerDraw(UINT message, LPARAM lParam, LRESULT* result) {
    if (message != WM_DRAWITEM) return FALSE;
    // A class that does not draw its items leaves them to the parent.
    m_defaultDraw = false;
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    // The flag was cleared before the call, so if it is set now the base DrawItem ran.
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
    // A negative width or subItem keeps its mask bit out, and the control then ignores the field.
    // With the defaults, only format and text are sent.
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
    // An object already tied to the header wins, so a derived class keeps its own drawing.
    // Otherwise the member wrapper borrows the handle; the pointer returned is valid only as long
    // as this list object.
    if (auto* own = dynamic_cast<CHeaderCtrl*>(CWnd::FromHandlePermanent(h))) return own;
    m_headerTemp.m_hWnd = h;
    return &m_headerTemp;
}

// The mask names the text alone, so the zeros for state, image and data are not read.
int CListCtrl::InsertItem(int item, LPCSTR text) { return InsertItem(LVIF_TEXT, item, text, 0, 0, 0, 0); }

int CListCtrl::InsertItem(UINT mask, int item, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM data) {
    LVITEM it;
    it.mask = mask;
    it.iItem = item;
    // The structure also serves for reading and so has a non-const pointer; an insert does not
    // write through it. Null text becomes an empty string.
    it.pszText = const_cast<LPSTR>(text ? text : "");
    it.state = state;
    it.stateMask = stateMask;
    it.iImage = image;
    it.lParam = data;
    return InsertItem(&it);
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCSTR text) {
    LVITEM it;
    // The row travels in wParam and only the column in the structure; this message needs no mask.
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
        // A result of size - 1 may mean the text was cut, so it is tried again: 255 characters
        // fill the first buffer of 256 and are read again with 1024. The size limit ends the loop
        // in any case, after a last try at 1 << 26.
        if (n < size - 1 || size > (1 << 24)) return CString(buf.substr(0, static_cast<std::size_t>(n)));
    }
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    LVITEM it;
    // Naming only the data in the mask leaves the item's text, image and state untouched.
    it.mask = LVIF_PARAM;
    it.iItem = item;
    it.lParam = static_cast<LPARAM>(data);
    return SetItem(&it);
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
    LVITEM it;
    it.mask = LVIF_PARAM;
    it.iItem = item;
    // Zero means either that the read failed or that zero was stored.
    return GetItem(&it) ? static_cast<DWORD_PTR>(it.lParam) : 0;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    LVITEM it;
    it.state = state;
    it.stateMask = mask;
    // An item of -1 applies the change to all items; only the bits in mask change.
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(static_cast<std::intptr_t>(item)),
                                         reinterpret_cast<LPARAM>(&it)));
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    const int i = GetNextItem(-1, LVNI_SELECTED);
    // With nothing selected, -1 + 1 gives a null position, which ends the caller's loop before it
    // starts.
    return reinterpret_cast<POSITION>(static_cast<std::intptr_t>(i + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
    // With rows 2 and 5 selected, the walk starts at position 3: this call returns 2 and sets pos
    // to 6, the next returns 5 and sets pos to 0. The following row is looked up before returning,
    // so deselecting the returned row does not upset the walk.
    const int i = static_cast<int>(reinterpret_cast<std::intptr_t>(pos)) - 1;
    const int next = GetNextItem(i, LVNI_SELECTED);
    pos = reinterpret_cast<POSITION>(static_cast<std::intptr_t>(next + 1));
    return i;
}

BOOL CListCtrl::GetItemRect(int item, LPRECT rect, UINT code) const {
    if (!rect) return FALSE;
    // The message reads the wanted part of the item from left, then overwrites the whole rectangle
    // with the answer.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::GetSubItemRect(int item, int subItem, int area, CRect& rect) const {
    // Here too the rectangle carries input: the column in top and the wanted area in left.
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
    // Cleared on each call, so an earlier default draw cannot make an override's work look undone.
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


// ---- CCheckListBox ------------------------------------------------------------------------

namespace {
constexpr int kCheckBox = 13;
constexpr int kCheckMargin = 2;
}  // namespace

BOOL CCheckListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // The owner-draw style makes the list box ask for drawing, and LBS_HASSTRINGS makes it keep
    // the strings, which DrawItem reads back with GetText.
    return CWnd::Create("LISTBOX", "", style | WS_CHILD | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, rect, parent, id);
}

void CCheckListBox::SetCheck(int index, int check) {
    // An index outside the state list is ignored, which includes the -1 that a list box gives for
    // no selection.
    if (index < 0 || index >= static_cast<int>(m_states.size())) return;
    m_states[static_cast<std::size_t>(index)].check = check;
    Invalidate(FALSE);
}

int CCheckListBox::GetCheck(int index) const {
    if (index < 0 || index >= static_cast<int>(m_states.size())) return 0;
    return m_states[static_cast<std::size_t>(index)].check;
}

void CCheckListBox::Enable(int index, BOOL enabled) {
    if (index < 0 || index >= static_cast<int>(m_states.size())) return;
    m_states[static_cast<std::size_t>(index)].enabled = enabled != FALSE;
    Invalidate(FALSE);
}

BOOL CCheckListBox::IsEnabled(int index) const {
    if (index < 0 || index >= static_cast<int>(m_states.size())) return FALSE;
    return m_states[static_cast<std::size_t>(index)].enabled ? TRUE : FALSE;
}

CRect CCheckListBox::CheckRect(int index) const {
    RECT item;
    if (SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) == LB_ERR) return CRect();
    // Must match the box in DrawItem, or clicks would miss what is on screen. A row 17 pixels high
    // gives (17 - 13) / 2 = 2 pixels above the box.
    const int top = item.top + (item.bottom - item.top - kCheckBox) / 2;
    return CRect(item.left + kCheckMargin, top, item.left + kCheckMargin + kCheckBox, top + kCheckBox);
}

void CCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
    if (item) item->itemHeight = kCheckBox + 4;
}

void CCheckListBox::DrawItem(LPDRAWITEMSTRUCT d) {
    // An empty list can ask for a focus mark with item -1, which as an unsigned number is beyond
    // any state. The test also covers a row drawn before its state has been inserted.
    if (!d || d->itemID >= m_states.size()) return;
    const ItemState& st = m_states[d->itemID];
    HDC dc = d->hDC;
    RECT r = d->rcItem;
    const bool selected = (d->itemState & ODS_SELECTED) != 0;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // The box: a frame, white inside (grey when the item is disabled or
    // undetermined), a tick when checked.
    const int top = r.top + (r.bottom - r.top - kCheckBox) / 2;
    RECT box{r.left + kCheckMargin, top, r.left + kCheckMargin + kCheckBox, top + kCheckBox};
    FillRect(dc, &box, GetSysColorBrush(!st.enabled || st.check == 2 ? COLOR_3DFACE : COLOR_WINDOW));
    FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNTEXT));
    // The tick is drawn for state 2 as well; the grey fill tells it from state 1.
    if (st.check != 0) {
        HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(st.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, box.left + 3, box.top + 6, nullptr);
        LineTo(dc, box.left + 5, box.top + 9);
        LineTo(dc, box.left + 10, box.top + 3);
        // The pen must be out of the device context before it is deleted.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    CString text;
    GetText(static_cast<int>(d->itemID), text);
    RECT t = r;
    t.left = box.right + 4;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(!st.enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // DT_NOPREFIX shows an ampersand as it is, and DT_VCENTER works only with DT_SINGLELINE.
    DrawText(dc, text, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

BOOL CCheckListBox::ReflectOwnerDraw(UINT message, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM)
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    else if (message == WM_MEASUREITEM)
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    else
        return FALSE;
    *result = TRUE;
    return TRUE;
}

void CCheckListBox::Toggle(int index) {
    if (index < 0 || index >= static_cast<int>(m_states.size()) || !m_states[static_cast<std::size_t>(index)].enabled) return;
    const bool three = m_checkStyle == BS_AUTO3STATE || m_checkStyle == BS_3STATE;
    if (m_checkStyle == BS_AUTOCHECKBOX || m_checkStyle == BS_AUTO3STATE) {
        int& c = m_states[static_cast<std::size_t>(index)].check;
        // Three states run 0, 1, 2, 0. With two, any non-zero state, even a 2 set by SetCheck,
        // goes to 0.
        c = three ? (c + 1) % 3 : (c ? 0 : 1);
        Invalidate(FALSE);
    }
    // Sent for the plain styles too, where the state has not changed: the parent's handler decides
    // and calls SetCheck.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), static_cast<WORD>(CLBN_CHKCHANGE)),
                            reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const LRESULT hit = SendMessage(LB_ITEMFROMPOINT, 0, lParam);
        // A high word of zero means that the point lies in the client area.
        if (HIWORD(hit) == 0) {
            const int i = LOWORD(hit);
            const CRect box = CheckRect(i);
            const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Only x is compared, so the full height of the row counts. With the row's left at 0
            // the box spans 2 to 15, and x from 0 to 16 is accepted.
            if (pt.x >= box.left - kCheckMargin && pt.x < box.right + kCheckMargin) {
                // The list box handles the click first, so the selection is up to date when Toggle
                // tells the parent.
                const LRESULT r = CListBox::WindowProc(message, wParam, lParam);
                Toggle(i);
                return r;
            }
        }
        break;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            // Without a selection GetCurSel gives a negative index, which Toggle rejects.
            Toggle(GetCurSel());
            return 0;
        }
        break;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        const LRESULT r = CListBox::WindowProc(message, wParam, lParam);
        // The returned index is used because a sorted list chooses the place itself. States from
        // there on move up with their rows, and an error reply, being negative, inserts nothing.
        if (r >= 0 && r <= static_cast<LRESULT>(m_states.size())) m_states.insert(m_states.begin() + r, ItemState{});
        return r;
    }
    case LB_DELETESTRING: {
        const LRESULT r = CListBox::WindowProc(message, wParam, lParam);
        // The state goes only once the list box has accepted the delete, so a refused one leaves
        // both sides as they were.
        if (r != LB_ERR && wParam < m_states.size()) m_states.erase(m_states.begin() + static_cast<std::ptrdiff_t>(wParam));
        return r;
    }
    case LB_RESETCONTENT:
        m_states.clear();
        break;
    default:
        break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

}  // namespace win
