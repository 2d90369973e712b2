// FormDesigner on a desktop as a user has it (Xvfb with openbox), driven by
// real X input only: each dialog its menus and keys open answered each way
// it can be, the paper list of Page Setup opened and closed with Esc, the
// error box Page Setup raises for a bad number answered with its button,
// and the program still running with its page on the screen; font dialogs
// opened with the mouse and answered with keys, a property dialog that
// keeps the keys when the main window is clicked, and the box for a file
// that is no report.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/testing/Desktop.h"
#include "platform/win/testing/DialogChecks.h"

namespace {

xtest::Desktop g_desktop;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

constexpr const char* kTitle = "FormDesigner File---";

class FormDesignerDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_desktop.Ready()) << g_desktop.Error();
        char tmpl[] = "/tmp/formdesigner-desktop-XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        ASSERT_NE(d, nullptr);
        root_ = d;
        std::filesystem::create_directories(root_ + "/xdg");
        std::filesystem::permissions(root_ + "/xdg", std::filesystem::perms::owner_all);
        program_ = std::make_unique<xtest::Program>(
            g_desktop, FORMDESIGNER_PROGRAM, std::vector<std::string>{},
            std::map<std::string, std::string>{{"KORVEN_ROOT", root_}, {"XDG_RUNTIME_DIR", root_ + "/xdg"}},
            root_ + "/program.log");
        main_ = g_desktop.WaitWindow(kTitle, xtest::Desktop::kFirstWindowMs, program_->Pid());
        ASSERT_TRUE(main_) << "no main window; log:\n" << program_->Log();
        xtest::WaitFor([&] { return (main_ = g_desktop.Find(kTitle)) && main_->frameTop > 0; }, 5000);
        // Drawn: the page shows white on the view's grey.
        xtest::WaitFor([&] { return Drawn() > 0.05; }, 5000);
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
    void Shot(const std::string& name) const {
        if (std::getenv("DESKTOP_SHOTS")) xtest::SavePng(g_desktop.Grab(), "formdesigner-" + name + ".png");
    }
    // Share of the work view (below the tool bars, above the status bar)
    // that is not its background.
    double Drawn() const {
        const auto w = g_desktop.Find(kTitle, program_->Pid());
        if (!w) return 0;
        return xtest::DrawnShare(g_desktop.Grab(),
                                 xtest::Rect{w->x + 4, w->y + 120, w->x + w->width - 24, w->y + w->height - 40});
    }
    std::string root_;
    std::unique_ptr<xtest::Program> program_;
    std::optional<xtest::TopWindow> main_;
};

// A personalised menu shows its basic items and those chosen before, and an
// expand item last; Up from the first item reaches it, Return opens the
// whole menu again with no item highlighted, and the item-th Down (0 the
// first) highlights that item of it.
std::vector<std::string> Expanded(const std::string& menuKey, int item) {
    std::string inside;
    for (int i = 0; i <= item; ++i) inside += "Down ";
    return {menuKey, "Up", "Return", inside + "Return"};
}

