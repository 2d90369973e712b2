// DialogWindow: creation from the template, the modal run, message and
// notification translation, library coordinates at the boundary.
#include "lib/window/DialogWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/window/Pen.h"
#include "lib/window/Pointer.h"
#include "lib/window/ScrollBar.h"
#include "lib/window/detail/ControlOps.h"
#include "lib/window/detail/WindowGeometry.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Message.h"

// The run-time class macros paste the base name, so it is named unqualified.
using win::CDialog;
// Turns a platform dialog into one that speaks the library's terms. Messages enter through the map
// below, the handlers convert them into event records with y counted upwards, and the virtual
// operations receive them. Execute shows the window and, for a modal dialog, blocks in a message
// loop until Close has stored result_ and ended it. Drawing goes through one device context, kept
// from first use to destruction, with position_ and the current pen as its state. The window must
// exist before that context can be had, which is why the constructor creates it before the default
// pen.
IMPLEMENT_DYNCREATE(DialogWindow, CDialog)

BEGIN_MESSAGE_MAP(DialogWindow, win::CDialog)
ON_WM_KEYDOWN()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_CLOSE()
ON_WM_QUERYENDSESSION()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_HELPINFO()
END_MESSAGE_MAP()

namespace {

// One message of a modal run, taken whole so that the platform's loop only
// fetches: the active window's dialog keyboard first (a modeless dialog
// keeps its keys), then this dialog's, else translation and dispatch; after
// all but the first the dialog hears a mouse move with no button at client
// (0, 0).
bool ModalStep(win::HWND dialog, win::MSG& m) {
    // If the active window is this dialog and it consumes the message, the step ends here and no
    // mouse move follows.
    win::HWND active = win::GetActiveWindow();
    if (active && win::IsDialogMessage(active, &m)) return true;
    if (!win::IsDialogMessage(dialog, &m)) {
        win::TranslateMessage(&m);
        win::DispatchMessage(&m);
    }
    // Dispatching may have destroyed the dialog, hence the check. The move arrives in OnMouseMove
    // with no button flags: with a client height of 200, MouseMove gets button -1 at (0, 200).
    if (win::IsWindow(dialog)) win::SendMessage(dialog, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(0, 0));
    return true;
}

}  // namespace

// ---- construction ---------------------------------------------------------------------

DialogWindow::DialogWindow(win::CWnd* parent, std::uint32_t resourceId)
    : CDialog(resourceId, parent), parent_(parent) {
    // Events raised while the window is being created reach this class's own operations, not a
    // derived class's overrides, because the derived part is not yet constructed.
    Create(resourceId, parent);
    MakeDefaultPen();
}

// With no window there is no device context, so the default pen is solid, 1 wide and of the
// default colour, and ChangePen merely records it as current.
DialogWindow::DialogWindow() { MakeDefaultPen(); }

void DialogWindow::MakeDefaultPen() {
    std::int32_t style = win::PS_SOLID, width = 1;
    Color color;
    // The default pen copies whatever pen the fresh context holds, so drawing before any ChangePen
    // looks as the platform would have it.
    if (win::HDC dc = KeptDC()) {
        win::LOGPEN lp;
        // The values are taken only when a whole LOGPEN was filled in; otherwise the solid, 1-wide
        // defaults stand.
        if (win::HGDIOBJ pen = win::GetCurrentObject(dc, win::OBJ_PEN);
            pen && win::GetObject(pen, sizeof lp, &lp) == static_cast<int>(sizeof lp)) {
            style = static_cast<std::int32_t>(lp.lopnStyle);
            width = lp.lopnWidth.x;
            color = Color::FromValue(lp.lopnColor);
        }
    }
    // The dialog owns this Pen and deletes it in the destructor; pens handed to ChangePen by
    // others are not deleted here.
    defaultPen_ = new Pen(style, width, color);
    ChangePen(defaultPen_);
}

