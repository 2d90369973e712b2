// Coordinate and pointer helpers shared by windows and dialogs.
#include "lib/window/detail/WindowGeometry.h"

#include <cstdlib>

#include "lib/window/detail/Cursors.h"
#include "platform/win/Window.h"

namespace window_detail {

// Measures windows through the platform, flips rectangles to the library's upward y by subtracting
// from a height, and keeps a pointer and its cursor in step.
int ScreenHeight() { return win::GetSystemMetrics(win::SM_CYSCREEN); }

int ClientHeightOf(win::HWND hwnd) {
    if (!hwnd) return 0;
    win::RECT r;
    win::GetClientRect(hwnd, &r);
    return std::abs(r.bottom - r.top);
}

IntRect ClientAreaOf(win::HWND hwnd) {
    if (!hwnd) return {};
    win::RECT r;
    win::GetClientRect(hwnd, &r);
    return IntRect(std::abs(r.bottom - r.top), 0, 0, r.right - r.left);
}

IntRect FromScreenRect(const win::RECT& r) {
    const int h = ScreenHeight();
    // With a screen 1080 high, top 100 and bottom 300 become 980 and 780, so top stays the larger.
    return IntRect(h - r.top, r.left, h - r.bottom, r.right);
}

Extent FrameSizeOf(win::HWND hwnd) {
    if (!hwnd) return {};
    win::RECT r;
    win::GetWindowRect(hwnd, &r);
    return {std::abs(r.right - r.left), std::abs(r.bottom - r.top)};
}

Pointer* SwapPointer(Pointer*& pointer, win::HCURSOR& cursor, Pointer* p) {
    Pointer* previous = pointer;
    pointer = p;
    // A null p gives a null cursor, and SetCursor then takes the cursor off the screen.
    cursor = CursorOfPointer(p);
    win::SetCursor(cursor);
    return previous;
}

}  // namespace window_detail
