// The Esc poll: key-downs posted to this thread's queue, polled on the
// calls the period chooses; other keys met before Esc are dropped.
#include <gtest/gtest.h>

#include "apps/sheetsolver/model/EscapeChecker.h"
#include "platform/win/Message.h"

namespace {

// Checks when EscapeChecker looks at the thread's message queue and what it takes from it. Press
// posts key-downs, Check polls for Esc (27), and PendingKeys counts what is left. The queue
// outlives each test, so the tests that read it empty it first.
void Press(unsigned vk) { win::PostThreadMessage(win::GetCurrentThreadId(), win::WM_KEYDOWN, vk, 0); }

// Counts by removing, so the queue holds no key-downs afterwards.
int PendingKeys() {
    int n = 0;
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, win::WM_KEYDOWN, win::WM_KEYDOWN, win::PM_REMOVE)) ++n;
    return n;
}

TEST(EscapeCheckerTest, PeriodZeroPollsOnEveryCall) {
    PendingKeys();
    EscapeChecker c;
    EXPECT_EQ(c.Check(0, 27), 0);
    Press('A');
    EXPECT_EQ(c.Check(0, 27), 0);
    EXPECT_EQ(PendingKeys(), 0) << "the other key was taken and dropped";
    Press('A');
    Press('B');
    Press(27);
    Press('C');
    EXPECT_EQ(c.Check(0, 27), 1) << "Esc found after other keys";
    EXPECT_EQ(PendingKeys(), 1) << "keys after Esc stay queued";
}

TEST(EscapeCheckerTest, PeriodFivePollsOnEverySixthCall) {
    PendingKeys();
    EscapeChecker c;
    Press(27);
    for (int call = 1; call <= 5; ++call) EXPECT_EQ(c.Check(5, 27), 0) << call;
    EXPECT_EQ(c.Check(5, 27), 1) << "6th call";
    // Pressed between polls: found at the 12th call, not before.
    Press('X');
    Press(27);
    // The first poll, at call 6, started a new count of six.
    for (int call = 7; call <= 11; ++call) EXPECT_EQ(c.Check(5, 27), 0) << call;
    EXPECT_EQ(c.Check(5, 27), 1) << "12th call";
    // Call 18 polls as well, but X and Esc were both taken at call 12.
    for (int call = 13; call <= 18; ++call) EXPECT_EQ(c.Check(5, 27), 0) << call;
    EXPECT_EQ(PendingKeys(), 0);
}

TEST(EscapeCheckerTest, ProgressAnswersOneInTheBase) {
    EscapeChecker c;
    EXPECT_EQ(c.Progress(6, 10), 1);
    EXPECT_EQ(c.ConfirmAbort(3, 1), 1);
    // ConfirmAbort goes through the virtual Progress, so the override answers: 4 * 100 + 1 = 401.
    struct Counting : EscapeChecker {
        int Progress(int stage, std::int32_t count) override { return stage * 100 + count; }
    } derived;
    EXPECT_EQ(derived.ConfirmAbort(4, 1), 401) << "the same slot";
}

}  // namespace