TEST_F(FormDesignerDesktop, EveryDialogAnsweredEachWayAndPageSetupsErrorBoxByItsButton) {
    std::vector<std::string> faults;
    Shot("start");
    const double page = Drawn();
    EXPECT_GT(page, 0.05) << "the page is not on the screen";
    const xtest::DialogAnswers fileDialog{std::nullopt, -1, true, false};
    const xtest::DialogAnswers box{0, std::nullopt, true, true};
    const auto answer = [&](const std::string& name, const std::vector<std::string>& keys, xtest::DialogAnswers how) {
        xtest::AnswerDialog(g_desktop, *program_, name, keys, faults, how);
    };
    answer("Help > About", {"alt+h", "a"}, box);
    // No help is installed here: each help command says so in a box.
    answer("Help > Manual Help", Expanded("alt+h", 0), box);
    answer("Help (F1)", {"F1"}, box);
    answer("File > New (Ctrl+N)", {"ctrl+n"}, {});
    answer("File > Open (Ctrl+O)", {"ctrl+o"}, fileDialog);
    // Save of a new report asks for its name.
    answer("File > Save (Ctrl+S)", {"ctrl+s"}, fileDialog);
    answer("File > Page Setup", Expanded("alt+f", 4), {});
    // The footer's item stays hidden while the header's is chosen, then the
    // header's is shown: the menu opens with its first item highlighted.
    answer("Insert > Page Footer", Expanded("alt+i", 1), {});
    answer("Insert > Page Header", Expanded("alt+i", 0), xtest::DialogAnswers{0, std::nullopt, false, false});
    answer("Insert > Page Header", {"alt+i", "Down", "Return"}, xtest::DialogAnswers{std::nullopt, -1, true, true});
    answer("Edit > Font", Expanded("alt+e", 5), {});
    answer("Print (Ctrl+P)", {"ctrl+p"}, {});
    for (const auto& [name, keys] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"Help > About", {"alt+h", "a"}},
             {"File > New (Ctrl+N)", {"ctrl+n"}},
             {"File > Open (Ctrl+O)", {"ctrl+o"}},
             {"File > Save (Ctrl+S)", {"ctrl+s"}},
             {"File > Page Setup", Expanded("alt+f", 4)},
             {"Edit > Font", Expanded("alt+e", 5)},
             {"Print (Ctrl+P)", {"ctrl+p"}}})
        xtest::TabThroughThenEsc(g_desktop, *program_, name, keys, root_, faults);
    ASSERT_TRUE(program_->Running()) << program_->Log();
    // Print's OK and Return printed into the print folder.
    int pdfs = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(root_ + "/print", ec)) pdfs += e.path().extension() == ".pdf";
    EXPECT_GE(pdfs, 1) << "Print's OK printed nothing";

    // Page Setup: its paper list opened and closed
    // with Esc keeps the dialog; a width that is no number raises a box,
    // answered with its button, and the dialog stays for a better one.
    std::vector<xtest::TopWindow> before = g_desktop.Windows();
    xtest::PressSteps(g_desktop, Expanded("alt+f", 4));
    const auto setup = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
    ASSERT_TRUE(setup) << "Page Setup did not open";
    Pause(300);
    const std::size_t popups = g_desktop.Popups().size();
    // The paper list lies at 50..150 x 7..19 of the dialog's 230 x 150
    // dialog units.
    g_desktop.Click(setup->x + 100 * setup->width / 230, setup->y + 13 * setup->height / 150);
    if (!xtest::WaitFor([&] { return g_desktop.Popups().size() > popups; }, 3000)) {
        faults.push_back("a click opened no paper list in Page Setup");
    } else {
        Shot("paper-list");
        g_desktop.Key("Escape");
        if (!xtest::WaitFor([&] { return g_desktop.Popups().size() <= popups; }, 3000))
            faults.push_back("Esc left Page Setup's paper list open");
        Pause(300);
        if (!g_desktop.Find(setup->title, program_->Pid())) faults.push_back("Esc on the open paper list closed Page Setup");
    }
    if (g_desktop.Find(setup->title, program_->Pid())) {
        // From the paper list: Portrait, then the width.
        g_desktop.Key("Tab");
        g_desktop.Key("Tab");
        g_desktop.Key("ctrl+a");
        g_desktop.Type("abc");
        before = g_desktop.Windows();
        g_desktop.Key("Return");
        auto box = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
        if (!box) {
            faults.push_back("a width of \"abc\" raised no box");
        } else {
            const std::vector<xtest::Rect> buttons = xtest::WaitButtons(g_desktop, *box);
            Shot("setup-box");
            if (buttons.empty()) {
                faults.push_back("no button found in the box \"" + box->title + "\"");
            } else {
                g_desktop.Click(buttons.front().CenterX(), buttons.front().CenterY());
                if (!xtest::WaitFor([&] { return !g_desktop.Find(box->title, program_->Pid()) ||
                                                 g_desktop.Find(box->title, program_->Pid())->id != box->id; },
                                    5000))
                    faults.push_back("the box \"" + box->title + "\" inside Page Setup ignores its button");
            }
            Pause(300);
            if (!g_desktop.Find(setup->title, program_->Pid())) faults.push_back("the box's button closed Page Setup too");
        }
        g_desktop.Key("Escape");
        if (!g_desktop.WaitGone(setup->title, 5000, program_->Pid())) {
            faults.push_back("Esc did not close Page Setup after its box");
            g_desktop.Key("alt+F4");
        }
    }
    EXPECT_TRUE(program_->Running());
    Shot("end");
    EXPECT_GT(Drawn(), page * 0.5) << "the page is gone from the screen";
    Report(faults);

}

