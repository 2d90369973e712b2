// The stop poll by mode over queued messages, and the save prompt's answers.
#include <gtest/gtest.h>

#include <memory>

#include "lib/viewkit/PollStopRequest.h"
#include "lib/viewkit/SavePromptDialog.h"
#include "lib/window/tests/WindowTestSupport.h"
#include "platform/win/Dialog.h"
#include "platform/win/Message.h"

using namespace viewkit;

namespace {

// Posts key and mouse messages to a hidden frame and checks what each poll mode answers, what it
// takes off the queue and what it leaves there. The queue outlives a single test, so the fixture
// empties it after building the frame and again at the end. Post feeds the queue, the poll reads
// it, and Queued then looks for what is left. The last test runs the save prompt once per answer,
// with a hook that presses the button.
class Poll : public ::testing::Test {
protected:
    void SetUp() override {
        frame = std::make_unique<ChildAppWindow>(nullptr, 0, 2);
        Drain();
    }
    void TearDown() override { Drain(); }
    static void Drain() {
        win::MSG m;
        // A null window and a 0 to 0 range filter nothing out, so messages of every kind and
        // window of this thread are removed.
        while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        }
    }
    void Post(UINT msg, win::WPARAM wp) { win::PostMessage(frame->Handle(), msg, wp, 0); }
    // Looking consumes: messages of this kind are removed until one has the wanted wParam. A
    // second call for the same single message therefore gives false.
    bool Queued(UINT msg, win::WPARAM wp) {
        win::MSG m;
        while (win::PeekMessage(&m, nullptr, msg, msg, win::PM_REMOVE))
            if (m.wParam == wp) return true;
        return false;
    }
    std::unique_ptr<ChildAppWindow> frame;
};

TEST_F(Poll, AltSIsFoundAndTheAltKeysBeforeItAreConsumed) {
    Post(win::WM_SYSKEYDOWN, 'X');
    Post(win::WM_SYSKEYDOWN, 'S');
    Post(win::WM_SYSKEYDOWN, 'Y');
    EXPECT_EQ(PollStopRequest(frame.get(), kPollFiles), 1);
    // X went on the way, Y stays queued for the program.
    EXPECT_TRUE(Queued(win::WM_SYSKEYDOWN, 'Y'));
    Post(win::WM_SYSKEYDOWN, 'X');
    // No window is given, yet the key posted to the frame is still taken.
    EXPECT_EQ(PollStopRequest(nullptr, kPollFiles), 0);
    EXPECT_FALSE(Queued(win::WM_SYSKEYDOWN, 'X')) << "consumed by the poll";
}

TEST_F(Poll, AMenuBarClickStopsAndATitleBarClickIsOnlyConsumed) {
    Post(win::WM_NCLBUTTONDOWN, win::HTCAPTION);
    EXPECT_EQ(PollStopRequest(frame.get(), kPollFiles), 0);
    EXPECT_FALSE(Queued(win::WM_NCLBUTTONDOWN, win::HTCAPTION));
    Post(win::WM_NCLBUTTONDOWN, win::HTCAPTION);
    Post(win::WM_NCRBUTTONDOWN, win::HTMENU);
    // One call goes past the title bar click and finds the menu bar click behind it; the right
    // button counts as well.
    EXPECT_EQ(PollStopRequest(frame.get(), kPollFiles), 1);
}

TEST_F(Poll, TheDisplayStopsOnEscOnly) {
    Post(win::WM_SYSKEYDOWN, 'S');
    Post(win::WM_NCLBUTTONDOWN, win::HTMENU);
    Post(win::WM_KEYDOWN, 'A');
    EXPECT_EQ(PollStopRequest(frame.get(), kPollDisplay), 0);
    EXPECT_FALSE(Queued(win::WM_KEYDOWN, 'A')) << "other keys are consumed";
    EXPECT_TRUE(Queued(win::WM_SYSKEYDOWN, 'S')) << "Alt+S is left for the program";
    Post(win::WM_KEYDOWN, 'B');
    Post(win::WM_KEYDOWN, win::VK_ESCAPE);
    // B lies ahead of Esc, and a single call gets through both.
    EXPECT_EQ(PollStopRequest(frame.get(), kPollDisplay), 1);
    // Esc does not stop a file loop.
    Drain();
    Post(win::WM_KEYDOWN, win::VK_ESCAPE);
    EXPECT_EQ(PollStopRequest(frame.get(), kPollFiles), 0);
}

const win::DialogTemplate kPrompt = SavePromptTemplate("was not saved!!", "Do you want to save your part?");
struct Registrar {
    // Objects at namespace scope in one file are initialised in order, so kPrompt is built before
    // its address is registered here.
    Registrar() { win::RegisterDialog("", 3010, &kPrompt); }
} const kRegistrar;

TEST(SavePrompt, YesNoAndEverythingElse) {
    struct Case {
        int button;  // 0: the close box
        int result;
    } cases[] = {{kPromptYes, 2}, {kPromptNo, 1}, {kPromptCancel, 0}, {0, 0}};
    for (const auto& c : cases) {
        // The hook has to be in place before Execute, which returns only once the dialog is
        // answered. It holds c by reference, so it is cleared before the next case.
        win::SetModalHook([&](win::HWND h) {
            if (c.button)
                win::PostMessage(h, win::WM_COMMAND, win::MAKEWPARAM(c.button, 0), 0);
            else
                win::SimulateCloseBox(h);
        });
        SavePromptDialog dialog(nullptr, 3010);
        EXPECT_EQ(dialog.Execute(0), c.result) << c.button;
        win::SetModalHook(nullptr);
    }
}

}  // namespace
