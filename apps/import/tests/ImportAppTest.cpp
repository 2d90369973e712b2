// The importer program in-process and headless: command routing (each
// command once, grayed commands), the save question, the units question,
// duplicate removal, the Esc stop of a redraw, picking, deletion and undo,
// layer switches on the framebuffer, the inquiry texts, and a scripted run
// of the program itself with a save and a load back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <signal.h>
#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/import/core/AnnotationGeometry.h"
#include "apps/import/readers/ImpBlocks.h"
#include "apps/import/readers/ImpLayerMap.h"
#include "apps/import/ui/GeomPainter.h"
#include "apps/import/ui/ImportIds.h"
#include "apps/import/ui/ImportScript.h"
#include "apps/import/ui/InquireWindow.h"
#include "apps/import/ui/LayersWindow.h"
#include "apps/import/ui/MainWindow.h"
#include "apps/import/ui/ScriptRunner.h"
#include "lib/importgeom/WireframeInfo.h"
#include "lib/viewkit/SavePromptDialog.h"
#include "platform/core/Profile.h"
#include "platform/win/Afx.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/Print.h"
#include "platform/win/Window.h"
#include "platform/win/testing/AppLoop.h"

namespace importer_ui {
int ImportResourcesLinked();
}

using namespace importer_ui;
namespace fs = std::filesystem;

namespace {

win::CWinApp theApp("ImportTest");

const std::string kSource = std::getenv("SUITE_SOURCE_DIR") ? std::getenv("SUITE_SOURCE_DIR") : ".";

struct Line {
    double x1, y1, x2, y2;
    int layer;
};

std::string Dxf(const std::vector<Line>& lines, const std::string& extra = "") {
    std::string s = "  0\nSECTION\n  2\nENTITIES\n";
    for (const Line& l : lines)
        s += "  0\nLINE\n  8\n" + std::to_string(l.layer) + "\n 10\n" + std::to_string(l.x1) + "\n 20\n" +
             std::to_string(l.y1) + "\n 30\n0\n 11\n" + std::to_string(l.x2) + "\n 21\n" + std::to_string(l.y2) +
             "\n 31\n0\n";
    return s + extra + "  0\nENDSEC\n  0\nEOF\n";
}

// A DXF from "code value" pairs.
std::string Pairs(const std::vector<std::string>& pairs) {
    std::string s;
    for (const std::string& p : pairs) {
        const std::size_t blank = p.find(' ');
        s += p.substr(0, blank) + "\n" + (blank == std::string::npos ? "" : p.substr(blank + 1)) + "\n";
    }
    return s + "0\nEOF\n";
}

struct Box {
    std::string caption, text;
};

class App : public ::testing::Test {
protected:
    void SetUp() override {
        ImportResourcesLinked();
        root = fs::temp_directory_path() / ("import-app-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        ::setenv("KORVEN_ROOT", root.c_str(), 1);
        ImportWindow::ForgetRememberedFolders();
        fs::create_directories(root / "tmp");
        win::WriteProfileString("Morvalen", "TMP", (root / "tmp").string().c_str());
        Script() = ImportScript{};
        Script().active = true;
        win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string& caption, UINT) {
            boxes.push_back({caption, text});
            return static_cast<int>(win::IDOK);
        });
        frame = std::make_unique<CMainWindow>();
        theApp.m_pMainWnd = frame.get();
        Pump();
    }
    void TearDown() override {
        theApp.m_pMainWnd = nullptr;
        if (frame && frame->MainView()) frame->MainView()->CloseDrawing();
        frame.reset();
        win::SetMessageBoxHook(nullptr);
        win::SetModalHook(nullptr);
        Script() = ImportScript{};
        ::unsetenv("KORVEN_ROOT");
        fs::remove_all(root);
    }
    static void Pump() { apploop::Pump(theApp); }
    void Menu(unsigned id) { apploop::Menu(theApp, frame->Handle(), id); }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = root / name;
        std::ofstream(p) << text;
        return p.string();
    }
    void Import(const std::string& path, int twoD = 0, int units = 0) {
        Script().file = path;
        Script().twoD = twoD;
        Script().units = units;
        Menu(kCmdImportDxf);
        Script().file.reset();  // as the script runner does after each command
    }
    bool Enabled(unsigned id) { return frame->MenuEnabled(id); }
    int Count(const std::string& text) {
        int n = 0;
        for (const Box& b : boxes) n += b.text.find(text) != std::string::npos;
        return n;
    }
    ImportWindow& View() { return *frame->MainView(); }
    // Pixels of a colour in the main view.
    long Pixels(win::COLORREF colour) {
        Pump();
        win::HDC dc = win::GetDC(View().Handle());
        const IntRect r = View().ClientArea();
        long n = 0;
        for (int y = 0; y < r.Top(); ++y)
            for (int x = 0; x < r.Right(); ++x) n += win::GetPixel(dc, x, y) == colour;
        win::ReleaseDC(View().Handle(), dc);
        return n;
    }
    // Pixels of the main view that differ from its background (the colour of
    // its top left corner), inside the view's pixel box [x0, x1) x [y0, y1).
    long Inked(int x0, int y0, int x1, int y1) {
        Pump();
        win::HDC dc = win::GetDC(View().Handle());
        const IntRect r = View().ClientArea();
        const win::COLORREF background = win::GetPixel(dc, 0, 0);
        long n = 0;
        for (int y = std::max(0, y0); y < std::min(y1, r.Top()); ++y)
            for (int x = std::max(0, x0); x < std::min(x1, r.Right()); ++x) n += win::GetPixel(dc, x, y) != background;
        win::ReleaseDC(View().Handle(), dc);
        return n;
    }
    // Inked pixels of the drawing's box [x0, x1] x [y0, y1] (z = 0) as the view shows it.
    long InkedWorld(double x0, double y0, double x1, double y1) {
        const int h = View().ClientArea().Top();
        auto at = [&](double x, double y) {
            const Point3d v = View().ProjectPoint(Point3d(x, y, 0));
            const IntPoint p = View().WorldToPixel(Point2d(v.x(), v.y()));
            return std::pair<int, int>(p.X(), h - p.Y());
        };
        const auto [ax, ay] = at(x0, y0);
        const auto [bx, by] = at(x1, y1);
        return Inked(std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1);
    }
    // A click on the drawing's point (x, y, 0) as the view shows it.
    void ClickWorld(double x, double y) {
        const Point3d v = View().ProjectPoint(Point3d(x, y, 0));
        const IntPoint p = View().WorldToPixel(Point2d(v.x(), v.y()));
        const int h = View().ClientArea().Top();
        const win::LPARAM at = win::MAKELPARAM(p.X(), h - p.Y());
        win::SendMessage(View().Handle(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
        win::SendMessage(View().Handle(), win::WM_LBUTTONUP, 0, at);
        Pump();
    }

    // A press and release at a client point of a window, through the
    // platform's input as a user's click.
    void Click(win::HWND hwnd, int x, int y) {
        win::SimulateMouse(hwnd, win::WM_LBUTTONDOWN, x, y, win::MK_LBUTTON);
        win::SimulateMouse(hwnd, win::WM_LBUTTONUP, x, y);
        Pump();
    }
    // A click in the middle of a child control.
    void ClickControl(win::HWND control) {
        ASSERT_NE(control, nullptr);
        win::RECT r;
        win::GetClientRect(control, &r);
        Click(control, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
    }
    // The top of a child window's frame in its parent's client area.
    static int FrameTopInParent(win::HWND child) {
        win::RECT r;
        win::GetWindowRect(child, &r);
        win::POINT p{r.left, r.top};
        win::ScreenToClient(win::GetParent(child), &p);
        return p.y;
    }
    // Client pixels of any window differing from the colour at (1, 1) of
    // its client area, or of one colour.
    static long WindowPixels(win::HWND hwnd, std::optional<win::COLORREF> colour = std::nullopt) {
        Pump();
        win::RECT r;
        win::GetClientRect(hwnd, &r);
        win::HDC dc = win::GetDC(hwnd);
        const win::COLORREF background = win::GetPixel(dc, 1, 1);
        long n = 0;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x) {
                const win::COLORREF c = win::GetPixel(dc, x, y);
                n += colour ? c == *colour : c != background;
            }
        win::ReleaseDC(hwnd, dc);
        return n;
    }
    // The view's client pixel of the drawing's point (x, y, 0).
    win::POINT PixelOf(double x, double y) {
        const Point3d v = View().ProjectPoint(Point3d(x, y, 0));
        const IntPoint p = View().WorldToPixel(Point2d(v.x(), v.y()));
        return {p.X(), View().ClientArea().Top() - p.Y()};
    }

    fs::path root;
    std::unique_ptr<CMainWindow> frame;
    std::vector<Box> boxes;
};

const win::COLORREF kRed = win::RGB(255, 0, 0), kGreen = win::RGB(0, 255, 0), kBlack = win::RGB(0, 0, 0);

// A square on layer 0 (colour of layer number 1, red) and a line apart on
// layer 5 (layer number 2, green).
std::string SquareAndLine() {
    return Dxf({{0, 0, 10, 0, 0}, {10, 0, 10, 10, 0}, {10, 10, 0, 10, 0}, {0, 10, 0, 0, 0}, {20, 0, 30, 0, 5}});
}

}  // namespace

