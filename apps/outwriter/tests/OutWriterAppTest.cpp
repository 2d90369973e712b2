// The exporter program: command routing (each command once, accelerators,
// grayed commands), the question before an unexported drawing is dropped,
// the export dialog's checks, Esc during a drawing, and scripted runs of
// the program itself against the host's export.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/outwriter/tests/PartFixture.h"
#include "apps/outwriter/ui/ExportControlsDialog.h"
#include "apps/outwriter/ui/MainWindow.h"
#include "apps/outwriter/ui/OutWriterIds.h"
#include "apps/outwriter/ui/ScriptRunner.h"
#include "apps/outwriter/ui/ScriptState.h"
#include "apps/outwriter/ui/detail/ProgressPace.h"
#include "platform/core/Profile.h"
#include "platform/win/Afx.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/testing/AppLoop.h"

namespace outwriter_ui {
int OutWriterResourcesLinked();
}

using namespace outwriter_ui;

namespace {

win::CWinApp theApp("OutWriterTest");

namespace fs = std::filesystem;

const std::string kSource = std::getenv("SUITE_SOURCE_DIR") ? std::getenv("SUITE_SOURCE_DIR") : ".";
const std::string kPanel = kSource + "/samples/outwriter/panel.prt";

std::string ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

const char* kChannel =
    "Part { 3 2 0 0 0 0 0 1 1 0 0\n"
    "Flange { 1 0 0 0 1 0 0 0 1 0 1 Bend { 1.5707963267948966 0 0 1 0.5 } MultiLoop2d { Loop2d { 0 0 "
    "Line2d { 0 0 100 0 } Line2d { 100 0 0 50 } Line2d { 100 50 -100 0 } Line2d { 0 50 0 -50 } } } }\n"
    "Flange { 2 1 0 0 1 0 0 50 1 0 1 Bend { 1.5707963267948966 0 0 1 0.5 } MultiLoop2d { Loop2d { 0 0 "
    "Line2d { 0 0 100 0 } Line2d { 100 0 0 20 } Line2d { 100 20 -100 0 } Line2d { 0 20 0 -20 } } } }\n}\n";

struct Box {
    std::string caption, text;
};

class App : public ::testing::Test {
protected:
    void SetUp() override {
        OutWriterResourcesLinked();
        root = fs::temp_directory_path() / ("outwriter-app-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        ::setenv("KORVEN_ROOT", root.c_str(), 1);
        ExportControlsDialog::ForgetFolders();
        ChoosePartFile::ForgetFolder();
        channel = (root / "channel.3d").string();
        std::ofstream(channel) << kChannel;
        Script() = ScriptState{};
        Script().active = true;
        win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string& caption, UINT type) {
            boxes.push_back({caption, text});
            return (type & 0xF) == win::MB_OKCANCEL ? okCancelAnswer : static_cast<int>(win::IDOK);
        });
        frame = std::make_unique<CMainWindow>();
        ASSERT_TRUE(frame->Ready());
        theApp.m_pMainWnd = frame.get();
        Pump();
    }
    void TearDown() override {
        theApp.m_pMainWnd = nullptr;
        frame.reset();
        win::SetMessageBoxHook(nullptr);
        Script() = ScriptState{};
        ::unsetenv("KORVEN_ROOT");
        fs::remove_all(root);
    }
    static void Pump() { apploop::Pump(theApp); }
    void Menu(unsigned id) { apploop::Menu(theApp, frame->Handle(), id); }
    void LoadPart(const std::string& path) {
        Script().file = path;
        Menu(kCmdLoadPart);
    }
    bool Enabled(unsigned id) {
        const UINT s = win::GetMenuState(win::GetMenu(frame->Handle()), id, win::MF_BYCOMMAND);
        return !(s & (win::MF_GRAYED | win::MF_DISABLED));
    }
    ExportWindow& View() { return *frame->MainView(); }

    fs::path root;
    std::string channel;
    std::unique_ptr<CMainWindow> frame;
    std::vector<Box> boxes;
    int okCancelAnswer = win::IDOK;
};

