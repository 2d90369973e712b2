// The axis triad of the main graphics window on the hat wireframe: which
// arms show in which view, the parked and hidden placements, the arm
// length, the rotation chosen at a press, a 90-degree drag about X against
// the turned view axes worked out by hand, and pixels given back on erase.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "apps/sheetsolver/ui/commands/AxisTriad.h"
#include "apps/sheetsolver/ui/shell/MainWindow.h"
#include "apps/sheetsolver/ui/shell/ScriptRunner.h"
#include "apps/sheetsolver/ui/shell/SheetSolverApp.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "apps/sheetsolver/ui/windows/tests/HatFrameFixture.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/View3d.h"
#include "lib/window/OverlayDevice.h"
#include "lib/window/WinEvent.h"
#include "lib/window/tests/WindowTestSupport.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

namespace {

using shell::CMainWindow;

shell::SheetSolverApp theApp;

struct Triad : shelltest::HatFrame {
    Triad() : HatFrame(theApp, "shell-triad-", 1e-9) {}
    void View(int code) {
        g->GetView()->SetStandard(code);
        g->ApplyWorldWindow();
    }
    // The pixel of an arm end as the press sees it.
    IntPoint ArmEnd(const AxisTriad& t, const Vector3d& dir) const {
        const Point3d o = t.Unproject(t.ScreenPos());
        return t.Project(o + dir * g->PixelToWorldLength(t.ArmPixels()));
    }
};

TEST_F(Triad, ArmsSeenEndOnAreLeftOutAndErasingGivesThePixelsBack) {
    AxisTriad t(g, nullptr, g->Handle(), 1);
    t.SetColor(Color(255, 0, 0));
    // Two strokes an arm: top view X and Y, front view X and Z, isometric all.
    const struct {
        int view;
        int lines;
    } cases[] = {{View3d::TOP, 4}, {View3d::FRONT, 4}, {View3d::RIGHT, 4}, {View3d::ISOMETRIC, 6}};
    for (const auto& c : cases) {
        View(c.view);
        g->Redisplay();
        g->GlobalAxes()->Erase();
        t.Set(nullptr, nullptr, nullptr);
        const win::HDC dc = win::GetDC(g->Handle());
        const int h = g->ClientArea().Top();
        const IntPoint p = t.ScreenPos();
        std::vector<win::COLORREF> before;
        const int r = t.ArmPixels() + 2;
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy) before.push_back(win::GetPixel(dc, p.X() + dx, h - p.Y() + dy));
        t.Draw(nullptr);
        ASSERT_TRUE(t.IsDrawn());
        EXPECT_EQ(t.Overlay()->RecordCount(), c.lines) << "view " << c.view;
        int red = 0;
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy) red += win::GetPixel(dc, p.X() + dx, h - p.Y() + dy) == win::RGB(255, 0, 0);
        EXPECT_GE(red, t.ArmPixels() * 2) << "view " << c.view;
        t.Erase();
        t.Erase();  // a second erase does nothing
        EXPECT_FALSE(t.IsDrawn());
        std::size_t k = 0, changed = 0;
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy) changed += win::GetPixel(dc, p.X() + dx, h - p.Y() + dy) != before[k++];
        EXPECT_EQ(changed, 0u) << "view " << c.view;
        win::ReleaseDC(g->Handle(), dc);
    }
}