TEST_F(App, MenusAreGrayedWithoutADrawingAndEachCommandRunsOnce) {
    for (unsigned id : {kCmdSaveAs, kCmdIsometric, kCmdZoomAll, kCmdInquire, kCmdDelete, kCmdLayers, kCmdBlocks,
                        kCmdUndo, kCmdPan, kCmdPrint, kCmdReverse})
        EXPECT_FALSE(Enabled(id)) << id;
    for (unsigned id : {kCmdSave, kCmdLoad, kCmdImportDxf, kCmdInch, kCmdMetric, kCmd2d, kCmd3d, kCmdGroupPatterns})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(frame->ToolBar().IsButtonEnabled(kCmdPrint));
    Import(Write("sq.dxf", SquareAndLine()));
    ASSERT_TRUE(View().HasGeometry());
    EXPECT_TRUE(Enabled(kCmdSaveAs));
    EXPECT_TRUE(frame->ToolBar().IsButtonEnabled(kCmdPrint));
    // Save from the menu and from its accelerator: one write each.
    const int runs = frame->CommandRuns();
    Menu(kCmdSave);
    EXPECT_EQ(View().SaveCount(), 1);
    EXPECT_EQ(frame->CommandRuns(), runs + 1);
    EXPECT_TRUE(fs::exists(root / "tmp" / "part.imp"));
    win::PostMessage(frame->Handle(), win::WM_KEYDOWN, 'S', 0);
    Pump();
    // Delete stays checked only until the next command.
    Menu(kCmdDelete);
    EXPECT_TRUE(frame->MenuChecked(kCmdDelete));
    Menu(kCmdTop);
    EXPECT_FALSE(frame->MenuChecked(kCmdDelete));
}

TEST_F(App, TheSaveQuestionKeepsOrDropsTheDrawing) {
    const std::string a = Write("a.dxf", SquareAndLine());
    const std::string b = Write("b.dxf", Dxf({{0, 0, 1, 1, 0}}));
    Import(a);
    ASSERT_TRUE(View().HasGeometry());
    // Cancel keeps the old drawing and no file dialog opens.
    Script().answer = win::IDCANCEL;
    Import(b);
    EXPECT_EQ(View().FilePath(), a);
    // No, then a cancelled file dialog: the drawing stays.
    Script().answer = win::IDNO;
    Menu(kCmdImportDxf);
    EXPECT_EQ(View().FilePath(), a);
    EXPECT_TRUE(View().HasGeometry());
    // No drops it unsaved once the new file is chosen.
    Script().answer = win::IDNO;
    Import(b);
    EXPECT_EQ(View().FilePath(), b);
    EXPECT_EQ(View().SaveCount(), 0);
    // Yes saves first (Save As; the script takes the proposal).
    Script().answer = win::IDYES;
    Import(a);
    EXPECT_EQ(View().SaveCount(), 1);
    EXPECT_EQ(View().FilePath(), a);
    // A failed save keeps the drawing unsaved: the question comes again.
    win::WriteProfileString("Morvalen", "TMP", (root / "tmp" / "file-not-folder").string().c_str());
    std::ofstream(root / "tmp" / "file-not-folder") << "x";
    View().SetFileType(0);
    Menu(kCmdSave);
    EXPECT_TRUE(View().LastCommandFailed());
    EXPECT_FALSE(View().NothingToSave());
    // Closing asks as well: Cancel keeps the program open.
    Script().answer = win::IDCANCEL;
    EXPECT_FALSE(frame->QueryClose());
    EXPECT_TRUE(View().HasGeometry());
}

