// PartFetch on a desktop as a user has it (Xvfb with openbox), driven by real
// X input only: a part named on the command line shown, each dialog its
// menus open answered each way it can be, the open dialog's drop-down list
// closed with Esc and its message box answered, and the program still
// running with the part on the screen.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/testing/Desktop.h"
#include "platform/win/testing/DialogChecks.h"

namespace {

xtest::Desktop g_desktop;

class PartFetchDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_desktop.Ready()) << g_desktop.Error();
        char tmpl[] = "/tmp/partfetch-desktop-XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        ASSERT_NE(d, nullptr);
        root_ = d;
        std::filesystem::create_directories(root_ + "/xdg");
        std::filesystem::permissions(root_ + "/xdg", std::filesystem::perms::owner_all);
        std::filesystem::copy_file(std::string(PARTFETCH_SAMPLES) + "/panel.prt", root_ + "/panel.prt");
        program_ = std::make_unique<xtest::Program>(
            g_desktop, PARTFETCH_PROGRAM, std::vector<std::string>{root_ + "/panel.prt"},
            std::map<std::string, std::string>{{"KORVEN_ROOT", root_}, {"XDG_RUNTIME_DIR", root_ + "/xdg"}},
            root_ + "/program.log");
        main_ = g_desktop.WaitWindow("VORDA CAD/CAM", xtest::Desktop::kFirstWindowMs, program_->Pid());
        ASSERT_TRUE(main_) << "no main window; log:\n" << program_->Log();
        xtest::WaitFor([&] { return (main_ = g_desktop.Find("VORDA CAD/CAM")) && main_->frameTop > 0; }, 5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }
    void TearDown() override {
        program_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // Share of the client area below the tool bar that is not its background.
    double Drawn() const {
        const auto w = g_desktop.Find("VORDA CAD/CAM", program_->Pid());
        if (!w) return 0;
        return xtest::DrawnShare(g_desktop.Grab(), xtest::Rect{w->x + 4, w->y + 60, w->x + w->width - 24, w->y + w->height - 40});
    }
    std::string root_;
    std::unique_ptr<xtest::Program> program_;
    std::optional<xtest::TopWindow> main_;
};

TEST_F(PartFetchDesktop, ThePartShownAndEveryDialogAnsweredEachWay) {
    std::vector<std::string> faults;
    const double shown = Drawn();
    EXPECT_GT(shown, 0.002) << "the part is not on the screen";
    const xtest::DialogAnswers fileDialog{std::nullopt, -1, true, false};
    xtest::AnswerDialog(g_desktop, *program_, "File > Open", {"alt+f", "f"}, faults, fileDialog);
    xtest::AnswerDialog(g_desktop, *program_, "File > Print", {"alt+f", "p"}, faults);
    // About has no mnemonic: Down highlights the open menu's one item.
    xtest::AnswerDialog(g_desktop, *program_, "Help > About", {"alt+h", "Down", "Return"}, faults,
                        xtest::DialogAnswers{0, std::nullopt, true, true});
    // The open dialog's files-of-type list closed with Esc, and a name in a
    // folder that is not there: its box answered, the dialog stays.
    xtest::DropDownClosedWithEsc(g_desktop, *program_, "File > Open", {"alt+f", "f"}, faults);
    xtest::BoxFromDialogAnswered(g_desktop, *program_, "File > Open", {"alt+f", "f"}, root_ + "/no-such-folder/x.prt",
                                 faults);
    // The menu bar has no Help; Ctrl+V shows the version box.
    xtest::AnswerDialog(g_desktop, *program_, "the version box (Ctrl+V)", {"ctrl+v"}, faults,
                        xtest::DialogAnswers{0, std::nullopt, true, true});
    for (const auto& [name, keys] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"File > Open", {"alt+f", "f"}}, {"File > Print", {"alt+f", "p"}},
             {"Help > About", {"alt+h", "Down", "Return"}}, {"the version box (Ctrl+V)", {"ctrl+v"}}})
        xtest::TabThroughThenEsc(g_desktop, *program_, name, keys, root_, faults);
    // A print says where its file went.
    if (const auto w = g_desktop.Find("VORDA CAD/CAM", program_->Pid()))
        xtest::PrintSaysWhere(g_desktop, *program_, *w, {"alt+f", "p"}, faults);
    EXPECT_TRUE(program_->Running());
    EXPECT_GT(Drawn(), 0.002) << "the part is gone from the screen";
    for (const std::string& f : faults) ADD_FAILURE() << f;
    if (!faults.empty()) {
        xtest::SavePng(g_desktop.Grab(), "partfetch-desktop.png");
        ADD_FAILURE() << "log:\n" << program_->Log();
    }
}

// Each box, answered after a click on its owner beside it: it stays in
// front and takes Return, and no second box comes up.
TEST_F(PartFetchDesktop, EveryBoxIsAnsweredAfterAClickOnItsOwner) {
    std::vector<std::string> faults;
    // From the open dialog: a name in a folder that is not there.
    xtest::BoxFromDialogAnsweredAfterClickingTheDialog(g_desktop, *program_, "File > Open", {"alt+f", "f"},
                                                      root_ + "/no-such-folder/x.prt", faults);
    // Over the main window: the version box.
    if (const auto w = g_desktop.Find("VORDA CAD/CAM", program_->Pid()))
        xtest::BoxOfTheMainWindowAnsweredAfterClickingIt(g_desktop, *program_, "the version box (Ctrl+V)", *w, {"ctrl+v"},
                                                         faults);
    EXPECT_TRUE(program_->Running());
    EXPECT_GT(Drawn(), 0.002) << "the part is gone from the screen";
    for (const std::string& f : faults) ADD_FAILURE() << f;
    if (!faults.empty()) {
        xtest::SavePng(g_desktop.Grab(), "partfetch-boxes.png");
        ADD_FAILURE() << "log:\n" << program_->Log();
    }
}

}  // namespace