// A dialog opened from the menus by the keyboard (Alt+E, the menu's keys,
// Return) and closed leaves no key held: the next click on a tool bar
// button chooses its tool (with Alt held it would move the button) and the
// next drag in the view draws a label. Edit > Font answered with OK keeps
// the default font: the new label shows its text.
TEST_F(FormDesignerDesktop, AfterAKeyboardMenusDialogTheNextDragDraws) {
    std::vector<xtest::TopWindow> before = g_desktop.Windows();
    xtest::PressSteps(g_desktop, Expanded("alt+e", 5));
    const auto font = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
    ASSERT_TRUE(font) << "Edit > Font did not open";
    Pause(300);
    g_desktop.Key("Return");
    ASSERT_TRUE(g_desktop.WaitGone(font->title, 5000, program_->Pid()));
    Pause(500);
    main_ = g_desktop.Find(kTitle, program_->Pid());
    ASSERT_TRUE(main_);
    // The text tool of the drawing bar, then a drag on the page.
    g_desktop.Click(main_->x + 65, main_->y + 132 - main_->frameTop);
    Pause(400);
    const xtest::Rect box{main_->x + 420, main_->y + 420, main_->x + 700, main_->y + 520};
    const xtest::ScreenImage empty = g_desktop.Grab();
    const int inkBefore = xtest::CountDiffering(empty, box, 0xFFFFFF);
    g_desktop.Drag(box.left + 10, box.top + 10, box.right - 10, box.bottom - 10);
    Pause(800);
    const xtest::ScreenImage drawn = g_desktop.Grab();
    const int inkAfter = xtest::CountDiffering(drawn, box, 0xFFFFFF);
    Shot("drag-after-keyboard-dialog");
    if (inkAfter <= inkBefore + 200) {
        xtest::SavePng(drawn, "AfterAKeyboardMenusDialogTheNextDragDraws.png");
        ADD_FAILURE() << "the drag drew no label (" << inkBefore << " then " << inkAfter << " pixels)\nlog:\n"
                      << program_->Log();
        return;
    }
    // The label's text, black, inside its frame and handles.
    const xtest::Rect inside{box.left + 20, box.top + 20, box.right - 20, box.bottom - 20};
    const double text = xtest::Share(drawn, inside, 0x000000);
    if (text < 0.01) {
        xtest::SavePng(drawn, "AfterAKeyboardMenusDialogTheNextDragDraws.png");
        ADD_FAILURE() << "the new label shows no text after Edit > Font and OK (" << text << " of its inside black)";
    }
}

// Whether the window w (by its id: a box may share the program's name)
// is off the screen within ms.
bool ShownGone(const xtest::TopWindow& w, int ms) {
    return xtest::WaitFor(
        [&] {
            for (const xtest::TopWindow& t : g_desktop.Windows())
                if (t.id == w.id && t.mapped) return false;
            return true;
        },
        ms);
}

// The page: the bounding box of the view's white pixels.
std::optional<xtest::Rect> PageOf(const xtest::ScreenImage& shot, const xtest::TopWindow& w) {
    xtest::Rect r{1 << 30, 1 << 30, -1, -1};
    for (int y = w.y + 120; y < w.y + w.height - 40 && y < shot.height; y += 2)
        for (int x = w.x + 4; x < w.x + w.width - 24 && x < shot.width; x += 2)
            if ((shot.At(x, y) & 0xFFFFFF) == 0xFFFFFF) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x);
                r.bottom = std::max(r.bottom, y);
            }
    if (r.right < r.left + 300 || r.bottom < r.top + 200) return std::nullopt;
    return r;
}

