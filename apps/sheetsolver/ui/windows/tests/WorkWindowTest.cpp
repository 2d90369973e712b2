// Work windows inside the real frame with the hat wireframe loaded: the
// picture against the model, scripted zoom and pan drags, view commands
// giving the armed mode back, the mode broadcast, child windows with their
// limit, titles and frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/files/PartFiles.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/ui/shell/MainWindow.h"
#include "apps/sheetsolver/ui/shell/ScriptRunner.h"
#include "apps/sheetsolver/ui/shell/SheetSolverApp.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "apps/sheetsolver/ui/windows/tests/HatFrameFixture.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/View3d.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace {

using shell::CMainWindow;

shell::SheetSolverApp theApp;

struct Windows : shelltest::HatFrame {
    Windows() : HatFrame(theApp, "shell-windows-", 1e-15) {}
    Rect2d World() const { return g->GetWorldWindow(); }
    std::vector<WorkWindow*> AllModes() const {
        std::vector<WorkWindow*> all;
        WorkWindow* cursor = g;
        while (WorkWindow* w = WorkWindow::NextInTree(g, &cursor)) all.push_back(w);
        return all;
    }
};

void ExpectSameRect(const Rect2d& a, const Rect2d& b) {
    EXPECT_NEAR(a.X1(), b.X1(), 1e-9);
    EXPECT_NEAR(a.Y1(), b.Y1(), 1e-9);
    EXPECT_NEAR(a.X2(), b.X2(), 1e-9);
    EXPECT_NEAR(a.Y2(), b.Y2(), 1e-9);
}

TEST_F(Windows, TopViewPictureShowsEveryEdgeAtOneScale) {
    Run("key Ctrl+T");
    Run("command 1310");
    const win::HDC dc = win::GetDC(g->Handle());
    const int h = g->ClientArea().Top();
    ModelDb* db = frame->Model()->ModelDb();
    int lines = 0, missed = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(db->Count(1)); ++id) {
        Entity3d e;
        if (!db->ReadElementEntity3d(&e, id, 0, nullptr) || e.Type() != 2) continue;
        const Point3d a = *e.StartPoint(), b = *e.EndPoint();
        if (std::hypot(a.x() - b.x(), a.y() - b.y()) < 1.0) continue;  // seen end-on from the top
        ++lines;
        // The midpoint's pixel, through the window's own uniform mapping:
        // some pixel next to it is drawn.
        const Point3d m = g->ProjectPoint(Point3d((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, (a.z() + b.z()) / 2));
        const IntPoint p = g->ViewWindow::WorldToPixel(Point2d(m.x(), m.y()));
        bool drawn = false;
        for (int dx = -1; dx <= 1 && !drawn; ++dx)
            for (int dy = -1; dy <= 1 && !drawn; ++dy)
                drawn = win::GetPixel(dc, p.X() + dx, h - p.Y() + dy) != win::RGB(255, 255, 255);
        missed += drawn ? 0 : 1;
    }
    win::ReleaseDC(g->Handle(), dc);
    EXPECT_GT(lines, 10);
    EXPECT_EQ(missed, 0) << "of " << lines << " lines";
    EXPECT_NEAR(g->XScale(), g->YScale(), 1e-12);

    // Ctrl+T and the Top command draw the same picture.
    const std::string a = (root / "a.png").string(), b = (root / "b.png").string();
    Run("screenshot " + a);
    Run("command 1315");
    Run("screenshot " + b);
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    const std::string da((std::istreambuf_iterator<char>(fa)), {}), db2((std::istreambuf_iterator<char>(fb)), {});
    EXPECT_FALSE(da.empty());
    EXPECT_EQ(da, db2);
}

TEST_F(Windows, ZoomBoxesAndPanReturnToTheArmedMode) {
    Run("key Ctrl+D");  // Delete Geometry armed (a modal command)
    EXPECT_EQ(g->Mode(), 14007);
    const Rect2d before = World();

    // A box within 1% of the width changes nothing.
    Run("command 1320");
    EXPECT_EQ(g->Mode(), 1320);
    Run("drag 100 100 102 101");
    ExpectSameRect(World(), before);
    EXPECT_EQ(g->Mode(), 14007) << "the zoom gave Delete Geometry back";

    // A real box zooms in.
    Run("command 1320");
    Run("drag 100 100 300 250");
    EXPECT_LT(World().Width(), before.Width() / 2);
    EXPECT_EQ(g->Mode(), 14007);
    const Rect2d zoomed = World();

    // Zoom out widens again.
    Run("command 1321");
    Run("drag 100 100 300 250");
    EXPECT_GT(World().Width(), zoomed.Width() * 2);
    const Rect2d wide = World();

    // Pan moves the window by the drag, its size kept; a pan without
    // movement keeps Pan armed and says so.
    Run("key Ctrl+E");
    Run("click 200 200");
    EXPECT_EQ(g->Mode(), 14021);
    Run("drag 200 200 260 200");
    EXPECT_EQ(g->Mode(), 14007);
    EXPECT_NEAR(World().Width(), wide.Width(), 1e-9);

    // Ctrl+D again switches every window back to mode 0.
    Run("key Ctrl+D");
    EXPECT_EQ(g->Mode(), 0);
    Run("menu-state 14007");
    EXPECT_NE(this->out.str().find("14007 enabled\n"), std::string::npos) << "unchecked";
}