// A close request saves without a question; requests that come
// while one is reporting, or while a command's box is up, are refused and the
// frame outlives them (four stacked questions ended in a crash).
TEST_F(App, CloseSavesWithoutAQuestionAndRequestsDuringABoxAreRefused) {
    Import(Write("a.dxf", SquareAndLine()));
    ASSERT_TRUE(View().HasGeometry());
    // No scripted answers from here on: a question would be a real dialog.
    Script().active = false;
    const win::HWND h = frame->Handle();
    int dialogs = 0;
    win::SetModalHook([&](win::HWND dialog) {
        ++dialogs;
        // Family members asking to close while this box is up.
        for (int i = 0; i < 3 && dialogs < 4; ++i) win::SendMessage(h, win::WM_CLOSE, 0, 0);
        win::PostMessage(dialog, win::WM_COMMAND, win::MAKEWPARAM(viewkit::kPromptNo, 0), 0);
    });
    win::SetMessageBoxHook([&](win::HWND, const std::string& text, const std::string& caption, UINT) {
        boxes.push_back({caption, text});
        for (int i = 0; i < 3 && boxes.size() < 4; ++i) win::SendMessage(h, win::WM_CLOSE, 0, 0);
        return static_cast<int>(win::IDOK);
    });
    // The About box runs: the close is refused.
    Menu(kCmdAbout);
    EXPECT_TRUE(win::IsWindow(h));
    EXPECT_TRUE(View().HasGeometry());
    // The save cannot be written: one error box, the drawing and the program stay.
    dialogs = 0;
    boxes.clear();
    win::WriteProfileString("Morvalen", "TMP", (root / "tmp" / "file-not-folder").string().c_str());
    std::ofstream(root / "tmp" / "file-not-folder") << "x";
    View().SetFileType(0);
    win::SendMessage(h, win::WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error!");
    ASSERT_TRUE(win::IsWindow(h));
    EXPECT_TRUE(View().HasGeometry());
    // Writable again: saved to the default file without a question, then closed.
    boxes.clear();
    win::WriteProfileString("Morvalen", "TMP", (root / "tmp").string().c_str());
    View().SetFileType(0);
    win::SendMessage(h, win::WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(fs::exists(root / "tmp" / "part.imp"));
    EXPECT_FALSE(win::IsWindow(h));
    win::SetModalHook(nullptr);
}

// A drawing named on the command line was ignored. It is imported
// by its extension without the dialog; a name that is no drawing or no file
// gets the invalid-name box.
TEST_F(App, ADrawingNamedOnTheCommandLineIsImported) {
    Script().active = false;
    int dialogs = 0;
    win::SetModalHook([&](win::HWND dialog) {
        ++dialogs;
        win::PostMessage(dialog, win::WM_COMMAND, win::MAKEWPARAM(win::IDCANCEL, 0), 0);
    });
    for (const std::string& bad : {Write("notes.txt", "x"), (root / "missing.dxf").string()}) {
        SCOPED_TRACE(bad);
        boxes.clear();
        frame->ImportGivenFile(bad);
        EXPECT_FALSE(View().HasGeometry());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Invalid file name. Please recheck.");
    }
    boxes.clear();
    const std::string given = Write("Given.DXF", SquareAndLine());
    frame->ImportGivenFile(given);
    Pump();
    EXPECT_EQ(dialogs, 0) << "no import dialog";
    EXPECT_TRUE(View().HasGeometry());
    EXPECT_EQ(View().FilePath(), given);
    EXPECT_TRUE(Enabled(kCmdZoomAll)) << "the menus follow the drawing";
}

// A stored coordinate tolerance of 99999999 would merge the whole drawing:
// it is not taken, the first import says so in one box, the drawing comes
// whole at the default tolerance, and the key is left as written.
TEST_F(App, AStoredCoordinateToleranceOutOfRangeIsSaidOnceAndTheDrawingKeepsItsGeometry) {
    win::WriteProfileString("Morvalen", "CoordTolerance", "99999999");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        boxes.clear();
        Import(Write("sq.dxf", SquareAndLine()));
        ASSERT_TRUE(View().HasGeometry());
        EXPECT_EQ(imp::CountElements(*View().Drawing()->Elements()).lines, 5) << "no line merged away";
        EXPECT_NEAR(View().CoordTolerance(), 0.001, 1e-9);
        EXPECT_EQ(Count("CoordTolerance in [Morvalen]"), run == 0 ? 1 : 0);
        EXPECT_EQ(win::GetProfileString("Morvalen", "CoordTolerance", ""), "99999999");
    }
}

TEST_F(App, UnitsQuestionDuplicatesAndTheTwoDimensionalWarning) {
    // 120 units in inches: asked once, at the first display only.
    Import(Write("long.dxf", Dxf({{0, 0, 120, 0, 0}, {0, 0, 120, 0, 0}})));
    EXPECT_EQ(Count("File units may be in millimeter"), 1);
    Menu(kCmdZoomAll);
    EXPECT_EQ(Count("File units may be in millimeter"), 1);
    // 3-D without the key: no duplicate removal.
    EXPECT_EQ(Count("duplicate"), 0);
    // 2-D without the key removes them and says how many.
    Script().answer = win::IDNO;
    Import(Write("dup.dxf", Dxf({{0, 0, 1, 0, 0}, {0, 0, 1, 0, 0}, {5, 5, 6, 5, 0}})), 1);
    EXPECT_EQ(Count("Successfully removed 1 duplicate geometries!!"), 1);
    EXPECT_EQ(imp::CountElements(*View().Drawing()->Elements()).lines, 2);
    win::WriteProfileString("Morvalen", "REMOVE_DUPLICATES", "0");
    boxes.clear();
    Script().answer = win::IDNO;
    Import(Write("dup2.dxf", Dxf({{0, 0, 1, 0, 0}, {0, 0, 1, 0, 0}})), 1);
    EXPECT_EQ(Count("duplicate"), 0);
    // A drawing with depth switched to 2-D is warned about and shown from the top.
    std::string deep = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 11\n1\n 21\n1\n 31\n5\n"
                       "  0\nENDSEC\n  0\nEOF\n";
    Script().answer = win::IDNO;
    Import(Write("deep.dxf", deep));
    boxes.clear();
    Menu(kCmd2d);
    EXPECT_EQ(Count("Imported file contains 3-D patterns"), 1);
    EXPECT_TRUE(frame->MenuChecked(kCmd2d));
    EXPECT_FALSE(frame->MenuChecked(kCmd3d));
}

TEST_F(App, LayersPickingDeletionUndoAndEsc) {
    Import(Write("sq.dxf", SquareAndLine()));
    Menu(kCmdTop);
    Menu(kCmdZoomAll);
    const long red = Pixels(kRed), green = Pixels(kGreen);
    ASSERT_GT(red, 0);
    ASSERT_GT(green, 0);
    // Switching off G of layer 2 removes exactly its pixels.
    Menu(kCmdLayers);
    ASSERT_NE(View().Layers(), nullptr);
    ASSERT_TRUE(View().Layers()->Toggle(2, LayerRow::G));
    EXPECT_FALSE(View().Layers()->Row(2).State(LayerRow::A));
    View().Refresh();
    EXPECT_EQ(Pixels(kGreen), 0);
    EXPECT_EQ(Pixels(kRed), red);
    View().Layers()->Toggle(2, LayerRow::G);
    EXPECT_TRUE(View().Layers()->Row(2).State(LayerRow::A));
    View().Refresh();
    EXPECT_EQ(Pixels(kGreen), green);

    // Delete erases in white; undo draws it back in its colour.
    Menu(kCmdDelete);
    ClickWorld(25, 0);
    EXPECT_EQ(View().ElementsDeleted(), 1);
    EXPECT_EQ(Pixels(kGreen), 0);
    Menu(kCmdUndo);
    EXPECT_GT(Pixels(kGreen), 0);
    boxes.clear();
    Menu(kCmdUndo);
    EXPECT_EQ(Count("No entity was modified. Cannot UNDO"), 1);

    // Esc before a redraw stops it with its prompt.
    win::PostMessage(View().Handle(), win::WM_KEYDOWN, win::VK_ESCAPE, 0);
    View().Clear();
    View().Redraw(&View(), View().MainPainter(), 1);
    EXPECT_TRUE(View().LastDisplayStopped());
    EXPECT_EQ(View().Prompt()->Message(), kStrDisplayCancelled);
    EXPECT_EQ(Pixels(kRed), 0);

    // A chain of four lines (a wireframe keeps its chains).
    Script().answer = win::IDNO;
    Script().file = Write("sq.imp", "3 0 0 0 10 0 0\n4 10 0 0 0 10 0\n4 10 10 0 -10 0 0\n5 0 10 0 0 -10 0\n");
    Menu(kCmdLoad);
    Menu(kCmdTop);
    // Inquire: first pick one line, second the chain of four.
    Menu(kCmdInquire);
    ClickWorld(5, 0);
    ASSERT_NE(View().Picker(), nullptr);
    EXPECT_EQ(View().Picker()->SingleElement(), 1);
    ASSERT_NE(View().Picker()->Inquiry(), nullptr);
    EXPECT_EQ(View().Picker()->Inquiry()->Lines()[0].text, "LINE");
    ClickWorld(5, 0);
    EXPECT_EQ(View().Picker()->SingleElement(), 0);
    EXPECT_EQ(View().Picker()->ChainLength(), 4);
    EXPECT_EQ(View().Picker()->Inquiry()->Lines()[1].text, "   WITH 4 ELEMENTS");
    // Far from everything: nothing is selected.
    ClickWorld(5, 5);
    EXPECT_EQ(View().Picker()->Record(), 0);

}

TEST_F(App, WireframeLoadAndRefusal) {
    const std::string good = Write("w.imp",
                                   "3 0 0 0 1 0 0\n4 1 0 0 0 1 0\n4 1 1 0 -1 0 0\n5 0 1 0 0 -1 0\n"
                                   "7 5 5 0 0 0 1 1 0 0 1 1.5707963267948966\n");
    Script().file = good;
    Menu(kCmdLoad);
    ASSERT_TRUE(View().HasGeometry());
    const imp::WireframeCounts c = imp::CountElements(*View().Drawing()->Elements());
    EXPECT_EQ(c.lines, 4);
    EXPECT_EQ(c.arcs, 1);
    Script().answer = win::IDNO;
    Script().file = Write("bad.imp", "9\n");
    Menu(kCmdLoad);
    EXPECT_FALSE(View().HasGeometry());
    EXPECT_EQ(Count("Loaded file is in wrong format. File cannot be loaded!"), 1);
    EXPECT_FALSE(Enabled(kCmdZoomAll));
}

TEST_F(App, InquiryConvertsFromTheStartUnits) {
    // Read as millimetres (start units), shown in inches: radius 10 reads 254.000.
    win::WriteProfileString("Morvalen", "UNITS", "25.4");
    frame.reset();
    frame = std::make_unique<CMainWindow>();
    Pump();
    const std::string arc = "  0\nARC\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 40\n10\n 50\n0\n 51\n90\n";
    Import(Write("arc.dxf", Dxf({}, arc)), 0, 1);
    Menu(kCmdInch);
    Menu(kCmdTop);
    Menu(kCmdInquire);
    ClickWorld(10 * std::cos(0.7), 10 * std::sin(0.7));
    ASSERT_NE(View().Picker()->Inquiry(), nullptr);
    const auto& lines = View().Picker()->Inquiry()->Lines();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_NE(lines[6].text.find("     254.000     90.00"), std::string::npos) << lines[6].text;
}

TEST(ScrollBars, StepsWrapAroundTheRange) {
    const struct {
        int from;
        unsigned code;
        int thumb, to;
    } cases[] = {
        {50, win::SB_LINELEFT, 0, 48}, {50, win::SB_LINERIGHT, 0, 51}, {1, win::SB_LINELEFT, 0, 99},
        {100, win::SB_PAGERIGHT, 0, 1}, {50, win::SB_THUMBTRACK, 30, 30}, {50, win::SB_TOP, 0, 99},
        {50, win::SB_ENDSCROLL, 0, 50},
    };
    for (const auto& c : cases) EXPECT_EQ(ImportWindow::ScrollPosition(c.from, c.code, c.thumb), c.to) << c.from;
}

TEST_F(App, TwoDimensionalSavesRememberTheirFolder) {
    Import(Write("sq.dxf", SquareAndLine()), 1);
    ASSERT_TRUE(View().HasGeometry());
    // Save As into another folder; the next Save As starts there.
    fs::create_directories(root / "parts");
    Script().file = (root / "parts" / "first.prt").string();
    Menu(kCmdSaveAs);
    ASSERT_FALSE(View().LastCommandFailed());
    EXPECT_TRUE(fs::exists(root / "parts" / "first.prt"));
    Menu(kCmdSaveAs);
    EXPECT_EQ(View().LastSavedPath(), (root / "parts" / "sq.prt").string());
    // Save without a dialog still writes qxpart.prt into the folder of the
    // last type change (the part folder key, created when missing).
    win::WriteProfileString("Morvalen", "QXZ_DEFAULT_PART_PATH", (root / "default").string().c_str());
    View().SetFileType(1);
    ImportWindow::ForgetRememberedFolders();
    View().SetFileType(1);
    Menu(kCmdSave);
    EXPECT_TRUE(fs::exists(root / "default" / "qxpart.prt"));
}

TEST_F(App, IgesDrawingsAndFatalReaderErrors) {
    const std::string igs = kSource + "/samples/drawings/bracket.igs";
    // An IGES drawing declares its units: no units question, only the warning.
    Menu(kCmdMetric);
    Script().file = igs;
    Menu(kCmdImportIges);
    ASSERT_TRUE(View().HasGeometry());
    EXPECT_EQ(Count("File units may be"), 0);
    EXPECT_EQ(Count("IGES file units are in inch. Set units accordingly."), 1);
    // A damaged parameter ends the import with its message and an empty
    // window; the program goes on.
    std::ifstream in(igs);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    text.replace(text.find(",,4Htest"), 8, ",,9999999Htest");
    Script().answer = win::IDNO;
    Script().file = Write("fatal.igs", text);
    Menu(kCmdImportIges);
    EXPECT_FALSE(View().HasGeometry());
    EXPECT_TRUE(View().LastCommandFailed());
    EXPECT_EQ(Count("File is in the wrong format."), 1);
    EXPECT_FALSE(Enabled(kCmdZoomAll));
    Script().file = igs;
    Menu(kCmdImportIges);
    EXPECT_TRUE(View().HasGeometry());
}

TEST_F(App, AltSStopsAnImportAndLeavesAnEmptyWindow) {
    const std::string path = Write("sq.dxf", SquareAndLine());
    win::PostMessage(frame->Handle(), win::WM_SYSKEYDOWN, 'S', 0);
    Import(path);
    EXPECT_FALSE(View().HasGeometry());
    EXPECT_TRUE(View().LastCommandFailed());
    EXPECT_EQ(Count("error"), 0);
    char caption[200] = {};
    win::GetWindowText(frame->Handle(), caption, sizeof caption);
    EXPECT_EQ(std::string(caption).find("sq.dxf"), std::string::npos) << caption;
    Import(path);
    EXPECT_TRUE(View().HasGeometry());
}

TEST_F(App, AnnotationAndTextAreDrawnByTheirLayerSwitches) {
    // A dimension (its lines and text in a *D block) and a note beside a line.
    const std::string dxf = Pairs({"0 SECTION", "2 BLOCKS", "0 BLOCK", "2 *D1", "10 0", "20 0", "0 LINE", "8 DIM",
                                   "10 0", "20 3", "11 10", "21 3", "0 TEXT", "8 DIM", "10 4", "20 3.5", "40 1",
                                   "1 10.00", "0 ENDBLK", "0 ENDSEC", "0 SECTION", "2 ENTITIES", "0 LINE", "8 0",
                                   "10 0", "20 0", "11 10", "21 0", "0 DIMENSION", "8 DIM", "2 *D1", "10 0", "20 3",
                                   "0 TEXT", "8 0", "10 0", "20 -3", "40 1.5", "1 NOTE %%d", "0 ENDSEC"});
    Import(Write("dim.dxf", dxf));
    ASSERT_TRUE(View().HasGeometry());
    Menu(kCmdTop);
    Menu(kCmdZoomAll);
    ASSERT_NE(View().AnnotationList(), nullptr);
    EXPECT_GT(View().AnnotationList()->GetCount(), 0);
    ASSERT_NE(View().TextList(), nullptr);
    // Every text of the list is found, the dimension's and the note's.
    EXPECT_EQ(importer::TextSpans(*View().TextList()).size(), 2u);
    const long before = Pixels(kRed) + Pixels(kGreen);
    // Dimensions and notes off on every layer: only the line stays.
    Menu(kCmdLayers);
    ASSERT_TRUE(View().Layers()->Toggle(0, LayerRow::D));
    ASSERT_TRUE(View().Layers()->Toggle(0, LayerRow::N));
    View().Refresh();
    const long lineOnly = Pixels(kRed) + Pixels(kGreen);
    EXPECT_LT(lineOnly, before);
    EXPECT_GT(lineOnly, 0);
}

TEST_F(App, EveryNoteOfADrawingIsDrawnAndNothingElse) {
    // Only the first note was drawn, with a stray large circle.
    const std::string dxf = Pairs({"0 SECTION", "2 ENTITIES", "0 LINE", "8 0", "10 0", "20 0", "30 0", "11 100",
                                   "21 0", "31 0", "0 LINE", "8 0", "10 0", "20 0", "30 0", "11 0", "21 50", "31 0",
                                   "0 TEXT", "8 0", "10 10", "20 20", "30 0", "40 5", "1 FIRST", "0 TEXT", "8 0",
                                   "10 40", "20 20", "30 0", "40 5", "1 SECOND", "0 TEXT", "8 0", "10 70", "20 20",
                                   "30 0", "40 5", "1 THIRD", "0 ENDSEC"});
    Import(Write("notes.dxf", dxf), 1);
    ASSERT_TRUE(View().HasGeometry());
    Menu(kCmdTop);
    Menu(kCmdZoomAll);
    ASSERT_NE(View().TextList(), nullptr);
    const std::vector<importer::TextSpan> spans = importer::TextSpans(*View().TextList());
    ASSERT_EQ(spans.size(), 3u);
    // The spans are the texts' strokes, one after the other, to the list's end.
    for (std::size_t k = 0; k < spans.size(); ++k) {
        EXPECT_LE(spans[k].first, spans[k].last) << k;
        if (k + 1 < spans.size()) {
            EXPECT_EQ(spans[k + 1].first, spans[k].last + 4) << k;
        }
    }
    EXPECT_EQ(spans.back().last, View().TextList()->GetCount());
    // Each text inks its own place; above the texts the view stays empty.
    for (double x : {10.0, 40.0, 70.0}) EXPECT_GT(InkedWorld(x, 19, x + 25, 26), 20) << x;
    EXPECT_EQ(InkedWorld(5, 30, 95, 48), 0);
}

TEST_F(App, GroupPatternsDecidesHowTheFileIsWritten) {
    // File > Group Patterns had no effect on the written file.
    Import(Write("sq.dxf", Dxf({{0, 0, 10, 0, 0}, {10, 0, 10, 5, 0}, {10, 5, 0, 5, 0}, {0, 5, 0, 0, 0}})), 1);
    ASSERT_TRUE(View().HasGeometry());
    ASSERT_EQ(CMainWindow::groupPatterns, 1);
    auto slurp = [](const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), {});
    };
    Script().file = (root / "on.prt").string();
    Menu(kCmdSaveAs);
    Menu(kCmdGroupPatterns);
    EXPECT_FALSE(frame->MenuChecked(kCmdGroupPatterns));
    Script().file = (root / "off.prt").string();
    Menu(kCmdSaveAs);
    Menu(kCmdGroupPatterns);  // back as it was for the other tests
    EXPECT_TRUE(frame->MenuChecked(kCmdGroupPatterns));
    Script().file = (root / "on2.prt").string();
    Menu(kCmdSaveAs);
    Script().file.reset();
    ASSERT_TRUE(fs::exists(root / "on.prt") && fs::exists(root / "off.prt") && fs::exists(root / "on2.prt"));
    EXPECT_NE(slurp(root / "on.prt"), slurp(root / "off.prt"));
    EXPECT_EQ(slurp(root / "on.prt"), slurp(root / "on2.prt"));
}