TEST_F(App, WithoutADrawingOnlyTheLoadsAreEnabled) {
    for (unsigned id : {kCmdExport, kCmdInch, kCmdMetric, kCmdStop, kCmdIsometric, kCmdFront, kCmdTop, kCmdRight,
                        kCmdReverse, kCmdZoomAll, kCmdZoomIn, kCmdZoomOut, kCmdPan})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(kCmdLoadDrawing));
    EXPECT_TRUE(Enabled(kCmdLoadPart));
    EXPECT_FALSE(frame->ToolBar().IsButtonEnabled(kCmdExport));
    LoadPart(kPanel);
    ASSERT_TRUE(View().HasGeometry());
    EXPECT_TRUE(Enabled(kCmdExport));
    EXPECT_TRUE(frame->ToolBar().IsButtonEnabled(kCmdExport));
}

TEST_F(App, EveryCommandRunsOnceFromTheMenuTheToolBarOrAnAccelerator) {
    LoadPart(kPanel);
    ASSERT_TRUE(View().HasGeometry());
    int runs = frame->CommandRuns();
    // The menu bar.
    ASSERT_TRUE(win::SimulateMenuCommand(frame->Handle(), kCmdZoomAll));
    Pump();
    EXPECT_EQ(frame->CommandRuns(), runs + 1);
    // The tool bar.
    runs = frame->CommandRuns();
    ASSERT_TRUE(frame->ToolBar().ClickButton(kCmdZoomAll));
    Pump();
    EXPECT_EQ(frame->CommandRuns(), runs + 1);
    // Accelerators, Ctrl+E and Ctrl+M among them.
    struct Key {
        UINT vk;
        unsigned id;
    } keys[] = {{'A', kCmdZoomAll}, {'V', kCmdReverse}, {'E', kCmdExport}, {'M', kCmdLoadPart}};
    for (const Key& k : keys) {
        if (k.id == kCmdExport) Script().file = (root / "accel.dxf").string();
        if (k.id == kCmdLoadPart) Script().file = kPanel;
        win::SetFocus(frame->Handle());
        runs = frame->CommandRuns();
        win::SimulateKey(win::VK_CONTROL, true);
        win::SimulateKeyPress(k.vk);
        win::SimulateKey(win::VK_CONTROL, false);
        Pump();
        EXPECT_EQ(frame->CommandRuns(), runs + 1) << static_cast<char>(k.vk);
        EXPECT_EQ(View().Mode(), k.id);
    }
    EXPECT_TRUE(fs::exists(root / "accel.dxf")) << "Ctrl+E exported";
}

TEST_F(App, TheQuestionBeforeAnUnexportedDrawingIsDropped) {
    ::setenv("KORVEN_ROOT", root.c_str(), 1);
    win::WriteProfileString("Morvalen", "IGESPATH", root.string().c_str());
    LoadPart(kPanel);
    ASSERT_TRUE(View().HasGeometry());
    // Cancel: nothing changes.
    Script().answer = win::IDCANCEL;
    Script().file = channel;
    Menu(kCmdLoadDrawing);
    EXPECT_EQ(View().FilePath(), kPanel);
    EXPECT_EQ(View().IsExported(), 0);
    // Yes: the shown drawing is exported (to the proposed name in the IGES
    // folder) and the new file is not loaded.
    Script().answer = win::IDYES;
    Script().file = channel;
    Menu(kCmdLoadDrawing);
    EXPECT_EQ(View().FilePath(), kPanel);
    EXPECT_TRUE(fs::exists(root / "panel.igs"));
    EXPECT_EQ(View().IsExported(), 1);
    // After an export nothing is asked: the new file loads.
    Script().answer.reset();
    Script().file = channel;
    Menu(kCmdLoadDrawing);
    EXPECT_EQ(View().FilePath(), channel);
    EXPECT_EQ(View().IsExported(), 0);
    // No: the drawing is dropped and the part loads.
    Script().answer = win::IDNO;
    LoadPart(kPanel);
    EXPECT_EQ(View().FilePath(), kPanel);
    EXPECT_TRUE(View().HasGeometry());
    EXPECT_FALSE(Script().answer.has_value());
}