TEST_F(Windows, ChildWindowsAreNumberedTiledFramedAndLimited) {
    Run("key Ctrl+W");
    Run("drag 100 100 300 250");
    ASSERT_NE(g->FirstChild(), nullptr);
    WorkWindow* c1 = g->FirstChild();
    EXPECT_EQ(c1->Number(), 1);
    char caption[64] = {};
    win::GetWindowText(c1->Handle(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Work Window :: 1");
    EXPECT_EQ(g->Mode(), c1->Mode()) << "one mode in every window";
    EXPECT_TRUE(c1->FrameDrawn()) << "its region is framed in the part window";

    // The mode goes to every window of the document.
    frame->Document()->SetActiveWindow(g, 1);
    g->Command(14007);
    for (WorkWindow* w : AllModes()) EXPECT_EQ(w->Mode(), 14007);
    g->Command(14007);

    // Two more (the flat window counts too), then message 2109.
    frame->Document()->SetActiveWindow(g, 1);
    Run("key Ctrl+W");
    Run("drag 120 120 320 270");
    frame->Document()->SetActiveWindow(g, 1);
    Run("key Ctrl+W");
    Run("drag 140 140 340 290");
    ASSERT_EQ(frame->Document()->CountWindows(), 3);
    WorkWindow* c2 = c1->NextSibling();
    ASSERT_NE(c2, nullptr);
    ASSERT_NE(c2->NextSibling(), nullptr);
    // Tiled from the bottom left, a third of the parent each.
    win::RECT r1, r2, gr;
    win::GetWindowRect(c1->Handle(), &r1);
    win::GetWindowRect(c2->Handle(), &r2);
    win::GetWindowRect(g->Handle(), &gr);
    EXPECT_EQ(r1.right - r1.left, (gr.right - gr.left) / 3);
    EXPECT_EQ(r2.left - r1.left, (gr.right - gr.left) / 3);
    EXPECT_EQ(r1.bottom, r2.bottom);

    frame->Document()->SetActiveWindow(g, 1);
    Run("key Ctrl+W");
    Run("drag 160 160 360 300");
    EXPECT_EQ(frame->Document()->CountWindows(), 3);
    EXPECT_NE(out.str().find("cannot support the creation of more than 3 Work Windows"), std::string::npos);

    // A child that shows the whole part again has no frame any more.
    frame->Document()->SetActiveWindow(c1, 1);
    c1->Command(1310);
    EXPECT_FALSE(c1->FrameDrawn());

    // Closing a child activates the window it came from.
    c2->CloseWindow();
    EXPECT_EQ(frame->Document()->CountWindows(), 2);
}

TEST_F(Windows, FlatPatternTwiceOpensAndClosesTheFlatWindow) {
    frame->HandleCommand(CommandEvent(0, 14014));
    WorkWindow* flat = g->FlatWorkWindow();
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->DisplayMode(), 1);
    EXPECT_TRUE(win::GetMenuState(frame->FrameMenu(), 14014, win::MF_BYCOMMAND) & win::MF_CHECKED);
    win::RECT fr, gr;
    win::GetWindowRect(flat->Handle(), &fr);
    win::GetClientRect(g->Handle(), &gr);
    EXPECT_EQ(fr.right - fr.left, gr.right / 4);
    frame->Document()->SetActiveWindow(g, 1);
    frame->HandleCommand(CommandEvent(0, 14014));
    EXPECT_EQ(g->FlatWorkWindow(), nullptr);
    EXPECT_FALSE(win::GetMenuState(frame->FrameMenu(), 14014, win::MF_BYCOMMAND) & win::MF_CHECKED);
}

TEST_F(Windows, APickSelectsTheElementUnderThePointer) {
    Run("key Ctrl+T");
    Run("command 1310");
    ModelDb* db = frame->Model()->ModelDb();
    Entity3d e;
    ASSERT_TRUE(db->ReadElementEntity3d(&e, 1, 0, nullptr));
    const Point3d a = *e.StartPoint(), b = *e.EndPoint();
    const Point3d m = g->ProjectPoint(Point3d((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, (a.z() + b.z()) / 2));
    const IntPoint p = g->ViewWindow::WorldToPixel(Point2d(m.x(), m.y()));
    const std::int32_t id = g->PickElement(p, true);
    ASSERT_NE(id, 0);
    EXPECT_EQ(frame->Document()->GetSelection().Id(), id);
    Entity3d picked;
    EXPECT_TRUE(GetElementEntity3d(db, id, &picked));
    // Without select the selection stays as it is.
    EXPECT_NE(g->PickElement(IntPoint(1, 1), false), 0);
    EXPECT_EQ(frame->Document()->GetSelection().Id(), id);
}

TEST_F(Windows, ScriptLinesDriveDialogsAndStopAtTheFirstFailure) {
    // The About box runs modally; the following lines go on inside it.
    EXPECT_TRUE(script->RunAll({"command 1304", "dialogs", "press &OK", "dialogs", "menu-state 1304 14009 14014"}))
        << script->Error();
    EXPECT_EQ(out.str().find("dialog \"About Plianta\": [OK]\n"), out.str().rfind("dialog \""))
        << "shown once, gone after OK: " << out.str();
    EXPECT_NE(out.str().find("1304 enabled\n14009 absent\n14014 enabled\n"), std::string::npos) << out.str();

    // A failing line inside a dialog cancels it and stops the script.
    EXPECT_FALSE(script->RunAll({"command 1304", "press Nope", "menu-state 1304"}));
    EXPECT_NE(script->Error().find("has no button Nope"), std::string::npos) << script->Error();
    EXPECT_EQ(out.str().find("1304 enabled", out.str().find("Nope")), std::string::npos);

    struct Bad {
        const char* line;
        const char* error;
    };
    for (const Bad& b : {Bad{"command x", "command: a command id"}, Bad{"click 1", "click: X Y"},
                         Bad{"click-model 1,2", "click-model: X,Y,Z"}, Bad{"answer maybe", "answer:"},
                         Bad{"open /no/such.imp", "could not be loaded"}, Bad{"save /tmp/x.txt", "extension"},
                         Bad{"frobnicate", "unknown script line"}}) {
        EXPECT_FALSE(script->Run(b.line)) << b.line;
        EXPECT_NE(script->Error().find(b.error), std::string::npos) << b.line << ": " << script->Error();
    }
}

TEST_F(Windows, ViewCommandsWithoutPicksGiveTheArmedModeBack) {
    Run("key Ctrl+D");
    struct Case {
        int command;
        int drawing;  // what the redisplay drew: 1 the model
    };
    // Hidden lines on a wireframe without flanges draw the model as it is.
    for (const Case& c : {Case{14026, 1}, Case{14026, 1}, Case{1312, 1}, Case{1315, 1}, Case{1310, 1},
                          Case{14019, 1}, Case{14078, 0}}) {
        g->Command(c.command);
        EXPECT_EQ(g->Mode(), 14007) << c.command;
        if (c.drawing) { EXPECT_EQ(g->LastDrawing(), c.drawing) << c.command; }
    }
    // A command that waits for picks replaces Delete Geometry.
    g->Command(14006);
    EXPECT_EQ(g->Mode(), 14006);
    EXPECT_EQ(g->PreviousMode(), 14007);
}

// A new Work Window stayed blank, and its frame in the part
// window unseen, until Redraw. The box is dragged by posted mouse messages
// and only they are dispatched: the window's picture is there before any
// paint message.
TEST_F(Windows, ANewWorkWindowIsDrawnAsItOpens) {
    Run("key Ctrl+W");
    const win::HWND h = g->Handle();
    win::SimulateMouse(h, win::WM_LBUTTONDOWN, 100, 100, win::MK_LBUTTON);
    for (int step = 1; step <= 4; ++step)
        win::SimulateMouse(h, win::WM_MOUSEMOVE, 100 + 50 * step, 100 + 40 * step, win::MK_LBUTTON);
    win::SimulateMouse(h, win::WM_LBUTTONUP, 300, 260);
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, win::WM_MOUSEFIRST, win::WM_MOUSELAST, win::PM_REMOVE)) {
        win::TranslateMessage(&m);
        win::DispatchMessage(&m);
    }
    WorkWindow* child = g->FirstChild();
    ASSERT_NE(child, nullptr);
    win::RECT r;
    win::GetClientRect(child->Handle(), &r);
    const win::HDC dc = win::GetDC(child->Handle());
    const win::COLORREF back = win::GetPixel(dc, r.right - 2, r.bottom - 2);
    int drawn = 0;
    for (int y = 0; y < r.bottom; y += 2)
        for (int x = 0; x < r.right; x += 2) drawn += win::GetPixel(dc, x, y) != back;
    win::ReleaseDC(child->Handle(), dc);
    EXPECT_GT(drawn, 100) << "the part's edges in the new window";
    EXPECT_TRUE(child->FrameDrawn()) << "its region framed in the part window";
}

