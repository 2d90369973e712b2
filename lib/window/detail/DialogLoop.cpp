// The dialogs' own modal loop over the platform's message queue.
#include "lib/window/detail/DialogLoop.h"

#include "platform/win/Dialog.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace window_detail {

// Pumps messages until running() turns false or the window is gone, testing both only between
// messages.
bool RunDialogLoop(win::HWND dialog, const std::function<bool()>& running) {
    while (running() && win::IsWindow(dialog)) {
        win::MSG m;
        const BOOL got = win::GetMessage(&m, nullptr, 0, 0);
        if (got == 0) {
            win::PostQuitMessage(static_cast<int>(m.wParam));
            return false;
        }
        if (got < 0) return false;
        win::HWND active = win::GetActiveWindow();
        if (active && win::IsDialogMessage(active, &m)) continue;
        if (!win::IsDialogMessage(dialog, &m)) {
            win::TranslateMessage(&m);
            win::DispatchMessage(&m);
        }
        // The message may have destroyed the dialog, hence the new test; messages taken by the
        // active window never get here.
        if (win::IsWindow(dialog)) win::SendMessage(dialog, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(0, 0));
    }
    // Also reached when the window was destroyed while running() still held.
    return true;
}

}  // namespace window_detail