TEST_F(Triad, PlacementParksInTheCornerOrHidesAndArmsHaveTwentyPixelsAtLeast) {
    for (const auto& size : {std::pair{300, 200}, std::pair{333, 333}, std::pair{800, 600}}) {
        window_test::SetClientSize(g->Handle(), size.first, size.second);
        const int w = g->ClientArea().Right(), h = g->ClientArea().Top();
        ASSERT_EQ(w, size.first);
        AxisTriad parked(g, nullptr, g->Handle(), 1), hidden(g, nullptr, g->Handle(), 0);
        const int big = std::max(w, h);
        EXPECT_EQ(parked.ArmPixels(), std::max(static_cast<int>(0.06 * big), 20));
        // The origin far off screen.
        const Point3d away(1e7, -1e7, 0.0);  // not along the isometric line of sight
        parked.Set(&away, nullptr, nullptr);
        hidden.Set(&away, nullptr, nullptr);
        const int m = static_cast<int>(0.15 * big);
        EXPECT_EQ(parked.ScreenPos().X(), w - m);
        EXPECT_EQ(parked.ScreenPos().Y(), h - m);
        EXPECT_EQ(hidden.ScreenPos().X(), 0);
        EXPECT_EQ(hidden.ScreenPos().Y(), 0);
        parked.Draw(nullptr);
        hidden.Draw(nullptr);
        EXPECT_TRUE(parked.IsDrawn());
        EXPECT_FALSE(hidden.IsDrawn());
        // An origin on screen is drawn where it projects.
        const Point3d centre = g->GetView()->ViewToWorld(g->PixelToWorld(IntPoint(w / 2, h / 2)));
        hidden.Set(&centre, nullptr, nullptr);
        EXPECT_NEAR(hidden.ScreenPos().X(), w / 2, 1);
        EXPECT_NEAR(hidden.ScreenPos().Y(), h / 2, 1);
    }
    EXPECT_EQ(AxisTriad(g, nullptr, g->Handle(), 1).ArmPixels(), 48);  // 0.06 x 800
}

TEST_F(Triad, APressChoosesARotationWhosePlaneIsNotSeenEdgeOn) {
    Run("command 14032");
    ASSERT_EQ(g->Mode(), 14032);
    AxisTriad& t = *g->GlobalAxes();
    const Vector3d x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    const struct {
        int view;
        Vector3d near1, near2;  // pressed at the end of near1 (plus near2's end when given)
        bool tie;
        int code;
    } cases[] = {
        {View3d::TOP, x, x, false, 4},   {View3d::TOP, y, y, false, 5},
        {View3d::TOP, x, y, true, 4},  // equal distances to X and Y: the Z branch
        {View3d::RIGHT, z, z, false, 1}, {View3d::RIGHT, y, y, false, 0},
        {View3d::FRONT, z, z, false, 3}, {View3d::FRONT, x, x, false, 2},
        {View3d::ISOMETRIC, x, x, false, 0},
    };
    for (const auto& c : cases) {
        View(c.view);
        t.Set(nullptr, nullptr, nullptr);
        IntPoint m = ArmEnd(t, c.near1);
        if (c.tie) {
            const IntPoint b = ArmEnd(t, c.near2), p = t.ScreenPos();
            // The corner of the square on the two arms: as far from both ends.
            m = IntPoint(b.X() + m.X() - p.X(), b.Y() + m.Y() - p.Y());
        }
        t.BeginRotate(MouseEvent(0, m));
        EXPECT_EQ(t.RotationCode(), c.code) << "view " << c.view;
        EXPECT_TRUE(t.IsDrawn());
        t.Erase();
    }
}

