// CFrameWnd and CToolBar. The tool bar is a window of the layer drawn with
// GDI: its buttons send WM_COMMAND to the frame, ask the frame for their
// tool tips (TTN_NEEDTEXT) and mirror the update-UI state; its gripper
// drags it to another side of the frame.
#include "platform/win/AfxFrame.h"

#include <algorithm>

#include "platform/core/Resources.h"
#include "platform/win/AfxApp.h"

namespace win {

// ---- CToolBar ------------------------------------------------------------------------------

namespace {

constexpr int kGripper = 8;
constexpr int kSeparator = 8;
constexpr int kBorder = 2;

void EnsureToolBarClass() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASS wc;
    wc.lpszClassName = "AfxToolBar";
    wc.lpfnWndProc = DefWindowProc;
    wc.style = CS_DBLCLKS;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
}

class CToolCmdUI : public CCmdUI {
public:
    CToolBar* bar = nullptr;
    void Enable(BOOL on) override {
        m_bEnableChanged = TRUE;
        bar->SetButtonState(m_nID, on, bar->IsButtonChecked(m_nID));
    }
    void SetCheck(int check) override { bar->SetButtonState(m_nID, bar->IsButtonEnabled(m_nID), check != 0); }
    void SetText(LPCSTR) override {}
};

}  // namespace

CToolBar::~CToolBar() {
    for (HBITMAP b : m_pictures)
        if (b) DeleteObject(b);
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, CRect(), id); }

BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, CRect, UINT id) {
    if (!parent) return FALSE;
    EnsureToolBarClass();
    m_dwStyle = style & 0xFFFFFF00u & ~(WS_CHILD | WS_VISIBLE);
    m_dwStyle |= style & (CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    if (style & CBRS_ALIGN_TOP) m_dockSide = AFX_IDW_DOCKBAR_TOP;
    if (style & CBRS_ALIGN_BOTTOM) m_dockSide = AFX_IDW_DOCKBAR_BOTTOM;
    if (!CWnd::CreateEx(0, "AfxToolBar", "", WS_CHILD | (style & WS_VISIBLE), 0, 0, 100, 26, parent->m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id))))
        return FALSE;
    m_pDockSite = dynamic_cast<CFrameWnd*>(parent);
    if (m_pDockSite) {
        m_pDockSite->m_bars.push_back(this);
        m_pDockSite->RecalcLayout();
    }
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id) {
    const ToolbarTemplate* t = FindToolbarTemplate(nullptr, MAKEINTRESOURCE(id));
    if (!t) return FALSE;
    m_buttonWidth = t->buttonWidth;
    m_buttonHeight = t->buttonHeight;
    m_images = t->images;
    const BOOL ok = SetButtons(t->buttons.data(), static_cast<int>(t->buttons.size()));
    // Pictures go to the buttons in order, separators skipped.
    std::size_t next = 0;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (!m_buttons[i] || next >= m_images.size()) continue;
        m_pictures[i] = LoadBitmapFromFile(m_images[next++].c_str());
    }
    // The tool bar's bitmap strip (a bitmap resource of its id): one picture
    // per button in order, the classic grey background shown as the face.
    if (HBITMAP strip = LoadBitmap(nullptr, MAKEINTRESOURCE(id))) {
        HDC src = CreateCompatibleDC(nullptr);
        HGDIOBJ oldSrc = ::win::SelectObject(src, strip);
        SIZE stripSize{};
        GetBitmapSize(strip, &stripSize);
        int k = 0;
        for (std::size_t i = 0; i < m_buttons.size(); ++i) {
            if (!m_buttons[i]) continue;
            const int x0 = k++ * m_buttonWidth;
            if (m_pictures[i] || x0 + m_buttonWidth > stripSize.cx) continue;
            HDC dst = CreateCompatibleDC(nullptr);
            HBITMAP pic = CreateCompatibleBitmap(dst, m_buttonWidth, m_buttonHeight);
            HGDIOBJ oldDst = ::win::SelectObject(dst, pic);
            ::win::BitBlt(dst, 0, 0, m_buttonWidth, m_buttonHeight, src, x0, 0, SRCCOPY);
            for (int y = 0; y < m_buttonHeight; ++y)
                for (int x = 0; x < m_buttonWidth; ++x)
                    if (::win::GetPixel(dst, x, y) == RGB(192, 192, 192)) ::win::SetPixel(dst, x, y, RGB(240, 240, 240));
            ::win::SelectObject(dst, oldDst);
            DeleteDC(dst);
            m_pictures[i] = pic;
        }
        ::win::SelectObject(src, oldSrc);
        DeleteDC(src);
        DeleteObject(strip);
    }
    return ok;
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
    m_buttons.assign(ids, ids + std::max(0, count));
    m_states.assign(m_buttons.size(), ButtonState{});
    for (HBITMAP b : m_pictures)
        if (b) DeleteObject(b);
    m_pictures.assign(m_buttons.size(), nullptr);
    if (m_pDockSite) m_pDockSite->RecalcLayout();
    Invalidate();
    return TRUE;
}

