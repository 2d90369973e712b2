// The importer on a desktop as a user has it (Xvfb with openbox), driven by
// real X input only: a drawing imported through Import > DXF's dialog, each
// dialog a menu item opens answered each way it can be, the files-of-type
// list of the import dialog opened and closed with Esc, and the program
// still running with the drawing on the screen.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/testing/Desktop.h"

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
        main_ = g_desktop.WaitWindow("VORDA Importer", 20000, program_->Pid());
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
    std::string root_;
    std::unique_ptr<xtest::Program> program_;
    std::optional<xtest::TopWindow> main_;
};

TEST_F(ImportDesktop, ADrawingImportedThroughItsDialogAndEveryDialogAnsweredEachWay) {
    std::vector<std::string> faults;
    const xtest::DialogAnswers fileDialog{std::nullopt, -1, true, false};
    // Before a drawing: the import dialog (its Open needs a name) and About.
    xtest::AnswerDialog(g_desktop, *program_, "Import > DXF", {"alt+i", "x"}, faults, fileDialog);
    xtest::AnswerDialog(g_desktop, *program_, "Help > About", {"alt+h", "a"}, faults,
                        xtest::DialogAnswers{0, std::nullopt, true, true});
    ASSERT_TRUE(program_->Running()) << program_->Log();
    const double empty = Drawn();
    if (std::getenv("DESKTOP_SHOTS")) xtest::SavePng(g_desktop.Grab(), "import-empty.png");

    // The import dialog: its files-of-type list opened and closed with Esc
    // leaves the dialog; then the drawing's name and Return import it.
    std::vector<xtest::TopWindow> before = g_desktop.Windows();
    g_desktop.Key("alt+i");
    Pause(150);
    g_desktop.Key("x");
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
    g_desktop.Key("alt+i");
    Pause(150);
    g_desktop.Key("x");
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
        const std::vector<xtest::Rect> buttons = xtest::FindButtons(g_desktop.Grab(), *box);
        if (buttons.empty()) break;
        g_desktop.Click(buttons.front().CenterX(), buttons.front().CenterY());
        g_desktop.WaitGone(box->title, 3000, program_->Pid());
    }
    const bool imported = g_desktop.WaitWindow("bracket", 10000, program_->Pid()).has_value();
    if (!imported) xtest::SavePng(g_desktop.Grab(), "import-not-imported.png");
    ASSERT_TRUE(imported) << "the drawing was not imported";
    Pause(800);
    EXPECT_GT(Drawn(), empty + 0.002) << "the drawing is not on the screen";

    // With a drawing: the file dialogs, the blocks list, the print dialog
    // (its OK and Return print into the print folder) and About.
    xtest::AnswerDialog(g_desktop, *program_, "File > Save As", {"alt+f", "a"}, faults, fileDialog);
    xtest::AnswerDialog(g_desktop, *program_, "File > Load", {"alt+f", "l"}, faults, fileDialog);
    xtest::AnswerDialog(g_desktop, *program_, "Edit > Blocks List", {"alt+e", "b"}, faults,
                        xtest::DialogAnswers{0, std::nullopt, true, true});
    xtest::AnswerDialog(g_desktop, *program_, "Zoom > Print", {"alt+z", "r"}, faults);
    xtest::AnswerDialog(g_desktop, *program_, "Help > About", {"alt+h", "a"}, faults,
                        xtest::DialogAnswers{0, std::nullopt, true, true});
    EXPECT_TRUE(program_->Running());
    EXPECT_GT(Drawn(), empty + 0.002) << "the drawing is gone from the screen";
    // Two answers printed: the PDFs are in the print folder.
    int pdfs = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(root_ + "/print", ec)) pdfs += e.path().extension() == ".pdf";
    EXPECT_GE(pdfs, 1) << "Print's OK printed nothing";
    Report(faults);
}

}  // namespace
