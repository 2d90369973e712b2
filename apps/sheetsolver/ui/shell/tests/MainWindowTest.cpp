// The main frame headless: its layout, the menu tiers after a load, the
// command road of accelerators and tool-bar buttons, and closing with an
// unsaved part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/files/PartFiles.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/ui/shell/CommandTable.h"
#include "apps/sheetsolver/ui/shell/FrameMenus.h"
#include "apps/sheetsolver/ui/shell/MainWindow.h"
#include "apps/sheetsolver/ui/shell/SheetSolverApp.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/window/PromptWind.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/ui/shell/HelpContext.h"
#include "platform/win/Dialog.h"
#include "platform/win/Help.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "platform/win/testing/AppLoop.h"
#include "platform/win/testing/DialogScript.h"

#include <QImage>

namespace {

using namespace shell;

SheetSolverApp theApp;

const std::string kSource = std::getenv("SUITE_SOURCE_DIR") ? std::getenv("SUITE_SOURCE_DIR") : ".";

struct Frame : ::testing::Test {
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("shell-frame-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "sys");
        std::filesystem::create_directories(root / "tmp");
        // The check tables where PCHECK_PATH points, so the part checker is there.
        for (const char* t : {"pcerror.dat", "pctable1.dat", "pctable2.dat"})
            std::filesystem::copy_file(kSource + "/apps/sheetsolver/checking/data/" + t, root / "sys" / t);
        ::setenv("KORVEN_ROOT", root.c_str(), 1);
        {
            std::ofstream ini(root / "win.ini");
            ini << "[Morvalen]\nFONTPATH=" << kSource << "/lib/strokefont/data/\nPCHECK_PATH=" << (root / "sys").string()
                << "/\nTMP=" << (root / "tmp").string() << "/\n";
        }
        win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string&, unsigned) {
            messages.push_back(text);
            return answer;
        });
        SetToleranceSet(&tolerances);
        frame = std::make_unique<CMainWindow>(&tolerances);
        theApp.m_pMainWnd = frame.get();
        theApp.PumpWaiting();
    }
    void TearDown() override {
        theApp.m_pMainWnd = nullptr;
        frame.reset();
        win::SetMessageBoxHook(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // A copy in the test's folder: a save beside the part stays out of the sources.
    bool Load(const char* sample) {
        std::error_code ec;
        std::filesystem::copy_file(kSource + "/samples/sheetsolver/" + sample, root / sample,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        return frame->OpenPath((root / sample).string());
    }
    unsigned State(unsigned id) const { return win::GetMenuState(frame->FrameMenu(), id, win::MF_BYCOMMAND); }
    bool Grayed(unsigned id) const { return (State(id) & (win::MF_GRAYED | win::MF_DISABLED)) != 0; }

    std::filesystem::path root;
    ToleranceSet tolerances{1e-15, 1e-15, 1e-15, 1e-15, 1e-15};
    std::unique_ptr<CMainWindow> frame;
    std::vector<std::string> messages;
    int answer = win::IDOK;
};

TEST_F(Frame, StartsWithToolBarStatusLineAndGraphicsWindowLaidOut) {
    win::CToolBar& bar = frame->ToolBar();
    ASSERT_EQ(bar.GetCount(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(bar.GetItemID(i), kToolbarButtons[static_cast<std::size_t>(i)]);
    EXPECT_EQ(std::string(bar.GetToolTipText(1320)), "Zoom In ");
    EXPECT_EQ(std::string(bar.GetToolTipText(14082)), "Restart Dudevu ");

    // Without PCDEBUG the dump items are gone; Delete Selection starts grayed.
    EXPECT_EQ(State(14009), static_cast<unsigned>(-1));
    EXPECT_EQ(State(14029), static_cast<unsigned>(-1));
    EXPECT_TRUE(Grayed(14031));

    char caption[64] = {};
    win::GetWindowText(frame->Handle(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Plianta");
    // The frame had no icon.
    EXPECT_TRUE(frame->Created());
    EXPECT_NE(frame->GetIcon(TRUE), nullptr);

    // The graphics window fills the client area between the status line
    // (twice the height of an "A") and the tool bar.
    frame->Paint(PaintEvent(0, 0, 0, 0));
    const int s = 2 * frame->GetTextExtent("A").Height();
    win::RECT bar_r, client, g;
    win::GetWindowRect(bar.GetSafeHwnd(), &bar_r);
    win::GetClientRect(frame->Handle(), &client);
    win::GetWindowRect(frame->Graphics()->Handle(), &g);
    EXPECT_EQ(g.right - g.left, client.right);
    EXPECT_EQ(g.bottom - g.top, client.bottom - s - (bar_r.bottom - bar_r.top));
    EXPECT_EQ(frame->StatusLine()->Size().Height(), s);
}

TEST_F(Frame, MenuTiersFollowTheLoadedPart) {
    // Nothing loaded: both tiers gray, the always tier enabled.
    EXPECT_TRUE(Grayed(14023));
    EXPECT_TRUE(Grayed(1310));
    EXPECT_FALSE(Grayed(14003));
    frame->EnableMenus();
    EXPECT_FALSE(frame->ToolBar().IsButtonEnabled(14023));

    // A wireframe without flanges: the element tier only.
    ASSERT_TRUE(Load("hat.imp"));
    EXPECT_FALSE(Grayed(14023));
    EXPECT_FALSE(Grayed(1310));
    EXPECT_TRUE(Grayed(14037));
    EXPECT_TRUE(Grayed(14082));
    frame->EnableMenus();
    for (std::uint16_t id : kToolbarButtons)
        EXPECT_EQ(frame->ToolBar().IsButtonEnabled(id) != FALSE, !Grayed(id)) << id;

    char caption[64] = {};
    win::GetWindowText(frame->Handle(), caption, sizeof caption);
    EXPECT_EQ(std::string(caption), "Plianta :: " + frame->Files()->Name());
}

TEST_F(Frame, AcceleratorsAndButtonsReachHandleCommandOnce) {
    ASSERT_TRUE(Load("hat.imp"));
    // Every item enabled, so that no button is disabled.
    EnableFrameMenus(frame->FrameMenu(), true, true);
    frame->EnableMenus();
    EnableFrameMenus(frame->FrameMenu(), true, true);
    win::EnableMenuItem(frame->FrameMenu(), 14031, win::MF_BYCOMMAND | win::MF_ENABLED);  // as with a selection
    frame->ToolBar().OnUpdateCmdUI(frame.get(), FALSE);
    answer = win::IDCANCEL;  // every question and dialog declined
    win::SetFocus(frame->Handle());
    for (const Accelerator& a : kAccelerators) {
        // Dialog-opening and loading commands would wait: count them only.
        if (a.command == 14001 || a.command == 14003 || a.command == 14074) continue;
        const int before = frame->CommandCount(a.command);
        win::SimulateKey(win::VK_CONTROL, true);
        win::SimulateKey(static_cast<unsigned>(a.key), true);
        win::SimulateKey(static_cast<unsigned>(a.key), false);
        win::SimulateKey(win::VK_CONTROL, false);
        theApp.PumpWaiting();
        EXPECT_EQ(frame->CommandCount(a.command), before + 1) << "Ctrl+" << a.key;
        frame->Graphics()->Command(0);  // disarm whatever was armed
    }
    for (std::uint16_t id : kToolbarButtons) {
        if (id == 14001 || id == 14003 || id == 14005 || id == 14036 || id == 14051) continue;  // dialogs
        const int before = frame->CommandCount(id);
        EXPECT_TRUE(frame->ToolBar().ClickButton(id)) << id;
        theApp.PumpWaiting();
        EXPECT_EQ(frame->CommandCount(id), before + 1) << id;
        frame->Graphics()->Command(0);
    }
}

TEST_F(Frame, CloseWithAnUnsavedCheckedPartAsksAndCancelVetoes) {
    ASSERT_TRUE(Load("hat.imp"));
    EXPECT_TRUE(frame->ConfirmDiscard()) << "a fresh load needs no saving";
    EXPECT_TRUE(messages.empty());
    frame->Model()->SetChangeLevels(3, 3);
    answer = win::IDCANCEL;
    EXPECT_FALSE(frame->CanClose());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Current part was not saved"), std::string::npos);
    answer = win::IDNO;
    EXPECT_TRUE(frame->ConfirmDiscard());
}

// The rows of ink in a picture: for each band of rows holding dark pixels,
// the rightmost dark column.
std::vector<int> InkBands(const QImage& img) {
    std::vector<int> bands;
    bool inBand = false;
    for (int y = 0; y < img.height(); ++y) {
        int right = -1;
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 100) right = x;
        if (right >= 0 && !inBand) bands.push_back(right);
        if (right >= 0) bands.back() = std::max(bands.back(), right);
        inBand = right >= 0;
    }
    return bands;
}

// Seen through this question: the box lost the "\n" of its text
// and read "Current part was not saved!! Do / you want to save your part?".
TEST_F(Frame, TheUnsavedPartQuestionShowsItsTwoLines) {
    ASSERT_TRUE(Load("hat.imp"));
    frame->Model()->SetChangeLevels(3, 3);
    win::SetMessageBoxHook(nullptr);  // the question itself, as the user sees it
    const std::string shot = (root / "question.png").string();
    bool asked = false;
    dialogscript::WhenRunning([&](win::HWND box) {
        asked = true;
        dialogscript::Pump();
        const win::HWND text = win::GetDlgItem(box, 0xFFFF);
        ASSERT_NE(text, nullptr);
        char shown[128] = {};
        win::GetWindowText(text, shown, sizeof shown);
        EXPECT_STREQ(shown, "Current part was not saved!!\nDo you want to save your part?");
        EXPECT_TRUE(win::SaveWindowImage(text, shot));
        dialogscript::Click(box, win::IDCANCEL);
    });
    win::PostMessage(frame->Handle(), win::WM_CLOSE, 0, 0);
    apploop::Pump(theApp);
    win::SetModalHook(nullptr);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(win::IsWindow(frame->Handle())) << "Cancel keeps the program open";
    // Two lines, broken where the text breaks: the first, "...saved!!", is
    // the shorter one. Lost, the first line would run on into "Do".
    const std::vector<int> bands = InkBands(QImage(QString::fromStdString(shot)));
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_LT(bands[0], bands[1]);
}

// The About box showed no icon; it shows the program's icon 1000
// at its top left, beside the texts.
TEST_F(Frame, TheAboutBoxShowsTheProgramIcon) {
    const std::string shot = (root / "about.png").string();
    win::RECT icon{10, 10, 30, 30};
    bool shown = false;
    dialogscript::WhenRunning([&](win::HWND box) {
        shown = true;
        dialogscript::Pump();
        win::MapDialogRect(box, &icon);
        EXPECT_TRUE(win::SaveWindowImage(box, shot));
        dialogscript::Click(box, win::IDOK);
    });
    frame->HandleCommand(CommandEvent(0, 1304));
    apploop::Pump(theApp);
    win::SetModalHook(nullptr);
    ASSERT_TRUE(shown);
    const QImage img(QString::fromStdString(shot));
    ASSERT_FALSE(img.isNull());
    // The window image has the frame's client origin at its own origin or a
    // little inside it: the icon area is searched with a margin.
    long blue = 0;
    for (int y = std::max(0, static_cast<int>(icon.top) - 4); y < std::min(img.height(), static_cast<int>(icon.bottom) + 30); ++y)
        for (int x = std::max(0, static_cast<int>(icon.left) - 4); x < std::min(img.width(), static_cast<int>(icon.right) + 8); ++x) {
            const QRgb p = img.pixel(x, y);
            blue += qBlue(p) > 90 && qRed(p) < 60 && qGreen(p) < 60;
        }
    EXPECT_GT(blue, 40) << "no icon in the About box";
}

// After a failed or empty load the last part's picture stayed on
// screen while the menus said there was no part; the window is emptied.
TEST_F(Frame, AFailedOrEmptyLoadLeavesNoPictureOfTheLastPart) {
    const std::string shot = (root / "view.png").string();
    auto inked = [&] {
        apploop::Pump(theApp);
        EXPECT_TRUE(win::SaveWindowImage(frame->Graphics()->Handle(), shot));
        const QImage img(QString::fromStdString(shot));
        long n = 0;
        if (img.isNull()) return n;
        const QRgb background = img.pixel(img.width() / 2, 2);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != background;
        return n;
    };
    {
        std::ofstream(root / "empty.imp").flush();
        std::ofstream(root / "random.imp") << "x7 y 9 ## not a record\n";
    }
    for (const char* next : {"empty.imp", "random.imp"}) {
        SCOPED_TRACE(next);
        ASSERT_TRUE(Load("hat.imp"));
        const long before = inked();
        ASSERT_GT(before, 500) << "the part is drawn";
        frame->OpenPath((root / next).string());
        EXPECT_LT(inked(), before / 20) << "the last part's picture is gone";
    }
}

TEST_F(Frame, NoAutomaticSaveIsReportedWithoutTheSaveQuestion) {
    ASSERT_TRUE(Load("hat.imp"));
    frame->Model()->SetChangeLevels(3, 3);
    frame->HandleCommand(CommandEvent(0, 14077));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "No automatic save had been performed. Model cannot be loaded!");
}

TEST_F(Frame, EscWhileLoadingAsksAndNoGoesOn) {
    AbortPrompt* prompt = frame->Abort();
    answer = win::IDNO;
    EXPECT_EQ(prompt->Confirm(3, 1), 0);
    answer = win::IDYES;
    EXPECT_EQ(prompt->Confirm(2, 1), 1);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Are you sure you want to stop Loading a new part?");
    EXPECT_EQ(messages[1], "Are you sure you want to stop Dudevuing your part?");
    EXPECT_EQ(prompt->Confirm(7, 1), 1);  // other kinds stop without asking
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(Frame, TheAutomaticSaveLoadsAndLaterSavesGoElsewhere) {
    // PCHECK_PATH without its closing separator still finds AUTOSAVE.MDL.
    {
        std::ofstream ini(root / "win.ini");
        ini << "[Morvalen]\nFONTPATH=" << kSource << "/lib/strokefont/data/\nPCHECK_PATH=" << (root / "sys").string()
            << "\nTMP=" << (root / "tmp").string() << "\n";
    }
    // An image as the program writes it: with the part checker's block.
    ASSERT_TRUE(Load("hat.imp"));
    ASSERT_EQ(frame->Files()->SaveModel((root / "sys" / "AUTOSAVE.MDL").string()), 1);
    frame->HandleCommand(CommandEvent(0, 14077));
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_TRUE(frame->Model()->ModelDb()->HasRecords(1));
    EXPECT_EQ(frame->Files()->CurrentFormat(), sheetfiles::PartFiles::kModelImage);
    EXPECT_EQ(frame->Files()->Path(), (root / "tmp").string() + "/" + frame->Files()->Name() + ".mdl");
    EXPECT_FALSE(Grayed(1310)) << "the menus follow the load";
}

TEST_F(Frame, HelpOpensAtTheContextOfTheLastCommand) {
    {
        std::ofstream ini(root / "win.ini", std::ios::app);
        ini << "APPPATH=" << root.string() << "\n";
    }
    std::ofstream(root / "pl.html") << "<html></html>";
    std::vector<std::pair<unsigned, std::uintptr_t>> shown;
    std::string file;
    win::SetHelpViewer([&](const std::string& f, unsigned command, std::uintptr_t data) {
        file = f;
        shown.emplace_back(command, data);
    });
    frame->HandleCommand(CommandEvent(0, 14007));
    EXPECT_TRUE(ShowContextHelp(frame.get(), KeyEvent(0, 112, 1, 0)));
    frame->HandleCommand(CommandEvent(0, 14074));  // Help Index: the contents
    frame->HandleCommand(CommandEvent(0, 1315));
    EXPECT_TRUE(ShowContextHelp(frame.get(), KeyEvent(0, 112, 1, 0)));
    EXPECT_FALSE(ShowContextHelp(frame.get(), KeyEvent(0, 113, 1, 0)));
    win::SetHelpViewer(nullptr);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(file, (root / "pl.html").string());
    EXPECT_EQ(shown[0], std::make_pair(static_cast<unsigned>(win::HELP_CONTEXT), std::uintptr_t{14007}));
    EXPECT_EQ(shown[1].first, static_cast<unsigned>(win::HELP_CONTENTS));
    EXPECT_EQ(shown[2], std::make_pair(static_cast<unsigned>(win::HELP_CONTEXT), std::uintptr_t{1315}));
}

// Help Index did nothing and said nothing without a help file.
TEST_F(Frame, HelpIndexSaysWhenNoHelpFileIsInstalled) {
    {
        std::ofstream ini(root / "win.ini", std::ios::app);
        ini << "APPPATH=" << (root / "nohelp").string() << "\n";
    }
    int shown = 0;
    win::SetHelpViewer([&](const std::string&, unsigned, std::uintptr_t) { ++shown; });
    messages.clear();
    win::SendMessage(frame->Handle(), win::WM_COMMAND, win::MAKEWPARAM(14074, 0), 0);
    win::SetHelpViewer(nullptr);
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("No help file is installed", 0), 0u) << messages[0];
}

TEST_F(Frame, ClosingWhileTheFlatWindowIsActiveClosesOnlyThatWindow) {
    ASSERT_TRUE(Load("hat.imp"));
    frame->HandleCommand(CommandEvent(0, 14014));
    ASSERT_NE(frame->Graphics()->FlatWorkWindow(), nullptr);
    EXPECT_FALSE(frame->CanClose());
    EXPECT_EQ(frame->Graphics()->FlatWorkWindow(), nullptr);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(frame->CanClose());
}

// Pixels of a window's client area that differ from its corner's colour,
// on a grid of every other pixel. Read as they are, with no paint message
// dispatched first: what a window shows without waiting for the display to
// ask for a paint.
int DrawnPixels(win::HWND h) {
    win::RECT r;
    win::GetClientRect(h, &r);
    const win::HDC dc = win::GetDC(h);
    const win::COLORREF back = win::GetPixel(dc, r.right - 2, r.bottom - 2);
    int n = 0;
    for (int y = 0; y < r.bottom; y += 2)
        for (int x = 0; x < r.right; x += 2) n += win::GetPixel(dc, x, y) != back;
    win::ReleaseDC(h, dc);
    return n;
}

TEST_F(Frame, ExportToCadCamWritesThePartAndEnablesItsWindow) {
    std::filesystem::copy_file(kSource + "/samples/parts/angle_bracket.3d", root / "angle_bracket.3d");
    ASSERT_TRUE(frame->OpenPath((root / "angle_bracket.3d").string()));
    EXPECT_TRUE(Grayed(14068));
    win::SendMessage(frame->Handle(), win::WM_COMMAND, win::MAKEWPARAM(14014, 0), 0);
    ASSERT_NE(frame->Graphics()->FlatWorkWindow(), nullptr);
    EXPECT_GT(DrawnPixels(frame->Graphics()->FlatWorkWindow()->Handle()), 100) << "the pattern as the window opens";
    win::RECT flatBefore;
    win::GetWindowRect(frame->Graphics()->FlatWorkWindow()->Handle(), &flatBefore);
    const std::string out = (root / "bracket.prt").string();
    win::SetModalHook([&](win::HWND dialog) {
        win::SetModalHook(nullptr);
        win::SetDlgItemText(dialog, win::edt1, out.c_str());
        win::SimulateKeyPress(win::VK_RETURN);
    });
    answer = win::IDYES;
    win::SendMessage(frame->Handle(), win::WM_COMMAND, win::MAKEWPARAM(14036, 0), 0);
    win::SetModalHook(nullptr);
    EXPECT_TRUE(std::filesystem::exists(out));
    ASSERT_FALSE(Grayed(14068)) << (messages.empty() ? "" : messages.back());
    // The export shows its pattern in the CAD/CAM window; 14068 toggles it.
    ASSERT_NE(frame->Graphics()->CamWorkWindow(), nullptr);
    EXPECT_EQ(frame->Graphics()->CamWorkWindow()->DisplayMode(), 2);
    EXPECT_TRUE(frame->Graphics()->CamWorkWindow()->Database()->HasRecords(1));
    // The CAD/CAM window opens with its pattern drawn, left of the flat
    // window already on the right edge, which stays there.
    const win::HWND cam = frame->Graphics()->CamWorkWindow()->Handle();
    const win::HWND flat = frame->Graphics()->FlatWorkWindow()->Handle();
    EXPECT_GT(DrawnPixels(cam), 100) << "the pattern is drawn as the window opens";
    apploop::Pump(theApp);
    EXPECT_GT(DrawnPixels(cam), 100) << "and stays drawn";
    win::RECT camRect, flatRect;
    win::GetWindowRect(cam, &camRect);
    win::GetWindowRect(flat, &flatRect);
    EXPECT_LE(camRect.right, flatRect.left + 1) << "the CAD/CAM window stands left of the flat window";
    EXPECT_EQ(flatRect.left, flatBefore.left) << "the flat window stays where it was";
    frame->Document()->SetActiveWindow(frame->Graphics(), 1);
    frame->HandleCommand(CommandEvent(0, 14068));
    EXPECT_EQ(frame->Graphics()->CamWorkWindow(), nullptr);
    frame->HandleCommand(CommandEvent(0, 14068));
    ASSERT_NE(frame->Graphics()->CamWorkWindow(), nullptr);
    // A load grays it again.
    ASSERT_TRUE(Load("hat.imp"));
    EXPECT_TRUE(Grayed(14068));
    EXPECT_EQ(frame->Graphics()->CamWorkWindow(), nullptr);
}

}  // namespace
