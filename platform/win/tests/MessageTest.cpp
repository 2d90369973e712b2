// The message queue: retrieval order and filters, re-entrant sends, quit,
// timers, thread messages and sends across threads, and the worker thread
// life cycle a progress dialog relies on.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/Process.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Thread.h"
#include "platform/win/Window.h"
#include "platform/win/front/KeyPollFront.h"
#include "platform/win/tests/TestSupport.h"

using namespace win;
using wintest::Logged;

namespace {

// Runs posted, sent, timer and thread messages through one test window and compares what its
// procedure logged with the expected order. The procedure appends to a shared log together with
// the current nesting depth, and the fixture empties that log after draining the queue. Sends from
// a worker are also handled on the thread that owns the window, so the log needs no lock, but that
// thread must keep looking at its queue or the worker stays blocked. Further tests cover queue
// status, key posts and value packing.
std::vector<Logged> g_log;
// Is 0 outside a nested send; the handler raises it before sending and lowers it after, so it
// returns to 0.
int g_depth = 0;

LRESULT LogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg >= WM_USER && msg < WM_USER + 100) {
        // Logged before the nested send, so the outer message stands ahead of the inner one.
        g_log.push_back({msg, wp, g_depth});
        // A send from inside a handler runs at once, nested.
        if (msg == WM_USER + 1) {
            ++g_depth;
            SendMessage(hwnd, WM_USER + 2, wp, 0);
            --g_depth;
        }
        // The result depends on wParam, so a sender can tell that the handler ran: 7 gives 70.
        return static_cast<LRESULT>(wp * 10);
    }
    if (msg == WM_TIMER) {
        g_log.push_back({msg, wp, 0});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

class MessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A window class is registered once per process, while the fixture is built anew for every
        // test.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc;
            wc.lpszClassName = "MessageTestWnd";
            wc.lpfnWndProc = LogProc;
            RegisterClass(&wc);
            registered = true;
        }
        hwnd = CreateWindowEx(0, "MessageTestWnd", "m", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
        g_log.clear();
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        // Cleared a second time because dispatching the leftover messages may have logged some of
        // them.
        g_log.clear();
    }
    void TearDown() override { DestroyWindow(hwnd); }
    HWND hwnd = nullptr;
};

}  // namespace

TEST_F(MessageTest, PostedMessagesComeInOrderSendsRunAtOnceAndNest) {
    PostMessage(hwnd, WM_USER + 3, 1, 0);
    PostMessage(hwnd, WM_USER + 4, 2, 0);
    // The two posts stay queued while the send runs, so the log holds just the sent message at
    // depth 0 and its nested one at depth 1.
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 1, 7, 0), 70);
    const std::vector<Logged> sent{{WM_USER + 1, 7, 0}, {WM_USER + 2, 7, 1}};
    EXPECT_EQ(g_log, sent);
    g_log.clear();
    MSG m;
    // A range filter skips what is outside and keeps it queued.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 4, WM_USER + 4, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 2u);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 4, WM_USER + 4, PM_REMOVE));
    // With WM_USER + 4 already taken by the filter, the earlier post is still there and comes
    // next.
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 3);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER, WM_USER + 99, PM_REMOVE));
}

TEST_F(MessageTest, QueueStatusTellsWhatIsQueuedAndWhatIsNew) {
    const UINT all = QS_INPUT | QS_POSTMESSAGE;
    EXPECT_EQ(GetQueueStatus(all), 0u);
    PostMessage(hwnd, WM_USER + 7, 1, 0);
    SimulateMouse(hwnd, WM_MOUSEMOVE, 5, 5);
    SimulateMouse(hwnd, WM_LBUTTONDOWN, 5, 5);
    // Asking about keys alone must not use up the "new" marks of the other kinds; the next call
    // still reports them as new.
    EXPECT_EQ(GetQueueStatus(QS_KEY), 0u) << "kinds not asked for are not told";
    const UINT queued = QS_POSTMESSAGE | QS_MOUSEMOVE | QS_MOUSEBUTTON;
    // The high word tells what is queued, the low word what has arrived since the last look.
    EXPECT_EQ(GetQueueStatus(all), (queued << 16) | queued);
    EXPECT_EQ(GetQueueStatus(all), queued << 16) << "nothing new since the last look";
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
    EXPECT_EQ(GetQueueStatus(all), queued << 16) << "a look leaves the message queued";
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    // Taking the click clears its bit; the post and the mouse move remain.
    EXPECT_EQ(GetQueueStatus(all), (QS_POSTMESSAGE | QS_MOUSEMOVE) << 16);
    SimulateKeyPress('A');
    EXPECT_EQ(GetQueueStatus(QS_KEY), (QS_KEY << 16) | QS_KEY);
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    EXPECT_EQ(GetQueueStatus(all), 0u) << "every message taken is counted off";
}

