// Progress and the stop path through an attached progress front end (a
// stand-in for the dialog of the window layer), the message box rule of
// quill.aut, and the dialog's placement and bar arithmetic.
#include "nesting/tessala/interface/Progress.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "nesting/tessala/Tessala.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;

namespace {

// Checks how a nesting run talks to an attached dialog. FakeDialog plays both the front end and
// the message sink: NStartNest hands it the run, RunModal starts it and drains a queue on the
// host's thread, while the worker's Send blocks until its message is answered. DialogRuns sets up
// one job that cannot fit, so a run left alone ends with 201 and a stopped one with 0. The other
// tests cover window placement, bar widths and the message box rule, which need no run.
TEST(DialogArithmetic, PlaceWindowOnScreen) {
    // The fraction applies to the room left over: (1000 - 300) * 0.2 = 140 and (800 - 100) * 0.6 =
    // 420.
    const WindowPosition p = PlaceWindowOnScreen(300, 100, 1000, 800, 0.2, 0.6);
    EXPECT_EQ(p.x, 140);
    EXPECT_EQ(p.y, 420);
    // Both fractions are below 0.0001, so neither can stand in for the other and the window is
    // centred: (1000 - 200) / 2 = 400 and (800 - 100) / 2 = 350.
    const WindowPosition centred = PlaceWindowOnScreen(200, 100, 1000, 800, 0, 0.00001);
    EXPECT_EQ(centred.x, 400);
    EXPECT_EQ(centred.y, 350);
    const WindowPosition kept = PlaceWindowOnScreen(300, 100, 1000, 800, 0.00005, 1.0, 0, 0, 2000, 2000);
    EXPECT_EQ(kept.x, 700) << "a fraction below 0.0001 takes the other; the window stays on screen";
    EXPECT_EQ(kept.y, 700);
}

TEST(DialogArithmetic, ProgressBar) {
    ProgressBarFill f = ProgressBarLayout(0, 0, 200);
    EXPECT_EQ(f.filledWidth, 0);
    EXPECT_EQ(f.percentText, "  0%");
    // A position past the total is capped at the full bar.
    f = ProgressBarLayout(10, 25, 200);
    EXPECT_EQ(f.filledWidth, 200);
    EXPECT_EQ(f.percentText, "100%");
    // The width is cut down, not rounded: 200 / 3 = 66.67 gives 66.
    f = ProgressBarLayout(3, 1, 200);
    EXPECT_EQ(f.filledWidth, 66);
    EXPECT_EQ(f.percentText, " 33%");
    EXPECT_EQ(ProgressText(kTextProcessingStock), "Processing Stock #");
}

// The dialog's side: runs on the host's thread, gets the worker's messages
// through a queue, and answers each one before the worker goes on (as a
// synchronous window message would be answered).
class FakeDialog : public ProgressFrontEnd, public ProgressSink {
public:
    enum class Action { None, StopOnFirstTotal, StopBeforeStart };
    explicit FakeDialog(Action action) : action_(action) {}

    void RunModal(NestRun& run) override {
        if (action_ == Action::StopBeforeStart) stopAccepted_ = run.RequestStop();
        run.Start(*this);
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait(lock, [this] { return !queue_.empty(); });
            const Message m = queue_.front();
            queue_.pop_front();
            lock.unlock();
            // The stop is requested before the answer goes out, while the worker is still blocked
            // in Send, so the worker meets it as soon as it resumes.
            if (m.kind == Message::Total && action_ == Action::StopOnFirstTotal && !stopSent_) {
                stopSent_ = true;
                stopAccepted_ = run.RequestStop();
            }
            Answer();
            if (m.kind == Message::Ended || m.kind == Message::Failed) break;
            // Nothing is answered after this break, so Wait can return only if the worker makes no
            // further Send once stopped; a Post does not block.
            if (m.kind == Message::Total && stopSent_) break;
        }
        run.Wait();  // keeps no send waiting: every message was answered
    }

    void OnTotal(int32_t total, int32_t) override { Send({Message::Total, total}); }
    void OnPosition(int32_t position) override { Send({Message::Position, position}); }
    void OnRunFailed() override { Post({Message::Failed, 0}); }
    void OnRunEnded() override { Post({Message::Ended, 0}); }

    // Numeric Message kinds in sending order (Total 0, Position 1, Failed 2, Ended 3); tests
    // compare with these numbers, so the enumerators must keep their order.
    std::vector<int> kinds;
    bool stopAccepted_ = false;

private:
    struct Message {
        enum Kind { Total, Position, Failed, Ended } kind;
        int32_t value;
    };
    // Returns at once and takes no ticket. RunModal answers it all the same, which puts answered_
    // ahead of sent_, so a Post has to be the last message of a run.
    void Post(Message m) {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(m);
        kinds.push_back(m.kind);
        cv_.notify_all();
    }
    // Waits until the dialog has handled the message.
    void Send(Message m) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Ticket and queue entry are made under one lock, so the third Send holds ticket 3 and
        // waits until three answers are counted.
        const int ticket = ++sent_;
        queue_.push_back(m);
        kinds.push_back(m.kind);
        cv_.notify_all();
        cv_.wait(lock, [&] { return answered_ >= ticket; });
    }
    void Answer() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++answered_;
        cv_.notify_all();
    }

    Action action_;
    bool stopSent_ = false;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Message> queue_;
    int sent_ = 0;
    int answered_ = 0;
};

