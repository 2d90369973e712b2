// SheetSolver on a desktop as a user has it (Xvfb with openbox), driven by
// real X input only: its frame on the screen, its dialogs opened from the
// menus by keys and answered each way, a drop-down list closed with Esc, a
// message box raised from inside a dialog answered with its button, Return
// and Esc, every dialog Tabbed round and closed with Esc, and every box
// answered after a click on its owner. The walks of an unfolded part are in
// DesktopUnfoldRoadTest.cpp.
#include "apps/sheetsolver/ui/shell/tests/SheetSolverDesktop.h"

namespace {

using namespace sheetsolver_desktop_road;

// A folder named on the command line and an empty file chosen in Load A
// File each opened an empty part under their name, without a word: each is
// refused in a box, and the program goes on without a part.
TEST(SheetSolverDesktopStart, AFolderOnTheCommandLineAndAnEmptyFileAreRefusedInABoxAndTheProgramGoesOn) {
    ASSERT_TRUE(g_desktop.Ready()) << g_desktop.Error();
    const std::string root = ScratchRoot();
    ASSERT_FALSE(root.empty());
    std::filesystem::create_directories(root + "/xdg");
    std::filesystem::permissions(root + "/xdg", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(root + "/adir.imp");
    { std::FILE* f = std::fopen((root + "/empty.imp").c_str(), "w"); ASSERT_TRUE(f); std::fclose(f); }
    std::vector<std::string> faults;
    {
        xtest::Program program(g_desktop, SHEETSOLVER, {root + "/adir.imp"},
                               {{"KORVEN_ROOT", root}, {"XDG_RUNTIME_DIR", root + "/xdg"}}, root + "/program.log");
        const pid_t pid = program.Pid();
        const auto frame = g_desktop.WaitWindow("Plianta", xtest::Desktop::kFirstWindowMs, pid);
        ASSERT_TRUE(frame) << "no main window; log:\n" << program.Log();
        // The box for each, answered with Return; the title names no part.
        auto refused = [&](const std::string& what) {
            auto box = g_desktop.WaitWindow("Error", 5000, pid);
            if (!box) {
                faults.push_back(what + " raised no error box");
                xtest::SavePng(g_desktop.Grab(), "refused-" + std::to_string(faults.size()) + ".png");
                return;
            }
            xtest::WaitButtons(g_desktop, *box);
            g_desktop.Key("Return");
            if (!g_desktop.WaitGone(box->title, 5000, pid)) {
                faults.push_back("the box for " + what + " stays after Return");
                g_desktop.Key("alt+F4");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (auto named = g_desktop.Find("Plianta ::", pid)) faults.push_back(what + " opened \"" + named->title + "\"");
            if (!program.Running()) faults.push_back("the program ended after " + what);
        };
        refused("the folder adir.imp on the command line");
        ASSERT_TRUE(program.Running()) << program.Log();
        // Load A File with the empty file's name typed.
        std::vector<xtest::TopWindow> before = g_desktop.Windows();
        xtest::PressSteps(g_desktop, {"ctrl+f"});
        if (auto dlg = xtest::WaitNewWindow(g_desktop, pid, before, 5000)) {
            xtest::WaitButtons(g_desktop, *dlg);
            g_desktop.Key("ctrl+a");
            g_desktop.Type(root + "/empty.imp");
            g_desktop.Key("Return");
            refused("the empty file empty.imp");
        } else {
            faults.push_back("File > Load File opened nothing");
        }
        // Still usable: its menus open their dialogs.
        before = g_desktop.Windows();
        xtest::PressSteps(g_desktop, {"alt+h", "a"});
        if (auto about = xtest::WaitNewWindow(g_desktop, pid, before, 5000)) {
            xtest::WaitButtons(g_desktop, *about);
            g_desktop.Key("Escape");
            if (!g_desktop.WaitGone(about->title, 5000, pid)) faults.push_back("Help > About stays after Esc");
        } else {
            faults.push_back("Help > About opened nothing after the refusals");
        }
        if (!program.Running()) faults.push_back("the program ended");
        for (const std::string& f : faults) ADD_FAILURE() << f;
        if (!faults.empty()) ADD_FAILURE() << "log:\n" << program.Log();
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

// A datai.cfg that holds a coordinate tolerance of 99999999 was taken as it
// was, and the part loaded next lost every geometry: the tolerance is not
// taken, a box says so, and the part comes whole.
TEST(SheetSolverDesktopStart, AStoredCoordinateToleranceOutOfRangeIsSaidInABoxAndThePartKeepsItsGeometry) {
    ASSERT_TRUE(g_desktop.Ready()) << g_desktop.Error();
    const std::string root = ScratchRoot();
    ASSERT_FALSE(root.empty());
    std::filesystem::create_directories(root + "/xdg");
    std::filesystem::permissions(root + "/xdg", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(root + "/c/KORVEN3D/SYS");
    {
        // Its first field, little-endian; the rest of the file is missing.
        const double huge = 99999999.0;
        std::uint64_t bits;
        std::memcpy(&bits, &huge, 8);
        std::FILE* f = std::fopen((root + "/c/KORVEN3D/SYS/datai.cfg").c_str(), "wb");
        ASSERT_TRUE(f);
        for (int i = 0; i < 8; ++i) std::fputc(static_cast<int>((bits >> (8 * i)) & 0xFF), f);
        std::fclose(f);
    }
    std::vector<std::string> faults;
    {
        xtest::Program program(g_desktop, SHEETSOLVER, {std::string(SHEETSOLVER_SAMPLES) + "/hat.imp"},
                               {{"KORVEN_ROOT", root}, {"XDG_RUNTIME_DIR", root + "/xdg"}}, root + "/program.log");
        const pid_t pid = program.Pid();
        ASSERT_TRUE(g_desktop.WaitWindow("Plianta", xtest::Desktop::kFirstWindowMs, pid)) << "no main window; log:\n" << program.Log();
        // The box comes before the part is loaded: no part is named yet.
        auto box = g_desktop.WaitWindow("Warning", 5000, pid);
        if (!box) {
            faults.push_back("the stored tolerance of 99999999 was taken without a word");
        } else {
            if (g_desktop.Find("Plianta :: hat", pid)) faults.push_back("the part was loaded before the box was answered");
            xtest::WaitButtons(g_desktop, *box);
            g_desktop.Key("Return");
            if (!g_desktop.WaitGone(box->title, 5000, pid)) {
                faults.push_back("the box stays after Return");
                g_desktop.Key("alt+F4");
            }
        }
        auto main = g_desktop.WaitWindow("Plianta :: hat", 10000, pid);
        if (!main) {
            faults.push_back("the part was not loaded after the box");
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            for (const xtest::TopWindow& w : g_desktop.Windows())
                if (w.pid == pid && w.mapped && w.transient)
                    faults.push_back("a box came up at the load: \"" + w.title + "\" (geometry dropped?)");
            main = g_desktop.Find("Plianta :: hat", pid);
            const double drawn = xtest::DrawnShare(
                g_desktop.Grab(), xtest::Rect{main->x + 4, main->y + 80, main->x + main->width - 4, main->y + main->height - 60});
            if (drawn < 0.001) faults.push_back("the part is not drawn: its geometry was dropped (" + std::to_string(drawn) + ")");
        }
        if (!program.Running()) faults.push_back("the program ended");
        for (const std::string& f : faults) ADD_FAILURE() << f;
        if (!faults.empty()) {
            xtest::SavePng(g_desktop.Grab(), "stored-tolerance.png");
            ADD_FAILURE() << "log:\n" << program.Log();
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

TEST_F(SheetSolverDesktop, EveryDialogItsMenusReachTabbedRoundAndClosedWithEsc) {
    std::vector<std::string> faults;
    const std::vector<std::pair<std::string, std::vector<std::string>>> dialogs = {
        {"File > Load File", {"ctrl+f"}},
        {"File > Save As", {"alt+f", "a"}},
        {"File > Print", {"alt+f", "t"}},
        // No automatic save is there: a box says so.
        {"File > Load Last Automatically Saved Model", {"alt+f", "m"}},
        {"Tools > Inquire By ID", {"alt+t", "i"}},
        {"Bends > General Note", {"alt+b", "g"}},
        {"View > Define View", {"alt+v", "d"}},
        {"Setup > Units and Tolerances", {"alt+s", "u"}},
        {"Setup > Automatic Dudevu", {"alt+s", "a"}},
        {"Setup > Export to CAD/CAM", {"alt+s", "e"}},
        {"Setup > Bending Setup", {"alt+s", "b"}},
        {"Setup > Hidden Lines Display", {"alt+s", "h"}},
        {"Setup > Colors", {"alt+s", "c"}},
        {"Setup > Local Coordinate System", {"alt+s", "l"}},
        {"Help > About", {"alt+h", "a"}},
    };
    for (const auto& [name, keys] : dialogs) {
        xtest::TabThroughThenEsc(g_desktop, *program_, name, keys, root_, faults);
        if (!program_->Running()) break;
    }
    EXPECT_TRUE(program_->Running());
    if (!g_desktop.Find("Plianta :: hat", program_->Pid())) faults.push_back("the part window is gone");
    Report(faults);
}

TEST_F(SheetSolverDesktop, EveryBoxIsAnsweredAfterAClickOnItsOwner) {
    std::vector<std::string> faults;
    // Raised from a dialog: a file in a folder that is not there, an ID no
    // element has, a coordinate tolerance out of range.
    xtest::BoxFromDialogAnsweredAfterClickingTheDialog(g_desktop, *program_, "File > Load File", {"ctrl+f"},
                                                      root_ + "/no-such-folder/x.imp", faults);
    xtest::BoxFromDialogAnsweredAfterClickingTheDialog(g_desktop, *program_, "Tools > Inquire By ID", {"alt+t", "i"},
                                                      "999", faults);
    xtest::BoxFromDialogAnsweredAfterClickingTheDialog(g_desktop, *program_, "Setup > Units and Tolerances",
                                                      {"alt+s", "u"}, "99999999", faults, {"alt+o"});
    // Raised over the main window: no automatic save to load.
    if (auto m = g_desktop.Find("Plianta :: hat", program_->Pid()))
        xtest::BoxOfTheMainWindowAnsweredAfterClickingIt(g_desktop, *program_, "File > Load Last Automatically Saved Model",
                                                         *m, {"alt+f", "m"}, faults);
    EXPECT_TRUE(program_->Running());
    if (!g_desktop.Find("Plianta :: hat", program_->Pid())) faults.push_back("the part window is gone");
    Report(faults);
}

TEST_F(SheetSolverDesktop, TheMainFrameIsWhollyOnTheScreen) {
    // The client area was placed at 0,0 and the title bar above it.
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
    // The box raised by Select with an unknown ID took neither its
    // button nor Return nor Esc.
    std::vector<std::string> faults;
    xtest::PressSteps(g_desktop, {"alt+t", "i"});
    auto inquire = g_desktop.WaitWindow("Inquire By ID", 5000, program_->Pid());
    ASSERT_TRUE(inquire) << "Tools > Inquire By ID opened nothing";
    const char* hows[] = {"a click on its button", "Return", "Esc"};
    for (int k = 0; k < 3; ++k) {
        inquire = g_desktop.WaitWindow("Inquire By ID", 5000, program_->Pid());
        if (!inquire) {
            faults.push_back(std::string("Inquire By ID did not come back before ") + hows[k]);
            break;
        }
        // The ID field has the focus once the window is drawn; an ID no
        // element has, then Select (the window's first button) with the
        // mouse, once it is drawn live.
        xtest::WaitButtons(g_desktop, *inquire);
        g_desktop.Type("999");
        std::vector<xtest::Rect> buttons;
        xtest::WaitFor([&] {
            buttons = xtest::FindButtons(g_desktop.Grab(), *inquire);
            return buttons.size() >= 2;
        }, 3000);
        if (buttons.empty()) {
            faults.push_back("no button found in Inquire By ID");
            break;
        }
        const std::vector<xtest::TopWindow> before = g_desktop.Windows();
        g_desktop.Click(buttons.front().CenterX(), buttons.front().CenterY());
        // The pointer off the buttons: a hovered one is drawn in other colours.
        g_desktop.MoveMouse(2, g_desktop.Grab().height - 2);
        const auto box = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
        if (!box || box->title.find("Inquire By ID") != std::string::npos) {
            faults.push_back(std::string("Select with an unknown ID raised no box (before ") + hows[k] + ")");
            break;
        }
        xtest::TopWindow shownBox = *box;
        const std::vector<xtest::Rect> ok = xtest::WaitButtons(g_desktop, shownBox);
        if (k == 0) {
            if (ok.size() != 1) faults.push_back("the box shows " + std::to_string(ok.size()) + " buttons, not one");
            if (!ok.empty()) g_desktop.Click(ok.front().CenterX(), ok.front().CenterY());
            g_desktop.MoveMouse(2, g_desktop.Grab().height - 2);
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
            xtest::WaitButtons(g_desktop, *again);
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

TEST_F(SheetSolverDesktop, EveryFileAndPartDialogAnswersItsButtonsEscAndReturn) {
    std::vector<std::string> faults;
    // A file dialog's Return would act on the file it proposes: it is
    // answered with Cancel and Esc only (its Open or Save needs a name).
    const xtest::DialogAnswers fileDialog{std::nullopt, -1, true, false}, plain{0, -1};
    const struct {
        const char* name;
        std::vector<std::string> keys;
        xtest::DialogAnswers answers;
    } dialogs[] = {
        {"File > Load File", {"ctrl+f"}, fileDialog},
        {"File > Save As", {"alt+f", "a"}, fileDialog},
        // Its Okay is live only with a text: typed for Okay and Return below.
        {"Bends > General Note", {"alt+b", "g"}, xtest::DialogAnswers{std::nullopt, -1, true, false}},
        {"View > Define View", {"alt+v", "d"}, plain},
        {"Setup > Local Coordinate System", {"alt+s", "l"}, plain},
    };
    for (const auto& d : dialogs) xtest::AnswerDialog(g_desktop, *program_, d.name, d.keys, faults, d.answers);
    // The note's text, then Okay (its first button) or Return: the dialog
    // goes and the note waits for its place, which Esc gives up.
    for (int k = 0; k < 2; ++k) {
        const std::string how = k == 0 ? "a click on Okay" : "Return";
        const std::vector<xtest::TopWindow> before = g_desktop.Windows();
        xtest::PressSteps(g_desktop, {"alt+b", "g"});
        auto note = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
        if (!note) {
            faults.push_back("Bends > General Note opened nothing before " + how);
            continue;
        }
        xtest::WaitButtons(g_desktop, *note);
        g_desktop.Type("NOTE");
        if (k == 0) {
            // Okay is drawn live once the text is in.
            std::vector<xtest::Rect> buttons;
            xtest::WaitFor([&] {
                buttons = xtest::FindButtons(g_desktop.Grab(), *note);
                return buttons.size() >= 2;
            }, 3000);
            if (buttons.empty()) {
                faults.push_back("no button found in the note dialog");
                g_desktop.Key("Escape");
            } else {
                g_desktop.Click(buttons.front().CenterX(), buttons.front().CenterY());
            }
        } else {
            g_desktop.Key("Return");
        }
        if (!g_desktop.WaitGone(note->title, 5000, program_->Pid())) {
            faults.push_back("the note dialog stays after its text and " + how);
            g_desktop.Key("alt+F4");
            g_desktop.WaitGone(note->title, 2000, program_->Pid());
        }
        g_desktop.Key("Escape");
        if (!program_->Running()) {
            faults.push_back("the program ended after the note's " + how);
            break;
        }
    }
    EXPECT_TRUE(program_->Running());
    // The part is still drawn.
    if (auto m = g_desktop.Find("Plianta :: hat", program_->Pid()))
        EXPECT_GT(xtest::DrawnShare(g_desktop.Grab(), xtest::Rect{m->x + 4, m->y + 80, m->x + m->width - 4, m->y + m->height - 60}), 0.001);
    else
        faults.push_back("the part window is gone");
    Report(faults);
}

TEST_F(SheetSolverDesktop, EscOnTheOpenListOfLoadAFileClosesTheListOnly) {
    // Esc on the open files-of-type list closed the whole dialog.
    std::vector<std::string> faults;
    std::vector<xtest::TopWindow> before = g_desktop.Windows();
    xtest::PressSteps(g_desktop, {"ctrl+f"});
    auto dlg = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
    ASSERT_TRUE(dlg) << "File > Load File opened nothing";
    const std::vector<xtest::Rect> buttons = xtest::WaitButtons(g_desktop, *dlg);
    ASSERT_GE(buttons.size(), 2u) << "Load A File shows no buttons";
    // The files-of-type list lies left of Cancel, on its row (the right
    // column's lower button); a click on it opens it, a pop-up the manager
    // does not hold.
    const std::size_t popupsBefore = g_desktop.Popups().size();
    xtest::Rect cancel = buttons.front();
    for (const xtest::Rect& b : buttons)
        if (b.left >= cancel.left - 4 && b.top > cancel.top) cancel = b;
    g_desktop.Click(cancel.left - 22, cancel.CenterY());
    if (!xtest::WaitFor([&] { return g_desktop.Popups().size() > popupsBefore; }, 3000)) {
        faults.push_back("no drop-down list of Load A File opened");
    } else {
        g_desktop.Key("Escape");
        if (!xtest::WaitFor([&] { return g_desktop.Popups().size() <= popupsBefore; }, 3000))
            faults.push_back("Esc left the drop-down list open");
        if (xtest::WaitFor([&] { return !g_desktop.Find(dlg->title, program_->Pid()); }, 600))
            faults.push_back("Esc on the open drop-down list closed the whole Load A File dialog");
    }
    if (g_desktop.Find(dlg->title, program_->Pid())) {
        g_desktop.Key("Escape");
        if (!g_desktop.WaitGone(dlg->title, 3000, program_->Pid())) faults.push_back("Esc then left Load A File open");
    }
    EXPECT_TRUE(program_->Running());
    if (!g_desktop.Find("Plianta :: hat", program_->Pid())) faults.push_back("the part window is gone");
    Report(faults);
}

}  // namespace
