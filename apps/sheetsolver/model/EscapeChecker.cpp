// EscapeChecker: the Esc poll on the thread's message queue, read through
// the window layer's front so that a program without windows (which has no
// queue and so no key pending) needs no window system.
#include "apps/sheetsolver/model/EscapeChecker.h"

#include "platform/win/front/KeyPollFront.h"

int EscapeChecker::Check(int period, int key) {
    const std::int32_t c = counter_++;
    if (c < period) return 0;
    counter_ = 0;
    return plat::TakePendingKeyDown(key) ? 1 : 0;
}

int EscapeChecker::Progress(int, std::int32_t) { return 1; }