DialogWindow::~DialogWindow() {
    // A stock pen is selected first because a pen cannot be deleted while a context holds it. The
    // context is released while m_hWnd is still valid, so this comes before DestroyWindow.
    if (dc_) {
        win::SelectObject(dc_, win::GetStockObject(win::BLACK_PEN));
        win::ReleaseDC(m_hWnd, dc_);
        dc_ = nullptr;
    }
    if (m_hWnd) DestroyWindow();
    if (platformPen_) win::DeleteObject(platformPen_);
    delete defaultPen_;
}

BOOL DialogWindow::OnInitDialog() { return TRUE; }
void DialogWindow::OnOK() {}
void DialogWindow::OnCancel() {}

// ---- the run ----------------------------------------------------------------------------

int DialogWindow::Execute(int mode) {
    // Without a window there is nothing to show or run, and the answer is 0 for modal and modeless
    // dialogs alike.
    if (!m_hWnd) return 0;
    // The mode counts for a modeless dialog only; a value other than 0, 1 or 2 leaves its
    // visibility as it is. A modal run ignores the mode.
    if (!modal_) {
        switch (mode) {
        case 0: win::ShowWindow(m_hWnd, win::SW_SHOWNORMAL); break;
        case 1: win::ShowWindow(m_hWnd, win::SW_SHOWMAXIMIZED); break;
        case 2: win::ShowWindow(m_hWnd, win::SW_SHOWMINIMIZED); break;
        default: break;
        }
        return 0;
    }

    // Every enabled ancestor is disabled for the run and enabled again
    // after it, however long the chain.
    std::vector<win::HWND> disabled;
    // The walk starts at the given parent's window, or at the platform's own parent if none was
    // given or it has no window.
    win::HWND first = parent_ && parent_->GetSafeHwnd() ? parent_->GetSafeHwnd() : win::GetParent(m_hWnd);
    for (win::HWND a = first; a; a = win::GetParent(a)) {
        // Windows that are already disabled are not recorded, so they stay disabled afterwards. In
        // a nested run, where an outer dialog has disabled the main frame, the inner run disables
        // and later enables just the outer dialog.
        if (win::IsWindowEnabled(a)) {
            win::EnableWindow(a, FALSE);
            disabled.push_back(a);
        }
    }

    win::ShowWindow(m_hWnd, win::SW_SHOW);
    win::EnableWindow(m_hWnd, TRUE);
    win::SetFocus(m_hWnd);
    // Each run starts from kRunning, so a result of an earlier run is not returned again. If a
    // quit message ends the loop without a Close, Execute returns -2.
    result_ = kRunning;

    // The platform's loop ends at Close (the only end of a library dialog:
    // OnOK and OnCancel end nothing) or at a quit message, which it posts
    // again. With the owner already disabled here, it leaves the owner's
    // enabling and activation to this function.
    win::HWND self = m_hWnd;
    // The step works on the handle alone, so it can test whether the window still exists. The
    // object itself must outlive the run, since result_ is read after the loop.
    win::RunModalLoop(self, [self](win::MSG& m) { return ModalStep(self, m); });

    // The loop has hidden the dialog.
    for (win::HWND a : disabled)
        if (win::IsWindow(a)) win::EnableWindow(a, TRUE);
    // Activation goes back to the parent's top-level window when this run
    // had disabled it, as after the platform's own modal runs.
    win::HWND top = first ? win::GetAncestorTopLevel(first) : nullptr;
    // A top-level window that was disabled before this run is not activated, since it is still
    // disabled now.
    if (top && win::IsWindow(top) && std::find(disabled.begin(), disabled.end(), top) != disabled.end())
        win::SetActiveWindow(top);
    return result_;
}

int DialogWindow::Result() const { return modal_ ? result_ : 0; }

// The value is kept in result_ as well as given to the platform, because Execute and Result read
// it from there: Close(5) makes the run return 5.
void DialogWindow::Close(int value) {
    result_ = value;
    EndDialog(value);
}

