// OutWriter on a desktop as a user has it (Xvfb with openbox), driven by real
// X input only: a part named on the command line shown, each dialog its
// menus open answered each way it can be, the files-of-type list of the
// export dialog opened and closed with Esc, the box the export dialog raises
// for a name of the wrong type answered with its button, and the program
// still running with the part on the screen.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/testing/Desktop.h"
#include "platform/win/testing/DialogChecks.h"

namespace {

xtest::Desktop g_desktop;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

constexpr const char* kTitle = "VORDA Exporter";

class OutWriterDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_desktop.Ready()) << g_desktop.Error();
        char tmpl[] = "/tmp/outwriter-desktop-XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        ASSERT_NE(d, nullptr);
        root_ = d;
        std::filesystem::create_directories(root_ + "/xdg");
        std::filesystem::permissions(root_ + "/xdg", std::filesystem::perms::owner_all);
        std::filesystem::copy_file(std::string(OUTWRITER_SAMPLES) + "/panel.prt", root_ + "/panel.prt");
        program_ = std::make_unique<xtest::Program>(
            g_desktop, OUTWRITER_PROGRAM, std::vector<std::string>{root_ + "/panel.prt"},
            std::map<std::string, std::string>{{"KORVEN_ROOT", root_}, {"XDG_RUNTIME_DIR", root_ + "/xdg"}},
            root_ + "/program.log");
        main_ = g_desktop.WaitWindow(kTitle, xtest::Desktop::kFirstWindowMs, program_->Pid());
        ASSERT_TRUE(main_) << "no main window; log:\n" << program_->Log();
        xtest::WaitFor([&] { return (main_ = g_desktop.Find(kTitle)) && main_->frameTop > 0; }, 5000);
        // The part drawn.
        xtest::WaitFor([&] { return Drawn() > 0.002; }, 10000);
    }
    void TearDown() override {
        program_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // Share of the client area below the tool bar that is not its background.
    double Drawn() const {
        const auto w = g_desktop.Find(kTitle, program_->Pid());
        if (!w) return 0;
        return xtest::DrawnShare(g_desktop.Grab(), xtest::Rect{w->x + 4, w->y + 60, w->x + w->width - 24, w->y + w->height - 40});
    }
    // A file dialog opened by keys: a part shown and not exported is asked
    // about first ("WARNING!!": Yes, No, Cancel); No goes on to the dialog.
    std::optional<xtest::TopWindow> OpenPastTheWarning(const std::vector<std::string>& keys) {
        auto dlg = xtest::OpenSettledDialog(g_desktop, *program_, keys);
        if (!dlg || dlg->title.find("WARNING") == std::string::npos) return dlg;
        const std::vector<xtest::Rect> buttons = xtest::WaitButtons(g_desktop, *dlg);
        if (buttons.size() != 3) {
            ADD_FAILURE() << "the question \"" << dlg->title << "\" shows " << buttons.size() << " buttons, not three";
            return std::nullopt;
        }
        const std::vector<xtest::TopWindow> before = g_desktop.Windows();
        g_desktop.Click(buttons[1].CenterX(), buttons[1].CenterY());
        g_desktop.MoveMouse(2, g_desktop.Grab().height - 2);
        auto next = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
        if (next) {
            xtest::WaitButtons(g_desktop, *next);
            Pause(300);
        }
        return next;
    }
    std::string root_;
    std::unique_ptr<xtest::Program> program_;
    std::optional<xtest::TopWindow> main_;
};

