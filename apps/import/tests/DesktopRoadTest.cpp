// The importer on a desktop as a user has it (Xvfb with openbox), driven by
// real X input only: a drawing imported through Import > DXF's dialog, each
// dialog a menu item opens answered each way it can be, the files-of-type
// list of the import dialog opened and closed with Esc, its error box for a
// name that is no file answered with its button, and the program
// still running with the drawing on the screen; and the family's road: a
// drawing imported, two family members asking the importer to close while
// its save question is up, No, and quit.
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

class ImportDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_desktop.Ready()) << g_desktop.Error();
        char tmpl[] = "/tmp/import-desktop-XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        ASSERT_NE(d, nullptr);
        root_ = d;
        std::filesystem::create_directories(root_ + "/xdg");
        std::filesystem::permissions(root_ + "/xdg", std::filesystem::perms::owner_all);
        std::filesystem::copy_file(std::string(IMPORT_SAMPLES) + "/bracket.dxf", root_ + "/bracket.dxf");
        program_ = std::make_unique<xtest::Program>(
            g_desktop, IMPORT_PROGRAM, std::vector<std::string>{},
            std::map<std::string, std::string>{{"KORVEN_ROOT", root_}, {"XDG_RUNTIME_DIR", root_ + "/xdg"}},
            root_ + "/program.log");
        main_ = g_desktop.WaitWindow("VORDA Importer", xtest::Desktop::kFirstWindowMs, program_->Pid());
        ASSERT_TRUE(main_) << "no main window; log:\n" << program_->Log();
        xtest::WaitFor([&] { return (main_ = g_desktop.Find("VORDA Importer")) && main_->frameTop > 0; }, 5000);
        Pause(500);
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
    // Share of the main window's client area that is not its background
    // (the colour at its middle left edge).
    double Drawn() const {
        const auto w = g_desktop.Find("VORDA Importer", program_->Pid());
        if (!w) return 0;
        // Below the tool bar, above the prompt line.
        return xtest::DrawnShare(g_desktop.Grab(), xtest::Rect{w->x + 4, w->y + 60, w->x + w->width - 4, w->y + w->height - 40});
    }
    // Import > DXF by its keys; the dialog that opens, if one does.
    std::optional<xtest::TopWindow> OpenImportDialog() {
        const std::vector<xtest::TopWindow> before = g_desktop.Windows();
        xtest::PressSteps(g_desktop, {"alt+i", "x"});
        return xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
    }
    // The drawing's path typed into the open import dialog, then Return; a
    // units question, if one comes, answered with its first button.
    bool ImportThrough(const xtest::TopWindow& dlg, const std::string& path) {
        const std::vector<xtest::TopWindow> before = g_desktop.Windows();
        // Drawn and still: the name field has the focus by then.
        const xtest::Rect area{dlg.x, dlg.y, dlg.x + dlg.width, dlg.y + dlg.height};
        std::vector<unsigned> last;
        xtest::WaitFor(
            [&] {
                const xtest::ScreenImage shot = g_desktop.Grab();
                std::vector<unsigned> now;
                for (int y = area.top; y < area.bottom && y < shot.height; ++y)
                    for (int x = area.left; x < area.right && x < shot.width; ++x)
                        now.push_back(shot.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) +
                                                  static_cast<std::size_t>(x)]);
                const bool still = !now.empty() && now == last;
                last = std::move(now);
                return still;
            },
            3000);
        Pause(200);
        g_desktop.Key("ctrl+a");
        g_desktop.Type(path);
        g_desktop.Key("Return");
        for (int i = 0; i < 3; ++i) {
            if (!g_desktop.WaitGone(dlg.title, 1500, program_->Pid())) break;
            auto box = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 800);
            if (!box) break;
            const std::vector<xtest::Rect> buttons = xtest::WaitButtons(g_desktop, *box);
            if (buttons.empty()) break;
            g_desktop.Click(buttons.front().CenterX(), buttons.front().CenterY());
            g_desktop.WaitGone(box->title, 3000, program_->Pid());
        }
        return g_desktop.WaitWindow("bracket", 10000, program_->Pid()).has_value();
    }
    // The program's dialogs and boxes on the screen.
    int OwnBoxes() const {
        int n = 0;
        for (const xtest::TopWindow& w : g_desktop.Windows()) n += w.mapped && w.pid == program_->Pid() && w.transient;
        return n;
    }
    std::string root_;
    std::unique_ptr<xtest::Program> program_;
    std::optional<xtest::TopWindow> main_;
};