// ---- event operations -------------------------------------------------------------------

int DialogWindow::Spare(WinEvent) { return 1; }
// Here the answer counts: OnQueryEndSession refuses the end of the session on 0, so the default
// agrees to it.
int DialogWindow::QueryEnd(WinEvent) { return 1; }
int DialogWindow::Closing(WinEvent) { return 1; }
int DialogWindow::Paint(PaintEvent) { return 1; }
int DialogWindow::Resize(ResizeEvent) { return 1; }
int DialogWindow::MouseButtonDown(MouseEvent) { return 1; }
int DialogWindow::MouseButtonUp(MouseEvent) { return 1; }
int DialogWindow::MouseMove(MouseEvent) { return 1; }
int DialogWindow::KeyDown(KeyEvent) { return 1; }
int DialogWindow::ControlClicked(ControlEvent) { return 1; }
int DialogWindow::TextChanged(ControlEvent) { return 1; }
int DialogWindow::FocusChanged(ControlEvent) { return 1; }
int DialogWindow::VScroll(ScrollEvent) { return 1; }
int DialogWindow::HScroll(ScrollEvent) { return 1; }
int DialogWindow::DoubleClicked(ControlEvent) { return 1; }
int DialogWindow::SelectionChanged(ControlEvent) { return 1; }
// 0 lets OnCommand go on to DoubleClicked.
int DialogWindow::DoubleClickQuery(ControlEvent) { return 0; }

// ---- message handlers -------------------------------------------------------------------

BOOL DialogWindow::OnCommand(win::WPARAM wParam, win::LPARAM lParam) {
    // The event is chosen by the notification code in the high word alone, whatever kind of
    // control sent it; the low word is the control's id.
    const UINT code = win::HIWORD(wParam);
    const UINT id = win::LOWORD(wParam);
    win::CWnd* control = GetDlgItem(static_cast<int>(id));
    switch (code) {
    case 0: ControlClicked(ControlEvent(control, id)); break;
    case 1: SelectionChanged(ControlEvent(control, id)); break;
    case 2:
        // Two operations are called in turn: the query first, and DoubleClicked only if it answers
        // 0. An override can thus suppress the event without handling it.
        if (DoubleClickQuery(ControlEvent(control, id)) == 0) DoubleClicked(ControlEvent(control, id));
        break;
    // The last argument tells the two focus codes apart: 1 for 0x100 and 0 for 0x200.
    case 0x100: FocusChanged(ControlEvent(control, id, 1)); break;
    case 0x200: FocusChanged(ControlEvent(control, id, 0)); break;
    case 0x300: TextChanged(ControlEvent(control, id)); break;
    default: break;
    }
    // A handler may have closed and destroyed the dialog.
    if (!m_hWnd) return TRUE;
    return CDialog::OnCommand(wParam, lParam);
}

void DialogWindow::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // The character is the low byte of the key code, not a translated character: key 0x41 gives
    // 0x41 whatever the shift state. With bit 0x80 set in the flags it is 0.
    const std::uint8_t character = (flags & 0x80) ? 0 : static_cast<std::uint8_t>(key & 0xFF);
    // The first value is the masked bit itself, so it is 0 or 0x1000, not 0 or 1.
    KeyDown(KeyEvent(static_cast<std::int32_t>(flags & 0x1000), static_cast<std::uint16_t>(key),
                     static_cast<std::uint16_t>(repeat), character));
    Default();
}

void DialogWindow::OnLButtonDown(UINT, win::CPoint p) {
    // The platform counts y downwards from the top of the client area. With a client height of
    // 200, a press at y 30 is reported at 170. The operation runs before the platform's own
    // handling.
    MouseButtonDown(MouseEvent(0, IntPoint(p.x, ClientHeight() - p.y)));
    Default();
}

