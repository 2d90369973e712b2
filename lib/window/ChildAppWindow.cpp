// ChildAppWindow: creation by kind, the key translation, library
// coordinates at the boundary, pens in the window's own device context.
#include "lib/window/ChildAppWindow.h"

#include <cstdlib>
#include <cstring>

#include "lib/window/GraphicObject.h"
#include "lib/window/Menu.h"
#include "lib/window/Pen.h"
#include "lib/window/Pointer.h"
#include "lib/window/detail/ControlOps.h"
#include "lib/window/detail/WindowGeometry.h"
#include "platform/win/AfxApp.h"
#include "platform/win/Gdi.h"
#include "platform/win/Menu.h"

// The run-time class macros paste the base name, so it is named unqualified.
using win::CFrameWnd;
// Run-time class creation goes through the default constructor, so an object made that way has
// kind 0, no parent and the shared frame class.
IMPLEMENT_DYNCREATE(ChildAppWindow, CFrameWnd)

BEGIN_MESSAGE_MAP(ChildAppWindow, win::CFrameWnd)
ON_WM_KEYDOWN()
ON_WM_SYSKEYDOWN()
ON_WM_SIZE()
ON_WM_ACTIVATE()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

// One value for the whole program, shared by every window.
std::uint32_t g_previousKey = 0;

// Counted up before use and not given back when a window goes: the first own class is
// "ChildAppWindow:1", the next "ChildAppWindow:2", so a new name does not meet one still
// registered.
unsigned g_classSerial = 0;

// A context obtained here must be paired with ReleaseDC by the caller. For a window with its own
// context the release leaves the selected pen in place, which is what lets ChangePen and LineTo
// fetch it separately.
win::HDC OwnDC(win::HWND hwnd) { return hwnd ? win::GetDC(hwnd) : nullptr; }

// The key translation delivers the arrows and these function keys by
// virtual key; F1, F6, F8 and F9 are left to the platform.
bool DeliveredByVirtualKey(UINT key) {
    // 37 to 40 are the arrows; 113 to 116 are F2 to F5, 118 is F7 and 121 is F10. These keys have
    // no character, so without this list OnKeyDown would drop them at its test for 0.
    switch (key) {
    case 37: case 38: case 39: case 40:
    case 113: case 114: case 115: case 116: case 118: case 121:
        return true;
    default:
        return false;
    }
}

}  // namespace

// ---- construction ---------------------------------------------------------------------

ChildAppWindow::ChildAppWindow(win::CWnd* parent, std::uint32_t style, std::int32_t kind)
    : parent_(parent), kind_(kind) {
    // kind_ is set by now, as PreCreateWindow reads it during creation. While this constructor
    // runs, virtual calls stop at this class: a derived Resize or PreCreateWindow does not see the
    // messages of creation.
    CreateFrame(parent, style, true);
}

// className_ stays empty here; the destructor and ChangeBackground take that as the sign of the
// shared class.
ChildAppWindow::ChildAppWindow() { CreateFrame(nullptr, win::WS_OVERLAPPEDWINDOW, false); }

// Registers a class if one is wanted, creates the window, and only then makes the default pen,
// which needs the window's device context.
void ChildAppWindow::CreateFrame(win::CWnd* parent, std::uint32_t style, bool ownClass) {
    const char* cls = nullptr;
    if (ownClass) {
        classBrush_ = win::CreateSolidBrush(win::RGB(255, 255, 255));
        className_ = "ChildAppWindow:" + std::to_string(++g_classSerial);
        win::WNDCLASS wc;
        wc.lpszClassName = className_.c_str();
        wc.lpfnWndProc = win::DefWindowProc;
        // Kind 1 (the prompt line) draws in its parent's context; every
        // other kind keeps an own context, so the pen selected by ChangePen
        // stays for the following lines.
        wc.style = win::CS_VREDRAW | win::CS_HREDRAW | win::CS_DBLCLKS | (kind_ == 1 ? win::CS_PARENTDC : win::CS_OWNDC);
        wc.hCursor = win::LoadCursor(nullptr, win::IDC_ARROW);
        wc.hbrBackground = classBrush_;
        win::RegisterClass(&wc);
        cls = className_.c_str();
    }
    position_ = IntPoint(0, 0);
    Create(cls, "", style, rectDefault, parent, nullptr, 0);
    position_ = IntPoint(0, 0);
    // For a style without WS_CHILD the parent given to Create is merely the owner; SetParent puts
    // the window inside it.
    if (parent && m_hWnd && parent->GetSafeHwnd()) win::SetParent(m_hWnd, parent->GetSafeHwnd());
    MakeDefaultPen();
}

