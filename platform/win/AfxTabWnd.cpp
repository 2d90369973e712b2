/*
 * Implements a tab window that hosts other windows as its children and shows one at a time beside
 * a row of labels. Insertions, removals and clicks go through SetActiveTab when the shown tab has
 * to change; it lays out and shows the new window, hides the others and tells the parent. m_active
 * is an index into m_tabs, or -1 when there are no tabs, and has to be corrected whenever tabs
 * before it come or go. Painting and hit testing share GetTabRect, so both see the same label
 * positions.
 */
#include "platform/win/AfxTabWnd.h"

#include <algorithm>

#include "platform/win/Gdi.h"

namespace win {

namespace {
constexpr int kTabWndHeight = 20;

void EnsureTabWndClass() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASS wc;
    wc.lpszClassName = "AfxTabWnd";
    wc.lpfnWndProc = DefWindowProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
}

int TabWidth(HDC dc, const std::string& label) {
    SIZE s;
    GetTextExtentPoint32(dc, label.c_str(), static_cast<int>(label.size()), &s);
    return s.cx + 16;
}
}  // namespace

BOOL CBCGPTabWnd::Create(Style, const RECT& rect, CWnd* parent, UINT id, Location location, BOOL) {
    EnsureTabWndClass();
    m_location = location;
    // WS_CLIPCHILDREN keeps Paint, which fills the whole client area, from drawing over the hosted
    // window.
    return CWnd::Create("AfxTabWnd", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id);
}

void CBCGPTabWnd::AddTab(CWnd* wnd, LPCSTR label, UINT imageId, BOOL detachable) {
    InsertTab(wnd, label, GetTabsNum(), imageId, detachable);
}

void CBCGPTabWnd::InsertTab(CWnd* wnd, LPCSTR label, int pos, UINT, BOOL) {
    // The hosted window must already be created; otherwise the tab is silently not added.
    if (!wnd || !wnd->m_hWnd) return;
    pos = std::clamp(pos, 0, GetTabsNum());
    // A tab's window lives inside the tab window.
    if (::win::GetParent(wnd->m_hWnd) != m_hWnd) ::win::SetParent(wnd->m_hWnd, m_hWnd);
    m_tabs.insert(m_tabs.begin() + pos, Tab{wnd, label ? label : ""});
    // Inserting at or before the active tab moves it one place up: with tab 1 active, inserting at
    // 0 makes it tab 2. In an empty control m_active is -1 and stays so, and the new tab is
    // activated below.
    if (m_active >= pos) ++m_active;
    if (m_active < 0) {
        SetActiveTab(pos);
    } else {
        wnd->ShowWindow(SW_HIDE);
        RecalcLayout();
    }
}

// Takes the tab away but only hides its window, which remains a child of this one and is not
// destroyed.
BOOL CBCGPTabWnd::RemoveTab(int index, BOOL recalc) {
    if (index < 0 || index >= GetTabsNum()) return FALSE;
    CWnd* w = m_tabs[static_cast<std::size_t>(index)].wnd;
    m_tabs.erase(m_tabs.begin() + index);
    if (w && w->m_hWnd) w->ShowWindow(SW_HIDE);
    if (m_tabs.empty()) {
        m_active = -1;
    } else if (index == m_active) {
        // Reset first, because the successor can have the same index and SetActiveTab would return
        // early. Removing active tab 0 of two selects the new tab 0; removing the last of three
        // selects tab 1.
        m_active = -1;
        SetActiveTab(std::min(index, GetTabsNum() - 1));
    } else if (index < m_active) {
        --m_active;
    }
    if (recalc) RecalcLayout();
    return TRUE;
}

// Unlike a change of tab, this sends the parent no message.
void CBCGPTabWnd::RemoveAllTabs() {
    for (const Tab& t : m_tabs)
        if (t.wnd && t.wnd->m_hWnd) t.wnd->ShowWindow(SW_HIDE);
    m_tabs.clear();
    m_active = -1;
    Invalidate();
}

BOOL CBCGPTabWnd::GetTabLabel(int index, CString& label) const {
    if (index < 0 || index >= GetTabsNum()) return FALSE;
    label = CString(m_tabs[static_cast<std::size_t>(index)].label);
    return TRUE;
}

BOOL CBCGPTabWnd::SetTabLabel(int index, LPCSTR label) {
    if (index < 0 || index >= GetTabsNum()) return FALSE;
    m_tabs[static_cast<std::size_t>(index)].label = label ? label : "";
    Invalidate();
    return TRUE;
}