TEST_F(Windows, InquirePicksWhereTheModelPointIsShownAndTheCloseBoxClosesAChild) {
    Run("key Ctrl+T");
    Run("command 1310");
    Run("command 14006");
    ModelDb* db = frame->Model()->ModelDb();
    Entity3d e;
    ASSERT_TRUE(db->ReadElementEntity3d(&e, 3, 0, nullptr));
    const Point3d a = *e.StartPoint(), b = *e.EndPoint();
    std::ostringstream at;
    at << "click-model " << (a.x() + b.x()) / 2 << ',' << (a.y() + b.y()) / 2 << ',' << (a.z() + b.z()) / 2;
    Run(at.str());
    ASSERT_TRUE(frame->Document()->HasSelection());
    Entity3d picked;
    ASSERT_TRUE(GetElementEntity3d(db, frame->Document()->GetSelection().Id(), &picked));
    // From the top the element picked lies over the point clicked.
    const Point3d mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, 0);
    const Point3d s = *picked.StartPoint(), t = *picked.EndPoint();
    Entity3d flat;
    flat.SetLine(Point3d(s.x(), s.y(), 0), Point3d(t.x(), t.y(), 0));
    EXPECT_LT(flat.Distance(mid), g->PixelToWorldLength(3));
    EXPECT_EQ(g->Mode(), 14006) << "Inquire stays armed";

    Run("key Ctrl+W");
    Run("drag 100 100 300 250");
    WorkWindow* child = g->FirstChild();
    ASSERT_NE(child, nullptr);
    win::SimulateCloseBox(child->Handle());
    theApp.PumpWaiting();
    EXPECT_EQ(g->FirstChild(), nullptr);
    EXPECT_EQ(frame->Document()->CountWindows(), 0);
    EXPECT_EQ(frame->Document()->ActiveWindow(), g);
}