TEST_F(MessageTest, QuitComesAfterThePostedMessages) {
    PostMessage(hwnd, WM_USER + 5, 1, 0);
    PostQuitMessage(3);
    PostMessage(hwnd, WM_USER + 6, 2, 0);
    MSG m;
    std::vector<UINT> order;
    while (GetMessage(&m, nullptr, 0, 0)) order.push_back(m.message);
    // The quit request is held back until the posted messages are gone, so even the one posted
    // after it comes first. GetMessage then returns zero, which ends the loop, but still fills in
    // the message with the exit code 3.
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 5, WM_USER + 6}));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "taken once";
}

TEST_F(MessageTest, TimersComeWhenTheQueueIsOtherwiseEmpty) {
    // Without a callback the timer arrives as WM_TIMER, with its id 9 in wParam.
    ASSERT_EQ(SetTimer(hwnd, 9, 20, nullptr), 9u);
    PostMessage(hwnd, WM_USER + 7, 0, 0);
    MSG m;
    int timers = 0;
    // The count is tested first, so the loop does not wait for a third tick.
    while (timers < 2 && GetMessage(&m, nullptr, 0, 0)) {
        DispatchMessage(&m);
        if (m.message == WM_TIMER) ++timers;
    }
    // One posted message and two ticks make at least three entries.
    ASSERT_GE(g_log.size(), 3u);
    EXPECT_EQ(g_log[0].msg, WM_USER + 7) << "posted messages first";
    EXPECT_EQ(g_log[1].msg, WM_TIMER);
    EXPECT_EQ(g_log[1].wParam, 9u);
    EXPECT_TRUE(KillTimer(hwnd, 9));
    EXPECT_FALSE(KillTimer(hwnd, 9));
}

namespace {

// Shared by the two threads: the worker writes the counter and the flag while the test reads them,
// so both are atomic. The window handle is set before the thread is created.
struct Worker {
    HWND dialog = nullptr;
    std::atomic<int> progressSent{0};
    std::atomic<bool> sawStop{false};
};

// A nest-like worker: reports progress by synchronous sends and stops when
// the thread message WM_USER arrives.
DWORD WorkerMain(void* param) {
    auto* w = static_cast<Worker*>(param);
    for (int step = 0; step < 1000; ++step) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            // A message posted to a thread has no window, which tells it apart from a WM_USER
            // meant for one.
            if (m.message == WM_USER && m.hwnd == nullptr) {
                w->sawStop = true;
                // Does not return, so the exit code is 5; the 1 at the end is reached only after a
                // thousand steps without a stop.
                ExitThread(5);
            }
        }
        // Blocks until the window's thread has handled the message, so the count below covers
        // answered sends only.
        SendMessage(w->dialog, WM_USER + 2, static_cast<WPARAM>(step), 0);
        ++w->progressSent;
        Sleep(1);
    }
    return 1;
}

}  // namespace

TEST_F(MessageTest, WorkerSendsProgressAndStopsOnAThreadMessage) {
    Worker w;
    w.dialog = hwnd;
    DWORD tid = 0;
    // Created suspended, so that the exit code can be checked before the thread has run at all.
    HANDLE thread = CreateThread(nullptr, 0, WorkerMain, &w, CREATE_SUSPENDED, &tid);
    ASSERT_NE(thread, nullptr);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    ResumeThread(thread);
    // The UI thread answers the worker's sends while it waits.
    ASSERT_TRUE(wintest::PumpUntil([&] { return w.progressSent >= 3; }));
    EXPECT_TRUE(PostThreadMessage(tid, WM_USER, 0, 0));
    // Waiting for the end still completes the worker's sends.
    for (;;) {
        GetExitCodeThread(thread, &code);
        if (code != STILL_ACTIVE) break;
        MSG m;
        // Looking at the queue is what lets pending sends from the other thread run. Without it
        // the worker could stay blocked in SendMessage, never see the stop message, and this loop
        // would not end.
        PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    }
    EXPECT_EQ(code, 5u);
    EXPECT_TRUE(w.sawStop);
    EXPECT_EQ(WaitForSingleObject(thread, 1000), WAIT_OBJECT_0);
    // The worker has ended, so both numbers are final: one log entry per counted send.
    const std::size_t progress = std::count_if(g_log.begin(), g_log.end(), [](const Logged& l) { return l.msg == WM_USER + 2; });
    EXPECT_EQ(progress, static_cast<std::size_t>(w.progressSent.load())) << "every send was answered";
    CloseHandle(thread);
    EXPECT_FALSE(PostThreadMessage(tid, WM_USER, 0, 0)) << "the queue of an ended thread is gone";
}