TEST_F(FormDesignerDesktop, TabAndEscInTextLabelPropertiesKeepTheTextAndFileExitAsksToClose) {
    std::vector<std::string> faults;
    const auto w = g_desktop.Find(kTitle, program_->Pid());
    ASSERT_TRUE(w);
    const auto page = PageOf(g_desktop.Grab(), *w);
    ASSERT_TRUE(page) << "no page on the screen";
    // Draw > Text, then a drag on the page makes a label.
    xtest::PressSteps(g_desktop, Expanded("alt+d", 2));
    Pause(300);
    const int x0 = page->left + 60, y0 = page->top + 60, x1 = page->left + 240, y1 = page->top + 120;
    g_desktop.Drag(x0, y0, x1, y1);
    Pause(500);
    const auto openProperties = [&]() -> std::optional<xtest::TopWindow> {
        const std::vector<xtest::TopWindow> before = g_desktop.Windows();
        g_desktop.DoubleClick((x0 + x1) / 2 + 30, (y0 + y1) / 2);
        auto dlg = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
        if (dlg) {
            xtest::WaitButtons(g_desktop, *dlg);
            Pause(300);
        }
        return dlg;
    };
    // Tab through every control and round again, then Esc: the dialog goes.
    auto dlg = openProperties();
    ASSERT_TRUE(dlg) << "a double-click on the new label opened nothing";
    Shot("text-label");
    for (int i = 0; i < 16; ++i) g_desktop.Key("Tab");
    g_desktop.Key("shift+Tab shift+Tab shift+Tab");
    g_desktop.Key("Escape");
    if (!g_desktop.WaitGone(dlg->title, 3000, program_->Pid())) {
        Shot("text-label-trapped");
        faults.push_back("Esc after Tab through \"" + dlg->title + "\" left it open (the focus is trapped)");
        g_desktop.Key("alt+F4");
        g_desktop.WaitGone(dlg->title, 3000, program_->Pid());
    }
    // Again, then OK by its button: the label keeps its text, as the saved
    // report shows.
    dlg = openProperties();
    ASSERT_TRUE(dlg) << "the label's properties did not open again";
    for (int i = 0; i < 16; ++i) g_desktop.Key("Tab");
    std::vector<xtest::Rect> buttons = xtest::WaitButtons(g_desktop, *dlg);
    ASSERT_FALSE(buttons.empty());
    // OK and Cancel are the bottom row's two right buttons.
    std::sort(buttons.begin(), buttons.end(), [](const xtest::Rect& a, const xtest::Rect& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    const xtest::Rect ok = buttons.size() >= 2 ? buttons[buttons.size() - 2] : buttons.back();
    g_desktop.Click(ok.CenterX(), ok.CenterY());
    if (!g_desktop.WaitGone(dlg->title, 3000, program_->Pid())) {
        faults.push_back("OK after Tab left \"" + dlg->title + "\" open");
        g_desktop.Key("alt+F4");
    }
    const std::string saved = root_ + "/label.rep";
    std::vector<xtest::TopWindow> before = g_desktop.Windows();
    g_desktop.Key("ctrl+s");
    if (auto save = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000)) {
        xtest::WaitButtons(g_desktop, *save);
        Pause(300);
        g_desktop.Key("ctrl+a");
        g_desktop.Type(saved);
        g_desktop.Key("Return");
        g_desktop.WaitGone(save->title, 5000, program_->Pid());
    }
    std::string bytes;
    if (std::FILE* f = std::fopen(saved.c_str(), "rb")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
        std::fclose(f);
    }
    if (bytes.empty()) faults.push_back("the report was not saved to " + saved);
    else if (bytes.find("Label") == std::string::npos) faults.push_back("Tab through the properties erased the label's text");
    // The saved report's name is in the title and names its print.
    if (!bytes.empty()) {
        const auto w = g_desktop.Find(kTitle, program_->Pid());
        if (!w || w->title.find("label.rep") == std::string::npos)
            faults.push_back("the title does not name the report saved as label.rep: \"" + (w ? w->title : "") + "\"");
        before = g_desktop.Windows();
        g_desktop.Key("ctrl+p");
        if (auto print = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000)) {
            xtest::WaitButtons(g_desktop, *print);
            Pause(300);
            g_desktop.Key("Return");
            ShownGone(*print, 5000);
        }
        if (!xtest::WaitFor([&] { return std::filesystem::exists(root_ + "/print/label.pdf"); }, 5000))
            faults.push_back("the print of label.rep is not print/label.pdf");
    }

    // File > Exit: the close request, which asks first; Esc keeps the
    // program, OK ends it.
    before = g_desktop.Windows();
    xtest::PressSteps(g_desktop, {"alt+f", "x"});
    auto ask = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
    if (!ask) {
        Shot("exit-inert");
        faults.push_back("File > Exit (Alt+F X) did nothing");
    } else {
        xtest::WaitButtons(g_desktop, *ask);
        Pause(300);
        g_desktop.Key("Escape");
        if (!ShownGone(*ask, 3000)) {
            Shot("exit-question");
            faults.push_back("Esc left the exit question \"" + ask->title + "\" open");
            g_desktop.Key("alt+F4");
            ShownGone(*ask, 3000);
        }
        Pause(300);
        if (!program_->Running()) faults.push_back("Esc on the exit question ended the program");
        before = g_desktop.Windows();
        xtest::PressSteps(g_desktop, {"alt+f", "x"});
        ask = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
        if (!ask) {
            faults.push_back("File > Exit did nothing the second time");
        } else {
            xtest::WaitButtons(g_desktop, *ask);
            Pause(300);
            g_desktop.Key("Return");
            // The report is saved: no save question; the program ends.
            for (int i = 0; i < 2 && program_->Wait(3000) == -1; ++i) g_desktop.Key("Return");
            if (program_->Wait(10000) != 0) faults.push_back("File > Exit with OK did not end the program cleanly");
        }
    }
    Report(faults);
}