// Describes the pen the new context already holds as a library Pen. Without a window, or when the
// pen can't be read, the default is solid, one pixel wide and black.
void ChildAppWindow::MakeDefaultPen() {
    std::int32_t style = win::PS_SOLID, width = 1;
    Color color;
    if (win::HDC dc = OwnDC(m_hWnd)) {
        win::LOGPEN lp;
        if (win::HGDIOBJ pen = win::GetCurrentObject(dc, win::OBJ_PEN);
            pen && win::GetObject(pen, sizeof lp, &lp) == static_cast<int>(sizeof lp)) {
            style = static_cast<std::int32_t>(lp.lopnStyle);
            width = lp.lopnWidth.x;
            color = Color::FromValue(lp.lopnColor);
        }
        win::ReleaseDC(m_hWnd, dc);
    }
    // Owned by this object and deleted in the destructor. Selecting it at once means CurrentPen is
    // not null when construction ends.
    defaultPen_ = new Pen(style, width, color);
    ChangePen(defaultPen_);
}

// The order matters: the pen leaves the context and the shared class gets its brush back while the
// window still exists, then the window goes, then its class, and the drawing objects last.
ChildAppWindow::~ChildAppWindow() {
    // The own context gives back our pen before the pen object goes.
    if (win::HDC dc = OwnDC(m_hWnd)) {
        win::SelectObject(dc, win::GetStockObject(win::BLACK_PEN));
        win::ReleaseDC(m_hWnd, dc);
    }
    // The shared frame class gets its own brush back before ours goes.
    if (m_hWnd && className_.empty() && brush_ && win::GetClassBackground(m_hWnd) == brush_)
        win::SetClassBackground(m_hWnd, sharedClassBrush_);
    // The derived part is already gone, so messages sent by the destruction reach this class's own
    // event operations.
    if (m_hWnd) DestroyWindow();
    if (!className_.empty()) {
        // A class can't be unregistered while a window of it exists, hence after DestroyWindow.
        win::UnregisterClass(className_.c_str(), nullptr);
    }
    if (platformPen_) win::DeleteObject(platformPen_);
    delete defaultPen_;
    if (brush_) win::DeleteObject(brush_);
    if (classBrush_) win::DeleteObject(classBrush_);
}

// The kind replaces the whole style, not just some bits. Kind 1, for example, is 0x40000000 child
// + 0x10000000 visible + 0x08000000 disabled + 0x00800000 border = 0x58800000. Kinds not listed, 0
// and 8 among them, keep the caller's style.
BOOL ChildAppWindow::PreCreateWindow(win::CREATESTRUCT& cs) {
    switch (kind_) {
    case 1: cs.style = static_cast<LONG>(0x58800000u); break;
    case 2: cs.style = static_cast<LONG>(0x00CF0000u); break;
    case 3: cs.style = static_cast<LONG>(0x00FF0000u); break;
    case 4: cs.style = static_cast<LONG>(0x52740000u); break;
    case 5: cs.style = static_cast<LONG>(0x52F00000u); break;
    case 6: cs.style = static_cast<LONG>(0x50C00000u); break;
    case 7: cs.style = static_cast<LONG>(0x52000000u); break;
    case 9: cs.style = static_cast<LONG>(0x44CC0000u); break;
    default: break;
    }
    return CFrameWnd::PreCreateWindow(cs);
}

