// SheetSolver on a desktop as a user has it (Xvfb with openbox), driven by
// real X input only: its frame on the screen, its dialogs opened from the
// menus by keys and answered each way, and a message box raised from inside
// a dialog answered with its button, Return and Esc.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/testing/Desktop.h"

namespace {

xtest::Desktop g_desktop;

std::string ScratchRoot() {
    char tmpl[] = "/tmp/sheetsolver-desktop-XXXXXX";
    const char* d = ::mkdtemp(tmpl);
    return d ? d : "";
}

class SheetSolverDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_desktop.Ready()) << g_desktop.Error();
        root_ = ScratchRoot();
        ASSERT_FALSE(root_.empty());
        std::filesystem::create_directories(root_ + "/xdg");
        std::filesystem::permissions(root_ + "/xdg", std::filesystem::perms::owner_all);
        program_ = std::make_unique<xtest::Program>(
            g_desktop, SHEETSOLVER, std::vector<std::string>{std::string(SHEETSOLVER_SAMPLES) + "/hat.imp"},
            std::map<std::string, std::string>{{"KORVEN_ROOT", root_}, {"XDG_RUNTIME_DIR", root_ + "/xdg"}},
            root_ + "/program.log");
        main_ = g_desktop.WaitWindow("Plianta :: hat", 20000, program_->Pid());
        ASSERT_TRUE(main_) << "no main window; log:\n" << program_->Log();
        // The manager has decorated it and the program has drawn it.
        xtest::WaitFor([&] { return (main_ = g_desktop.Find("Plianta :: hat")) && main_->frameTop > 0; }, 5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        main_ = g_desktop.Find("Plianta :: hat");
    }
    void TearDown() override {
        program_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void Report(const std::vector<std::string>& faults) {
        for (const std::string& f : faults) ADD_FAILURE() << f;
        if (!faults.empty()) {
            xtest::SavePng(g_desktop.Grab(), ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                                 std::string(".png"));
            ADD_FAILURE() << "log:\n" << program_->Log();
        }
    }
    std::string root_;
    std::unique_ptr<xtest::Program> program_;
    std::optional<xtest::TopWindow> main_;
};

TEST_F(SheetSolverDesktop, TheMainFrameIsWhollyOnTheScreen) {
    // issue 89: the client area was placed at 0,0 and the title bar above it.
    ASSERT_TRUE(main_);
    EXPECT_GT(main_->frameTop, 0) << "the manager did not decorate the frame";
    EXPECT_GE(main_->x - main_->frameLeft, 0);
    EXPECT_GE(main_->y - main_->frameTop, 0) << "the title bar is above the screen";
    EXPECT_LE(main_->x + main_->width + main_->frameRight, 1280);
    EXPECT_LE(main_->y + main_->height + main_->frameBottom, 1024);
    // The part is drawn: the client area is not of one colour.
    const xtest::ScreenImage shot = g_desktop.Grab();
    const xtest::Rect client{main_->x, main_->y, main_->x + main_->width, main_->y + main_->height};
    EXPECT_LT(xtest::Share(shot, client, shot.pixels[static_cast<std::size_t>(main_->y + main_->height / 2) * static_cast<std::size_t>(shot.width) + 5]), 0.99);
}

TEST_F(SheetSolverDesktop, TheNoGeometryBoxOfInquireByIdAnswersItsButtonReturnAndEsc) {
    // issue 89: the box raised by Select with an unknown ID took neither its
    // button nor Return nor Esc.
    std::vector<std::string> faults;
    const std::vector<xtest::TopWindow> start = g_desktop.Windows();
    g_desktop.Key("alt+t");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    g_desktop.Key("i");
    auto inquire = g_desktop.WaitWindow("Inquire By ID", 5000, program_->Pid());
    ASSERT_TRUE(inquire) << "Tools > Inquire By ID opened nothing";
    const char* hows[] = {"a click on its button", "Return", "Esc"};
    for (int k = 0; k < 3; ++k) {
        inquire = g_desktop.WaitWindow("Inquire By ID", 5000, program_->Pid());
        if (!inquire) {
            faults.push_back(std::string("Inquire By ID did not come back before ") + hows[k]);
            break;
        }
        // The ID field has the focus; an ID no element has, then Select
        // (the window's first button) with the mouse.
        g_desktop.Type("999");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::vector<xtest::Rect> buttons = xtest::FindButtons(g_desktop.Grab(), *inquire);
        if (buttons.empty()) {
            faults.push_back("no button found in Inquire By ID");
            break;
        }
        const std::vector<xtest::TopWindow> before = g_desktop.Windows();
        g_desktop.Click(buttons.front().CenterX(), buttons.front().CenterY());
        const auto box = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
        if (!box || box->title.find("Inquire By ID") != std::string::npos) {
            faults.push_back(std::string("Select with an unknown ID raised no box (before ") + hows[k] + ")");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (k == 0) {
            const std::vector<xtest::Rect> ok = xtest::FindButtons(g_desktop.Grab(), *box);
            if (ok.size() != 1) faults.push_back("the box shows " + std::to_string(ok.size()) + " buttons, not one");
            if (!ok.empty()) g_desktop.Click(ok.front().CenterX(), ok.front().CenterY());
        } else {
            g_desktop.Key(k == 1 ? "Return" : "Escape");
        }
        if (!g_desktop.WaitGone(box->title, 5000, program_->Pid())) {
            faults.push_back(std::string("the box \"") + box->title + "\" stays after " + hows[k]);
            g_desktop.Key("alt+F4");
            g_desktop.WaitGone(box->title, 2000, program_->Pid());
        }
        if (!program_->Running()) {
            faults.push_back(std::string("the program ended after ") + hows[k]);
            break;
        }
        // The ID field is emptied for the next try.
        if (auto again = g_desktop.WaitWindow("Inquire By ID", 3000, program_->Pid())) {
            g_desktop.Key("ctrl+a");
            g_desktop.Key("BackSpace");
        }
    }
    Report(faults);
}

TEST_F(SheetSolverDesktop, EverySetupDialogAndAboutAnswersItsButtonsEscAndReturn) {
    std::vector<std::string> faults;
    // The buttons by their place (FindButtons' order): Save, Reset, Cancel
    // for most; the Colors window adds Default after Cancel.
    const xtest::DialogAnswers saveResetCancel{0, 2}, colours{0, 2}, plain{0, -1}, about{0, std::nullopt};
    const struct {
        const char* name;
        std::vector<std::string> keys;
        xtest::DialogAnswers answers;
    } dialogs[] = {
        {"Setup > Units and Tolerances", {"alt+s", "u"}, saveResetCancel},
        {"Setup > Automatic Dudevu", {"alt+s", "a"}, plain},
        {"Setup > Export to CAD/CAM", {"alt+s", "e"}, plain},
        {"Setup > Bending Setup", {"alt+s", "b"}, plain},
        {"Setup > Hidden Lines Display", {"alt+s", "h"}, plain},
        {"Setup > Colors", {"alt+s", "c"}, colours},
        {"Help > About", {"alt+h", "a"}, about},
    };
    for (const auto& d : dialogs) xtest::AnswerDialog(g_desktop, *program_, d.name, d.keys, faults, d.answers);
    EXPECT_TRUE(program_->Running());
    Report(faults);
}

}  // namespace