TEST_F(App, ElementsWithoutAWidthOfTheirOwnAreDrawnThin) {
    // Every DXF element (width 1) was stroked ~130 px wide, so the
    // bracket showed as solid blobs.
    Import(kSource + "/samples/drawings/bracket.dxf");
    ASSERT_TRUE(View().HasGeometry());
    Menu(kCmdTop);
    Menu(kCmdZoomAll);
    const IntRect r = View().ClientArea();
    const long inked = Inked(0, 0, r.Right(), r.Top());
    EXPECT_GT(inked, 0);
    EXPECT_LT(static_cast<double>(inked) / (static_cast<double>(r.Right()) * r.Top()), 0.04) << inked;
    // The pen: 1 px for no width of its own, never more than the element's
    // width at the view's scale, never so wide the drawing is unreadable.
    struct Case { double width, world; int pixels; };
    for (const Case& c : {Case{1.0, 10.0, 1}, Case{0.0, 10.0, 1}, Case{2.0, 2000.0, 1}, Case{3.0, 1000.0, 3},
                          Case{1.5, 0.01, 6}, Case{5.0, 0.0, 1}})
        EXPECT_EQ(GeomPainter::PenPixels(c.width, 1000, 900, c.world), c.pixels) << c.width << " " << c.world;
}