// No to the question, then the file's choice cancelled: the drawing stays,
// still not exported, nothing is exported unasked, and the next load asks
// again. An exported drawing, kept by a cancelled choice, is not exported
// again either.
TEST_F(App, NoThenACancelledChoiceKeepsTheDrawingAndExportsNothing) {
    ::setenv("KORVEN_ROOT", root.c_str(), 1);
    win::WriteProfileString("Morvalen", "IGESPATH", root.string().c_str());
    LoadPart(kPanel);
    ASSERT_TRUE(View().HasGeometry());
    for (const char* round : {"No, then cancelled", "asked again"}) {
        SCOPED_TRACE(round);
        Script().answer = win::IDNO;
        Script().file.reset();
        Menu(kCmdLoadDrawing);
        EXPECT_FALSE(Script().answer.has_value()) << "the question was not asked";
        EXPECT_EQ(View().FilePath(), kPanel);
        EXPECT_TRUE(View().HasGeometry());
        EXPECT_EQ(View().IsExported(), 0);
        EXPECT_FALSE(fs::exists(root / "panel.igs")) << "exported unasked";
    }
    // Exported, then a cancelled choice: no second export.
    Script().answer = win::IDYES;
    Script().file.reset();
    Menu(kCmdLoadDrawing);
    ASSERT_TRUE(fs::exists(root / "panel.igs"));
    ASSERT_EQ(View().IsExported(), 1);
    fs::remove(root / "panel.igs");
    Script().answer.reset();
    Script().file.reset();
    Menu(kCmdLoadDrawing);
    EXPECT_EQ(View().FilePath(), kPanel);
    EXPECT_TRUE(View().HasGeometry());
    EXPECT_FALSE(fs::exists(root / "panel.igs")) << "exported again unasked";
}

TEST_F(App, TheExportDialogChecksTheNameAndNeverTouchesARefusedFile) {
    LoadPart(kPanel);
    // Another kind's extension, a folder that does not exist: refused with
    // the invalid-name box, nothing created.
    for (const fs::path& p : {root / "out.txt", root / "missing" / "out.dxf"}) {
        boxes.clear();
        Script().file = p.string();
        Menu(kCmdExport);
        EXPECT_FALSE(View().LastExportOk()) << p;
        EXPECT_FALSE(fs::exists(p));
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, "Invalid file name, Please check the problem!");
    }
    // An existing file: the overwrite question; Cancel leaves it as it was.
    const fs::path existing = root / "old.dxf";
    std::ofstream(existing) << "keep me";
    okCancelAnswer = win::IDCANCEL;
    boxes.clear();
    Script().file = existing.string();
    Menu(kCmdExport);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().caption, "Exporter Warning");
    EXPECT_EQ(ReadFile(existing), "keep me");
    // OK replaces it with the drawing.
    okCancelAnswer = win::IDOK;
    Script().file = existing.string();
    Menu(kCmdExport);
    EXPECT_TRUE(View().LastExportOk());
    EXPECT_NE(ReadFile(existing), "keep me");
    // The kind's folder is remembered.
    EXPECT_EQ(ExportControlsDialog::LastFolder(1), root.string() + "/");
    // A loaded part proposes its name with the kind's extension.
    ExportControlsDialog dialog(frame.get(), kExportDialog, 1);
    dialog.SetDefaultFileName("BRACKET");
    EXPECT_EQ(dialog.FileName(), "BRACKET.dxf");
    dialog.SetDefaultFileName("BRACKET.prt");
    EXPECT_EQ(dialog.FileName(), "BRACKET.dxf");
}

// A click in the middle of a control, and the loop of the dialog run.
void ClickControl(win::HWND control) {
    win::RECT r;
    win::GetClientRect(control, &r);
    win::SimulateMouse(control, win::WM_LBUTTONDOWN, r.right / 2, r.bottom / 2, win::MK_LBUTTON);
    win::SimulateMouse(control, win::WM_LBUTTONUP, r.right / 2, r.bottom / 2);
    win::PumpPendingMessages();
}

