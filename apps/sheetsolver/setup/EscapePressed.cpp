// EscapePressed over the platform's message queue.
#include "apps/sheetsolver/setup/EscapePressed.h"

#include "platform/win/Message.h"

std::int32_t EscapePressed() {
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, win::WM_KEYDOWN, win::WM_KEYDOWN, win::PM_REMOVE | win::PM_NOYIELD))
        if (m.wParam == win::VK_ESCAPE) return 1;
    return 0;
}