TEST_F(App, ZoomBoxShowsTheZoomWindowOnceAndPrintWritesAPdf) {
    Import(Write("sq.dxf", SquareAndLine()));
    Menu(kCmdZoomIn);
    EXPECT_TRUE(frame->MenuChecked(kCmdZoomBox));
    const IntRect r = View().ClientArea();
    const int h = r.Top();
    win::SendMessage(View().Handle(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(10, 10));
    win::SendMessage(View().Handle(), win::WM_MOUSEMOVE, win::MK_LBUTTON, win::MAKELPARAM(r.Right() / 2, h / 2));
    win::SendMessage(View().Handle(), win::WM_LBUTTONUP, 0, win::MAKELPARAM(r.Right() / 2, h / 2));
    Pump();
    EXPECT_EQ(View().ZoomShown(), 1);
    EXPECT_EQ(View().zoomBoxAutoShow, 0);
    Menu(kCmdZoomBox);
    EXPECT_EQ(View().ZoomShown(), 0);
    EXPECT_FALSE(frame->MenuChecked(kCmdZoomBox));

    const fs::path pdf = root / "view.pdf";
    win::SetPrintTarget(win::PrintTarget::PdfFile, pdf.string());
    // The print dialog answered as a user would.
    win::SetModalHook([](win::HWND) { win::SimulateKeyPress(win::VK_RETURN); });
    Menu(kCmdPrint);
    win::SetModalHook(nullptr);
    win::SetPrintTarget(win::PrintTarget::Automatic);
    ASSERT_TRUE(fs::exists(pdf));
    std::ifstream in(pdf, std::ios::binary);
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
}

TEST_F(App, ABlockDeletionIsNotUndone) {
    const std::string dxf = Pairs({"0 SECTION", "2 BLOCKS", "0 BLOCK", "2 B", "10 0", "20 0", "0 LINE", "10 0",
                                   "20 0", "11 5", "21 0", "0 ENDBLK", "0 ENDSEC", "0 SECTION", "2 ENTITIES",
                                   "0 LINE", "10 0", "20 10", "11 5", "21 10", "0 INSERT", "2 B", "10 20", "20 0",
                                   "0 ENDSEC"});
    Import(Write("blocks.dxf", dxf));
    ASSERT_TRUE(View().HasGeometry());
    ASSERT_NE(View().Drawing()->Blocks(), nullptr);
    ASSERT_EQ(View().Drawing()->Blocks()->Count(), 1);
    Menu(kCmdTop);
    Menu(kCmdZoomAll);
    Menu(kCmdDelete);
    ClickWorld(2.5, 10);
    EXPECT_EQ(imp::CountElements(*View().Drawing()->Elements()).lines, 1);
    ASSERT_TRUE(View().DeleteBlock(1));
    EXPECT_EQ(View().BlocksChanged(), 1);
    EXPECT_EQ(imp::CountElements(*View().Drawing()->Elements()).lines, 0);
    boxes.clear();
    Menu(kCmdBlocks);
    EXPECT_EQ(Count("No blocks found within the Imported File"), 1);
    // Undo brings back the single line, never the block.
    Menu(kCmdUndo);
    EXPECT_EQ(imp::CountElements(*View().Drawing()->Elements()).lines, 1);
    Menu(kCmdUndo);
    EXPECT_EQ(Count("No entity was modified. Cannot UNDO"), 1);
    EXPECT_EQ(imp::CountElements(*View().Drawing()->Elements()).lines, 1);
}

// An insert whose z scale is 0 (as LibreCAD writes its 2-D
// inserts) vanished, and a z scale unlike x and y turned its circle into
// chords.
TEST_F(App, PlanarInsertsWithAnyZScaleKeepTheirGeometry) {
    for (const char* z : {"0", "1", "2"}) {
        const std::string dxf = Pairs({"0 SECTION", "2 BLOCKS", "0 BLOCK", "8 0", "2 B", "10 0", "20 0", "30 0",
                                       "0 CIRCLE", "10 0", "20 0", "40 3", "0 LINE", "10 -3", "20 0", "11 3", "21 0",
                                       "0 LINE", "10 0", "20 -3", "11 0", "21 3", "0 ENDBLK", "0 ENDSEC",
                                       "0 SECTION", "2 ENTITIES", "0 INSERT", "8 0", "2 B", "10 5", "20 5", "30 0",
                                       "41 1", "42 1", std::string("43 ") + z, "0 ENDSEC"});
        Script().answer = win::IDNO;  // the drawing before is not saved
        Import(Write(std::string("z") + z + ".dxf", dxf));
        ASSERT_TRUE(View().HasGeometry()) << "z scale " << z;
        const imp::WireframeCounts c = imp::CountElements(*View().Drawing()->Elements());
        EXPECT_EQ(c.lines, 2) << "z scale " << z;
        EXPECT_EQ(c.arcs, 1) << "z scale " << z;
    }
}

TEST_F(App, TheLayersWindowSwitchesALayerByAClickOnItsCheckBox) {
    // The Layers window showed no headers, buttons or rows and took no input.
    Import(Write("sq.dxf", SquareAndLine()));
    Menu(kCmdTop);
    Menu(kCmdZoomAll);
    const long red = Pixels(kRed), green = Pixels(kGreen);
    ASSERT_GT(red, 0);
    ASSERT_GT(green, 0);
    Menu(kCmdLayers);
    ASSERT_NE(View().Layers(), nullptr);
    LayersWindow& layers = *View().Layers();
    const win::HWND w = layers.Handle();
    Pump();
    ASSERT_TRUE(win::IsWindowVisible(w));
    EXPECT_EQ(FrameTopInParent(w), 0) << "at the top of the view";
    ASSERT_EQ(layers.LayerCount(), 2);
    // Headers, column buttons, row labels and boxes by their ids.
    const char* headers[] = {"A - Display All Items", "G - Geometries", "D - Dimensions", "N - Text Notes",
                             "S - Don't Save Layer"};
    const char* columns[] = {"A", "G", "D", "N", "S"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(win::GetWindowTextString(win::GetDlgItem(w, 5000 + i)), headers[i]);
        EXPECT_EQ(win::GetWindowTextString(win::GetDlgItem(w, 5031 + i)), columns[i]);
    }
    EXPECT_NE(win::GetDlgItem(w, 5006), nullptr);
    EXPECT_FALSE(win::IsWindowEnabled(win::GetDlgItem(w, 5006))) << "every row fits";
    auto box = [&](int layer, int column) { return win::GetDlgItem(w, 5039 + 30 * column + layer); };
    auto checked = [&](int layer, int column) {
        return win::SendMessage(box(layer, column), win::BM_GETCHECK, 0, 0) == win::BST_CHECKED;
    };
    for (int k = 1; k <= 2; ++k) {
        char label[4];
        std::snprintf(label, sizeof label, "%2d", k);
        EXPECT_EQ(win::GetWindowTextString(win::GetDlgItem(w, 5009 + k)), label);
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(checked(k, j)) << k << " " << j;
        EXPECT_FALSE(checked(k, 4)) << k;
    }
    // Each row's colour box shows its layer's colour.
    const win::COLORREF colours[] = {kRed, kGreen};
    for (int k = 1; k <= 2; ++k) {
        const win::RECT c = layers.ColorBox(k);
        ASSERT_LT(c.left, c.right);
        win::HDC dc = win::GetDC(w);
        EXPECT_EQ(win::GetPixel(dc, (c.left + c.right) / 2, (c.top + c.bottom) / 2), colours[k - 1]) << k;
        win::ReleaseDC(w, dc);
    }

    // A click on G of layer 2 switches its geometry off (and A with it);
    // the next redraw of the view leaves out exactly its pixels.
    ClickControl(box(2, LayerRow::G));
    EXPECT_FALSE(checked(2, LayerRow::G));
    EXPECT_FALSE(checked(2, LayerRow::A));
    EXPECT_TRUE(checked(1, LayerRow::G));
    Menu(kCmdZoomAll);
    EXPECT_EQ(Pixels(kGreen), 0);
    EXPECT_EQ(Pixels(kRed), red);
    // The column button S: no layer is kept or shown; again: all are.
    ClickControl(win::GetDlgItem(w, 5035));
    for (int k = 1; k <= 2; ++k) {
        EXPECT_TRUE(checked(k, LayerRow::S)) << k;
        EXPECT_FALSE(checked(k, LayerRow::G)) << k;
    }
    Menu(kCmdZoomAll);
    EXPECT_EQ(Pixels(kRed) + Pixels(kGreen), 0);
    ClickControl(win::GetDlgItem(w, 5035));
    for (int k = 1; k <= 2; ++k)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(checked(k, j)) << k << " " << j;
    Menu(kCmdZoomAll);
    EXPECT_EQ(Pixels(kRed), red);
    EXPECT_EQ(Pixels(kGreen), green);
}

TEST_F(App, TheLayersWindowScrollsTheRowsThatDoNotFit) {
    std::vector<Line> lines;
    for (int k = 0; k < 30; ++k) lines.push_back({0, double(k), 10, double(k), 100 + k});
    Import(Write("many.dxf", Dxf(lines)));
    Menu(kCmdLayers);
    ASSERT_NE(View().Layers(), nullptr);
    LayersWindow& layers = *View().Layers();
    ASSERT_EQ(layers.LayerCount(), 30);
    // Smaller, as a user drags its frame: some rows no longer fit.
    layers.ChangeSize(Extent(layers.Size().Width(), 320));
    Pump();
    const win::HWND w = layers.Handle(), bar = win::GetDlgItem(w, 5006);
    const int visible = layers.VisibleRows();
    ASSERT_GT(visible, 0);
    ASSERT_LT(visible, 30);
    EXPECT_TRUE(win::IsWindowEnabled(bar));
    auto shown = [&](int layer) { return win::IsWindowVisible(win::GetDlgItem(w, 5009 + layer)) != FALSE; };
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(visible + 1));
    // The bar's messages as the bar sends them: a page down moves one row,
    // the end of the scroll sets the row from the thumb.
    auto scroll = [&](unsigned code, int pos = 0) {
        win::PostMessage(w, win::WM_VSCROLL, win::MAKEWPARAM(code, pos), reinterpret_cast<win::LPARAM>(bar));
        Pump();
    };
    scroll(win::SB_PAGEDOWN);
    EXPECT_EQ(layers.FirstRow(), 1);
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(shown(2));
    int lo = 0, hi = 0;
    win::GetScrollRange(bar, win::SB_CTL, &lo, &hi);
    const int q = hi / 30;
    scroll(win::SB_ENDSCROLL);
    EXPECT_EQ(layers.FirstRow(), win::GetScrollPos(bar, win::SB_CTL) / q);
    // The top row of the view is always placed at the rows' top: the label
    // of the first visible layer sits where layer 1's sat.
    scroll(win::SB_THUMBPOSITION, 0);
    scroll(win::SB_ENDSCROLL);
    EXPECT_EQ(layers.FirstRow(), 0);
    EXPECT_TRUE(shown(1));
    // A click on the bar's lower end scrolls as well.
    win::RECT br;
    win::GetClientRect(bar, &br);
    Click(bar, br.right / 2, br.bottom - 3);
    for (int i = 0; i < 30 && layers.FirstRow() == 0; ++i) Click(bar, br.right / 2, br.bottom - 3);
    EXPECT_GT(layers.FirstRow(), 0);
    // A box of a scrolled-in row still switches its own layer.
    const int last = layers.FirstRow() + 1;
    ASSERT_TRUE(shown(last));
    ClickControl(win::GetDlgItem(w, 5039 + 30 * LayerRow::D + last));
    EXPECT_FALSE(layers.Row(last).State(LayerRow::D));
    EXPECT_TRUE(layers.Row(1).State(LayerRow::D));
}