// Each box, answered after a click on its owner beside it: it stays in
// front and takes Return, and no second box comes up.
TEST_F(FormDesignerDesktop, EveryBoxIsAnsweredAfterAClickOnItsOwner) {
    std::vector<std::string> faults;
    // From Page Setup: a width that is no number (the width field is two
    // Tabs from the paper list, which has the focus).
    xtest::BoxFromDialogAnsweredAfterClickingTheDialog(g_desktop, *program_, "File > Page Setup", Expanded("alt+f", 4),
                                                      "abc", faults, {"Tab", "Tab"});
    // Over the main window: no help is installed.
    if (const auto w = g_desktop.Find("FormDesigner", program_->Pid()))
        xtest::BoxOfTheMainWindowAnsweredAfterClickingIt(g_desktop, *program_, "Help > Manual Help", *w,
                                                         Expanded("alt+h", 0), faults);
    EXPECT_TRUE(program_->Running());
    Report(faults);
}

// A label's property dialog open, then a click on the main window beside
// it: the dialog stays the active window and keeps the keys (Esc closes
// it), as the program waits for it alone.
TEST_F(FormDesignerDesktop, AClickOnTheMainWindowLeavesTheKeysWithAPropertyDialog) {
    const auto w = g_desktop.Find(kTitle, program_->Pid());
    ASSERT_TRUE(w);
    const auto page = PageOf(g_desktop.Grab(), *w);
    ASSERT_TRUE(page) << "no page on the screen";
    xtest::PressSteps(g_desktop, Expanded("alt+d", 2));
    Pause(300);
    const int x0 = page->left + 60, y0 = page->top + 60, x1 = page->left + 240, y1 = page->top + 120;
    g_desktop.Drag(x0, y0, x1, y1);
    Pause(500);
    const std::vector<xtest::TopWindow> before = g_desktop.Windows();
    g_desktop.DoubleClick((x0 + x1) / 2 + 30, (y0 + y1) / 2);
    auto dlg = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
    ASSERT_TRUE(dlg) << "a double-click on the new label opened nothing";
    xtest::WaitButtons(g_desktop, *dlg);
    Pause(300);
    // A point of the main window's view that the dialog's frame leaves free.
    const xtest::Rect frame{dlg->x - dlg->frameLeft, dlg->y - dlg->frameTop, dlg->x + dlg->width + dlg->frameRight,
                            dlg->y + dlg->height + dlg->frameBottom};
    std::optional<std::pair<int, int>> beside;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{w->x + 30, w->y + w->height - 60},
                                                               {w->x + w->width - 60, w->y + w->height - 60},
                                                               {w->x + 30, w->y + 150},
                                                               {w->x + w->width - 60, w->y + 150}})
        if (x < frame.left || x >= frame.right || y < frame.top || y >= frame.bottom) {
            beside = std::make_pair(x, y);
            break;
        }
    ASSERT_TRUE(beside) << "the dialog covers the whole view";
    g_desktop.Click(beside->first, beside->second);
    Pause(800);
    Shot("click-beside-properties");
    std::vector<std::string> faults;
    const auto active = g_desktop.Active();
    if (!active || active->id != dlg->id)
        faults.push_back("after a click on the main window the active window is \"" + (active ? active->title : "") +
                         "\", not the property dialog \"" + dlg->title + "\"");
    g_desktop.Key("Escape");
    if (!g_desktop.WaitGone(dlg->title, 3000, program_->Pid())) {
        faults.push_back("Esc after a click on the main window did not reach the property dialog");
        g_desktop.Key("alt+F4");
        g_desktop.WaitGone(dlg->title, 3000, program_->Pid());
    }
    EXPECT_TRUE(program_->Running());
    Report(faults);
}