UINT CToolBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? m_buttons[static_cast<std::size_t>(index)] : 0;
}

int CToolBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[static_cast<std::size_t>(i)] == id && id != 0) return i;
    return -1;
}

BOOL CToolBar::IsButtonEnabled(UINT id) const {
    const int i = CommandToIndex(id);
    return i >= 0 && m_states[static_cast<std::size_t>(i)].enabled ? TRUE : FALSE;
}

BOOL CToolBar::IsButtonChecked(UINT id) const {
    const int i = CommandToIndex(id);
    return i >= 0 && m_states[static_cast<std::size_t>(i)].checked ? TRUE : FALSE;
}

void CToolBar::SetButtonState(UINT id, BOOL enabled, BOOL checked) {
    const int i = CommandToIndex(id);
    if (i < 0) return;
    ButtonState& s = m_states[static_cast<std::size_t>(i)];
    if (s.enabled == (enabled != 0) && s.checked == (checked != 0)) return;
    s.enabled = enabled != 0;
    s.checked = checked != 0;
    CRect r = ButtonRect(i);
    InvalidateRect(&r, TRUE);
}

BOOL CToolBar::ClickButton(UINT id) {
    if (!IsButtonEnabled(id) || !m_hWnd) return FALSE;
    ::win::SendMessage(::win::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                       reinterpret_cast<LPARAM>(m_hWnd));
    return TRUE;
}

CString CToolBar::GetToolTipText(UINT id) {
    TOOLTIPTEXT ttt;
    ttt.hdr.hwndFrom = m_hWnd;
    ttt.hdr.idFrom = id;
    ttt.hdr.code = TTN_NEEDTEXT;
    HWND owner = ::win::GetParent(m_hWnd);
    ::win::SendMessage(owner, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&ttt));
    return CString(ttt.lpszText ? ttt.lpszText : ttt.szText);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
    CToolCmdUI state;
    state.bar = this;
    state.m_pOther = this;
    for (int i = 0; i < GetCount(); ++i) {
        const UINT id = m_buttons[static_cast<std::size_t>(i)];
        if (id == 0) continue;
        state.m_nID = id;
        state.m_nIndex = static_cast<UINT>(i);
        state.DoUpdate(target, disableIfNoHandler);
    }
}

CSize CToolBar::CalcFixedLayout(BOOL horizontal) {
    int along = (m_dwStyle & CBRS_GRIPPER) ? kGripper : kBorder;
    for (UINT id : m_buttons) along += id ? m_buttonWidth + 7 : kSeparator;
    along += kBorder;
    const int across = m_buttonHeight + 7 + 2 * kBorder;
    return horizontal ? CSize(along, across) : CSize(across, along);
}

void CToolBar::SetOrientation(bool vertical) {
    m_vertical = vertical;
    Invalidate();
}

CRect CToolBar::ButtonRect(int index) const {
    int pos = (m_dwStyle & CBRS_GRIPPER) ? kGripper : kBorder;
    for (int i = 0; i < index; ++i) pos += m_buttons[static_cast<std::size_t>(i)] ? m_buttonWidth + 7 : kSeparator;
    const int len = m_buttons[static_cast<std::size_t>(index)] ? m_buttonWidth + 7 : kSeparator;
    const int across = m_buttonHeight + 7;
    return m_vertical ? CRect(kBorder, pos, kBorder + across, pos + len) : CRect(pos, kBorder, pos + len, kBorder + across);
}

int CToolBar::HitButton(CPoint p) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[static_cast<std::size_t>(i)] && ButtonRect(i).PtInRect(p)) return i;
    return -1;
}