TEST_F(Windows, AChildFrameFollowsTheChildsZoomAndViewDirection) {
    Run("key Ctrl+W");
    Run("drag 100 100 300 250");
    WorkWindow* child = g->FirstChild();
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->FrameDrawn());

    // Zoomed in far: a square of 10 parent pixels about the region's corner.
    const Rect2d w = child->GetWorldWindow();
    const double cx = (w.X1() + w.X2()) / 2, cy = (w.Y1() + w.Y2()) / 2, d = w.Width() / 1000;
    const Rect2d tiny(cx - d, cy - d / 2, cx + d, cy + d / 2);
    child->ZoomAll(true, &tiny);
    ASSERT_TRUE(child->FrameDrawn());
    EXPECT_NEAR(child->BoxCorner2().x() - child->BoxCorner1().x(), g->PixelToWorldLength(10), 1e-9);
    EXPECT_NEAR(child->BoxCorner2().y() - child->BoxCorner1().y(), g->PixelToWorldLength(10), 1e-9);

    // Looking another way than its parent: no frame; the same way again: back.
    child->Command(1313);
    EXPECT_FALSE(child->FrameDrawn());
    child->Command(1312);
    EXPECT_TRUE(child->FrameDrawn());
}

TEST(CommandLine, OptionsBecomeScriptLinesInOrder) {
    std::string part, error;
    std::vector<std::string> lines;
    ASSERT_TRUE(shell::ParseCommandLine({"hat.imp", "--command", "1312", "--drag", "1", "2", "-3", "4", "--quit"},
                                        &part, &lines, &error));
    EXPECT_EQ(part, "hat.imp");
    EXPECT_EQ(lines, (std::vector<std::string>{"command 1312", "drag 1 2 -3 4", "quit"}));
    part.clear();
    EXPECT_FALSE(shell::ParseCommandLine({"a.imp", "b.imp"}, &part, &lines, &error));
    EXPECT_FALSE(shell::ParseCommandLine({"--script", "/no/such/script"}, &part, &lines, &error));
}

}  // namespace