TEST_F(ImportDesktop, ADrawingImportedThroughItsDialogAndEveryDialogAnsweredEachWay) {
    std::vector<std::string> faults;
    const xtest::DialogAnswers fileDialog{std::nullopt, -1, true, false};
    // Before a drawing: the import dialogs (their Open needs a name) and About.
    xtest::AnswerDialog(g_desktop, *program_, "Import > IGES", {"alt+i", "g"}, faults, fileDialog);
    xtest::AnswerDialog(g_desktop, *program_, "Import > DXF", {"alt+i", "x"}, faults, fileDialog);
    xtest::AnswerDialog(g_desktop, *program_, "Import > CADL", {"alt+i", "c"}, faults, fileDialog);
    // A name that is no file: the import dialog's error box answered with
    // its button leaves the dialog up for another name.
    xtest::BoxFromDialogAnswered(g_desktop, *program_, "Import > DXF", {"alt+i", "x"}, root_ + "/no-such.dxf", faults);
    // The same box once the user has clicked the dialog: it stays in front
    // and takes Return.
    xtest::BoxFromDialogAnsweredAfterClickingTheDialog(g_desktop, *program_, "Import > DXF", {"alt+i", "x"},
                                                      root_ + "/no-such.dxf", faults);
    xtest::AnswerDialog(g_desktop, *program_, "Help > About", {"alt+h", "a"}, faults,
                        xtest::DialogAnswers{0, std::nullopt, true, true});
    // Tab round each dialog, then Esc: it closes, writes nothing, and
    // keeps every field's text.
    for (const auto& [name, keys] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"Import > IGES", {"alt+i", "g"}}, {"Import > DXF", {"alt+i", "x"}}, {"Import > CADL", {"alt+i", "c"}},
             {"Help > About", {"alt+h", "a"}}})
        xtest::TabThroughThenEsc(g_desktop, *program_, name, keys, root_, faults);
    ASSERT_TRUE(program_->Running()) << program_->Log();
    const double empty = Drawn();
    if (std::getenv("DESKTOP_SHOTS")) xtest::SavePng(g_desktop.Grab(), "import-empty.png");

    // The import dialog: its files-of-type list opened and closed with Esc
    // leaves the dialog; then the drawing's name and Return import it.
    std::vector<xtest::TopWindow> before = g_desktop.Windows();
    xtest::PressSteps(g_desktop, {"alt+i", "x"});
    const auto dlg = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
    ASSERT_TRUE(dlg) << "Import > DXF opened nothing";
    Pause(400);
    // The files-of-type list lies left of Cancel, on its row; a click on it
    // opens it. The list is a pop-up the manager does not hold.
    const std::size_t popupsBefore = g_desktop.Popups().size();
    bool listOpened = false;
    const std::vector<xtest::Rect> buttons = xtest::FindButtons(g_desktop.Grab(), *dlg);
    if (buttons.size() >= 2) {
        // Cancel: the right column's lower button.
        xtest::Rect cancel = buttons.front();
        for (const xtest::Rect& b : buttons)
            if (b.left >= cancel.left - 4 && b.top > cancel.top) cancel = b;
        g_desktop.Click(cancel.left - 22, cancel.CenterY());
        listOpened = xtest::WaitFor([&] { return g_desktop.Popups().size() > popupsBefore; }, 3000);
    }
    if (!listOpened) {
        std::string seen;
        for (const xtest::Rect& b : buttons)
            seen += " " + std::to_string(b.left - dlg->x) + "," + std::to_string(b.top - dlg->y) + "-" +
                    std::to_string(b.right - dlg->x) + "," + std::to_string(b.bottom - dlg->y);
        xtest::SavePng(g_desktop.Grab(), "import-list.png");
        faults.push_back("no drop-down list of the import dialog opened; buttons:" + seen);
    } else {
        g_desktop.Key("Escape");
        if (!xtest::WaitFor([&] { return g_desktop.Popups().size() <= popupsBefore; }, 3000))
            faults.push_back("Esc left the drop-down list open");
        Pause(300);
        if (!g_desktop.Find(dlg->title, program_->Pid()))
            faults.push_back("Esc on the open drop-down list closed the whole import dialog");
    }
    if (g_desktop.Find(dlg->title, program_->Pid())) {
        // Back in the name field (the dialog opens with the focus there).
        g_desktop.Key("Escape");
        g_desktop.WaitGone(dlg->title, 3000, program_->Pid());
    }
    before = g_desktop.Windows();
    xtest::PressSteps(g_desktop, {"alt+i", "x"});
    const auto again = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
    ASSERT_TRUE(again) << "Import > DXF opened nothing the second time";
    Pause(400);
    // The name field holds the filter: replaced by the drawing's path.
    g_desktop.Key("ctrl+a");
    g_desktop.Type(root_ + "/bracket.dxf");
    if (std::getenv("DESKTOP_SHOTS")) xtest::SavePng(g_desktop.Grab(), "import-typed.png");
    g_desktop.Key("Return");
    // The units question may come up for a drawing without units.
    for (int i = 0; i < 3; ++i) {
        if (!g_desktop.WaitGone(again->title, 1500, program_->Pid())) break;
        const auto box = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 800);
        if (!box) break;
        auto shown = *box;
        const std::vector<xtest::Rect> buttons = xtest::WaitButtons(g_desktop, shown);
        if (buttons.empty()) break;
        g_desktop.Click(buttons.front().CenterX(), buttons.front().CenterY());
        g_desktop.WaitGone(box->title, 3000, program_->Pid());
    }
    const bool imported = g_desktop.WaitWindow("bracket", 10000, program_->Pid()).has_value();
    if (!imported) xtest::SavePng(g_desktop.Grab(), "import-not-imported.png");
    ASSERT_TRUE(imported) << "the drawing was not imported";
    EXPECT_TRUE(xtest::WaitFor([&] { return Drawn() > empty + 0.002; }, 10000)) << "the drawing is not on the screen";

    // With a drawing: the file dialogs, the blocks list, the print dialog
    // (its OK and Return print into the print folder) and About.
    xtest::AnswerDialog(g_desktop, *program_, "File > Save As", {"alt+f", "a"}, faults, fileDialog);
    xtest::AnswerDialog(g_desktop, *program_, "File > Load", {"alt+f", "l"}, faults, fileDialog);
    xtest::AnswerDialog(g_desktop, *program_, "Edit > Blocks List", {"alt+e", "b"}, faults,
                        xtest::DialogAnswers{0, std::nullopt, true, true});
    xtest::AnswerDialog(g_desktop, *program_, "Zoom > Print", {"alt+z", "r"}, faults);
    // A print says where its file went.
    if (const auto w = g_desktop.Find("VORDA Importer", program_->Pid()))
        xtest::PrintSaysWhere(g_desktop, *program_, *w, {"alt+z", "r"}, faults);
    for (const auto& [name, keys] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"File > Save As", {"alt+f", "a"}}, {"File > Load", {"alt+f", "l"}}, {"Edit > Blocks List", {"alt+e", "b"}},
             {"Zoom > Print", {"alt+z", "r"}}})
        xtest::TabThroughThenEsc(g_desktop, *program_, name, keys, root_, faults);
    xtest::AnswerDialog(g_desktop, *program_, "Help > About", {"alt+h", "a"}, faults,
                        xtest::DialogAnswers{0, std::nullopt, true, true});
    EXPECT_TRUE(program_->Running());
    EXPECT_GT(Drawn(), empty + 0.002) << "the drawing is gone from the screen";
    // Two answers printed: the PDFs are in the print folder.
    int pdfs = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(root_ + "/print", ec)) pdfs += e.path().extension() == ".pdf";
    EXPECT_GE(pdfs, 1) << "Print's OK printed nothing";

    // Pan: a drag shifts the view, and the prompt asks for the next one.
    if (const auto w = g_desktop.Find("VORDA Importer", program_->Pid())) {
        xtest::PressSteps(g_desktop, {"alt+z", "p"});
        Pause(300);
        const int cx = w->x + w->width / 2, cy = w->y + w->height / 2;
        g_desktop.Drag(cx, cy, cx + 60, cy + 30);
        Pause(1200);
        const xtest::ScreenImage shot = g_desktop.Grab();
        const xtest::Rect strip{w->x + 2, w->y + w->height - 20, w->x + w->width / 2, w->y + w->height - 2};
        if (xtest::CountDiffering(shot, strip, shot.At(strip.left, strip.top)) == 0) {
            xtest::SavePng(shot, "import-pan-prompt.png");
            faults.push_back("after a pan the prompt line is blank (import-pan-prompt.png)");
        }
    }
    Report(faults);
}

