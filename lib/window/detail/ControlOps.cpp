// Shared control operations over the platform's windows.
#include "lib/window/detail/ControlOps.h"

#include <cstdlib>

#include "lib/window/DialogWindow.h"
#include "platform/win/Window.h"

namespace window_detail {

// Does the window work for the control wrappers, translating between the platform's coordinates,
// where y runs down from the top, and the library's, where a control's position is its lower left
// corner measured up from the bottom of the parent's client area. The shared operations accept a
// null handle, so callers can pass on a failed lookup unchecked. Moving and resizing return the
// former value, which lets a caller put it back.
win::HWND DialogHandle(const DialogWindow* dialog) { return dialog ? dialog->Handle() : nullptr; }

win::HWND DialogItem(const DialogWindow* dialog, int id) {
    win::HWND d = DialogHandle(dialog);
    return d ? win::GetDlgItem(d, id) : nullptr;
}

void FocusControl(win::HWND control) {
    if (control) win::SetFocus(control);
}

void EnableControl(win::HWND control, bool enable) {
    if (control) win::EnableWindow(control, enable ? TRUE : FALSE);
}

void ShowControl(win::HWND control, bool show) {
    if (control) win::ShowWindow(control, show ? win::SW_SHOW : win::SW_HIDE);
}

namespace {

int ParentClientHeight(win::HWND control) {
    win::RECT r;
    if (!win::GetClientRect(win::GetParent(control), &r)) return 0;
    return std::abs(r.bottom - r.top);
}

// The control's frame in its parent's client coordinates.
win::RECT FrameInParent(win::HWND control) {
    win::RECT r;
    win::GetWindowRect(control, &r);
    win::POINT a{r.left, r.top}, b{r.right, r.bottom};
    win::HWND parent = win::GetParent(control);
    win::ScreenToClient(parent, &a);
    win::ScreenToClient(parent, &b);
    return win::RECT{a.x, a.y, b.x, b.y};
}

}  // namespace

IntPoint ControlPos(win::HWND control) {
    if (!control) return {0, 0};
    const win::RECT r = FrameInParent(control);
    // With a client height of 300 and a frame bottom at 280, y is 20.
    return {r.left, ParentClientHeight(control) - r.bottom};
}

IntPoint MoveControl(win::HWND control, const IntPoint& p) {
    const IntPoint previous = ControlPos(control);
    if (!control || p == previous) return previous;
    const win::RECT r = FrameInParent(control);
    // The reverse of ControlPos: client height 300, y 50 and a control 24 high give a top of 226.
    const int top = ParentClientHeight(control) - p.Y() - std::abs(r.bottom - r.top);
    win::SetWindowPos(control, nullptr, p.X(), top, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    return previous;
}

Extent ControlSize(win::HWND control) {
    if (!control) return {0, 0};
    win::RECT r;
    win::GetWindowRect(control, &r);
    return {std::abs(r.right - r.left), std::abs(r.bottom - r.top)};
}

Extent ResizeControl(win::HWND control, const Extent& e) {
    const Extent previous = ControlSize(control);
    if (!control || e == previous) return previous;
    // The top left corner stays put, so a new height shifts the bottom edge and with it the y that
    // ControlPos reports: growing from 24 to 40 turns y 50 into 34.
    win::SetWindowPos(control, nullptr, 0, 0, e.Width(), e.Height(),
                      win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    return previous;
}

int ControlText(win::HWND control, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Terminated first, so that a missing control leaves an empty string.
    buffer[0] = 0;
    return control ? win::GetWindowText(control, buffer, size) : 0;
}

void SetControlText(win::HWND control, const char* text) {
    if (control) win::SetWindowText(control, text ? text : "");
}

win::HWND CreateControl(const DialogWindow* dialog, const char* className, const char* text, std::uint32_t style,
                        int id) {
    win::HWND d = DialogHandle(dialog);
    if (!d) return nullptr;
    // A child window takes its id through the menu argument, and GetDlgItem later finds it by that
    // id. It starts with zero size and, unless the style adds WS_VISIBLE, hidden, so the caller
    // has to size, place and show it.
    return win::CreateWindowEx(0, className, text, win::WS_CHILD | style, 0, 0, 0, 0, d,
                               reinterpret_cast<win::HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
}

}  // namespace window_detail