TEST_F(App, TheExportDialogSavesAtTheFirstSaveAndKeepsTheNameBoxFocused) {
    // After a change of "Files of type" the first Save was
    // swallowed; after "Invalid file name" the focus left the name box.
    LoadPart(kPanel);
    ASSERT_TRUE(View().HasGeometry());
    for (const char* key : {"IGESPATH", "DXFPATH", "CADLPATH"})
        win::WriteProfileString("Morvalen", key, (root.string() + "/").c_str());
    std::ofstream(root / "notes.txt") << "not a drawing";
    Script().active = false;  // the dialog itself, driven below
    std::string nameAfterTypeChange;
    win::SetModalHook([&](win::HWND d) {
        const win::HWND name = win::GetDlgItem(d, win::edt1), combo = win::GetDlgItem(d, win::cmb1);
        // "Files of type": DXF, as the combo tells its dialog.
        win::SendMessage(combo, win::CB_SETCURSEL, 1, 0);
        win::SendMessage(d, win::WM_COMMAND, win::MAKEWPARAM(win::cmb1, win::CBN_SELCHANGE),
                         reinterpret_cast<win::LPARAM>(combo));
        nameAfterTypeChange = win::GetWindowTextString(name);
        ClickControl(win::GetDlgItem(d, win::IDOK));
        // Were that Save swallowed, this Cancel would end the dialog with
        // nothing written; after a working Save it finds no dialog.
        const win::HWND cancel = win::GetDlgItem(d, win::IDCANCEL);
        win::SimulateMouse(cancel, win::WM_LBUTTONDOWN, 5, 5, win::MK_LBUTTON);
        win::SimulateMouse(cancel, win::WM_LBUTTONUP, 5, 5);
    });
    Menu(kCmdExport);
    EXPECT_EQ(nameAfterTypeChange, "panel.dxf");
    EXPECT_TRUE(View().LastExportOk());
    EXPECT_TRUE(fs::exists(root / "panel.dxf"));

    // A file picked from the list with the wrong extension: refused, and the
    // next keys go to the name box.
    bool focusInName = false;
    std::string typed;
    boxes.clear();
    win::SetModalHook([&](win::HWND d) {
        const win::HWND name = win::GetDlgItem(d, win::edt1), list = win::GetDlgItem(d, win::lst1);
        win::SetWindowText(name, "*.txt");
        ClickControl(win::GetDlgItem(d, win::IDOK));
        int index = -1;
        const int n = static_cast<int>(win::SendMessage(list, win::LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n && index < 0; ++i) {
            char text[260] = {};
            win::SendMessage(list, win::LB_GETTEXT, static_cast<win::WPARAM>(i), reinterpret_cast<win::LPARAM>(text));
            if (std::string(text) == "notes.txt") index = i;
        }
        if (index < 0) {
            ADD_FAILURE() << "notes.txt is not listed (" << n << " entries)";
            ClickControl(win::GetDlgItem(d, win::IDCANCEL));
            return;
        }
        win::SendMessage(list, win::LB_SETTOPINDEX, static_cast<win::WPARAM>(index), 0);
        win::RECT item{};
        win::SendMessage(list, win::LB_GETITEMRECT, static_cast<win::WPARAM>(index), reinterpret_cast<win::LPARAM>(&item));
        win::SimulateMouse(list, win::WM_LBUTTONDOWN, item.left + 5, (item.top + item.bottom) / 2, win::MK_LBUTTON);
        win::SimulateMouse(list, win::WM_LBUTTONUP, item.left + 5, (item.top + item.bottom) / 2);
        win::PumpPendingMessages();
        ClickControl(win::GetDlgItem(d, win::IDOK));
        focusInName = win::GetFocus() == name;
        win::SetWindowText(name, "");
        win::SimulateText("typed.dxf");
        win::PumpPendingMessages();
        typed = win::GetWindowTextString(name);
        ClickControl(win::GetDlgItem(d, win::IDCANCEL));
    });
    Menu(kCmdExport);
    win::SetModalHook(nullptr);
    Script().active = true;
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Invalid file name, Please check the problem!");
    EXPECT_TRUE(focusInName);
    EXPECT_EQ(typed, "typed.dxf");
    EXPECT_FALSE(fs::exists(root / "typed.dxf"));
}

TEST_F(App, AnInterruptedExportIsAWholeFileUpToTheLastEntity) {
    // Alt+S during an export replaced the target with a cut file
    // and still said "Failed to allocate or access the output file".
    LoadPart(kPanel);
    ASSERT_TRUE(View().HasGeometry());
    const fs::path out = root / "panel.igs";
    std::ofstream(out) << "OLD CONTENT\n";
    boxes.clear();
    Script().file = out.string();
    win::PostMessage(frame->Handle(), win::WM_SYSKEYDOWN, 'S', 0);
    win::SendMessage(frame->Handle(), win::WM_COMMAND, win::MAKEWPARAM(kCmdExport, 0), 0);
    Pump();
    for (const Box& b : boxes) EXPECT_EQ(b.text.find("Failed to allocate"), std::string::npos) << b.text;
    EXPECT_TRUE(View().LastExportOk());
    // A whole IGES file: its last line is the terminate section.
    const std::string bytes = ReadFile(out);
    ASSERT_NE(bytes, "OLD CONTENT\n");
    const std::size_t lastLine = bytes.rfind('\n', bytes.size() >= 2 ? bytes.size() - 2 : 0);
    const std::string last = bytes.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
    ASSERT_GE(last.size(), 73u) << last;
    EXPECT_EQ(last[72], 'T') << last;
    // Stopped short of the drawing: the drop question still comes.
    EXPECT_FALSE(View().IsExported());
}

TEST_F(App, ZoomInAndPanFollowTheMouse) {
    // Zoom In and Pan did nothing with the mouse.
    LoadPart(kPanel);
    ASSERT_TRUE(View().HasGeometry());
    const int h = View().ClientArea().Top(), wd = View().ClientArea().Right();
    auto drag = [&](int x0, int y0, int x1, int y1) {
        win::PostMessage(View().Handle(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(x0, y0));
        win::PostMessage(View().Handle(), win::WM_MOUSEMOVE, win::MK_LBUTTON, win::MAKELPARAM((x0 + x1) / 2, (y0 + y1) / 2));
        win::PostMessage(View().Handle(), win::WM_MOUSEMOVE, win::MK_LBUTTON, win::MAKELPARAM(x1, y1));
        win::PostMessage(View().Handle(), win::WM_LBUTTONUP, 0, win::MAKELPARAM(x1, y1));
        Pump();
    };
    const Rect2d before = View().GetWorldWindow();
    Menu(kCmdZoomIn);
    drag(wd / 4, h / 4, wd / 2, h / 2);
    const Rect2d zoomed = View().GetWorldWindow();
    EXPECT_LT(zoomed.Width(), before.Width() * 0.75) << "the box zooms in";
    Menu(kCmdPan);
    const double x0 = View().ProjectPoint(Point3d(0, 0, 0)).x();
    drag(wd / 2, h / 2, wd / 2 + 100, h / 2);
    const Rect2d panned = View().GetWorldWindow();
    EXPECT_NEAR(panned.Width(), zoomed.Width(), 1e-6 * zoomed.Width());
    // The picture follows the mouse: a point of the part moves 100 pixels right.
    const double moved = View().ProjectPoint(Point3d(0, 0, 0)).x() - x0;
    EXPECT_NEAR(moved, 100 * zoomed.Width() / wd, 0.02 * zoomed.Width());
}

// How far the drawing of an arc strays from it, in pixels: the largest
// distance from a point of the arc (every half pixel along the middle 80 % of
// its sweep) to the nearest inked pixel. The arc as the view shows it (top
// view, a world point landing on the pixel nearest to it).
double ArcStray(ExportWindow& view, double cx, double cy, double r, double start, double sweep) {
    const double perPixel = view.PixelToWorldLength(1);
    const Rect2d w = view.GetWorldWindow();
    const int h = view.ClientArea().Top();
    const Point3d c = view.ProjectPoint(Point3d(cx, cy, 0));
    const double px = (c.x() - w.X1()) / perPixel, py = (c.y() - w.Y1()) / perPixel, R = r / perPixel;
    win::HDC dc = win::GetDC(view.Handle());
    double worst = 0;
    const int n = std::max(8, static_cast<int>(std::fabs(sweep) * R * 2));
    for (int k = 0; k <= n; ++k) {
        const double a = start + sweep * (0.1 + 0.8 * k / n);
        const double x = px + R * std::cos(a), y = py + R * std::sin(a);
        double nearest = 5;
        for (int i = static_cast<int>(x) - 4; i <= static_cast<int>(x) + 4; ++i)
            for (int j = static_cast<int>(y) - 4; j <= static_cast<int>(y) + 4; ++j) {
                const win::COLORREF col = win::GetPixel(dc, i, h - j);
                if (win::GetRValue(col) + win::GetGValue(col) + win::GetBValue(col) < 300)
                    nearest = std::min(nearest, std::hypot(i - x, j - y));
            }
        worst = std::max(worst, nearest);
    }
    win::ReleaseDC(view.Handle(), dc);
    return worst;
}

TEST_F(App, SmallArcsAreDrawnRoundAtTheViewsScale) {
    // Small holes were drawn as diamonds and a rounded rectangle's corners
    // cut off: an arc's chords were five pixels long at the scale rounded
    // down to whole pixels per unit. A plate with holes and rounded corners
    // of a few pixels, shown whole: the drawing follows every arc.
    const fs::path part = root / "holes.prt";
    owtest::WritePart(part, {{3, 0, 0, 0, {225, 135, 0}},
                             {1, 0, 20, 20, {2.5f}},
                             {1, 0, 40, 20, {3.5f}},
                             {1, 0, 65, 20, {6}},
                             {1, 0, 110, 30, {15}},
                             {20, 0, 60, 90, {60, 40, 0, 4}},
                             {20, 0, 150, 90, {60, 40, 0, 10}}});
    LoadPart(part.string());
    ASSERT_TRUE(View().HasGeometry());
    Pump();
    const double perPixel = View().PixelToWorldLength(1);
    struct Arc {
        double cx, cy, r, start, sweep;
    };
    const double q = M_PI / 2;
    const Arc arcs[] = {{20, 20, 2.5, 0, 2 * M_PI},      {40, 20, 3.5, 0, 2 * M_PI},
                        {65, 20, 6, 0, 2 * M_PI},        {110, 30, 15, 0, 2 * M_PI},
                        {60 + 26, 90 + 16, 4, 0, q},     {60 - 26, 90 + 16, 4, q, q},
                        {60 - 26, 90 - 16, 4, 2 * q, q}, {60 + 26, 90 - 16, 4, 3 * q, q},
                        {150 + 20, 90 + 10, 10, 0, q},   {150 - 20, 90 + 10, 10, q, q},
                        {150 - 20, 90 - 10, 10, 2 * q, q}, {150 + 20, 90 - 10, 10, 3 * q, q}};
    for (const Arc& a : arcs) {
        const double stray = ArcStray(View(), a.cx, a.cy, a.r, a.start, a.sweep);
        // The pixel grid alone leaves a smooth curve up to about a pixel from
        // its ink; a hole drawn as a diamond strays twice that.
        EXPECT_LE(stray, 1.5) << "arc at (" << a.cx << ", " << a.cy << ") of " << a.r / perPixel
                              << " pixels from " << a.start;
    }
}

TEST_F(App, LoadFailuresNameTheFileAndTheReason) {
    const fs::path bad = root / "bad.prt";
    std::ofstream(bad) << "not a part";
    boxes.clear();
    LoadPart(bad.string());
    EXPECT_FALSE(View().HasGeometry());
    EXPECT_TRUE(View().LastCommandFailed());
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find("bad.prt"), std::string::npos) << boxes.back().text;
    // A wireframe of an unknown kind.
    const fs::path imp = root / "bad.imp";
    std::ofstream(imp) << "9 0 0 0 1 1 1\n";
    boxes.clear();
    Script().file = imp.string();
    Menu(kCmdLoadDrawing);
    EXPECT_FALSE(View().HasGeometry());
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find("File is in the wrong format."), std::string::npos);
    EXPECT_NE(boxes.back().text.find("bad.imp"), std::string::npos);
}