// A file that is no report, opened: the box that says so carries the
// program's whole name as its title, on a frame wide enough to show it
// beside the manager's buttons, and a warning icon beside its text.
TEST_F(FormDesignerDesktop, TheBoxForAFileThatIsNoReportShowsItsWholeTitleAndAnIcon) {
    const std::string bad = root_ + "/not-a-report.rep";
    if (std::FILE* f = std::fopen(bad.c_str(), "wb")) {
        std::fputs("this is no report template\n", f);
        std::fclose(f);
    }
    std::vector<xtest::TopWindow> before = g_desktop.Windows();
    g_desktop.Key("ctrl+o");
    auto open = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
    ASSERT_TRUE(open) << "Ctrl+O opened nothing";
    xtest::WaitButtons(g_desktop, *open);
    Pause(300);
    g_desktop.Key("ctrl+a");
    g_desktop.Type(bad);
    before = g_desktop.Windows();
    g_desktop.Key("Return");
    std::optional<xtest::TopWindow> box;
    xtest::WaitFor([&] {
        for (const xtest::TopWindow& t : g_desktop.Windows())
            if (t.pid == program_->Pid() && t.mapped && t.id != open->id && t.id != main_->id &&
                std::none_of(before.begin(), before.end(), [&](const xtest::TopWindow& b) { return b.id == t.id; })) {
                box = t;
                return true;
            }
        return false;
    }, 5000);
    ASSERT_TRUE(box) << "opening a file that is no report raised no box; log:\n" << program_->Log();
    const std::vector<xtest::Rect> buttons = xtest::WaitButtons(g_desktop, *box);
    Pause(300);
    Shot("open-failed-box");
    std::vector<std::string> faults;
    if (box->title != "FormDesigner") faults.push_back("the box's title is \"" + box->title + "\"");
    // The title is drawn in the manager's bar with the bar's own font: the
    // main window's bar shows the same first word, so its width there is the
    // room the box needs, beside the three buttons and the icon (the main
    // window's bar holds them too).
    const xtest::ScreenImage shot = g_desktop.Grab();
    const auto titleInk = [&](const xtest::TopWindow& t) {
        // The columns of the bar (between its icon and its buttons) that hold
        // text: pixels far from the bar's colour at its middle left.
        const int y0 = t.y - t.frameTop + 2, y1 = t.y - 2;
        const unsigned bar = shot.At(t.x + 2, (y0 + y1) / 2) & 0xFFFFFF;
        const auto far = [&](unsigned p) {
            int d = 0;
            for (int k = 0; k < 24; k += 8) d += std::abs(static_cast<int>((p >> k) & 0xFF) - static_cast<int>((bar >> k) & 0xFF));
            return d > 200;
        };
        std::vector<bool> ink;
        for (int x = t.x; x < t.x + t.width && x < shot.width; ++x) {
            bool any = false;
            for (int y = std::max(0, y0); y < y1 && !any; ++y) any = far(shot.At(x, y));
            ink.push_back(any);
        }
        return ink;
    };
    // The first run of text columns, up to the first gap wider than a
    // letter's spacing: the first word.
    const auto firstWord = [](const std::vector<bool>& ink, int from) {
        int start = -1, end = -1, gap = 0;
        for (int x = from; x < static_cast<int>(ink.size()); ++x) {
            if (ink[static_cast<std::size_t>(x)]) {
                if (start < 0) start = x;
                end = x;
                gap = 0;
            } else if (start >= 0 && ++gap > 4) {
                break;
            }
        }
        return start < 0 ? 0 : end - start + 1;
    };
    const auto mainNow = g_desktop.Find(kTitle, program_->Pid());
    const int mainWord = mainNow ? firstWord(titleInk(*mainNow), 24) : 0;
    const int boxWord = firstWord(titleInk(*box), 24);
    if (mainWord > 0 && boxWord + 3 < mainWord)
        faults.push_back("the box's title shows " + std::to_string(boxWord) + " px of its " + std::to_string(mainWord) +
                         " px name: it is cut");
    // The warning icon: a yellow triangle left of the text.
    int yellow = 0;
    for (int y = box->y; y < box->y + box->height && y < shot.height; ++y)
        for (int x = box->x; x < box->x + box->width / 3 && x < shot.width; ++x) {
            const unsigned p = shot.At(x, y);  // 0x00BBGGRR
            const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
            yellow += r > 200 && g > 150 && b < 100;
        }
    if (yellow < 30) faults.push_back("the box shows no warning icon (" + std::to_string(yellow) + " yellow pixels)");
    if (buttons.empty()) {
        faults.push_back("the box shows no button");
        g_desktop.Key("Return");
    } else {
        g_desktop.Click(buttons.front().CenterX(), buttons.front().CenterY());
    }
    if (!ShownGone(*box, 5000)) faults.push_back("the box stays after its button");
    if (g_desktop.Find(open->title, program_->Pid())) {
        g_desktop.Key("Escape");
        g_desktop.WaitGone(open->title, 3000, program_->Pid());
    }
    EXPECT_TRUE(program_->Running());
    Report(faults);
}