void CToolBar::PaintBar() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(240, 240, 240));
    if (m_dwStyle & CBRS_GRIPPER) {
        CPen pen(PS_SOLID, 1, RGB(160, 160, 160));
        CPen* old = dc.SelectObject(&pen);
        for (int k = 2; k <= 4; k += 2) {
            if (m_vertical) {
                dc.MoveTo(3, k);
                dc.LineTo(client.right - 3, k);
            } else {
                dc.MoveTo(k, 3);
                dc.LineTo(k, client.bottom - 3);
            }
        }
        dc.SelectObject(old);
    }
    dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < GetCount(); ++i) {
        const UINT id = m_buttons[static_cast<std::size_t>(i)];
        CRect r = ButtonRect(i);
        if (!id) continue;
        const ButtonState& s = m_states[static_cast<std::size_t>(i)];
        if (s.checked || i == m_pressed) {
            dc.FillSolidRect(&r, i == m_pressed ? RGB(200, 200, 200) : RGB(220, 220, 230));
            CBrush frame(RGB(120, 120, 120));
            dc.FrameRect(&r, &frame);
        }
        if (HBITMAP pic = m_pictures[static_cast<std::size_t>(i)]) {
            SIZE s2{};
            GetBitmapSize(pic, &s2);
            CDC mem;
            mem.CreateCompatibleDC(&dc);
            HGDIOBJ old = ::win::SelectObject(mem.m_hDC, pic);
            const int w = std::min<int>(s2.cx, m_buttonWidth), h = std::min<int>(s2.cy, m_buttonHeight);
            dc.BitBlt(r.left + (r.Width() - w) / 2, r.top + (r.Height() - h) / 2, w, h, &mem, 0, 0, SRCCOPY);
            ::win::SelectObject(mem.m_hDC, old);
            if (!s.enabled) {
                // Grayed: the picture washed out towards the face colour.
                for (int yy = r.top + 2; yy < r.bottom - 2; ++yy)
                    for (int xx = r.left + 2; xx < r.right - 2; ++xx) {
                        const COLORREF c = dc.GetPixel(xx, yy);
                        dc.SetPixel(xx, yy, RGB((GetRValue(c) + 2 * 240) / 3, (GetGValue(c) + 2 * 240) / 3, (GetBValue(c) + 2 * 240) / 3));
                    }
            }
            continue;
        }
        // Without a picture a short label stands for it: the first letters
        // of the button's tool tip, else its command id.
        CString label;
        label.LoadString(id);
        if (label.IsEmpty())
            label.Format("%u", id);
        else
            label = label.Left(3);
        dc.SetTextColor(s.enabled ? RGB(0, 0, 0) : RGB(160, 160, 160));
        dc.DrawText(label, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void CToolBar::EndDrag(CPoint p) {
    m_dragging = false;
    ReleaseCapture();
    if (!m_pDockSite) return;
    ClientToScreen(&p);
    m_pDockSite->ScreenToClient(&p);
    CRect c;
    m_pDockSite->GetClientRect(&c);
    // Docks on the side of the frame nearest to where the gripper was let go.
    const int dl = p.x - c.left, dr = c.right - p.x, dt = p.y - c.top, db = c.bottom - p.y;
    const int m = std::min({dl, dr, dt, db});
    UINT side = AFX_IDW_DOCKBAR_TOP;
    if (m == db) side = AFX_IDW_DOCKBAR_BOTTOM;
    if (m == dl) side = AFX_IDW_DOCKBAR_LEFT;
    if (m == dr) side = AFX_IDW_DOCKBAR_RIGHT;
    if (m == dt) side = AFX_IDW_DOCKBAR_TOP;
    m_pDockSite->DockControlBar(this, side);
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        PaintBar();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN: {
        const CPoint p(lParam);
        const int gripper = (m_dwStyle & CBRS_GRIPPER) ? kGripper : 0;
        if ((m_vertical ? p.y : p.x) < gripper && m_dwDockStyle) {
            m_dragging = true;
            SetCapture();
            return 0;
        }
        const int i = HitButton(p);
        if (i >= 0 && m_states[static_cast<std::size_t>(i)].enabled) {
            m_pressed = i;
            SetCapture();
            CRect r = ButtonRect(i);
            InvalidateRect(&r, TRUE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const CPoint p(lParam);
        if (m_dragging) {
            EndDrag(p);
            return 0;
        }
        const int pressed = m_pressed;
        if (pressed < 0) return 0;
        m_pressed = -1;
        ReleaseCapture();
        CRect r = ButtonRect(pressed);
        InvalidateRect(&r, TRUE);
        if (HitButton(p) == pressed) ClickButton(m_buttons[static_cast<std::size_t>(pressed)]);
        return 0;
    }
    case WM_MOUSEMOVE: {
        const CPoint p(lParam);
        const int hot = HitButton(p);
        if (hot != m_hot) {
            m_hot = hot;
            // Fly-by: the button's prompt in the frame's status bar.
            if ((m_dwStyle & CBRS_FLYBY) && m_pDockSite)
                m_pDockSite->SetMessageText(hot >= 0 ? m_buttons[static_cast<std::size_t>(hot)] : AFX_IDS_IDLEMESSAGE);

            if (hot >= 0 && (m_dwStyle & CBRS_TOOLTIPS)) {
                const CString tip = GetToolTipText(m_buttons[static_cast<std::size_t>(hot)]);
                if (!tip.IsEmpty()) ShowToolTip(m_hWnd, POINT{p.x, p.y + 20}, tip);
            }
        }
        return 0;
    }
    case WM_NCDESTROY:
        if (m_pDockSite) std::erase(m_pDockSite->m_bars, this);
        m_pDockSite = nullptr;
        break;
    default:
        break;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}

// ---- CFrameWnd -------------------------------------------------------------------------------

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_MENUSELECT, OnMenuSelectMsg)
ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() {
    if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) {
        CWnd::PreCreateWindow(cs);  // registers the classes
        cs.lpszClass = "AfxFrameOrView";
    }
    cs.style &= ~static_cast<LONG>(FWS_ADDTOTITLE);
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent, LPCSTR menuName,
                       DWORD exStyle, void*) {
    HMENU menu = nullptr;
    if (menuName) {
        menu = LoadMenu(nullptr, menuName);
        if (!menu) return FALSE;
    }
    const bool def = EqualRect(&rect, &rectDefault) != FALSE;
    const int x = def ? CW_USEDEFAULT : rect.left, y = def ? CW_USEDEFAULT : rect.top;
    const int w = def ? CW_USEDEFAULT : rect.right - rect.left, h = def ? CW_USEDEFAULT : rect.bottom - rect.top;
    if (menu) m_hMenuDefault = menu;
    if (!CreateEx(exStyle, className, title, style, x, y, w, h, parent ? parent->m_hWnd : nullptr, menu)) {
        if (menu) DestroyMenu(menu);
        m_hMenuDefault = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, void* contextParam) {
    std::string title = ::win::LoadString(AfxGetResourceHandle(), id);
    if (auto nl = title.find('\n'); nl != std::string::npos) title.resize(nl);
    HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(id));
    m_hMenuDefault = menu;
    const int W = CW_USEDEFAULT;
    if (!CreateEx(0, nullptr, title.c_str(), style, W, W, W, W, parent ? parent->m_hWnd : nullptr, menu)) {
        if (menu) DestroyMenu(menu);
        m_hMenuDefault = nullptr;
        return FALSE;
    }
    if (auto* context = static_cast<CCreateContext*>(contextParam)) {
        if (!OnCreateClient(nullptr, context)) return FALSE;
        RecalcLayout();
    }
    if (HICON icon = LoadIcon(nullptr, MAKEINTRESOURCE(id))) SetIcon(icon, TRUE);
    LoadAccelTable(MAKEINTRESOURCE(id));
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR name) {
    HACCEL a = LoadAccelerators(nullptr, name);
    if (!a) return FALSE;
    if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
    m_hAccelTable = a;
    return TRUE;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable &&
        TranslateAccelerator(m_hWnd, m_hAccelTable, msg))
        return TRUE;
    return CWnd::PreTranslateMessage(msg);
}


BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) { return CWnd::OnCommand(wParam, lParam); }