void DialogWindow::OnLButtonUp(UINT, win::CPoint p) {
    MouseButtonUp(MouseEvent(0, IntPoint(p.x, ClientHeight() - p.y)));
    Default();
}

void DialogWindow::OnMouseMove(UINT flags, win::CPoint p) {
    // One button is reported even if several are held, with left before middle before right: left
    // and right together give 0. -1 means none.
    const std::int32_t button = (flags & win::MK_LBUTTON)   ? 0
                                : (flags & win::MK_MBUTTON) ? 1
                                : (flags & win::MK_RBUTTON) ? 2
                                                            : -1;
    MouseMove(MouseEvent(button, IntPoint(p.x, ClientHeight() - p.y)));
    Default();
}

void DialogWindow::OnSize(UINT, int cx, int cy) {
    // The platform handles the new size before Resize hears of it. An empty client area, as when
    // the window is minimised, raises no event.
    Default();
    if (cx >= 1 && cy >= 1) Resize(ResizeEvent(cx, cy));
}

void DialogWindow::OnPaint() {
    // This object must live until Paint returns: it begins and ends the painting, and without it
    // the window would stay marked for repainting and get the message again.
    win::CPaintDC dc(this);
    win::RECT r;
    win::GetClientRect(m_hWnd, &r);
    // The whole client rectangle is passed, not just the part to be repainted, with y still
    // counted downwards from the top.
    Paint(PaintEvent(r.left, r.top, r.right, r.bottom));
}

void DialogWindow::OnClose() {
    // Closing is told after the platform's handling and its answer is not used, so it serves as a
    // notice, not as a question.
    Default();
    Closing(WinEvent());
}

BOOL DialogWindow::OnQueryEndSession() {
    // A refusal by the platform's handling stands, and QueryEnd is then not asked.
    if (!Default()) return FALSE;
    return QueryEnd(WinEvent()) ? TRUE : FALSE;
}

// Default() is not called, so the platform's own handling of the help request does not run.
BOOL DialogWindow::OnHelpInfo(win::HELPINFO*) { return FALSE; }

void DialogWindow::OnHScroll(UINT code, UINT pos, win::CScrollBar* bar) {
    TranslateScroll(false, code, pos, bar);
    Default();
}

void DialogWindow::OnVScroll(UINT code, UINT pos, win::CScrollBar* bar) {
    TranslateScroll(true, code, pos, bar);
    Default();
}

void DialogWindow::TranslateScroll(bool vertical, UINT code, UINT pos, win::CScrollBar* bar) {
    // The thumb position arrives as the message's signed 16-bit word.
    const int thumb = static_cast<short>(pos);
    // These values stand when the message comes without a bar control: id 0, noBar 1 and a range
    // of 0 to 0, which brings the reported position to 0.
    int old = 0, min = 0, max = 0, noBar = 1;
    std::uint32_t id = 0;
    if (bar && bar->GetSafeHwnd()) {
        old = bar->GetScrollPos();
        bar->GetScrollRange(&min, &max);
        noBar = 0;
        id = static_cast<std::uint32_t>(bar->GetDlgCtrlID());
    }
    // The steps belong to the bar classes, so bars of one orientation share them.
    const int lineStep = vertical ? VertScrollBar::LineStep() : HorizScrollBar::LineStep();
    const int pageStep = vertical ? VertScrollBar::PageStep() : HorizScrollBar::PageStep();
    int position = old;
    // -1 means that no event is raised.
    int kind = -1;
    switch (code) {
    case win::SB_LINEUP: kind = 4; position = old - lineStep; break;
    case win::SB_LINEDOWN: kind = 2; position = old + lineStep; break;
    case win::SB_PAGEUP: kind = 5; position = old - pageStep; break;
    case win::SB_PAGEDOWN: kind = 1; position = old + pageStep; break;
    case win::SB_THUMBPOSITION: kind = 0; position = thumb; break;
    case win::SB_THUMBTRACK: kind = 3; position = thumb; break;
    case win::SB_TOP: kind = 6; position = min; break;
    case win::SB_BOTTOM: kind = 7; position = max; break;
    default:
        // The end of a scroll (and any other code) is a thumb position for
        // a horizontal bar and raises nothing for a vertical one.
        if (!vertical) kind = 0;
        else if (code != win::SB_ENDSCROLL) position = thumb;
        break;
    }
    // The position is kept within the bar's range: with range 0 to 100, old 95 and a page step of
    // 10, a page down gives 105 and is reported as 100. The bar is not moved here; the event
    // carries the old and the proposed position.
    if (position > max)
        position = max;
    else if (position < min)
        position = min;
    if (kind < 0) return;
    const ScrollEvent e(id, static_cast<std::uint32_t>(kind), position, old, static_cast<std::uint32_t>(noBar));
    if (vertical)
        VScroll(e);
    else
        HScroll(e);
}