CWnd* CBCGPTabWnd::GetTabWnd(int index) const {
    return index >= 0 && index < GetTabsNum() ? m_tabs[static_cast<std::size_t>(index)].wnd : nullptr;
}

BOOL CBCGPTabWnd::SetActiveTab(int index) {
    if (index < 0 || index >= GetTabsNum()) return FALSE;
    if (index == m_active) return TRUE;
    const int old = m_active;
    // Set before RecalcLayout, which sizes only the active window, so the new one has its place
    // before it is shown.
    m_active = index;
    RecalcLayout();
    for (int i = 0; i < GetTabsNum(); ++i) {
        CWnd* w = m_tabs[static_cast<std::size_t>(i)].wnd;
        if (w && w->m_hWnd) w->ShowWindow(i == index ? SW_SHOW : SW_HIDE);
    }
    (void)old;
    // The parent must register the same string to recognise the message; wParam carries the new
    // index and lParam this object. It is sent, not posted, so the parent's handler finishes
    // before this call returns, and it also goes out when the program itself changes the tab.
    static const UINT changed = RegisterWindowMessage("BCGM_CHANGE_ACTIVE_TAB");
    if (HWND p = ::win::GetParent(m_hWnd)) ::win::SendMessage(p, changed, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(this));
    Invalidate();
    return TRUE;
}

// Gives the active window the client area minus the label row. At 200 by 100 with labels at the
// bottom it gets y 0 to 80, otherwise y 20 to 100. Hidden windows keep their old size until they
// are activated.
void CBCGPTabWnd::RecalcLayout() {
    if (!m_hWnd) return;
    CRect c;
    GetClientRect(&c);
    if (m_location == LOCATION_BOTTOM)
        c.bottom -= kTabWndHeight;
    else
        c.top += kTabWndHeight;
    // In a window shorter than the label row the height would be negative, so it stops at 0.
    if (CWnd* w = GetActiveWnd(); w && w->m_hWnd) w->MoveWindow(c.left, c.top, c.Width(), std::max<LONG>(0, c.Height()));
    Invalidate();
}

// Adds up the widths of the labels before index, each its text plus 16 pixels. Texts 24 and 50
// wide put tab 0 at x 2 to 42 and tab 1 at 42 to 108.
BOOL CBCGPTabWnd::GetTabRect(int index, RECT* rect) const {
    if (!rect || index < 0 || index >= GetTabsNum()) return FALSE;
    CRect c;
    GetClientRect(&c);
    HDC dc = ::win::GetDC(m_hWnd);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    int x = 2;
    for (int i = 0; i < index; ++i) x += TabWidth(dc, m_tabs[static_cast<std::size_t>(i)].label);
    const int w = TabWidth(dc, m_tabs[static_cast<std::size_t>(index)].label);
    ::win::ReleaseDC(m_hWnd, dc);
    const int top = m_location == LOCATION_BOTTOM ? c.bottom - kTabWndHeight : 0;
    *rect = RECT{x, top, x + w, top + kTabWndHeight};
    return TRUE;
}

// PtInRect leaves out the right and bottom edges, so a point on the border between two tabs
// belongs to the right one only. Anything outside the labels gives -1.
int CBCGPTabWnd::GetTabFromPoint(POINT p) const {
    for (int i = 0; i < GetTabsNum(); ++i) {
        RECT r;
        if (GetTabRect(i, &r) && PtInRect(&r, p)) return i;
    }
    return -1;
}

void CBCGPTabWnd::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    CRect c;
    GetClientRect(&c);
    FillRect(dc, &c, GetSysColorBrush(COLOR_3DFACE));
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
    HGDIOBJ old = SelectObject(dc, dark);
    for (int i = 0; i < GetTabsNum(); ++i) {
        RECT r;
        GetTabRect(i, &r);
        if (i == m_active) FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        if (i == m_active) FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
        // DT_NOPREFIX draws an ampersand in a label as it is instead of underlining the next
        // character.
        DrawText(dc, m_tabs[static_cast<std::size_t>(i)].label.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, old);
    DeleteObject(dark);
    EndPaint(m_hWnd, &ps);
}

LRESULT CBCGPTabWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // Paint covers the whole background, so erasing it first would only cause flicker.
        return 1;
    case WM_SIZE:
        RecalcLayout();
        break;
    case WM_LBUTTONDOWN: {
        const int i = GetTabFromPoint(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (i >= 0) SetActiveTab(i);
        return 0;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace win