void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnClose() { DestroyWindow(); }

void CFrameWnd::OnDestroy() { CWnd::OnDestroy(); }

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
    if (sysMenu || !popup) return;
    CCmdUI state;
    state.m_pMenu = popup;
    const int n = popup->GetMenuItemCount();
    for (int i = 0; i < n; ++i) {
        const UINT id = popup->GetMenuItemID(i);
        if (id == 0 || id == 0xFFFFFFFF) continue;
        state.m_nID = id;
        state.m_nIndex = static_cast<UINT>(i);
        state.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
    }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
    UpdateControlBars();
    return 0;
}

void CFrameWnd::UpdateControlBars() {
    for (CControlBar* bar : std::vector<CControlBar*>(m_bars))
        if (bar->m_hWnd && bar->IsWindowVisible()) bar->OnUpdateCmdUI(this, TRUE);
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT side, const RECT*) {
    if (!bar) return;
    const DWORD allowed = bar->m_dwDockStyle & (m_dwDockStyle ? m_dwDockStyle : CBRS_ALIGN_ANY);
    if (side == 0) {
        if (allowed & CBRS_ALIGN_TOP) side = AFX_IDW_DOCKBAR_TOP;
        else if (allowed & CBRS_ALIGN_BOTTOM) side = AFX_IDW_DOCKBAR_BOTTOM;
        else if (allowed & CBRS_ALIGN_LEFT) side = AFX_IDW_DOCKBAR_LEFT;
        else if (allowed & CBRS_ALIGN_RIGHT) side = AFX_IDW_DOCKBAR_RIGHT;
        else side = AFX_IDW_DOCKBAR_TOP;
    }
    const DWORD need = side == AFX_IDW_DOCKBAR_TOP ? CBRS_ALIGN_TOP
                       : side == AFX_IDW_DOCKBAR_BOTTOM ? CBRS_ALIGN_BOTTOM
                       : side == AFX_IDW_DOCKBAR_LEFT ? CBRS_ALIGN_LEFT
                                                      : CBRS_ALIGN_RIGHT;
    if (allowed && !(allowed & need)) return;
    bar->m_dockSide = side;
    if (auto* tb = dynamic_cast<CToolBar*>(bar))
        tb->SetOrientation(side == AFX_IDW_DOCKBAR_LEFT || side == AFX_IDW_DOCKBAR_RIGHT);
    if (std::find(m_bars.begin(), m_bars.end(), bar) == m_bars.end()) m_bars.push_back(bar);
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
    if (!bar || !bar->m_hWnd) return;
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
}

