// A program that links only the message box's front: boxes answered by the
// hook or the unattended mode leave the window system out of the process;
// a box that must be shown brings the window layer in then, and waits.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/win/Dialog.h"

using namespace win;

namespace {

std::string MapsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool HoldsWindowSystem(pid_t pid) { return MapsOf(pid).find("libQt6Widgets") != std::string::npos; }

struct FrontTest : ::testing::Test {
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        SetUnattended(false);
    }
};

}  // namespace

TEST_F(FrontTest, AnsweredBoxesNeedNoWindowSystem) {
    ASSERT_FALSE(HoldsWindowSystem(getpid()));
    std::string seen;
    SetMessageBoxHook([&](HWND, const std::string& text, const std::string& caption, UINT) {
        seen = caption + ": " + text;
        return IDNO;
    });
    EXPECT_EQ(MessageBox(nullptr, "Sure?", nullptr, MB_YESNO), IDNO);
    EXPECT_EQ(seen, "Error: Sure?");
    SetMessageBoxHook(nullptr);

    // Unattended: the default button, the box written to stderr.
    SetUnattended(true);
    struct Case {
        UINT type;
        int answer;
    };
    for (const Case& c : {Case{MB_OK, IDOK}, Case{MB_YESNO, IDYES}, Case{MB_YESNO | MB_DEFBUTTON2, IDNO},
                          Case{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, Case{MB_OKCANCEL | MB_DEFBUTTON3, IDOK},
                          Case{MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY}}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBox(nullptr, "Text", "Caption", c.type), c.answer) << "type " << c.type;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Caption: Text\n");
    }
    EXPECT_FALSE(HoldsWindowSystem(getpid()));
}

TEST_F(FrontTest, ABoxThatMustBeShownLoadsTheWindowLayerAndWaitsForAnAnswer) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int answer = MessageBox(nullptr, "Shown?", "Box", MB_YESNO);
        _exit(answer == IDYES || answer == IDNO ? 3 : 4);
    }
    bool shown = false;
    for (int i = 0; i < 600 && !shown; ++i) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            ADD_FAILURE() << "the box returned without being shown, status " << status;
            return;
        }
        shown = HoldsWindowSystem(child) && MapsOf(child).find("libplatform_winui") != std::string::npos;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(shown);
    // Up and waiting: nobody answers it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0);
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
}