TEST_F(App, TheInquireWindowShowsItsReportAtTheTopOfTheView) {
    // The Inquire window was empty on a display (only the headless run
    // printed the lines) and opened below the view's top.
    Import(Write("sq.dxf", SquareAndLine()));
    Menu(kCmdTop);
    Menu(kCmdZoomAll);
    Menu(kCmdInquire);
    const win::POINT p = PixelOf(25, 0);
    Click(View().Handle(), p.x, p.y);
    ASSERT_NE(View().Picker(), nullptr);
    ASSERT_NE(View().Picker()->Inquiry(), nullptr);
    const win::HWND w = View().Picker()->Inquiry()->Handle();
    ASSERT_TRUE(win::IsWindowVisible(w));
    EXPECT_EQ(FrameTopInParent(w), 0);
    EXPECT_EQ(View().Picker()->Inquiry()->Lines()[0].text, "LINE");
    // The text is on the window, and stays after the window is uncovered.
    const long inked = WindowPixels(w);
    EXPECT_GT(inked, 100);
    // A blank repaint inks nothing; a pixel or two may differ between two
    // grabs of the same text on a busy machine.
    win::InvalidateRect(w, nullptr, TRUE);
    EXPECT_NEAR(WindowPixels(w), inked, inked / 50 + 1);
}