TEST_F(Triad, DraggingTheZArmAQuarterTurnTurnsTheViewAboutX) {
    window_test::SetClientSize(g->Handle(), 800, 600);
    View(View3d::RIGHT);
    g->Redisplay();
    Run("command 14032");
    AxisTriad& t = *g->GlobalAxes();
    Point3d o0;
    Vector3d y0, z0;
    g->GetView()->Get(&o0, nullptr, &y0, &z0, nullptr);
    // The right view looks along world x: the Z arm stands up, the Y arm
    // lies along the screen. Press on the Z end, drag far along the Y arm.
    const Vector3d zw(0, 0, 1), yw(0, 1, 0);
    const IntPoint p = t.ScreenPos();
    g->MouseButtonDown(MouseEvent(0, ArmEnd(t, zw)));
    ASSERT_EQ(t.RotationCode(), 1);
    const IntPoint ye = ArmEnd(t, yw);
    const IntPoint far(p.X() + 10 * (ye.X() - p.X()), p.Y() + 10 * (ye.Y() - p.Y()));
    g->MouseMove(MouseEvent(0, far));
    const double a = t.DragAngle();
    // The Z arm now lies along Y: a quarter turn the way that takes z to y.
    EXPECT_NEAR(a, -M_PI / 2, 0.01);
    Vector3d rx, rz;
    t.RotatedAxes(&rx, &rz);
    EXPECT_NEAR(rz.y(), 1.0, 1e-3);
    g->MouseButtonUp(MouseEvent(0, far));
    EXPECT_EQ(t.DragAngle(), 0.0);
    EXPECT_NE(g->Mode(), 14032);  // back to the previous mode
    // The view turned by -a about world x through the triad origin (0, 0, 0):
    // (x, y, z) -> (x, y cos b - z sin b, y sin b + z cos b), b = -a.
    const double b = -a, c = std::cos(b), s = std::sin(b);
    auto turn = [&](const RealTriple& v) { return Vector3d(v.x(), v.y() * c - v.z() * s, v.y() * s + v.z() * c); };
    Point3d o1;
    Vector3d y1, z1;
    g->GetView()->Get(&o1, nullptr, &y1, &z1, nullptr);
    const Vector3d ey = turn(y0), ez = turn(z0);
    const Vector3d eo = turn(Vector3d(o0.x(), o0.y(), o0.z()));
    EXPECT_NEAR(y1.x(), ey.x(), 1e-9);
    EXPECT_NEAR(y1.y(), ey.y(), 1e-9);
    EXPECT_NEAR(y1.z(), ey.z(), 1e-9);
    EXPECT_NEAR(z1.x(), ez.x(), 1e-9);
    EXPECT_NEAR(z1.y(), ez.y(), 1e-9);
    EXPECT_NEAR(z1.z(), ez.z(), 1e-9);
    EXPECT_NEAR(o1.x(), eo.x(), 1e-6);
    EXPECT_NEAR(o1.y(), eo.y(), 1e-6);
    EXPECT_NEAR(o1.z(), eo.z(), 1e-6);
    // Looking along x still; up was z, and is now -y or y by the turn.
    EXPECT_NEAR(std::fabs(y1.y()), 1.0, 1e-3);
}

TEST_F(Triad, AlignViewTurnsAndPansOntoAnotherSystem) {
    View(View3d::TOP);
    AxisTriad& t = *g->GlobalAxes();
    const Point3d o(0, 0, 0);
    // A system turned a quarter about z: the view turns with it.
    t.AlignView(o, Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    Vector3d x1, z1;
    g->GetView()->Get(nullptr, &x1, nullptr, &z1, nullptr);
    EXPECT_NEAR(z1.z(), 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(x1.y()), 1.0, 1e-9);
    // The same axes at another point only pan: p shows where the origin was.
    const IntPoint before = t.Project(o);
    const Point3d p(10, 5, 0);
    t.AlignView(p, Vector3d(1, 0, 0), Vector3d(0, 0, 1));
    const IntPoint after = t.Project(p);
    EXPECT_NEAR(after.X(), before.X(), 1);
    EXPECT_NEAR(after.Y(), before.Y(), 1);
}

TEST_F(Triad, LabelsAreDrawnFromTheDocumentsFontAndSamenessIsWithinTolerance) {
    View(View3d::ISOMETRIC);
    g->Redisplay();
    const AxisTriad& own = *g->GlobalAxes();
    ASSERT_TRUE(own.IsDrawn());
    EXPECT_GT(own.Overlay()->RecordCount(), 6);  // arms and letter strokes
    AxisTriad other(g, nullptr, g->Handle(), 0);
    EXPECT_TRUE(own.IsSame(other));
    const Point3d moved(0, 0, 1e-12);
    other.Set(&moved, nullptr, nullptr);
    EXPECT_TRUE(own.IsSame(other));
    const Vector3d tilted(1, 0.1, 0);
    other.Set(nullptr, &tilted, nullptr);
    EXPECT_FALSE(own.IsSame(other));
}

}  // namespace