BOOL ChildAppWindow::PreTranslateMessage(win::MSG* msg) { return CFrameWnd::PreTranslateMessage(msg); }

// The destructor calls DestroyWindow itself, so the base's delete would free an object already
// being destroyed.
void ChildAppWindow::PostNcDestroy() {}

// ---- event operations -----------------------------------------------------------------

int ChildAppWindow::MouseButtonDown(MouseEvent) { return 1; }
int ChildAppWindow::MouseButtonUp(MouseEvent) { return 1; }
int ChildAppWindow::MouseMove(MouseEvent) { return 1; }
int ChildAppWindow::MouseEvent4(MouseEvent) { return 1; }
int ChildAppWindow::MouseEvent5(MouseEvent) { return 1; }
// OnKeyDown ignores the answer and runs the platform's default handling either way.
int ChildAppWindow::KeyDown(KeyEvent) { return 1; }
int ChildAppWindow::KeyUp(KeyEvent) { return 1; }
int ChildAppWindow::Resize(ResizeEvent) { return 1; }
int ChildAppWindow::Paint(PaintEvent) { return 1; }
int ChildAppWindow::Activate(WinEvent) { return 1; }
int ChildAppWindow::Deactivate(WinEvent) { return 1; }
void ChildAppWindow::Spare(std::uint32_t) {}

// ---- message handlers -----------------------------------------------------------------

std::uint32_t ChildAppWindow::PreviousKey() { return g_previousKey; }
// Forgets a remembered Shift, so that an 8 pressed next arrives as '8' and not as '*'.
void ChildAppWindow::ResetPreviousKey() { g_previousKey = 0; }

void ChildAppWindow::OnKeyDown(UINT key, UINT repeat, UINT) {
    std::uint32_t ch = win::MapVirtualKey(key, win::MAPVK_VK_TO_CHAR) & 0xFF;
    // The number pad's digits are keys 96 to 105; key 101 becomes '0' + 5, that is '5'.
    if (key >= 96 && key <= 105) ch = '0' + (key - 96);
    const auto count = static_cast<std::uint16_t>(repeat);
    // Keys sent by virtual key carry 0 as the last argument, characters carry the character there.
    // A receiver can so tell the up arrow, 38, from the character '&', also 38.
    if (DeliveredByVirtualKey(key)) {
        KeyDown(KeyEvent(0, static_cast<std::uint16_t>(key), count, 0));
    } else {
        // The shifted characters the programs' key commands use.
        if (g_previousKey == 16) {
            // 16 is Shift, and the test asks for the key-down just before this one, not for
            // whether Shift is held. Shift then 8 gives '*'; a second 8 with Shift still down
            // gives '8'.
            if (key == 56) ch = '*';
            if (key == 187) ch = '+';
        }
        // Keys without a character, such as Shift itself or F1, call no KeyDown but are still
        // remembered below.
        if (ch != 0)
            KeyDown(KeyEvent(0, static_cast<std::uint16_t>(ch), count, static_cast<std::uint8_t>(ch)));
    }
    Default();
    // Stored last, so PreviousKey called from within KeyDown still gives the earlier key. A
    // ResetPreviousKey made there is overwritten here.
    g_previousKey = key;
}

// The platform sends F10 as a system key, so it is passed on from here. Releasing the capture ends
// a drag under TranslateLeftButton: later moves and the button's release no longer reach the event
// operations. The previous key is left unchanged.
void ChildAppWindow::OnSysKeyDown(UINT key, UINT repeat, UINT) {
    if (key == 121) KeyDown(KeyEvent(0, 121, static_cast<std::uint16_t>(repeat), 0));
    win::ReleaseCapture();
    Default();
}