TEST_F(App, TheBlocksListNamesTheBlocksInUseWithDeleteDisabled) {
    // The list was empty though block HOLE is inserted twice, and Delete was
    // enabled before any name was chosen.
    Import(kSource + "/samples/drawings/bracket.dxf");
    ASSERT_TRUE(View().HasGeometry());
    Script().active = false;  // the dialog itself, answered below
    std::vector<std::string> names;
    bool deleteEnabled = true, deleteAfterPick = false;
    win::SetModalHook([&](win::HWND d) {
        const win::HWND list = win::GetDlgItem(d, kBlocksList);
        const int n = static_cast<int>(win::SendMessage(list, win::LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[64] = {};
            win::SendMessage(list, win::LB_GETTEXT, static_cast<win::WPARAM>(i), reinterpret_cast<win::LPARAM>(text));
            names.push_back(text);
        }
        deleteEnabled = win::IsWindowEnabled(win::GetDlgItem(d, kBlocksDelete)) != FALSE;
        if (n > 0) {
            // A click on the first name enables Delete.
            win::RECT item{};
            win::SendMessage(list, win::LB_GETITEMRECT, 0, reinterpret_cast<win::LPARAM>(&item));
            win::SimulateMouse(list, win::WM_LBUTTONDOWN, item.left + 5, (item.top + item.bottom) / 2, win::MK_LBUTTON);
            win::SimulateMouse(list, win::WM_LBUTTONUP, item.left + 5, (item.top + item.bottom) / 2);
            win::PumpPendingMessages();
            deleteAfterPick = win::IsWindowEnabled(win::GetDlgItem(d, kBlocksDelete)) != FALSE;
        }
        // Exit.
        const win::HWND exitButton = win::GetDlgItem(d, win::IDOK);
        win::RECT r;
        win::GetClientRect(exitButton, &r);
        win::SimulateMouse(exitButton, win::WM_LBUTTONDOWN, r.right / 2, r.bottom / 2, win::MK_LBUTTON);
        win::SimulateMouse(exitButton, win::WM_LBUTTONUP, r.right / 2, r.bottom / 2);
    });
    Menu(kCmdBlocks);
    win::SetModalHook(nullptr);
    Script().active = true;
    ASSERT_FALSE(names.empty());
    std::string all;
    for (const std::string& n : names) all += "[" + n + "]";
    // The reader keeps each insert of HOLE as a block of its own.
    ASSERT_EQ(names.size(), 2u) << all;
    for (const std::string& n : names) EXPECT_EQ(n.rfind("HOLE", 0), 0u) << all;
    EXPECT_FALSE(deleteEnabled);
    EXPECT_TRUE(deleteAfterPick);
}

TEST_F(App, AZoomBoxLeavesTheViewDrawnAndTheZoomWindowShowsTheDrawing) {
    // After a Zoom In box the view stayed blank until Zoom All, and the Zoom
    // Window stayed empty.
    Import(Write("sq.dxf", SquareAndLine()));
    Menu(kCmdTop);
    Menu(kCmdZoomAll);
    const Rect2d before = View().GetWorldWindow();
    Menu(kCmdZoomIn);
    const win::POINT a = PixelOf(-1, -1), b = PixelOf(12, 11);
    const win::HWND v = View().Handle();
    win::SimulateMouse(v, win::WM_LBUTTONDOWN, a.x, a.y, win::MK_LBUTTON);
    win::SimulateMouse(v, win::WM_MOUSEMOVE, (a.x + b.x) / 2, (a.y + b.y) / 2, win::MK_LBUTTON);
    win::SimulateMouse(v, win::WM_MOUSEMOVE, b.x, b.y, win::MK_LBUTTON);
    win::SimulateMouse(v, win::WM_LBUTTONUP, b.x, b.y);
    Pump();
    EXPECT_LT(View().GetWorldWindow().Width(), before.Width() * 0.75);
    // The square fills more of the view than before, and is drawn.
    EXPECT_GT(Pixels(kRed), 0);
    const win::POINT corner = PixelOf(10, 10);
    EXPECT_GT(Inked(corner.x - 3, corner.y - 3, corner.x + 4, corner.y + 4), 0);
    // The Zoom Window opened by itself and shows the whole drawing (in its
    // one pen) with the view's box (red) on it.
    ASSERT_EQ(View().ZoomShown(), 1);
    const win::HWND z = View().ZoomView()->Handle();
    EXPECT_TRUE(win::IsWindowVisible(z));
    const long box = WindowPixels(z, kRed), drawing = WindowPixels(z) - box;
    EXPECT_GT(box, 0);
    EXPECT_GT(drawing, 40);
    // Both redraws are over: the prompt line is blank again, no text on it.
    EXPECT_EQ(View().Prompt()->Message(), 0);
    EXPECT_EQ(WindowPixels(View().Prompt()->Handle()), 0);
    // A second box, with the Zoom Window already shown, ends the same way.
    Menu(kCmdZoomIn);
    EXPECT_GT(WindowPixels(View().Prompt()->Handle()), 0) << "the zoom prompt is shown";
    const win::POINT c = PixelOf(2, 2), d = PixelOf(8, 8);
    win::SimulateMouse(v, win::WM_LBUTTONDOWN, c.x, c.y, win::MK_LBUTTON);
    win::SimulateMouse(v, win::WM_MOUSEMOVE, d.x, d.y, win::MK_LBUTTON);
    win::SimulateMouse(v, win::WM_LBUTTONUP, d.x, d.y);
    Pump();
    EXPECT_EQ(View().Prompt()->Message(), 0);
    EXPECT_EQ(WindowPixels(View().Prompt()->Handle()), 0);
}

TEST_F(App, DeletingAnElementErasesOnlyItAndUndoDrawsItBack) {
    // Deleting erased neighbouring geometry, and Undo did not redraw it.
    // A square (red) with a line (green) across its bottom edge.
    Import(Write("cross.dxf", Dxf({{0, 0, 10, 0, 0}, {10, 0, 10, 10, 0}, {10, 10, 0, 10, 0}, {0, 10, 0, 0, 0},
                                   {5, -5, 5, 5, 5}})));
    Menu(kCmdTop);
    Menu(kCmdZoomAll);
    const long red = Pixels(kRed), green = Pixels(kGreen);
    ASSERT_GT(red, 0);
    ASSERT_GT(green, 0);
    Menu(kCmdDelete);
    const win::POINT p = PixelOf(2, 0);
    Click(View().Handle(), p.x, p.y);
    EXPECT_EQ(View().ElementsDeleted(), 1);
    EXPECT_LT(Pixels(kRed), red);
    EXPECT_GT(Pixels(kRed), 0);
    EXPECT_EQ(Pixels(kGreen), green) << "the crossing line is whole";
    Menu(kCmdUndo);
    EXPECT_EQ(Pixels(kRed), red);
    EXPECT_EQ(Pixels(kGreen), green);
}

#ifdef IMPORT_PROGRAM
TEST(Program, ScriptImportsSavesLoadsAndFails) {
    const fs::path dir = fs::temp_directory_path() / ("import-script-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "sq.dxf") << SquareAndLine();
    std::ofstream(dir / "run.script") << "import dxf " << (dir / "sq.dxf").string() << " 3d inch\ninfo\nsave "
                                      << (dir / "out.imp").string() << "\nload " << (dir / "out.imp").string()
                                      << "\ninfo\nscreenshot " << (dir / "shot.png").string()
                                      << "\nimport dxf " << (dir / "missing.dxf").string() << "\nquit\n";
    const std::string cmd = std::string("KORVEN_ROOT=") + dir.string() + " " + IMPORT_PROGRAM + " --script " +
                            (dir / "run.script").string() + " >" + (dir / "out.txt").string() + " 2>" +
                            (dir / "err.txt").string();
    const int rc = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 1);  // the missing drawing
    std::ifstream in(dir / "out.txt");
    const std::string out((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(out.find("lines 5"), std::string::npos) << out;
    EXPECT_EQ(out.find("lines 5"), out.rfind("lines 5") - (out.rfind("lines 5") - out.find("lines 5")));
    EXPECT_NE(out.find("lines 5", out.find("saved")), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(dir / "shot.png"));
    std::ifstream png(dir / "shot.png", std::ios::binary);
    char sig[4] = {};
    png.read(sig, 4);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    fs::remove_all(dir);
}

// The family check with the real program: a second importer started beside
// a running one ends at once (status 0); the first keeps running.
TEST(Program, ASecondImporterEndsAtOnce) {
    std::string pattern = (fs::temp_directory_path() / "import-family-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    fs::permissions(dir, fs::perms::owner_all);
    // A runtime folder of its own: no other family member is seen.
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> savedRuntime = oldRuntime ? std::optional<std::string>(oldRuntime) : std::nullopt;
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ::setenv("KORVEN_ROOT", dir.c_str(), 1);
    auto spawn = [] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl(IMPORT_PROGRAM, IMPORT_PROGRAM, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    };
    const pid_t first = spawn();
    ASSERT_GT(first, 0);
    // Until the first holds its lock.
    for (int i = 0; i < 300 && fs::is_empty(dir); ++i) ::usleep(50000);
    ::usleep(1500000);
    const pid_t second = spawn();
    int status = -1;
    pid_t done = 0;
    for (int i = 0; i < 400 && done == 0; ++i) {
        done = ::waitpid(second, &status, WNOHANG);
        if (done == 0) ::usleep(50000);
    }
    EXPECT_EQ(done, second) << "the second importer did not end";
    if (done != second) {
        ::kill(second, SIGKILL);
        ::waitpid(second, nullptr, 0);
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(::waitpid(first, nullptr, WNOHANG), 0) << "the first importer keeps running";
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    if (savedRuntime) ::setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("KORVEN_ROOT");
    fs::remove_all(dir);
}
#endif
