// Drawing through a view: arc segment counts and direction, the line
// visibility rule, the XOR box, zoom-out and zoom boxes, rotation by the
// scroll bars, the overview window's refresh cycle and the work area.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "lib/geometry/View3d.h"
#include "lib/viewkit/ViewDraw.h"
#include "lib/viewkit/WorkArea.h"
#include "lib/viewkit/ZoomBoxHandler.h"
#include "lib/viewkit/ZoomWindow.h"
#include "lib/window/tests/WindowTestSupport.h"
#include "platform/core/Profile.h"
#include "platform/core/tests/TempRoot.h"

using namespace viewkit;

namespace {

struct Stroke {
    bool line;
    IntPoint p;
};

// Records what the drawing functions hand to the window.
class Recorder {
public:
    Recorder() {
        SetStrokeObserver([this](bool line, const IntPoint& p) { strokes.push_back({line, p}); });
    }
    ~Recorder() { SetStrokeObserver(nullptr); }
    int Lines() const {
        int n = 0;
        for (const auto& s : strokes) n += s.line;
        return n;
    }
    std::vector<Stroke> strokes;
};

// A top view whose world window is (0, 0)-(200, 100) on a 200 x 100 client:
// one pixel per world unit, view-plane x and y are the world's.
class TopView : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<View3dWindow>(nullptr, 0, 2);
        window_test::SetClientSize(window.get(), 200, 100);
        window->GetView()->SetStandard(View3d::TOP);
        window->GetView()->SetOrigin(Point3d(0, 0, 0));
        window->SetWorldWindow(Rect2d(-100, -50, 100, 50));
    }
    std::unique_ptr<View3dWindow> window;
};

TEST_F(TopView, ArcSegmentsFollowTheSizeOnScreenAndTheTurn) {
    struct Case {
        double radius, angle;
        int segments;
    } cases[] = {
        {40.0, 2 * M_PI, 40},         // large full circle: 40 per turn
        {40.0, M_PI / 2, 10},         // a quarter
        {40.0, -M_PI / 2, 10},        // negative angle, same count
        {2.0, 0.5, 1},                // a tiny arc of one pixel: one segment
        {40.0, 1e-6, 0},              // below the angle tolerance: nothing
        {1e-6, 1.0, 0},               // below the radius tolerance: nothing
    };
    for (const auto& c : cases) {
        Recorder rec;
        DrawArc3d(*window, Point3d(0, 0, 0), Point3d(c.radius, 0, 0), Vector3d(0, 0, 1), c.angle);
        EXPECT_EQ(rec.Lines(), c.segments) << "r " << c.radius << " angle " << c.angle;
    }
    // A small circle: 5-pixel segments (2 pi * 10 / 5 = 12) would lie a
    // third of a pixel inside it; 15 keep within a quarter pixel.
    Recorder rec;
    DrawArc3d(*window, Point3d(0, 0, 0), Point3d(10, 0, 0), Vector3d(0, 0, 1), 2 * M_PI);
    EXPECT_EQ(rec.Lines(), 15);
}

TEST_F(TopView, ASmallArcFollowsTheScaleAsItIsNotTheWholePixels) {
    // 1.9 pixels per unit: whole pixels (1) would give each half of a
    // circle of radius 4 two chords, a diamond; its 7.6 pixels need 7.
    window->SetWorldWindow(Rect2d(-100 / 1.9, -50 / 1.9, 100 / 1.9, 50 / 1.9));
    ASSERT_EQ(window->WorldToPixelLength(1.0), 1);
    Recorder rec;
    DrawArc3d(*window, Point3d(0, 0, 0), Point3d(4, 0, 0), Vector3d(0, 0, 1), M_PI);
    EXPECT_EQ(rec.Lines(), 7);
}