// The progress line is drawn at a pace, not once a record: a wireframe of
// 30,000 lines loaded and exported draws it a few times, not 30,000.
TEST_F(App, ProgressOfALoadAndAnExportIsPaced) {
    const fs::path imp = root / "big.imp";
    {
        std::ofstream out(imp);
        for (int i = 0; i < 30000; ++i) out << "1 " << i % 173 << " " << i / 173 << " 0 0.5 0.25 0\n";
    }
    Script().file = imp.string();
    const long before = View().Prompt()->Shown();
    Menu(kCmdLoadDrawing);
    ASSERT_TRUE(View().HasGeometry());
    const long load = View().Prompt()->Shown() - before;
    EXPECT_GE(load, 1);
    EXPECT_LT(load, 1000);
    const fs::path out = root / "big.cdl";
    Script().file = out.string();
    const long loaded = View().Prompt()->Shown();
    Menu(kCmdExport);
    ASSERT_TRUE(View().LastExportOk());
    EXPECT_LT(View().Prompt()->Shown() - loaded, 1000);
}

TEST(ProgressPace, FirstAtOnceThenEveryFortyMilliseconds) {
    using namespace std::chrono;
    steady_clock::time_point now{};
    outwriter_ui::detail::ProgressPace pace([&] { return now; });
    const struct {
        int advanceMs;
        bool due;
    } steps[] = {{0, true}, {0, false}, {39, false}, {1, true}, {10, false}, {40, true}, {1000, true}, {39, false}};
    for (const auto& s : steps) {
        now += milliseconds(s.advanceMs);
        EXPECT_EQ(pace.Due(), s.due) << duration_cast<milliseconds>(now.time_since_epoch()).count();
    }
}

