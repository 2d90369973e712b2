// EscapeChecker: the Esc poll on the thread's message queue.
#include "apps/sheetsolver/model/EscapeChecker.h"

#include "platform/win/Message.h"

int EscapeChecker::Check(int period, int key) {
    const std::int32_t c = counter_++;
    if (c < period) return 0;
    counter_ = 0;
    win::MSG msg;
    while (win::PeekMessage(&msg, nullptr, win::WM_KEYDOWN, win::WM_KEYDOWN, win::PM_REMOVE | win::PM_NOYIELD)) {
        if (static_cast<int>(msg.wParam) == key) return 1;
    }
    return 0;
}

int EscapeChecker::Progress(int, std::int32_t) { return 1; }