void ChildAppWindow::OnSize(UINT type, int cx, int cy) {
    CFrameWnd::OnSize(type, cx, cy);
    // A minimised window (width or height 0) gets no Resize.
    if (cx >= 1 && cy >= 1) Resize(ResizeEvent(cx, cy));
}

void ChildAppWindow::OnActivate(UINT state, win::CWnd*, BOOL) {
    if (state == win::WA_ACTIVE || state == win::WA_CLICKACTIVE)
        Activate(WinEvent());
    else
        Deactivate(WinEvent());
}

// ---- geometry ------------------------------------------------------------------------

int ChildAppWindow::ClientHeight() const { return window_detail::ClientHeightOf(m_hWnd); }

// BeginPaint and EndPaint mark the window as painted; without them the platform would keep sending
// the message. Paint gets the whole client rectangle, not just the damaged part, in platform
// coordinates with y down from the top.
void ChildAppWindow::OnPaint() {
    win::PAINTSTRUCT ps;
    win::BeginPaint(m_hWnd, &ps);
    win::RECT r;
    win::GetClientRect(m_hWnd, &r);
    Paint(PaintEvent(r.left, r.top, r.right, r.bottom));
    win::EndPaint(m_hWnd, &ps);
}

bool ChildAppWindow::TranslateLeftButton(UINT message, win::LPARAM lParam) {
    // The casts to short keep the sign, as a captured mouse can be outside the window. Five pixels
    // above a client area 300 high, the high word is 0xFFFB, read as -5, and y becomes 305.
    const auto at = [&] {
        return IntPoint(static_cast<short>(win::LOWORD(lParam)), ClientHeight() - static_cast<short>(win::HIWORD(lParam)));
    };
    switch (message) {
    case win::WM_LBUTTONDOWN:
        win::SetCapture(m_hWnd);
        MouseButtonDown(MouseEvent(0, at()));
        return true;
    case win::WM_MOUSEMOVE:
        if (win::GetCapture() == m_hWnd) MouseMove(MouseEvent(0, at()));
        return true;
    case win::WM_LBUTTONUP:
        if (win::GetCapture() == m_hWnd) {
            // Called before the release, so the handler still finds the mouse captured.
            MouseButtonUp(MouseEvent(0, at()));
            win::ReleaseCapture();
        }
        return true;
    default: return false;
    }
}

IntRect ChildAppWindow::ClientArea() const { return window_detail::ClientAreaOf(m_hWnd); }

void ChildAppWindow::SetFocus() {
    if (m_hWnd) win::SetFocus(m_hWnd);
}

IntRect ChildAppWindow::ParentArea() {
    if (!parent_ && m_hWnd) parent_ = win::CWnd::FromHandle(win::GetParent(m_hWnd));
    win::HWND of = parent_ && parent_->GetSafeHwnd() ? parent_->GetSafeHwnd() : m_hWnd;
    win::RECT r;
    if (!of || !win::GetWindowRect(of, &r)) return {};
    return window_detail::FromScreenRect(r);
}

void ChildAppWindow::SetCaption(const char* text) { window_detail::SetControlText(m_hWnd, text); }

Pointer* ChildAppWindow::ChangePointer(Pointer* p) {
    return window_detail::SwapPointer(pointer_, cursor_, p);
}

Color* ChildAppWindow::ChangeBackground(Color* c) {
    Color* previous = background_;
    background_ = c;
    // A null colour is recorded, but the window keeps the brush it has.
    if (!c || !m_hWnd) return previous;
    win::HBRUSH fresh = win::CreateSolidBrush(c->Value());
    // Saved the first time only: later the class holds a brush made here, and the destructor needs
    // the one from before.
    if (className_.empty() && !sharedClassBrush_) sharedClassBrush_ = win::GetClassBackground(m_hWnd);
    win::SetClassBackground(m_hWnd, fresh);
    // The class holds the new brush now, so the old one is nobody's.
    if (brush_) win::DeleteObject(brush_);
    brush_ = fresh;
    // Erases at once with the new brush, which also removes what was drawn.
    Clear();
    return previous;
}