// Alt+S during a load ends it without a word (it said "File is in
// the wrong format"), for a wireframe and for a .3d part alike.
TEST_F(App, AltSStopsALoadSilently) {
    const fs::path imp = root / "lines.imp";
    {
        std::ofstream f(imp);
        for (int i = 0; i < 50; ++i) f << "1 " << i << " 0 0 1 1 0\n";
    }
    for (const std::string& file : {imp.string(), channel}) {
        boxes.clear();
        Script().file = file;
        win::PostMessage(frame->Handle(), win::WM_SYSKEYDOWN, 'S', 0);
        win::SendMessage(frame->Handle(), win::WM_COMMAND, win::MAKEWPARAM(kCmdLoadDrawing, 0), 0);
        Pump();
        for (const Box& b : boxes) ADD_FAILURE() << file << ": " << b.caption << ": " << b.text;
        EXPECT_FALSE(View().HasGeometry()) << file;
    }
    // Unstopped, the same files load.
    for (const std::string& file : {imp.string(), channel}) {
        boxes.clear();
        Script().file = file;
        Menu(kCmdLoadDrawing);
        EXPECT_TRUE(View().HasGeometry()) << file;
    }
}

// A random or empty text part said "File is in the wrong format."
// twice in its box; it says it once, with the file.
TEST_F(App, AWrongTextPartIsSaidOnce) {
    const std::string wrong = "File is in the wrong format.";
    for (const char* name : {"random.3d", "empty.3d"}) {
        SCOPED_TRACE(name);
        const fs::path p = root / name;
        std::ofstream out(p, std::ios::binary);
        if (std::string(name) == "random.3d")
            for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 2654435761u) >> 13));
        out.close();
        boxes.clear();
        Script().file = p.string();
        Menu(kCmdLoadDrawing);
        EXPECT_FALSE(View().HasGeometry());
        ASSERT_EQ(boxes.size(), 1u);
        const std::string& t = boxes[0].text;
        const std::size_t first = t.find(wrong);
        ASSERT_NE(first, std::string::npos) << t;
        EXPECT_EQ(t.find(wrong, first + 1), std::string::npos) << t;
        EXPECT_NE(t.find(name), std::string::npos) << t;
    }
}

