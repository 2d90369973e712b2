// The progress dialog on the window layer, headless: scripted nest bodies
// report through the engine's progress calls from the dialog's worker, and
// scripted input (Esc, the stop button, the close box) stops them. Checks
// the run's result, what the bar received, the stop rule before the first
// total, the dialog's texts and drawing (with a screenshot), and where the
// engine's message boxes are shown.
#include "nesting/tessala/interface/ProgressDialog.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "nesting/tessala/Tessala.h"
#include "nesting/tessala/interface/Worker.h"
#include "nesting/tessala/tests/TestSupport.h"
#include "platform/win/Afx.h"
#include "platform/win/Input.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Thread.h"

#include <gtest/gtest.h>

using namespace tsl;

namespace {

using Clock = std::chrono::steady_clock;
// Upper limit for each wait in these tests, on either thread, so a lost message or a stuck worker
// fails a check instead of hanging the test program.
constexpr auto kPatience = std::chrono::seconds(20);

// Gives null when the window's object is not a NestingProgressDialog.
NestingProgressDialog* DialogOf(win::HWND hwnd) {
    return dynamic_cast<NestingProgressDialog*>(win::CWnd::FromHandlePermanent(hwnd));
}

// Takes and handles what is waiting the way the dialog's modal loop does
// (the dialog's own key handling first).
void ModalPump(win::HWND dialog) {
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        // PeekMessage has already removed the quit, so it is posted again for the dialog's own
        // loop to find. Returning at once matters, since this loop would otherwise keep taking and
        // reposting the same message.
        if (m.message == win::WM_QUIT) {
            win::PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        // A message the dialog has consumed, such as a key it handles itself, must not be
        // dispatched a second time.
        if (!win::WalkPreTranslateTree(dialog, &m)) {
            win::TranslateMessage(&m);
            win::DispatchMessage(&m);
        }
    }
}

// Runs on the dialog's thread. The condition is tested before any pumping, so nothing is handled
// when it already holds; false means the patience ran out.
bool PumpUntil(win::HWND dialog, const std::function<bool()>& done) {
    const auto end = Clock::now() + kPatience;
    while (!done()) {
        if (Clock::now() > end) return false;
        ModalPump(dialog);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A worker-side wait that keeps pumping, as the engine's long loops do.
void PumpWhile(const std::atomic<bool>& hold) {
    // The time limit also covers a script that fails an ASSERT and returns before it clears the
    // flag: the worker then still gets free and the dialog can close.
    const auto end = Clock::now() + kPatience;
    while (hold && Clock::now() < end) {
        PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

enum class Stop { EscKey, StopButton, CloseBox };

// Callers pump afterwards or return to the dialog's loop, and that is where the input takes
// effect.
void UserStops(win::HWND dialog, Stop how) {
    switch (how) {
        case Stop::EscKey:
            win::SimulateKeyPress(win::VK_ESCAPE);
            break;
        case Stop::StopButton: {
            win::HWND button = win::GetDlgItem(dialog, kStopButtonId);
            win::RECT r;
            // A click needs the press and the release both inside the button, so both go to its
            // centre.
            win::GetClientRect(button, &r);
            win::SimulateMouse(button, win::WM_LBUTTONDOWN, r.right / 2, r.bottom / 2, win::MK_LBUTTON);
            win::SimulateMouse(button, win::WM_LBUTTONUP, r.right / 2, r.bottom / 2, 0);
            break;
        }
        case Stop::CloseBox:
            win::SimulateCloseBox(dialog);
            break;
    }
}

// Each test starts from an initialised engine in its own temporary job. RunDialog runs a body on
// the dialog's worker while the script acts as the user on the dialog's thread.
class ProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override { Init(); }
    void TearDown() override {
        // The hooks may hold lambdas that refer to a finished test's locals, and the front end is
        // a member of this fixture, so they are all cleared before either goes away.
        win::SetModalHook(nullptr);
        win::SetMessageBoxHook(nullptr);
        SetProgressFrontEnd(nullptr);
        SetMessageBoxHandler({});
        NEndNest();
    }
    void Init() { ASSERT_EQ(NInitNest(job.SysText().c_str(), job.WorkText().c_str()), -1); }

    // One dialog run of `body`, as NStartNest makes it; the run's result.
    int32_t RunDialog(std::function<void()> body, std::function<void(win::HWND)> script) {
        // A stop left over from an earlier run would end this one at once. The script hook must be
        // in place before RunModal, which does not return until the dialog has ended; a null
        // script leaves the dialog to itself.
        ClearStopRequest();
        win::SetModalHook(std::move(script));
        GuardedNestRun run(std::move(body));
        frontEnd.RunModal(run);
        win::SetModalHook(nullptr);
        EXPECT_TRUE(run.Begun());
        return ApiResult();
    }

    tsltest::TempJob job;
    ProgressDialogFrontEnd frontEnd;
};

TEST_F(ProgressDialogTest, AFinishedRunClosesTheDialogWithItsResultAndEveryReportArrives) {
    constexpr int32_t kSteps = 400;
    const int32_t result = RunDialog(
        [] {
            // The total comes first and the values count up to it. The second argument is the
            // stock number shown in the status text.
            ProgressSheetNumber(kSteps, 1);
            for (int32_t i = 1; i <= kSteps; ++i) ProgressValue(i);
        },
        nullptr);
    EXPECT_EQ(result, -1);
    const ProgressDialogState& s = frontEnd.LastRun();
    EXPECT_EQ(s.result, win::IDOK) << "closed by the worker's own close request";
    EXPECT_TRUE(s.started);
    EXPECT_EQ(s.total, kSteps);
    EXPECT_EQ(s.position, kSteps) << "each synchronous report was answered in order";
    EXPECT_EQ(s.status, "Processing Stock #1");
}

TEST_F(ProgressDialogTest, EachWayOfStoppingEndsTheRunWithZeroWhileTheWorkerReports) {
    for (const Stop how : {Stop::EscKey, Stop::StopButton, Stop::CloseBox}) {
        SCOPED_TRACE(static_cast<int>(how));
        // The previous pass ended as a stopped run, so each way of stopping gets a newly
        // initialised engine. Removing status.txt makes sure that the one read below was written
        // by this pass.
        Init();
        std::filesystem::remove(job.Sys() / "status.txt");
        std::atomic<bool> bodyEnded{false};
        // Reports without pause, so the stop finds the worker inside a
        // report: the dialog must answer it while it waits for the worker.
        auto body = [&] {
            // The stop leaves the loop below by unwinding the body, so a statement after the loop
            // would not run. A destructor sets the flag on either way out.
            struct Ended {
                std::atomic<bool>& flag;
                ~Ended() { flag = true; }
            } ended{bodyEnded};
            ProgressSheetNumber(1000, 2);
            const auto end = Clock::now() + kPatience;
            for (int32_t i = 0; Clock::now() < end; ++i) ProgressValue(i % 1000);
        };
        const int32_t result = RunDialog(body, [&](win::HWND dialog) {
            NestingProgressDialog* d = DialogOf(dialog);
            ASSERT_NE(d, nullptr);
            // Stops are ignored before the first total, so the script waits for it, and for some
            // positions beyond, to be sure that the worker is busy reporting.
            ASSERT_TRUE(PumpUntil(dialog, [d] { return d->Started() && d->Position() > 20; }));
            UserStops(dialog, how);  // handled by the dialog's own loop
        });
        EXPECT_TRUE(bodyEnded) << "the dialog ended only after its worker";
        // A stopped run gives 0, where a finished one gives -1, and both status files must carry
        // the same 0.
        EXPECT_EQ(result, 0);
        EXPECT_EQ(frontEnd.LastRun().result, win::IDCANCEL);
        EXPECT_EQ(tsltest::ReadFile(job.Sys() / "status.txt"), "0\n");
        EXPECT_EQ(tsltest::ReadFile(job.Sys() / "_quill_.sts"), "0\n");
    }
}

TEST_F(ProgressDialogTest, NothingStopsTheRunBeforeTheFirstTotal) {
    // Keeps the worker short of its first total until the script has tried every way of stopping.
    std::atomic<bool> hold{true};
    const int32_t result = RunDialog(
        [&] {
            PumpWhile(hold);
            ProgressSheetNumber(5, 0);
            for (int32_t i = 1; i <= 5; ++i) ProgressValue(i);
        },
        [&](win::HWND dialog) {
            for (const Stop how : {Stop::EscKey, Stop::StopButton, Stop::CloseBox}) {
                UserStops(dialog, how);
                // Several rounds, so that messages posted while handling the input are handled too
                // before the dialog is checked.
                for (int i = 0; i < 5; ++i) ModalPump(dialog);
            }
            EXPECT_TRUE(win::IsWindowVisible(dialog));
            EXPECT_FALSE(DialogOf(dialog)->Started());
            hold = false;
        });
    // Regression: an early Esc used to turn the finished run into a stop.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(frontEnd.LastRun().result, win::IDOK);
    EXPECT_EQ(frontEnd.LastRun().position, 5);
    EXPECT_EQ(frontEnd.LastRun().status, "Nesting in Process :") << "stock 0 keeps the text";
}

TEST_F(ProgressDialogTest, TextsPlacementBarAndScreenshot) {
    std::atomic<bool> hold{true};
    const int32_t result = RunDialog(
        [&] {
            ProgressSheetNumber(10, 3);
            ProgressValue(5);
            PumpWhile(hold);
        },
        [&](win::HWND dialog) {
            NestingProgressDialog* d = DialogOf(dialog);
            ASSERT_TRUE(PumpUntil(dialog, [d] { return d->Position() == 5; }));
            // Makes the dialog paint now, since the pixels are read further down without another
            // turn of the message loop.
            win::UpdateWindow(dialog);
            EXPECT_EQ(win::GetWindowTextString(dialog), "Pelmarin");
            EXPECT_EQ(win::GetWindowTextString(win::GetDlgItem(dialog, kStatusTextId)), "Processing Stock #3");
            EXPECT_EQ(win::GetWindowTextString(win::GetDlgItem(dialog, kStopButtonId)), "Cancel");
            // The bar control stays hidden and only marks the place; the bar itself is read below
            // from the dialog's own surface.
            EXPECT_FALSE(win::IsWindowVisible(win::GetDlgItem(dialog, kProgressBarId)));

            win::RECT w;
            win::GetWindowRect(dialog, &w);
            const WindowPosition at =
                PlaceWindowOnScreen(w.right - w.left, w.bottom - w.top, win::GetSystemMetrics(win::SM_CXSCREEN),
                                    win::GetSystemMetrics(win::SM_CYSCREEN), 0.2, 0.6);
            EXPECT_EQ(w.left, at.x);
            EXPECT_EQ(w.top, at.y);

            // Half of the bar navy, the rest white, inside a black frame.
            win::RECT bar;
            win::GetWindowRect(win::GetDlgItem(dialog, kProgressBarId), &bar);
            win::POINT tl{bar.left, bar.top};
            win::POINT br{bar.right, bar.bottom};
            // Window rectangles are in screen coordinates, while GetPixel on the dialog's DC
            // expects client ones.
            win::ScreenToClient(dialog, &tl);
            win::ScreenToClient(dialog, &br);
            win::HDC dc = win::GetDC(dialog);
            const int midY = (tl.y + br.y) / 2;
            EXPECT_EQ(win::GetPixel(dc, tl.x, midY), win::RGB(0, 0, 0));
            EXPECT_EQ(win::GetPixel(dc, tl.x + 2, tl.y + 1), kBarColour);
            EXPECT_EQ(win::GetPixel(dc, br.x - 3, tl.y + 1), kBarBackground);
            int navy = 0, white = 0;
            // Walks one pixel row inside the one-pixel frame, so the inner width is the bar's
            // width less 2. Navy and white together must fill it, which rules out a gap or a third
            // colour between them.
            for (int x = tl.x + 1; x < br.x - 1; ++x) {
                const win::COLORREF c = win::GetPixel(dc, x, tl.y + 1);
                navy += c == kBarColour;
                white += c == kBarBackground;
            }
            win::ReleaseDC(dialog, dc);
            EXPECT_EQ(navy, ProgressBarLayout(10, 5, br.x - tl.x - 2).filledWidth);
            EXPECT_EQ(white, br.x - tl.x - 2 - navy);

            const std::string png = (std::filesystem::current_path() / "progress_dialog.png").string();
            std::string error;
            EXPECT_TRUE(win::SaveWindowImage(dialog, png, &error)) << error;
            EXPECT_GT(std::filesystem::file_size(png), 0u);
            // Comes last, because once released the worker finishes and the dialog closes.
            hold = false;
        });
    EXPECT_EQ(result, -1);
}

// NStartNest is handed a plain function, which cannot capture anything, so the count is a global
// and is reset before use.
int g_callbacks = 0;
void CountCallback(int32_t) { ++g_callbacks; }

TEST_F(ProgressDialogTest, AFatalErrorOfNStartNestClosesTheDialogAndReachesTheCallback) {
    // This test goes through the public call instead of RunDialog, so the front end has to be
    // registered for NStartNest to find it.
    SetProgressFrontEnd(&frontEnd);
    NAddStockSheet(1, 100, 100, 1, -999);
    g_callbacks = 0;
    // The run places nothing yet: it ends with 201 (no layout).
    EXPECT_EQ(NStartNest(CountCallback, 1), 201);
    EXPECT_EQ(g_callbacks, 1);
    EXPECT_EQ(frontEnd.LastRun().result, win::IDABORT) << "closed by the failure notice";
    EXPECT_TRUE(frontEnd.LastRun().started);
}

TEST_F(ProgressDialogTest, AQuitThatEndsTheDialogStillStopsAndWaitsForTheWorker) {
    std::atomic<bool> ran{false};
    const int32_t result = RunDialog(
        [&] {
            ProgressSheetNumber(10, 0);
            // Nothing clears this flag, so only the stop can end the wait early. If none came, the
            // wait would run out of patience, set ran and fail the test.
            std::atomic<bool> forever{true};
            PumpWhile(forever);
            ran = true;  // not reached: the stop ends the body at a pump
        },
        [](win::HWND dialog) {
            ASSERT_TRUE(PumpUntil(dialog, [dialog] { return DialogOf(dialog)->Started(); }));
            win::PostQuitMessage(3);
        });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ran);
    win::MSG m;
    // The dialog must leave the quit in the queue for the host's loop. Taking it out here also
    // keeps it from ending the dialog of a later test.
    EXPECT_TRUE(win::PeekMessage(&m, nullptr, win::WM_QUIT, win::WM_QUIT, win::PM_REMOVE)) << "the quit is kept";
}

TEST_F(ProgressDialogTest, EngineMessagesShowOnTheDialogsThreadOwnedByIt) {
    AttachProgressDialog();
    struct Box {
        DWORD thread;
        win::HWND owner;
        std::string caption, text;
    };
    std::vector<Box> boxes;
    // Records each box instead of showing it. The thread id is taken inside the hook, so it tells
    // where the box would have opened, not where the message came from.
    win::SetMessageBoxHook([&](win::HWND owner, const std::string& text, const std::string& caption, UINT) {
        boxes.push_back({win::GetCurrentThreadId(), owner, caption, text});
        return win::IDOK;
    });
    win::HWND shownBy = nullptr;
    RunDialog([] { ShowEngineMessage("from the worker"); }, [&](win::HWND dialog) { shownBy = dialog; });
    ShowEngineMessage("from the host");
    RunOnWorkerThread([] { ShowEngineMessage("headless: to standard error"); });
    // Three messages but two boxes: the one from a bare worker thread, with no dialog running,
    // opens none. The host's message does get a box, but without an owner.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "from the worker");
    EXPECT_EQ(boxes[0].thread, win::GetCurrentThreadId()) << "windows stay on the dialog's thread";
    EXPECT_EQ(boxes[0].owner, shownBy);
    EXPECT_EQ(boxes[0].caption, "Brevant");
    EXPECT_EQ(boxes[1].text, "from the host");
    EXPECT_EQ(boxes[1].owner, nullptr);
}

}  // namespace
