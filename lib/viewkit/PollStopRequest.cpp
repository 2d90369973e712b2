#include "lib/viewkit/PollStopRequest.h"

#include "platform/win/Message.h"

namespace viewkit {
namespace {

// Removes messages of [lo, hi] one by one until one carries `wanted` as its
// first parameter.
bool TakeUntil(UINT lo, UINT hi, win::WPARAM wanted) {
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, lo, hi, win::PM_REMOVE))
        if (m.wParam == wanted) return true;
    return false;
}

}  // namespace

int PollStopRequest(win::CWnd*, int mode) {
    if (mode == kPollDisplay) return TakeUntil(win::WM_KEYDOWN, win::WM_KEYDOWN, win::VK_ESCAPE) ? 1 : 0;
    if (TakeUntil(win::WM_SYSKEYDOWN, win::WM_SYSKEYDOWN, 'S')) return 1;
    return TakeUntil(win::WM_NCLBUTTONDOWN, win::WM_NCMBUTTONDBLCLK, win::HTMENU) ? 1 : 0;
}

}  // namespace viewkit