int g_callbackCalls = 0;
void CountCallback(int32_t) { ++g_callbackCalls; }

class DialogRuns : public ::testing::Test {
protected:
    void SetUp() override {
        g_callbackCalls = 0;
        ASSERT_EQ(NInitNest(job.SysText().c_str(), job.WorkText().c_str()), -1);
        NAddStockSheet(1, 100, 100, 1, -999);
        NAddPart("P", 1, 0, 0, nullptr, 0, 1, -999, 0);
        // Larger than the sheet: the run ends without a layout (201).
        NAddLine(0, 0, 300, 0, 1);
        // Each line is a start point and an extent: (300, 300) plus (-300, -300) returns to (0, 0)
        // and closes the triangle.
        NAddLine(300, 0, 0, 300, 1);
        NAddLine(300, 300, -300, -300, 1);
        NEndPart();
    }
    void TearDown() override {
        // The front end is a local of the finished test, so the engine must drop the pointer
        // before another run.
        SetProgressFrontEnd(nullptr);
        NEndNest();
    }
    tsltest::TempJob job;
};

TEST_F(DialogRuns, AStopFromTheDialogEndsTheRunWithZero) {
    FakeDialog dialog(FakeDialog::Action::StopOnFirstTotal);
    SetProgressFrontEnd(&dialog);
    EXPECT_EQ(NStartNest(CountCallback, 1), 0);
    EXPECT_TRUE(dialog.stopAccepted_);
    EXPECT_EQ(g_callbackCalls, 0) << "a user stop is no error";
    EXPECT_EQ(tsltest::ReadFile(job.Sys() / "_quill_.sts"), "0\n");
    EXPECT_EQ(tsltest::ReadFile(job.Sys() / "status.txt"), "0\n");
    EXPECT_EQ(PoolLiveBlockCount(), 0u);
}

TEST_F(DialogRuns, AStopBeforeTheFirstTotalIsIgnored) {
    FakeDialog dialog(FakeDialog::Action::StopBeforeStart);
    SetProgressFrontEnd(&dialog);
    // Regression: an early Esc used to turn the finished run into a stop.
    // Here the run goes on to its own end (no layout: 201).
    EXPECT_EQ(NStartNest(CountCallback, 1), 201);
    EXPECT_FALSE(dialog.stopAccepted_);
    EXPECT_EQ(g_callbackCalls, 1);
}

TEST_F(DialogRuns, AFatalErrorReachesTheDialogAndTheCallback) {
    FakeDialog dialog(FakeDialog::Action::None);
    SetProgressFrontEnd(&dialog);
    EXPECT_EQ(NStartNest(CountCallback, 1), 201);
    EXPECT_EQ(g_callbackCalls, 1);
    ASSERT_FALSE(dialog.kinds.empty());
    EXPECT_EQ(dialog.kinds.front(), 0) << "the progress total came first";
    EXPECT_EQ(dialog.kinds.back(), 2) << "then the failure notice";
}

TEST_F(DialogRuns, WithoutAFrontEndTheDialogRequestRunsHeadless) {
    EXPECT_EQ(NStartNest(nullptr, 1), 201);
}

class MessageBoxes : public tsltest::CleanEngine {
protected:
    void SetUp() override {
        CleanEngine::SetUp();
        Engine().systemDirectory = job.SysText();
        SetMessageBoxHandler([this](const std::string& title, const std::string& text) {
            shown.push_back(title + "|" + text);
        });
    }
    void TearDown() override {
        SetMessageBoxHandler({});
        CleanEngine::TearDown();
    }
    tsltest::TempJob job;
    std::vector<std::string> shown;
};

// The files are read again for each message: a Y in quill.aut silences the box, other text does
// not, and the first word of quill.ver becomes the title, with a built-in one when that file is
// gone.
TEST_F(MessageBoxes, AutomaticModeAndTitle) {
    tsltest::WriteFile(job.Sys() / "quill.aut", "Y\n");
    ShowEngineMessage("one");
    EXPECT_TRUE(shown.empty());
    tsltest::WriteFile(job.Sys() / "quill.aut", "no, show them\n");
    tsltest::WriteFile(job.Sys() / "quill.ver", "Nestor 2.0 beta\n");
    ShowEngineMessage("two");
    std::filesystem::remove(job.Sys() / "quill.aut");
    std::filesystem::remove(job.Sys() / "quill.ver");
    ShowEngineMessage("three");
    EXPECT_EQ(shown, (std::vector<std::string>{"Nestor|two", "Brevant|three"}));
}

}  // namespace