// The pixels of the part of w between the fractions top and bottom of its
// height, left of the fraction right of its width.
std::vector<unsigned> Band(const xtest::TopWindow& w, double top, double bottom, double right = 1.0) {
    const xtest::ScreenImage shot = g_desktop.Grab();
    std::vector<unsigned> v;
    for (int y = w.y + static_cast<int>(w.height * top); y < w.y + static_cast<int>(w.height * bottom) && y < shot.height; ++y)
        for (int x = std::max(0, w.x); x < w.x + static_cast<int>(w.width * right) && x < shot.width; ++x)
            v.push_back(shot.At(x, y));
    return v;
}

double Differ(const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
    if (a.size() != b.size() || a.empty()) return 1.0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return static_cast<double>(n) / static_cast<double>(a.size());
}

TEST_F(ImportDesktop, ImportControlsSettingsAreReachedByTabAndEscClosesFromThem) {
    std::vector<std::string> faults;
    // Tab from the name field: the focus comes into the settings (the
    // dialog's lower part changes: a focus mark, a caret).
    auto dlg = xtest::OpenSettledDialog(g_desktop, *program_, {"alt+i", "x"});
    ASSERT_TRUE(dlg) << "Import > DXF opened nothing";
    const std::vector<unsigned> settings = Band(*dlg, 0.62, 1.0);
    bool reached = false;
    for (int i = 0; i < 20 && !reached; ++i) {
        g_desktop.Key("Tab");
        Pause(120);
        reached = Differ(settings, Band(*dlg, 0.62, 1.0)) > 0.0005;
    }
    if (!reached) faults.push_back("Tab never reaches the settings of Import Controls");
    // Esc from wherever the focus is now closes the dialog.
    g_desktop.Key("Escape");
    if (!g_desktop.WaitGone(dlg->title, 3000, program_->Pid())) {
        faults.push_back("Esc with the focus in the settings left Import Controls open");
        g_desktop.Key("alt+F4");
        g_desktop.WaitGone(dlg->title, 3000, program_->Pid());
    }
    EXPECT_TRUE(program_->Running());
    Report(faults);
}