TEST_F(OutWriterDesktop, ThePartShownEveryDialogAnsweredEachWayAndTheExportDialogsBoxByItsButton) {
    std::vector<std::string> faults;
    const double shown = Drawn();
    EXPECT_GT(shown, 0.002) << "the part is not on the screen";
    const xtest::DialogAnswers fileDialog{std::nullopt, -1, true, false};
    // The menu bar's File and Load CAD/CAM PART are commands of their own.
    xtest::AnswerDialog(g_desktop, *program_, "File (load a drawing)", {"alt+f"}, faults, fileDialog);
    xtest::AnswerDialog(g_desktop, *program_, "Load CAD/CAM PART", {"alt+l"}, faults, fileDialog);
    xtest::AnswerDialog(g_desktop, *program_, "Export", {"alt+e"}, faults, fileDialog);
    xtest::AnswerDialog(g_desktop, *program_, "Help > About Exporter", {"alt+h", "a"}, faults,
                        xtest::DialogAnswers{0, std::nullopt, true, true});
    for (const auto& [name, keys] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"File (load a drawing)", {"alt+f"}}, {"Load CAD/CAM PART", {"alt+l"}}, {"Export", {"alt+e"}},
             {"Help > About Exporter", {"alt+h", "a"}}})
        xtest::TabThroughThenEsc(g_desktop, *program_, name, keys, root_, faults);
    // The box for a name of the wrong type, after a click on the dialog:
    // it stays in front and takes Return.
    xtest::BoxFromDialogAnsweredAfterClickingTheDialog(g_desktop, *program_, "Export", {"alt+e"}, root_ + "/wrong.txt",
                                                      faults);
    ASSERT_TRUE(program_->Running());

    // Export: the files-of-type list (left of Cancel, on its row) opened and
    // closed with Esc keeps the dialog; a name of the wrong type raises a
    // box, answered with its button, and the dialog stays.
    std::vector<xtest::TopWindow> before = g_desktop.Windows();
    g_desktop.Key("alt+e");
    auto dlg = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
    ASSERT_TRUE(dlg) << "Export opened nothing";
    const std::vector<xtest::Rect> buttons = xtest::WaitButtons(g_desktop, *dlg);
    Pause(200);
    const std::size_t popups = g_desktop.Popups().size();
    bool listOpened = false;
    if (buttons.size() >= 2) {
        xtest::Rect cancel = buttons.front();
        for (const xtest::Rect& b : buttons)
            if (b.left >= cancel.left - 4 && b.top > cancel.top) cancel = b;
        g_desktop.Click(cancel.left - 22, cancel.CenterY());
        listOpened = xtest::WaitFor([&] { return g_desktop.Popups().size() > popups; }, 3000);
    }
    if (!listOpened) {
        xtest::SavePng(g_desktop.Grab(), "outwriter-list.png");
        faults.push_back("no files-of-type list of the export dialog opened (outwriter-list.png)");
    } else {
        g_desktop.Key("Escape");
        if (!xtest::WaitFor([&] { return g_desktop.Popups().size() <= popups; }, 3000))
            faults.push_back("Esc left the files-of-type list open");
        Pause(300);
        if (!g_desktop.Find(dlg->title, program_->Pid()))
            faults.push_back("Esc on the open files-of-type list closed the export dialog");
    }
    if (g_desktop.Find(dlg->title, program_->Pid())) {
        // The name field has the focus again once the list is closed? Put
        // it there: the field holds the proposed name.
        g_desktop.Key("alt+n");
        g_desktop.Key("ctrl+a");
        g_desktop.Type(root_ + "/wrong.txt");
        before = g_desktop.Windows();
        g_desktop.Key("Return");
        auto box = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
        if (!box) {
            xtest::SavePng(g_desktop.Grab(), "outwriter-nobox.png");
            faults.push_back("a name of the wrong type raised no box (outwriter-nobox.png)");
        } else {
            const std::vector<xtest::Rect> ok = xtest::WaitButtons(g_desktop, *box);
            if (ok.empty()) {
                faults.push_back("no button found in the box \"" + box->title + "\"");
            } else {
                g_desktop.Click(ok.front().CenterX(), ok.front().CenterY());
                if (!xtest::WaitFor(
                        [&] {
                            for (const xtest::TopWindow& w : g_desktop.Windows())
                                if (w.id == box->id && w.mapped) return false;
                            return true;
                        },
                        5000))
                    faults.push_back("the box \"" + box->title + "\" inside the export dialog ignores its button");
            }
            Pause(300);
            if (!g_desktop.Find(dlg->title, program_->Pid())) faults.push_back("the box's button closed the export dialog too");
        }
        g_desktop.Key("Escape");
        if (!g_desktop.WaitGone(dlg->title, 5000, program_->Pid())) {
            faults.push_back("Esc did not close the export dialog after its box");
            g_desktop.Key("alt+F4");
        }
    }
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::exists(root_ + "/wrong.txt", ec)) << "a refused name was written";
    EXPECT_TRUE(program_->Running());
    EXPECT_GT(Drawn(), 0.002) << "the part is gone from the screen";
    for (const std::string& f : faults) ADD_FAILURE() << f;
    if (!faults.empty()) {
        xtest::SavePng(g_desktop.Grab(), "outwriter-desktop.png");
        ADD_FAILURE() << "log:\n" << program_->Log();
    }
}