// ---- geometry ------------------------------------------------------------------------

int DialogWindow::ClientHeight() const { return window_detail::ClientHeightOf(m_hWnd); }

// This is the height from which GetPos and ChangePos count y upwards; both must use the same one
// to be inverse to each other.
int DialogWindow::ParentClientHeight() const {
    win::HWND parent = parent_ ? parent_->GetSafeHwnd() : nullptr;
    return parent ? window_detail::ClientHeightOf(parent) : window_detail::ScreenHeight();
}

IntRect DialogWindow::ClientArea() const { return window_detail::ClientAreaOf(m_hWnd); }

IntRect DialogWindow::Area() const {
    if (!m_hWnd) return {};
    win::RECT r;
    win::GetWindowRect(m_hWnd, &r);
    return window_detail::FromScreenRect(r);
}

void DialogWindow::SetCaption(const char* text) { window_detail::SetControlText(m_hWnd, text); }

Pointer* DialogWindow::ChangePointer(Pointer* p) {
    return window_detail::SwapPointer(pointer_, cursor_, p);
}

Extent DialogWindow::GetTextExtent(const char* text) {
    win::HDC dc = KeptDC();
    // The text is measured with the font selected in the kept context. Asking for that context may
    // create it, so the method is not const.
    if (!dc || !text) return {};
    win::SIZE s;
    win::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &s);
    return {s.cx, s.cy};
}

bool DialogWindow::IsVisible() const { return m_hWnd && win::IsWindowVisible(m_hWnd); }
void DialogWindow::BringToTop() {
    if (m_hWnd) win::BringWindowToTop(m_hWnd);
}
bool DialogWindow::IsMinimized() const { return m_hWnd && win::IsIconic(m_hWnd); }

IntPoint DialogWindow::GetPos() const {
    if (!m_hWnd) return {};
    win::RECT r;
    win::GetWindowRect(m_hWnd, &r);
    win::POINT bottomLeft{r.left, r.bottom};
    if (win::HWND parent = parent_ ? parent_->GetSafeHwnd() : nullptr) win::ScreenToClient(parent, &bottomLeft);
    // If the parent's client area is 600 high and the frame's bottom edge lies at 450 in it, y is
    // 150.
    return {bottomLeft.x, ParentClientHeight() - bottomLeft.y};
}