// The font heights of the text labels of a saved report, in file order:
// each label's body is its kind (2), its rectangle, its frame and fill, its
// font (height, face), its alignment and its text.
std::vector<int> LabelFontHeights(const std::string& bytes, const std::string& text) {
    const auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
        return v;
    };
    std::vector<int> heights;
    for (std::size_t i = 0; i + 4 * 5 + 17 + 8 < bytes.size(); ++i) {
        if (u32(i) != 2) continue;
        std::size_t at = i + 4 + 16 + 17;  // kind, rectangle, frame and fill
        const int height = static_cast<int>(u32(at));
        const std::uint32_t face = u32(at + 4);
        if (face > 31) continue;
        at += 8 + face;
        if (at + 5 + text.size() > bytes.size()) continue;
        const char align = bytes[at];
        if (align != 'L' && align != 'C' && align != 'R') continue;
        if (u32(at + 1) != text.size() || bytes.compare(at + 5, text.size(), text) != 0) continue;
        heights.push_back(height);
    }
    return heights;
}

// Font dialogs opened with the mouse (the tool bar's Font button, a label's
// Font... button) and answered with keys (Alt+S to the size, a new size,
// Return): each keeps the size typed, and the next drag in the view still
// makes a label. The saved report holds both labels at their sizes.
TEST_F(FormDesignerDesktop, FontDialogsOpenedWithTheMouseAndAnsweredWithKeysKeepTheSizeAndTheNextDragDraws) {
    std::vector<std::string> faults;
    main_ = g_desktop.Find(kTitle, program_->Pid());
    ASSERT_TRUE(main_);
    const int barTop = main_->y - main_->frameTop;
    const auto page = PageOf(g_desktop.Grab(), *main_);
    ASSERT_TRUE(page) << "no page on the screen";
    // The size typed into a font dialog already open.
    const auto answerFont = [&](const xtest::TopWindow& font, const std::string& size) {
        Pause(300);
        g_desktop.Key("alt+s");
        Pause(200);
        g_desktop.Key("ctrl+a");
        g_desktop.Type(size);
        Pause(200);
        Shot("font-typed-" + size);
        g_desktop.Key("Return");
        if (!g_desktop.WaitGone(font.title, 5000, program_->Pid())) {
            Shot("font-dialog-stays");
            faults.push_back("Return in the font dialog left it open");
            g_desktop.Key("Escape");
            g_desktop.WaitGone(font.title, 3000, program_->Pid());
        }
        Pause(500);
    };
    // The text tool by its button, then a drag on the page: ink in the box.
    const auto drawLabel = [&](const xtest::Rect& box, const std::string& when) {
        g_desktop.Click(main_->x + 65, barTop + 132);
        Pause(400);
        const int inkBefore = xtest::CountDiffering(g_desktop.Grab(), box, 0xFFFFFF);
        g_desktop.Drag(box.left + 10, box.top + 10, box.right - 10, box.bottom - 10);
        Pause(800);
        const int inkAfter = xtest::CountDiffering(g_desktop.Grab(), box, 0xFFFFFF);
        if (inkAfter <= inkBefore + 200) {
            Shot("no-label-" + when);
            faults.push_back("the drag " + when + " drew no label (" + std::to_string(inkBefore) + " then " +
                             std::to_string(inkAfter) + " pixels)");
        }
    };

    // The tool bar's Font button: the default font new labels take.
    std::vector<xtest::TopWindow> before = g_desktop.Windows();
    g_desktop.Click(main_->x + 149, barTop + 105);
    auto font = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
    ASSERT_TRUE(font) << "the tool bar's Font button opened nothing";
    answerFont(*font, "18");
    const xtest::Rect first{page->left + 60, page->top + 100, page->left + 300, page->top + 180};
    drawLabel(first, "after the tool bar's font dialog");

    // The new label's properties, its Font... button (at 7..57 x 137..151 of
    // the dialog's 184 x 178 units), a size, then the dialog's OK (at
    // 70..120 x 158..172).
    before = g_desktop.Windows();
    g_desktop.DoubleClick(first.CenterX() + 30, first.CenterY());
    auto dlg = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
    ASSERT_TRUE(dlg) << "a double-click on the new label opened nothing";
    xtest::WaitButtons(g_desktop, *dlg);
    Pause(300);
    before = g_desktop.Windows();
    g_desktop.Click(dlg->x + 32 * dlg->width / 184, dlg->y + 144 * dlg->height / 178);
    font = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
    if (!font) {
        Shot("no-font-dialog");
        faults.push_back("the label's Font... button opened nothing");
    } else {
        answerFont(*font, "9");
    }
    g_desktop.Click(dlg->x + 95 * dlg->width / 184, dlg->y + 165 * dlg->height / 178);
    if (!g_desktop.WaitGone(dlg->title, 5000, program_->Pid())) {
        faults.push_back("OK left \"" + dlg->title + "\" open");
        g_desktop.Key("alt+F4");
    }
    Pause(500);
    const xtest::Rect second{page->left + 60, page->top + 260, page->left + 300, page->top + 340};
    drawLabel(second, "after the label's font dialog");

    // Saved, the report holds the first label at 9 points and the second,
    // made with the default font, at 18.
    const std::string saved = root_ + "/fonts.rep";
    before = g_desktop.Windows();
    g_desktop.Key("ctrl+s");
    if (auto save = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000)) {
        xtest::WaitButtons(g_desktop, *save);
        Pause(300);
        g_desktop.Key("ctrl+a");
        g_desktop.Type(saved);
        g_desktop.Key("Return");
        g_desktop.WaitGone(save->title, 5000, program_->Pid());
    }
    std::string bytes;
    if (std::FILE* f = std::fopen(saved.c_str(), "rb")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
        std::fclose(f);
    }
    if (bytes.empty()) {
        faults.push_back("the report was not saved to " + saved);
    } else {
        const std::vector<int> heights = LabelFontHeights(bytes, "Label");
        std::string got;
        for (int h : heights) got += std::to_string(h) + " ";
        if (heights != std::vector<int>{-9, -18})
            faults.push_back("the saved labels' font heights are { " + got + "}, not { -9 -18 }");
    }
    EXPECT_TRUE(program_->Running());
    Report(faults);
}

}  // namespace