TEST(SmoothArcChordsTest, AQuarterPixelFromTheArcBoundedPerTurn) {
    struct Case {
        double radius, sweep;
        int least, chords;
    } cases[] = {
        {10, 2 * M_PI, 1, 15},        // 0.448 radians per chord
        {10, -M_PI / 2, 1, 4},        // either sign
        {10, 2 * M_PI, 80, 80},       // never fewer than asked
        {0.2, 2 * M_PI, 1, 1},        // within the tolerance: as asked
        {0.0, 1.0, 3, 3},             // nothing to follow
        {1e12, 2 * M_PI, 1, 2048},    // a huge arc: bounded per turn
        {1e12, 1e300, 1, 1000000},    // and in all
        {NAN, 1.0, 2, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmoothArcChords(c.radius, c.sweep, c.least), c.chords) << c.radius << " " << c.sweep;
}

TEST_F(TopView, ANegativeAngleTurnsClockwiseFromTheStartPoint) {
    Recorder rec;
    DrawArc3d(*window, Point3d(0, 0, 0), Point3d(40, 0, 0), Vector3d(0, 0, 1), -M_PI / 2);
    ASSERT_FALSE(rec.strokes.empty());
    EXPECT_FALSE(rec.strokes.front().line);
    EXPECT_EQ(rec.strokes.front().p, window->WorldToPixel(Point2d(40, 0)));
    // Clockwise about +z: the first step goes below the x axis, the arc ends at (0, -40).
    EXPECT_LT(rec.strokes[1].p.Y(), rec.strokes[0].p.Y());
    EXPECT_EQ(rec.strokes.back().p, window->WorldToPixel(Point2d(0, -40)));
}

TEST_F(TopView, ALineIsSkippedOnlyWhenItsStartIsFartherOutThanItsLength) {
    struct Case {
        Point3d a, b;
        bool drawn;
    } cases[] = {
        {{0, 0, 0}, {10, 10, 0}, true},         // inside
        {{110, 0, 0}, {90, 0, 0}, true},        // 10 outside, L1 length 20: the window clips it
        {{130, 0, 0}, {110, 0, 0}, false},      // 30 outside, length 20
        {{120, 0, 0}, {100, 0, 0}, false},      // exactly the length outside: strict
        {{0, 60, 0}, {0, 50, 5}, true},         // z counts in the L1 length (10 + 5 > 10 outside)
    };
    for (const auto& c : cases) {
        Recorder rec;
        DrawLine3d(*window, c.a, c.b);
        EXPECT_EQ(rec.Lines(), c.drawn ? 1 : 0) << c.a.x() << "," << c.a.y();
    }
}

TEST_F(TopView, APointIsACrossOfAHundredFortiethOfTheWorldWindow) {
    Recorder rec;
    DrawPoint3d(*window, Point3d(0, 0, 0));
    ASSERT_EQ(rec.strokes.size(), 4u);
    // Width 200: s = 200 / 140.
    const double s = 200.0 / 140.0;
    EXPECT_EQ(rec.strokes[0].p, window->WorldToPixel(Point2d(-s, -s)));
    EXPECT_EQ(rec.strokes[1].p, window->WorldToPixel(Point2d(s, s)));
    EXPECT_EQ(rec.strokes[3].p, window->WorldToPixel(Point2d(s, -s)));
}

TEST_F(TopView, AnXorBoxDrawnTwiceRestoresThePixels) {
    window->Show(0);
    window_test::Pump();
    window_test::Fill(window->Handle(), window_test::kWhite);
    // Something under the box.
    Pen red(0, 1, Color(255, 0, 0));
    window->ChangePen(&red);
    DrawLine3d(*window, Point3d(-80, -40, 0), Point3d(80, 40, 0));
    const auto before = window_test::Take(window->Handle());
    const Rect2d box(-50, -30, 60, 20);
    DrawRubberBox(*window, box);
    const auto drawn = window_test::Take(window->Handle());
    EXPECT_GT(window_test::CountDiffering(before, drawn), 200);
    DrawRubberBox(*window, box);
    EXPECT_EQ(window_test::CountDiffering(before, window_test::Take(window->Handle())), 0);
}

TEST(ZoomOut, TheBoxOntoTheWindowMapTakesTheWindowOntoTheResult) {
    const Rect2d w(0, 0, 100, 50);
    const Rect2d b(20, 10, 70, 35);  // half the size
    const Rect2d n = ZoomOutRect(w, b);
    EXPECT_DOUBLE_EQ(n.X1(), -40);
    EXPECT_DOUBLE_EQ(n.Y1(), -20);
    EXPECT_DOUBLE_EQ(n.X2(), 160);
    EXPECT_DOUBLE_EQ(n.Y2(), 80);
    // The map x -> w.x1 + (x - b.x1) * sx takes b onto w and w onto n.
    const double sx = w.Width() / b.Width();
    EXPECT_DOUBLE_EQ(w.X1() + (w.X2() - b.X1()) * sx, n.X2());
}

TEST_F(TopView, ZoomBoxesBelowTwentyPixelsChangeNothing) {
    ZoomBoxHandler in(window.get(), ZoomBoxHandler::kZoomIn);
    const Rect2d before = window->GetWorldWindow();
    in.MouseButtonDown(MouseEvent(0, IntPoint(100, 50)));
    EXPECT_EQ(in.State(), 0);
    in.MouseMove(MouseEvent(-1, IntPoint(110, 60)));
    in.MouseButtonUp(MouseEvent(0, IntPoint(110, 60)));  // 14 pixels
    EXPECT_EQ(in.State(), 1);
    EXPECT_EQ(in.Zoomed(), 0);
    EXPECT_DOUBLE_EQ(window->GetWorldWindow().Width(), before.Width());

    // 100 x 50 pixels: the box is the new visible area (one world unit per
    // pixel, so the box is 100 x 50 units).
    in.MouseButtonDown(MouseEvent(0, IntPoint(50, 25)));
    in.MouseButtonUp(MouseEvent(0, IntPoint(150, 75)));
    EXPECT_EQ(in.Zoomed(), 1);
    EXPECT_NEAR(window->GetWorldWindow().Width(), 100, 1e-6);
    EXPECT_NEAR(window->GetWorldWindow().Height(), 50, 1e-6);

    // Zoom out by a half-size box doubles the visible area.
    ZoomBoxHandler out(window.get(), ZoomBoxHandler::kZoomOut);
    out.MouseButtonDown(MouseEvent(0, IntPoint(50, 25)));
    out.MouseButtonUp(MouseEvent(0, IntPoint(150, 75)));
    EXPECT_EQ(out.Zoomed(), 1);
    EXPECT_NEAR(window->GetWorldWindow().Width(), 200, 1e-6);
}

TEST(Rotation, AFullBarRangeIsAFullTurnAndTheWorldOriginStaysPut) {
    View3dWindow window(nullptr, 0, 2);
    window_test::SetClientSize(&window, 200, 100);
    window.GetView()->SetStandard(View3d::ISOMETRIC);
    window.GetView()->SetOrigin(Point3d(30, -20, 10));
    window.SetWorldWindow(Rect2d(-40, -20, 60, 30));
    auto originPixel = [&] {
        const Point3d q = window.ProjectPoint(Point3d(0, 0, 0));
        return window.WorldToPixel(Point2d(q.x(), q.y()));
    };
    const IntPoint start = originPixel();
    Vector3d x0, z0;
    window.GetView()->Get(nullptr, &x0, nullptr, &z0, nullptr);

    RotateViewByHScroll(window, ScrollEvent(0, static_cast<std::uint32_t>(-1), 30, 10, 1));
    Vector3d x1;
    window.GetView()->Get(nullptr, &x1, nullptr, nullptr, nullptr);
    EXPECT_GT(std::fabs(x1.x() - x0.x()) + std::fabs(x1.y() - x0.y()) + std::fabs(x1.z() - x0.z()), 0.1);
    EXPECT_EQ(originPixel(), start) << "horizontal";
    RotateViewByVScroll(window, ScrollEvent(0, static_cast<std::uint32_t>(-1), 5, 25, 1));
    EXPECT_EQ(originPixel(), start) << "vertical";

    // Back to the start and then once around: the axes are where they were.
    RotateViewByVScroll(window, ScrollEvent(0, static_cast<std::uint32_t>(-1), 25, 5, 1));
    RotateViewByHScroll(window, ScrollEvent(0, static_cast<std::uint32_t>(-1), 10, 30, 1));
    RotateViewByHScroll(window, ScrollEvent(0, static_cast<std::uint32_t>(-1), 100, 0, 1));
    Vector3d x2, z2;
    window.GetView()->Get(nullptr, &x2, nullptr, &z2, nullptr);
    EXPECT_NEAR(x2.x(), x0.x(), 1e-9);
    EXPECT_NEAR(x2.y(), x0.y(), 1e-9);
    EXPECT_NEAR(z2.z(), z0.z(), 1e-9);
    EXPECT_EQ(originPixel(), start);
}

TEST(ZoomWindowTest, TheSixthRefreshRepaintsAndTheFirstNoticeCopiesTheView) {
    ZoomWindow::ResetSharedState();
    View3dWindow target(nullptr, 0, 2);
    window_test::SetClientSize(&target, 200, 100);
    target.GetView()->SetStandard(View3d::FRONT);
    target.SetWorldWindow(Rect2d(-10, -5, 10, 5));
    Pen erase(0, 1, Color(255, 255, 255)), track(0, 1, Color(255, 0, 0));
    ZoomWindow zoom(nullptr, &target, "Zoom Window", &erase, &track);
    // The constructor's copy of the view is refresh 1 (a full one, count reset).
    EXPECT_EQ(ZoomWindow::RefreshCount(), 0);
    for (int i = 1; i <= 5; ++i) {
        zoom.Refresh(1);
        EXPECT_EQ(ZoomWindow::RefreshCount(), i);
    }
    zoom.Refresh(1);
    EXPECT_EQ(ZoomWindow::RefreshCount(), 0) << "the sixth repaints the whole window";

    // The first notice always copies the view (a full refresh); a moved
    // origin with the same axes redraws only the rectangle; no change, nothing.
    target.GetView()->SetStandard(View3d::TOP);
    zoom.OnTargetViewChanged();
    EXPECT_EQ(ZoomWindow::RefreshCount(), 0);
    Vector3d zTarget, zZoom;
    target.GetView()->Get(nullptr, nullptr, nullptr, &zTarget, nullptr);
    zoom.GetView()->Get(nullptr, nullptr, nullptr, &zZoom, nullptr);
    EXPECT_NEAR(zZoom.z(), zTarget.z(), 1e-12);
    target.GetView()->Move(Vector3d(1, 0, 0));
    zoom.OnTargetViewChanged();
    EXPECT_EQ(ZoomWindow::RefreshCount(), 1);
    zoom.OnTargetViewChanged();
    EXPECT_EQ(ZoomWindow::RefreshCount(), 1);

    // The tracking rectangle is the target's visible area in the zoom
    // window's view; dragging it keeps the target's zoom.
    zoom.UpdateTrackRect();
    const double width = target.GetWorldWindow().Width();
    EXPECT_NEAR(std::fabs(zoom.TrackEnd().x() - zoom.TrackStart().x()), width, 1e-9);
    zoom.SetTrackStart(Point2d(zoom.TrackStart().x() + 3, zoom.TrackStart().y()));
    zoom.SetTrackEnd(Point2d(zoom.TrackEnd().x() + 3, zoom.TrackEnd().y()));
    zoom.ApplyTrackRect();
    EXPECT_NEAR(target.GetWorldWindow().Width(), width, 1e-9);
}

// WIN.INI of a root of its own, removed after the test.
class WorkAreaTest : public plat::test::TempRoot {};

TEST_F(WorkAreaTest, TheFrameCoversTheScreenDownToTheIconStrip) {
    const WorkArea a = WorkAreaFor({1024, 768, 32, 13, 18});
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(a.bottom, 76);
    EXPECT_EQ(a.width, 1024);
    EXPECT_EQ(a.height, 692);

    ChildAppWindow frame(nullptr, 0, 2);
    SetWorkArea(frame, {1024, 768, 32, 13, 18});
    EXPECT_EQ(win::GetProfileString("Morvalen", "WORKAREA", ""), "0,76,1024,692");
    EXPECT_EQ(frame.Size().Height(), 692);
    EXPECT_EQ(frame.Size().Width(), 1024);
}

}  // namespace