IntPoint DialogWindow::ChangePos(const IntPoint& p) {
    const IntPoint previous = GetPos();
    if (!m_hWnd || p == previous) return previous;
    win::RECT r;
    win::GetWindowRect(m_hWnd, &r);
    // The reverse of GetPos, but for the top edge, which the platform wants: with a parent height
    // of 600, y 150 and a frame 200 high, the top is 600 - 150 - 200 = 250.
    win::POINT topLeft{p.X(), ParentClientHeight() - p.Y() - std::abs(r.bottom - r.top)};
    win::HWND parent = parent_ ? parent_->GetSafeHwnd() : nullptr;
    if (parent) win::ClientToScreen(parent, &topLeft);
    // A child dialog is placed in its parent's client coordinates.
    if (GetStyle() & win::WS_CHILD) win::ScreenToClient(win::GetParent(m_hWnd), &topLeft);
    win::SetWindowPos(m_hWnd, nullptr, topLeft.x, topLeft.y, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    return previous;
}

Extent DialogWindow::Size() const { return window_detail::FrameSizeOf(m_hWnd); }

Extent DialogWindow::ChangeSize(const Extent& e) {
    const Extent previous = Size();
    if (!m_hWnd || e == previous) return previous;
    // The bottom edge stays where it was: sizes grow upwards.
    const std::int32_t y = GetPos().Y();
    win::SetWindowPos(m_hWnd, nullptr, 0, 0, e.Width(), e.Height(),
                      win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    ChangePos(IntPoint(GetPos().X(), y));
    return previous;
}

void DialogWindow::Hide() {
    if (m_hWnd) win::ShowWindow(m_hWnd, win::SW_HIDE);
}
void DialogWindow::Update() {
    if (m_hWnd) win::UpdateWindow(m_hWnd);
}
void DialogWindow::Disable() {
    if (m_hWnd) win::EnableWindow(m_hWnd, FALSE);
}
void DialogWindow::Enable() {
    if (m_hWnd) win::EnableWindow(m_hWnd, TRUE);
}
void DialogWindow::Draw(GraphicObject*) {}

bool DialogWindow::ContainsPoint(std::int32_t x, std::int32_t y) const {
    if (!m_hWnd) return false;
    win::RECT r;
    win::GetWindowRect(m_hWnd, &r);
    // Unlike positions elsewhere in this class, y here is the platform's screen y, counted
    // downwards. Both far edges count as inside.
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

// ---- drawing -----------------------------------------------------------------------------

win::HDC DialogWindow::KeptDC() {
    // The context is fetched once, so the pen and other selections last between calls. Until a
    // window exists the result is null, and callers must check for it.
    if (!dc_ && m_hWnd) dc_ = win::GetDC(m_hWnd);
    return dc_;
}

IntPoint DialogWindow::MoveTo(const IntPoint& p) {
    const IntPoint previous = position_;
    // The position is recorded even without a context, so a later LineTo starts from it.
    position_ = p;
    if (win::HDC dc = KeptDC()) win::MoveToEx(dc, p.X(), ClientHeight() - p.Y(), nullptr);
    return previous;
}

void DialogWindow::LineTo(const IntPoint& p) {
    if (win::HDC dc = KeptDC()) {
        const int h = ClientHeight();
        // The start is set again from position_ because the client height may have changed since
        // the last call, which would leave the context's own position at the wrong height. With
        // height 200, a line from (10, 20) to (50, 60) runs from (10, 180) to (50, 140).
        win::MoveToEx(dc, position_.X(), h - position_.Y(), nullptr);
        win::LineTo(dc, p.X(), h - p.Y());
    }
    position_ = p;
}

Pen* DialogWindow::ChangePen(Pen* p) {
    Pen* previous = currentPen_;
    currentPen_ = p;
    // Null clears the recorded pen only; the context goes on drawing with the one it has.
    if (!p) return previous;
    win::HDC dc = KeptDC();
    if (!dc) return previous;
    // Style, width and colour are read from the Pen at this moment; the platform pen is built from
    // them and belongs to the dialog.
    win::HPEN pen = win::CreatePen(p->Style(), p->Width(), p->GetColor().Value());
    // The new pen goes in before the old one is deleted, since a pen still selected cannot be
    // deleted.
    win::SelectObject(dc, pen);
    win::SetROP2(dc, win::R2_COPYPEN);
    // Only the pen this dialog made is deleted: a pen someone else selected
    // into the context stays theirs.
    if (platformPen_) win::DeleteObject(platformPen_);
    platformPen_ = pen;
    return previous;
}