TEST_F(App, EscStopsADrawing) {
    Script().file = channel;
    Script().folded = 1;
    Script().thickness = 1;
    Menu(kCmdLoadDrawing);
    ASSERT_TRUE(View().HasGeometry());
    win::PostMessage(View().Handle(), win::WM_KEYDOWN, win::VK_ESCAPE, 0);
    View().DrawDrawing();
    EXPECT_TRUE(View().LastDrawingStopped());
    EXPECT_EQ(View().Prompt()->Message(), kStrDisplayCancelled);
    View().DrawDrawing();
    EXPECT_FALSE(View().LastDrawingStopped());
}

// ---- the program ---------------------------------------------------------------

int RunProgram(const std::vector<std::string>& args, const fs::path& root, std::string* err = nullptr) {
    std::string cmd = "KORVEN_ROOT='" + root.string() + "' QT_QPA_PLATFORM=offscreen";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " 2>'" + (root / "stderr.txt").string() + "' >/dev/null";
    const int status = std::system(cmd.c_str());
    if (err) *err = ReadFile(root / "stderr.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Everything but the lines that carry the date (the start and global
// sections' second global record).
std::string WithoutDate(const std::string& iges) {
    std::istringstream in(iges);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.size() < 73 || line[72] != 'G') out += line + "\n";
    return out;
}

TEST(Program, AScriptedExportGivesTheBytesOfTheHostsExport) {
    const fs::path root = fs::temp_directory_path() / ("outwriter-run-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path script = root / "run.txt";
    std::ofstream(script) << "load-part " << kPanel << "\n"
                          << "export " << (root / "a.igs").string() << "\n"
                          << "export " << (root / "a.cdl").string() << "\n"
                          << "view iso\nzoom-all\n"
                          << "screenshot " << (root / "a.png").string() << "\n"
                          << "quit\n"
                          << "export " << (root / "never.igs").string() << "\n";
    std::string err;
    ASSERT_EQ(RunProgram({OUTWRITER_PROGRAM, "--script", script.string()}, root, &err), 0) << err;
    ASSERT_EQ(RunProgram({HOST_PROGRAM, "export-drawing", kPanel, (root / "b.igs").string()}, root), 0);
    ASSERT_EQ(RunProgram({HOST_PROGRAM, "export-drawing", kPanel, (root / "b.cdl").string()}, root), 0);
    EXPECT_EQ(ReadFile(root / "a.cdl"), ReadFile(root / "b.cdl"));
    EXPECT_EQ(WithoutDate(ReadFile(root / "a.igs")), WithoutDate(ReadFile(root / "b.igs")));
    EXPECT_FALSE(WithoutDate(ReadFile(root / "a.igs")).empty());
    EXPECT_FALSE(fs::exists(root / "never.igs")) << "nothing runs after quit";
    const std::string png = ReadFile(root / "a.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");

    // A text part, and a script whose command fails ends with 1.
    const fs::path part = root / "c.3d";
    std::ofstream(part) << kChannel;
    std::ofstream(script) << "load-file " << part.string() << " folded thickness\n"
                          << "export " << (root / "c.dxf").string() << "\n"
                          << "load-part " << (root / "missing.prt").string() << "\n";
    ASSERT_EQ(RunProgram({OUTWRITER_PROGRAM, "--script", script.string()}, root, &err), 1);
    EXPECT_NE(err.find("missing.prt"), std::string::npos) << err;
    ASSERT_EQ(RunProgram({HOST_PROGRAM, "export-drawing", part.string(), (root / "d.dxf").string(), "--folded", "--thickness"},
                  root),
              0);
    EXPECT_EQ(ReadFile(root / "c.dxf"), ReadFile(root / "d.dxf"));
    fs::remove_all(root);
}

TEST(Program, APartOnTheCommandLineIsLoadedAtStart) {
    // The .prt given on the command line was ignored.
    const fs::path root = fs::temp_directory_path() / ("outwriter-arg-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path script = root / "s.script";
    std::ofstream(script) << "export " << (root / "arg.igs").string() << "\nquit\n";
    std::string err;
    EXPECT_EQ(RunProgram({OUTWRITER_PROGRAM, kPanel, "--script", script.string()}, root, &err), 0) << err;
    EXPECT_TRUE(fs::exists(root / "arg.igs")) << err;
    // A part that is not there: said, and the program goes on without it.
    std::ofstream(script) << "export " << (root / "none.igs").string() << "\nquit\n";
    EXPECT_EQ(RunProgram({OUTWRITER_PROGRAM, (root / "missing.prt").string(), "--script", script.string()}, root, &err), 1);
    EXPECT_FALSE(fs::exists(root / "none.igs"));
    fs::remove_all(root);
}

}  // namespace
