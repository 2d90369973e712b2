// Helpers shared by the window layer's tests: pumping the queue the way a
// program's loop does, and recording the messages a window receives.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace wintest {

// Dispatches what is waiting, several rounds, so that posted Qt input has
// turned into messages and been handled.
inline void Pump(int rounds = 4) {
    for (int i = 0; i < rounds; ++i) win::PumpPendingMessages();
}

// Pumps until the condition holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        win::PumpPendingMessages();
    }
    return true;
}

// A message as a test writes it down.
struct Logged {
    UINT msg;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    bool operator==(const Logged& o) const { return msg == o.msg && wParam == o.wParam && lParam == o.lParam; }
};

inline std::string Describe(const std::vector<Logged>& v) {
    std::string s;
    for (const Logged& l : v) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "{0x%04X,%lu,0x%lX} ", l.msg, static_cast<unsigned long>(l.wParam),
                      static_cast<unsigned long>(l.lParam));
        s += buf;
    }
    return s;
}

}  // namespace wintest