// "File" asked for a drawing to load and, cancelled, left an empty view: the
// shown part stays, drawn as before, under the same title (No to the
// question whether to export it first, then Esc to the file dialog).
TEST_F(OutWriterDesktop, ACancelledFileKeepsTheShownPart) {
    std::vector<std::string> faults;
    // Zoom All draws the view afresh from what the program holds (a
    // picture left on the screen proves nothing).
    g_desktop.Key("ctrl+a");
    Pause(800);
    const double before = Drawn();
    ASSERT_GT(before, 0.002) << "the part is not on the screen";
    const std::string title = g_desktop.Find(kTitle, program_->Pid())->title;
    auto dlg = OpenPastTheWarning({"alt+f"});
    ASSERT_TRUE(dlg) << "File opened no dialog";
    g_desktop.Key("Escape");
    if (!g_desktop.WaitGone(dlg->title, 5000, program_->Pid())) {
        faults.push_back("the dialog stays after Esc");
        g_desktop.Key("alt+F4");
    }
    g_desktop.MoveMouse(2, g_desktop.Grab().height - 2);
    Pause(300);
    g_desktop.Key("ctrl+a");
    Pause(800);
    const double after = Drawn();
    if (after < before * 0.7)
        faults.push_back("after Esc the part is gone from the view (" + std::to_string(after) + " drawn, was " +
                         std::to_string(before) + ")");
    const auto w = g_desktop.Find(kTitle, program_->Pid());
    if (!w || w->title != title)
        faults.push_back("after Esc the title is \"" + (w ? w->title : "") + "\", was \"" + title + "\"");
    // Nothing comes up unasked (the export of the kept part did).
    for (const xtest::TopWindow& t : g_desktop.Windows())
        if (t.mapped && t.pid == program_->Pid() && t.transient) {
            faults.push_back("after the cancelled choice \"" + t.title + "\" came up unasked");
            g_desktop.Key("Escape");
        }
    // The part is still not exported: the question comes again, and the
    // two file dialogs behind its No (Alt+N) are Tabbed round and closed
    // with Esc.
    if (auto again = xtest::OpenSettledDialog(g_desktop, *program_, {"alt+f", "alt+n"})) {
        if (again->title.find("Select File Name") == std::string::npos)
            faults.push_back("No to the question led to \"" + again->title + "\", not to the file dialog");
        xtest::EndWithEscape(g_desktop, *program_, *again, "File after No", faults);
    } else {
        faults.push_back("File opened nothing the second time");
    }
    for (const auto& [name, keys] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"File (load a drawing), after No", {"alt+f", "alt+n"}},
             {"Load CAD/CAM PART, after No", {"alt+l", "alt+n"}}})
        xtest::TabThroughThenEsc(g_desktop, *program_, name, keys, root_, faults);
    EXPECT_TRUE(program_->Running());
    for (const std::string& f : faults) ADD_FAILURE() << f;
    if (!faults.empty()) xtest::SavePng(g_desktop.Grab(), "outwriter-file-cancel.png");
}

// A part file that cannot be read: while its error box is up, the title
// names no file (not the one that failed), a click on the main window
// leaves the box in front of it; once answered the program goes on without
// a part.
TEST_F(OutWriterDesktop, WhileTheErrorBoxOfAFailedPartIsUpTheTitleNamesNoFileAndAClickOnTheMainWindowLeavesItInFront) {
    std::vector<std::string> faults;
    {
        std::FILE* f = std::fopen((root_ + "/broken.prt").c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("this is not a part\n", f);
        std::fclose(f);
    }
    auto dlg = OpenPastTheWarning({"alt+l"});
    ASSERT_TRUE(dlg) << "Load CAD/CAM PART opened no dialog";
    const std::vector<xtest::TopWindow> before = g_desktop.Windows();
    g_desktop.Key("ctrl+a");
    g_desktop.Type(root_ + "/broken.prt");
    g_desktop.Key("Return");
    std::optional<xtest::TopWindow> box;
    xtest::WaitFor(
        [&] {
            for (const xtest::TopWindow& w : g_desktop.Windows()) {
                bool old = false;
                for (const xtest::TopWindow& b : before) old = old || b.id == w.id;
                if (!old && w.mapped && w.pid == program_->Pid() && w.id != dlg->id) box = w;
            }
            return box.has_value();
        },
        5000);
    ASSERT_TRUE(box) << "the broken part raised no box; log:\n" << program_->Log();
    xtest::WaitButtons(g_desktop, *box);
    Pause(300);
    const auto main = g_desktop.Find(kTitle, program_->Pid());
    ASSERT_TRUE(main);
    if (main->title.find("broken") != std::string::npos)
        faults.push_back("while the error box is up the title names the failed file: \"" + main->title + "\"");
    // The box is the main window's: a click on the main window leaves it
    // in front, taking Return.
    xtest::AnswerBoxAfterClickingItsOwner(g_desktop, *program_, "the error box of a failed part", *main, *box, before,
                                          faults);
    if (const auto w = g_desktop.Find(kTitle, program_->Pid()); w && w->title.find("broken") != std::string::npos)
        faults.push_back("after the error box the title names the failed file: \"" + w->title + "\"");
    EXPECT_TRUE(program_->Running());
    for (const std::string& f : faults) ADD_FAILURE() << f;
    if (!faults.empty()) xtest::SavePng(g_desktop.Grab(), "outwriter-failed-title.png");
}

}  // namespace
