// Box fitting and visibility against a real 3D window, and box mapping
// between view planes.
#include <gtest/gtest.h>

#include <cmath>

#include "apps/sheetsolver/ui/windows/ViewBox.h"
#include "lib/geometry/View3d.h"
#include "lib/window/View3dWindow.h"
#include "lib/window/tests/WindowTestSupport.h"
#include "platform/win/Window.h"

namespace {

// The world rectangle of 200 by 100 has the 2:1 proportions of the 400 by 200 client area, so the
// tests start from a view that suits the window's shape.
struct TopWindow : ::testing::Test {
    void SetUp() override {
        window_test::SetClientSize(&window, 400, 200);
        window.GetView()->SetStandard(View3d::TOP);
        window.SetWorldWindow(Rect2d(-100, -50, 100, 50));
    }
    View3dWindow window{nullptr, 0, 2};
};

TEST_F(TopWindow, FitHoldsTheBoundingSphereAtTheWindowsAspect) {
    const Point3d min(10, 20, 0), max(40, 60, 0);  // diagonal 50
    // (25, 40, 0) is the midpoint of min and max. The fitted box must be centred on its
    // projection, whatever the scale.
    const Point3d centre = window.ProjectPoint(Point3d(25, 40, 0));
    // Aspect is height over width, as the comparison with the box's sides below shows.
    const double aspect = window.GetWorldWindow().Aspect();
    for (double scale : {1.0, 2.5}) {
        // A new box for each scale keeps the second fit from starting at the result of the first.
        ViewBox box(&window, min, max);
        box.Fit(scale);
        const Point2d lo = box.ViewMin(), hi = box.ViewMax();
        EXPECT_NEAR((lo.x() + hi.x()) / 2, centre.x(), 1e-9);
        EXPECT_NEAR((lo.y() + hi.y()) / 2, centre.y(), 1e-9);
        EXPECT_NEAR((hi.y() - lo.y()) / (hi.x() - lo.x()), aspect, 1e-9);
        // The sphere's square, scaled, fits and touches one pair of sides.
        const double side = 50.0 * scale;
        // With an aspect of 0.5 the height is the tight side: scale 1 gives 100 by 50, scale 2.5
        // gives 250 by 125. The 1e-9 only absorbs rounding.
        EXPECT_GE(hi.x() - lo.x() + 1e-9, side);
        EXPECT_GE(hi.y() - lo.y() + 1e-9, side);
        EXPECT_NEAR(std::min(hi.x() - lo.x(), hi.y() - lo.y()), side, 1e-9) << scale;
    }
}

TEST_F(TopWindow, FitAndZoomShowsEveryCornerAndAPointBoxStaysFinite) {
    ViewBox box(&window, Point3d(500, 500, -5), Point3d(900, 700, 5));
    EXPECT_FALSE(box.AllCornersVisible());
    box.FitAndZoom(1.0);
    EXPECT_TRUE(box.AllCornersVisible());

    // Equal corners give a diagonal of zero, so there is no sphere to take a size from.
    ViewBox point(&window, Point3d(3, 3, 3), Point3d(3, 3, 3));
    point.Fit(1.0);
    const Point2d lo = point.ViewMin(), hi = point.ViewMax();
    // The stand-in rectangle (11, 11)-(9, 9) is centred on (10, 10).
    EXPECT_NEAR((lo.x() + hi.x()) / 2, 10.0, 1e-9);
    EXPECT_NEAR((lo.y() + hi.y()) / 2, 10.0, 1e-9);
    EXPECT_TRUE(std::isfinite(lo.x()) && std::isfinite(hi.y()));
    EXPECT_NE(lo.x(), hi.x());
    EXPECT_NE(lo.y(), hi.y());
}

TEST_F(TopWindow, CornersOnTheEdgeAreVisibleAndOnePastIsNot) {
    const Rect2d world = window.GetWorldWindow();
    const View3d& view = *window.GetView();
    // Model points under the world rectangle's corners (the view is
    // parallel, so the depth does not move the projection).
    const Point3d a = view.ViewToWorld(Point2d(world.X1(), world.Y1()));
    const Point3d b = view.ViewToWorld(Point2d(world.X2(), world.Y2()));
    // These checks are exact on purpose: if the round trip through model space rounded, the case
    // with grow 0 would no longer lie on the edge.
    ASSERT_EQ(view.WorldToView2d(a).x(), world.X1());
    ASSERT_EQ(view.WorldToView2d(b).y(), world.Y2());
    struct Case {
        double grow;
        bool visible;
    };
    // Only the low corner moves: -1 pulls it one unit inside, 0.5 pushes it half a unit out, and
    // the high corner stays on the edge throughout.
    for (const Case c : {Case{0.0, true}, Case{-1.0, true}, Case{0.5, false}}) {
        // Taking min and max keeps lo below hi even where a model axis runs against the view's.
        const Point3d lo(std::min(a.x(), b.x()) - c.grow, std::min(a.y(), b.y()) - c.grow, -20);
        const Point3d hi(std::max(a.x(), b.x()), std::max(a.y(), b.y()), 20);
        EXPECT_EQ(ViewBox(&window, lo, hi).AllCornersVisible(), c.visible) << c.grow;
    }
}

TEST(MapBoxBetweenViews, SameFrameKeepsTheBoxAndAShiftedOriginMovesIt) {
    View3d from;
    from.SetStandard(View3d::TOP);
    Rect2d box(40, 30, -10, 5);  // corners unordered on purpose
    MapBoxBetweenViews(from, from, &box);
    EXPECT_NEAR(box.X1(), -10, 1e-9);
    EXPECT_NEAR(box.Y1(), 5, 1e-9);
    EXPECT_NEAR(box.X2(), 40, 1e-9);
    EXPECT_NEAR(box.Y2(), 30, 1e-9);

    // The same directions seen from an origin moved in the view plane.
    View3d to = from;
    Vector3d xAxis, yAxis;
    from.Get(nullptr, &xAxis, &yAxis, nullptr, nullptr);
    // The origin moves 3 along the view's x axis and 7 along its y axis, written out in model
    // coordinates.
    to.Move(Vector3d(3 * xAxis.x() + 7 * yAxis.x(), 3 * xAxis.y() + 7 * yAxis.y(), 3 * xAxis.z() + 7 * yAxis.z()));
    MapBoxBetweenViews(from, to, &box);
    // The box still holds the ordered result of the first mapping. Moving the origin forward
    // lowers the coordinates: -10 - 3 = -13, 5 - 7 = -2, 40 - 3 = 37, 30 - 7 = 23.
    EXPECT_NEAR(box.X1(), -13, 1e-9);
    EXPECT_NEAR(box.Y1(), -2, 1e-9);
    EXPECT_NEAR(box.X2(), 37, 1e-9);
    EXPECT_NEAR(box.Y2(), 23, 1e-9);

    MapBoxBetweenViews(from, to, nullptr);  // nothing to map
}

}  // namespace