TEST_F(MessageTest, AMessagePostedToASuspendedThreadWaitsForIt) {
    struct State {
        std::atomic<UINT> got{0};
    } s;
    DWORD tid = 0;
    // The state lives on the test's stack, and the wait below keeps it alive while the thread uses
    // it.
    HANDLE t = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            MSG m;
            GetMessage(&m, nullptr, 0, 0);
            static_cast<State*>(p)->got = m.message;
            return 0;
        },
        &s, CREATE_SUSPENDED, &tid);
    // The thread has not run yet, so the post succeeds only if its queue exists from creation on.
    ASSERT_TRUE(PostThreadMessage(tid, WM_USER + 9, 0, 0));
    ResumeThread(t);
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(s.got.load(), WM_USER + 9);
    CloseHandle(t);
}

// With the window layer a key post is a key-down in the thread's queue, also
// on a thread that has not looked at its queue yet; the Esc poll takes it
// from there.
TEST(MessageKeyPoll, KeyPostsGoToTheThreadsQueue) {
    // The last flag starts as true, so the false expected at the end must come from the second
    // poll.
    bool posted = false, queued = false, polled = false, again = true;
    WPARAM key = 0;
    std::thread fresh([&] {
        posted = plat::PostKeyDown(VK_ESCAPE);
        MSG m;
        // Looks without removing, so the key is still there for the poll that follows.
        queued = PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) != FALSE;
        key = m.wParam;
        polled = plat::TakePendingKeyDown(VK_ESCAPE);
        again = plat::TakePendingKeyDown(VK_ESCAPE);
    });
    // The plain variables may be read only after the join, which makes the thread's writes visible
    // here.
    fresh.join();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(queued);
    EXPECT_EQ(key, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_TRUE(polled);
    EXPECT_FALSE(again);
}

TEST(MessageValues, PackingKeepsTheThirtyTwoBitMeaning) {
    // The cast keeps the low 16 bits, 0xFFFD; reading them back as a signed value restores -3.
    const LPARAM lp = MAKELPARAM(static_cast<WORD>(-3), 40);
    EXPECT_EQ(GET_X_LPARAM(lp), -3);
    EXPECT_EQ(GET_Y_LPARAM(lp), 40);
    EXPECT_EQ(LOWORD(MAKEWPARAM(14038, 1)), 14038);
    EXPECT_EQ(HIWORD(MAKEWPARAM(14038, 1)), 1);
    // The 1 in the high word adds 65536, so the whole value is 79537.
    EXPECT_GT(MAKEWPARAM(14001, 1), 50000u) << "accelerator commands pass the frame's 50000 test";
    // Red is in the lowest byte and blue in the third, the reverse of the way the number reads.
    EXPECT_EQ(RGB(1, 2, 3), 0x00030201u);
    // Names differing only in case share one message number, and registered numbers start at
    // 0xC000, above the WM_USER range.
    EXPECT_EQ(RegisterWindowMessage("KorvenX"), RegisterWindowMessage("korvenx"));
    EXPECT_GE(RegisterWindowMessage("KorvenX"), 0xC000u);
    EXPECT_EQ(MapVirtualKey('A', MAPVK_VK_TO_CHAR), static_cast<UINT>('A'));
    // The key maps to its unshifted character, so the plus key gives an equals sign.
    EXPECT_EQ(MapVirtualKey(VK_OEM_PLUS, MAPVK_VK_TO_CHAR), static_cast<UINT>('='));
}