// The columns of the name field (left of the dialog's first button, on its
// row; its white face found along its top inside) that show anything but
// the face in the middle rows: the width of its text, selected or not.
int NameFieldTextColumns(const xtest::TopWindow& dlg, const xtest::Rect& open, int* fieldWidth) {
    const xtest::ScreenImage shot = g_desktop.Grab();
    const auto px = [&](int x, int y) { return shot.At(x, y) & 0xFFFFFFu; };
    const int faceRow = open.top + 3, right = open.left - 14;
    int left = right;
    while (left > dlg.x && px(left - 1, faceRow) == 0xFFFFFFu) --left;
    *fieldWidth = right - left;
    int columns = 0;
    // The middle rows of the text, clear of the field's frame.
    for (int x = left + 2; x < right; ++x) {
        bool ink = false;
        for (int y = open.CenterY() - 4; y <= open.CenterY() + 4 && !ink; ++y) ink = px(x, y) != 0xFFFFFFu;
        columns += ink;
    }
    return columns;
}

// A name typed into Import Controls that names no file: its error box,
// answered, leaves the typed name in the field for the user to correct
// (it was put back to "*.dxf").
TEST_F(ImportDesktop, ATypedNameIsKeptAfterTheImportControlsErrorBox) {
    std::vector<std::string> faults;
    auto dlg = xtest::OpenSettledDialog(g_desktop, *program_, {"alt+i", "x"});
    ASSERT_TRUE(dlg) << "Import > DXF opened nothing";
    const std::vector<xtest::Rect> buttons = xtest::WaitButtons(g_desktop, *dlg);
    ASSERT_FALSE(buttons.empty()) << "no Open button found";
    const xtest::Rect open = buttons.front();
    const std::vector<xtest::TopWindow> before = g_desktop.Windows();
    g_desktop.Key("ctrl+a");
    g_desktop.Type(root_ + "/no-such-drawing-typed-in-full.dxf");
    Pause(300);
    int width = 0;
    const int typed = NameFieldTextColumns(*dlg, open, &width);
    ASSERT_GT(width, 60) << "no name field found left of the first button";
    ASSERT_GT(typed, width / 2) << "the typed name does not fill its field (" << typed << " of " << width << ")";
    g_desktop.Key("Return");
    auto box = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
    ASSERT_TRUE(box) << "a name of no file raised no box";
    xtest::WaitButtons(g_desktop, *box);
    g_desktop.Key("Return");
    if (!xtest::WaitFor([&] {
            for (const xtest::TopWindow& w : g_desktop.Windows())
                if (w.id == box->id && w.mapped) return false;
            return true;
        }, 5000)) {
        faults.push_back("Return left the box up");
        g_desktop.Key("alt+F4");
    }
    Pause(500);
    if (!g_desktop.Find(dlg->title, program_->Pid())) {
        faults.push_back("answering the box closed Import Controls");
    } else {
        const int kept = NameFieldTextColumns(*dlg, open, &width);
        if (std::getenv("DESKTOP_SHOTS")) xtest::SavePng(g_desktop.Grab(), "import-typed-kept.png");
        if (kept * 3 < typed * 2)
            faults.push_back("after the box the name field shows " + std::to_string(kept) + " columns of text, the typed name " +
                             std::to_string(typed) + ": the typed name was lost");
        xtest::EndWithEscape(g_desktop, *program_, *dlg, "Import Controls after its box", faults);
    }
    EXPECT_TRUE(program_->Running());
    Report(faults);
}