Extent ChildAppWindow::GetTextExtent(const char* text) {
    win::HDC dc = OwnDC(m_hWnd);
    if (!dc || !text) {
        if (dc) win::ReleaseDC(m_hWnd, dc);
        return {};
    }
    win::SIZE s;
    win::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &s);
    win::ReleaseDC(m_hWnd, dc);
    return {s.cx, s.cy};
}

bool ChildAppWindow::IsVisible() const { return m_hWnd && win::IsWindowVisible(m_hWnd); }

// The point is the frame's lower-left corner with y up, the platform wants the upper-left with y
// down. In a parent 600 high, y 100 and a frame 200 high give a top of 600 - 100 - 200 = 300. The
// result is (0, 0) in every case, not the earlier position.
IntPoint ChildAppWindow::ChangePos(const IntPoint& p) {
    if (!m_hWnd) return {0, 0};
    // A child is placed in its parent's client area, a top-level window on
    // the screen.
    int h = window_detail::ScreenHeight();
    win::HWND parent = win::GetParent(m_hWnd);
    if (parent && (GetStyle() & win::WS_CHILD)) h = window_detail::ClientHeightOf(parent);
    win::RECT fr;
    win::GetWindowRect(m_hWnd, &fr);
    const int frameHeight = std::abs(fr.bottom - fr.top);
    win::SetWindowPos(m_hWnd, nullptr, p.X(), h - p.Y() - frameHeight, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    return {0, 0};
}

void ChildAppWindow::PlaceAt(const ChildAppWindow& other, int x, int y) {
    if (!m_hWnd || !other.m_hWnd) return;
    win::POINT p{x, y};
    win::ClientToScreen(other.m_hWnd, &p);
    win::HWND parent = win::GetParent(m_hWnd);
    // The point goes through screen coordinates, which serve a top-level window as they are; a
    // child needs them in its parent's client area.
    if (parent && (GetStyle() & win::WS_CHILD)) win::ScreenToClient(parent, &p);
    win::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

Extent ChildAppWindow::Size() const { return window_detail::FrameSizeOf(m_hWnd); }

Extent ChildAppWindow::ChangeSize(const Extent& e) {
    const Extent previous = Size();
    if (m_hWnd && e != previous)
        win::SetWindowPos(m_hWnd, nullptr, 0, 0, e.Width(), e.Height(),
                          win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    return previous;
}

void ChildAppWindow::Show(int mode) {
    if (!m_hWnd) return;
    switch (mode) {
    case 0: win::ShowWindow(m_hWnd, win::SW_SHOWNORMAL); break;
    case 1: win::ShowWindow(m_hWnd, win::SW_SHOWMAXIMIZED); break;
    case 2: win::ShowWindow(m_hWnd, win::SW_SHOWMINIMIZED); break;
    default: break;
    }
}

void ChildAppWindow::Hide() {
    if (m_hWnd) win::ShowWindow(m_hWnd, win::SW_HIDE);
}

// ---- drawing ---------------------------------------------------------------------------

Pen* ChildAppWindow::ChangePen(Pen* p) {
    Pen* previous = currentPen_;
    // Recorded even when null or without a window. With null the context goes on drawing with the
    // last platform pen, though CurrentPen answers null.
    currentPen_ = p;
    if (!p) return previous;
    win::HDC dc = OwnDC(m_hWnd);
    if (!dc) return previous;
    // Style, width and colour are copied into a platform pen now; a later change to the Pen shows
    // only after another ChangePen.
    win::HPEN pen = win::CreatePen(p->Style(), p->Width(), p->GetColor().Value());
    win::HGDIOBJ displaced = win::SelectObject(dc, pen);
    win::SetROP2(dc, win::R2_COPYPEN);
    win::ReleaseDC(m_hWnd, dc);
    // Only the pen this window made is deleted: a pen someone else selected
    // into the context stays theirs.
    (void)displaced;
    // The old pen can be deleted only now that the new one has taken its place in the context.
    if (platformPen_) win::DeleteObject(platformPen_);
    platformPen_ = pen;
    return previous;
}

void ChildAppWindow::CaptureMouse(int flag) {
    if (flag)
        win::SetCapture(m_hWnd);
    else
        win::ReleaseCapture();
}

// Only marks the window; the erasing and the call of Paint follow with the next paint message.
void ChildAppWindow::Repaint() {
    if (m_hWnd) win::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void ChildAppWindow::PaintText(const char* text, const IntPoint& p) {
    win::HDC dc = OwnDC(m_hWnd);
    if (!dc) return;
    if (text) {
        win::SIZE a;
        win::GetTextExtentPoint32(dc, "A", 1, &a);
        win::TextOut(dc, p.X(), ClientHeight() - p.Y() - a.cy, text, static_cast<int>(std::strlen(text)));
    }
    win::ReleaseDC(m_hWnd, dc);
}

// Erases immediately through the class brush and, unlike Repaint, does not lead to a call of
// Paint.
void ChildAppWindow::Clear() {
    win::HDC dc = OwnDC(m_hWnd);
    if (!dc) return;
    SendMessage(win::WM_ERASEBKGND, reinterpret_cast<win::WPARAM>(dc), 0);
    win::ReleaseDC(m_hWnd, dc);
}

bool ChildAppWindow::ContainsPoint(std::int32_t x, std::int32_t y) const {
    if (!m_hWnd) return false;
    win::RECT r;
    win::GetClientRect(m_hWnd, &r);
    // Right and bottom count as inside: in a client area 100 wide, x = 100 is accepted although
    // the last pixel is 99.
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

IntPoint ChildAppWindow::MoveTo(const IntPoint& p) {
    const IntPoint previous = position_;
    // Kept in library coordinates, and also without a window, so DrawingPosition and the next
    // LineTo agree.
    position_ = p;
    if (win::HDC dc = OwnDC(m_hWnd)) {
        win::MoveToEx(dc, p.X(), ClientHeight() - p.Y(), nullptr);
        win::ReleaseDC(m_hWnd, dc);
    }
    return previous;
}

void ChildAppWindow::LineTo(const IntPoint& p) {
    win::HDC dc = OwnDC(m_hWnd);
    if (dc) {
        const int h = ClientHeight();
        // Set again from position_ for each line, as the client height may have changed since: y
        // 50 is row 250 at height 300 and row 350 at 400.
        win::MoveToEx(dc, position_.X(), h - position_.Y(), nullptr);
        // The end pixel of a line is not drawn, so a line to the next pixel
        // on the right sets exactly the one pixel of a zero-length line.
        if (p == position_)
            win::LineTo(dc, p.X() + 1, h - p.Y());
        else
            win::LineTo(dc, p.X(), h - p.Y());
        win::ReleaseDC(m_hWnd, dc);
    }
    position_ = p;
}

void ChildAppWindow::Draw(GraphicObject*) {}

// Replaces an existing menu only; a window without one stays so. The answer is 0 on every path,
// success or not.
int ChildAppWindow::ChangeMenu(Menu* menu) {
    if (!menu || !m_hWnd) return 0;
    win::HMENU old = win::GetMenu(m_hWnd);
    if (!old) return 0;
    win::HMENU fresh = win::LoadMenu(win::AfxGetResourceHandle(), win::MAKEINTRESOURCE(menu->Id()));
    if (!fresh) return 0;
    win::SetMenu(m_hWnd, fresh);
    // The frame's default menu must follow, or it would name the menu destroyed next. SetMenu does
    // not destroy the old menu, so that is done here, once the window no longer uses it.
    if (m_hMenuDefault == old) m_hMenuDefault = fresh;
    win::DestroyMenu(old);
    return 0;
}

win::CWinApp* AppInstance() { return win::AfxGetApp(); }

void WinTrace(const char*) {}
