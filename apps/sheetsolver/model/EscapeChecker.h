// EscapeChecker: how long operations poll the keyboard for Esc. With period
// N the thread's pending key-downs are read on every (N + 1)-th call (every
// call for N <= 0); other keys met on the way are dropped. Progress is the
// one virtual operation, through which an operation reports its stage.
#pragma once

#include <cstdint>

class EscapeChecker {
public:
    EscapeChecker() = default;

    // 1 when the key was pressed, else 0.
    int Check(int period, int key);
    // The same slot under the name the unfold and export callers use.
    int ConfirmAbort(int kind, std::int32_t flag) { return Progress(kind, flag); }

    virtual int Progress(int stage, std::int32_t count);
    virtual ~EscapeChecker() = default;

private:
    std::int32_t counter_ = 0;
};