// A profile that holds a coordinate tolerance of 99999999 merged a drawing
// away: the stored value is not taken, a box of the main window says so at
// the first import (a drawing named on the command line), stays in front
// when the main window is clicked, and the drawing comes whole.
TEST(ImportDesktopStart, AStoredCoordinateToleranceOutOfRangeIsSaidInABoxAndTheDrawingKeepsItsGeometry) {
    ASSERT_TRUE(g_desktop.Ready()) << g_desktop.Error();
    char tmpl[] = "/tmp/import-desktop-XXXXXX";
    const char* d = ::mkdtemp(tmpl);
    ASSERT_NE(d, nullptr);
    const std::string root = d;
    std::filesystem::create_directories(root + "/xdg");
    std::filesystem::permissions(root + "/xdg", std::filesystem::perms::owner_all);
    std::filesystem::copy_file(std::string(IMPORT_SAMPLES) + "/bracket.dxf", root + "/bracket.dxf");
    const std::string profile = "[Morvalen]\nCoordTolerance=99999999\n";
    {
        std::FILE* f = std::fopen((root + "/win.ini").c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs(profile.c_str(), f);
        std::fclose(f);
    }
    std::vector<std::string> faults;
    {
        xtest::Program program(g_desktop, IMPORT_PROGRAM, {root + "/bracket.dxf"},
                               {{"KORVEN_ROOT", root}, {"XDG_RUNTIME_DIR", root + "/xdg"}}, root + "/program.log");
        const pid_t pid = program.Pid();
        auto main = g_desktop.WaitWindow("VORDA Importer", xtest::Desktop::kFirstWindowMs, pid);
        ASSERT_TRUE(main) << "no main window; log:\n" << program.Log();
        std::vector<xtest::TopWindow> before = g_desktop.Windows();
        auto box = g_desktop.WaitWindow("Warning", 8000, pid);
        if (!box) {
            faults.push_back("the stored tolerance of 99999999 was taken without a word");
        } else {
            if (auto m = g_desktop.Find("VORDA Importer", pid)) main = m;
            xtest::AnswerBoxAfterClickingItsOwner(g_desktop, program, "the stored tolerance's box", *main, *box, before,
                                                  faults);
        }
        // Any question of the import itself (the units) answered as it comes.
        for (int i = 0; i < 3 && !g_desktop.Find("bracket", pid); ++i) {
            before = g_desktop.Windows();
            auto next = xtest::WaitNewWindow(g_desktop, pid, before, 1500);
            if (!next) break;
            xtest::WaitButtons(g_desktop, *next);
            g_desktop.Key("Return");
            g_desktop.WaitGone(next->title, 3000, pid);
        }
        if (!g_desktop.WaitWindow("bracket", 10000, pid)) {
            faults.push_back("the drawing named on the command line was not imported after the box");
        } else {
            Pause(800);
            const auto w = g_desktop.Find("VORDA Importer", pid);
            const double drawn =
                w ? xtest::DrawnShare(g_desktop.Grab(), xtest::Rect{w->x + 4, w->y + 60, w->x + w->width - 4,
                                                                    w->y + w->height - 40})
                  : 0.0;
            if (drawn < 0.002) faults.push_back("the drawing is not drawn: its geometry was merged away");
        }
        if (!program.Running()) faults.push_back("the program ended");
        for (const std::string& f : faults) ADD_FAILURE() << f;
        if (!faults.empty()) {
            xtest::SavePng(g_desktop.Grab(), "import-stored-tolerance.png");
            ADD_FAILURE() << "log:\n" << program.Log();
        }
    }
    // The profile is left as the user wrote it.
    std::string now;
    if (std::FILE* f = std::fopen((root + "/win.ini").c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f)) now += buf;
        std::fclose(f);
    }
    EXPECT_NE(now.find("CoordTolerance=99999999"), std::string::npos) << now;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

TEST_F(ImportDesktop, FamilyCloseRequestsDuringTheSaveQuestionAreRefusedThenNoAndQuit) {
    // Close requests of family members stacked "Current File was
    // not saved" boxes, and answering them ended the importer in a crash.
    std::vector<std::string> faults;
    const double empty = Drawn();
    const auto first = OpenImportDialog();
    ASSERT_TRUE(first) << "Import > DXF opened nothing";
    ASSERT_TRUE(ImportThrough(*first, root_ + "/bracket.dxf")) << "the drawing was not imported";
    EXPECT_TRUE(xtest::WaitFor([&] { return Drawn() > empty + 0.002; }, 10000)) << "the drawing is not on the screen";

    // Another import over the unsaved drawing asks first.
    auto question = OpenImportDialog();
    ASSERT_TRUE(question) << "Import > DXF over an unsaved drawing asked nothing";
    Pause(400);
    if (std::getenv("DESKTOP_SHOTS")) xtest::SavePng(g_desktop.Grab(), "import-family-question.png");
    // Two family members start while it is up: each asks the importer to
    // close, is refused (the question is still being answered), and gives
    // way with no window of its own.
    for (int i = 0; i < 2; ++i) {
        xtest::Program member(g_desktop, PARTFETCH_PROGRAM, {},
                              {{"KORVEN_ROOT", root_}, {"XDG_RUNTIME_DIR", root_ + "/xdg"}},
                              root_ + "/member" + std::to_string(i) + ".log");
        // It says why it did not start and ends with 1.
        const int rc = member.Wait(20000);
        if (rc != 1 || member.Log().find("not started") == std::string::npos)
            faults.push_back("family member " + std::to_string(i + 1) + " did not give way: " + std::to_string(rc) + " " +
                             member.Log());
        if (g_desktop.Find("VORDA CAD/CAM", member.Pid())) faults.push_back("the family member opened its window");
        if (!program_->Running()) {
            faults.push_back("the importer ended on close request " + std::to_string(i + 1));
            break;
        }
        if (OwnBoxes() != 1)
            faults.push_back("after close request " + std::to_string(i + 1) + " the importer shows " +
                             std::to_string(OwnBoxes()) + " boxes, not its one question");
    }
    ASSERT_TRUE(program_->Running()) << program_->Log();
    // No: the drawing is let go and the import dialog comes; Esc ends it.
    const std::vector<xtest::TopWindow> before = g_desktop.Windows();
    const std::vector<xtest::Rect> buttons = xtest::WaitButtons(g_desktop, *question);
    ASSERT_GE(buttons.size(), 2u) << "no Yes and No in \"" << question->title << "\"";
    g_desktop.Click(buttons[1].CenterX(), buttons[1].CenterY());
    if (!xtest::WaitFor([&] {
            for (const xtest::TopWindow& w : g_desktop.Windows())
                if (w.id == question->id && w.mapped) return false;
            return true;
        }, 5000))
        faults.push_back("No left the question on the screen");
    if (const auto dlg = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000)) {
        g_desktop.Key("Escape");
        if (!xtest::WaitFor([&] { return OwnBoxes() == 0; }, 5000)) faults.push_back("Esc left the import dialog open");
    } else {
        faults.push_back("No brought no import dialog");
    }
    EXPECT_TRUE(program_->Running());
    // Quit: the manager's close request; the program ends by itself.
    g_desktop.Key("alt+F4");
    const int rc = program_->Wait(15000);
    if (rc != 0) {
        if (std::getenv("DESKTOP_SHOTS")) xtest::SavePng(g_desktop.Grab(), "import-family-quit.png");
        faults.push_back("the importer did not end cleanly on quit: " + std::to_string(rc));
    }
    for (const std::string& f : faults) ADD_FAILURE() << f;
    if (!faults.empty()) {
        xtest::SavePng(g_desktop.Grab(), "import-family.png");
        ADD_FAILURE() << "log:\n" << program_->Log();
    }
}

}  // namespace