void CFrameWnd::RecalcLayout(BOOL) {
    if (!m_hWnd) return;
    CRect free;
    GetClientRect(&free);
    for (CControlBar* bar : m_bars) {
        if (!bar->m_hWnd || !(bar->GetStyle() & WS_VISIBLE)) continue;
        const bool horizontal = bar->m_dockSide == AFX_IDW_DOCKBAR_TOP || bar->m_dockSide == AFX_IDW_DOCKBAR_BOTTOM;
        const CSize s = bar->CalcFixedLayout(horizontal ? TRUE : FALSE);
        switch (bar->m_dockSide) {
        case AFX_IDW_DOCKBAR_BOTTOM:
            bar->MoveWindow(free.left, free.bottom - s.cy, free.Width(), s.cy);
            free.bottom -= s.cy;
            break;
        case AFX_IDW_DOCKBAR_LEFT:
            bar->MoveWindow(free.left, free.top, s.cx, free.Height());
            free.left += s.cx;
            break;
        case AFX_IDW_DOCKBAR_RIGHT:
            bar->MoveWindow(free.right - s.cx, free.top, s.cx, free.Height());
            free.right -= s.cx;
            break;
        default:
            bar->MoveWindow(free.left, free.top, free.Width(), s.cy);
            free.top += s.cy;
            break;
        }
    }
    // The view fills what the bars leave.
    if (HWND pane = ::win::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST)))
        ::win::MoveWindow(pane, free.left, free.top, free.Width(), free.Height(), TRUE);
}

CRect CFrameWnd::GetFreeClientRect() const {
    CRect free;
    GetClientRect(&free);
    for (CControlBar* bar : m_bars) {
        if (!bar->m_hWnd || !(bar->GetStyle() & WS_VISIBLE)) continue;
        CRect r;
        bar->GetWindowRect(&r);
        switch (bar->m_dockSide) {
        case AFX_IDW_DOCKBAR_BOTTOM: free.bottom -= r.Height(); break;
        case AFX_IDW_DOCKBAR_LEFT: free.left += r.Width(); break;
        case AFX_IDW_DOCKBAR_RIGHT: free.right -= r.Width(); break;
        default: free.top += r.Height(); break;
        }
    }
    return free;
}

}  // namespace win
