// Rectangles, 2D frames and the viewing frame with its standard views.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "lib/geometry/Frame2d.h"
#include "lib/geometry/Rect2d.h"
#include "lib/geometry/View3d.h"
#include "lib/geometry/tests/KernelTestSupport.h"

namespace {

using kernel_test::Gap;
using kernel_test::Gap2;
constexpr double kPi = std::numbers::pi;

// Plain expected values in the order of the Rect2d constructor, so that a table row can be written
// as a braced list.
struct Corners {
    double x1, y1, x2, y2;
};

// The label is printed on failure, which tells the table rows apart when this runs in a loop.
void ExpectRect(const Rect2d& r, const Corners& c, const char* what) {
    EXPECT_DOUBLE_EQ(r.X1(), c.x1) << what;
    EXPECT_DOUBLE_EQ(r.Y1(), c.y1) << what;
    EXPECT_DOUBLE_EQ(r.X2(), c.x2) << what;
    EXPECT_DOUBLE_EQ(r.Y2(), c.y2) << what;
}

// Width grows by 10 and height by 4, and the anchor decides where the growth goes. Anchor 0 keeps
// the centre, so x takes 5 on both sides and y takes 2. Anchor 5 keeps the corner (x1, y1), and
// anchor 8 keeps x1 while sharing the height. The codes 9 and -1 lie outside 0 to 8 and leave the
// rectangle as it was.
TEST(Rect2d, ResizeKeepsTheAnchorInPlace) {
    struct Case {
        int anchor;
        Corners expected;
    };
    // From (0, 0, 10, 10) to width 20 and height 14.
    const Case cases[] = {
        {0, {-5, -2, 15, 12}}, {1, {-5, -4, 15, 10}}, {2, {0, -4, 20, 10}},  {3, {-10, -4, 10, 10}},
        {4, {-5, 0, 15, 14}},  {5, {0, 0, 20, 14}},   {6, {-10, 0, 10, 14}}, {7, {-10, -2, 10, 12}},
        {8, {0, -2, 20, 12}},  {9, {0, 0, 10, 10}},   {-1, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        // A fresh rectangle for each row, since Resize changes it in place.
        Rect2d r(0, 0, 10, 10);
        r.Resize(20, 14, c.anchor);
        ExpectRect(r, c.expected, std::to_string(c.anchor).c_str());
    }
    Rect2d r(0, 0, 10, 10);
    r.Resize(20, 10, 8);
    ExpectRect(r, {0, 0, 20, 10}, "anchor 8");
}

// Aspect is height over width, and the fit only enlarges. For 10 by 5, aspect 1 raises the height
// to 10. Aspect 0.25 would need a height of 2.5, less than the present 5, so the width grows to 5
// / 0.25 = 20 instead. Both grow away from (x1, y1), as anchor 5 does in Resize.
TEST(Rect2d, FitAspectGrowsOneSide) {
    Rect2d a(0, 0, 10, 5);
    a.FitAspect(1, 5);
    ExpectRect(a, {0, 0, 10, 10}, "taller");
    Rect2d b(0, 0, 10, 5);
    b.FitAspect(0.25, 5);
    ExpectRect(b, {0, 0, 20, 5}, "wider");
    EXPECT_DOUBLE_EQ(b.Aspect(), 0.25);
    Rect2d flat(0, 0, 0, 4);  // zero width: the width follows from the height
    // With no width there is no present aspect to compare, so the width is 4 / 2 = 2.
    flat.FitAspect(2, 5);
    ExpectRect(flat, {0, 0, 2, 4}, "zero width");
}

TEST(Rect2d, CornersNormalizeAndScale) {
    Rect2d r;
    // SetFromPoints sorts the coordinates, while Set below stores them as given, which is why the
    // width is 1 - 5 = -4 until Normalize swaps the sides.
    r.SetFromPoints(Point2d(5, -1), Point2d(2, 3));
    ExpectRect(r, {2, -1, 5, 3}, "from points");
    r.Set(Point2d(5, 3), Point2d(1, -1));
    EXPECT_EQ(r.Width(), -4);
    r.Normalize();
    ExpectRect(r, {1, -1, 5, 3}, "normalized");
    // Scaling is about the centre: (3, 1) stays, and the half sizes go from 2 to 4.
    r.Scale(2);
    ExpectRect(r, {-1, -3, 7, 5}, "scaled");
    Point2d lo, hi;
    // Either output may be null, so a caller can ask for a single corner.
    r.GetCornerPoints(&lo, nullptr);
    r.GetCornerPoints(nullptr, &hi);
    EXPECT_EQ(lo.x(), -1);
    EXPECT_EQ(hi.y(), 5);
    double w = 0, h = 0;
    r.GetSize(&w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
}

TEST(Frame2d, ToLocalTurnsThenSubtractsTheOrigin) {
    const Frame2d f(Point2d(1, 0), Vector2d(0, 1));
    // The turn takes (1, 0) to (0, -1), and subtracting the origin (1, 0) gives (-1, -1).
    // Subtracting first would give (0, 0).
    EXPECT_LT(Gap2(f.ToLocal(Point2d(1, 0)), Point2d(-1, -1)), 1e-15);
    EXPECT_LT(Gap2(f.ToLocalVector(Vector2d(0, 3)), Vector2d(3, 0)), 1e-15);
    // Regression (issue 4): Inverse negated the origin alone, which undid the
    // turn but not the shift; its ToLocal must give the point back.
    const Frame2d e(Point2d(1, 2), Vector2d(0, 1));
    const Frame2d inv = e.Inverse();
    // The turn back takes the origin (1, 2) to (-2, 1). As ToLocal subtracts its origin last, the
    // inverse has to hold the negative, (2, -1).
    EXPECT_LT(Gap2(inv.Origin(), Point2d(2, -1)), 1e-15);
    EXPECT_LT(Gap2(inv.Direction(), Vector2d(0, -1)), 1e-15);
    const Point2d p(7, -3);
    EXPECT_LT(Gap2(inv.ToLocal(e.ToLocal(p)), p), 1e-14);
    EXPECT_LT(Gap2(e.ToLocal(inv.ToLocal(p)), p), 1e-14);
    // At the origin the inverse is the turn back alone.
    const Frame2d atZero = Frame2d(Point2d(0, 0), Vector2d(0, 1)).Inverse();
    EXPECT_EQ(atZero.Origin().x(), 0);
    EXPECT_EQ(atZero.Direction().y(), -1);
    const Frame2d g(Point2d(0, 0), Vector2d(3, 4));
    // The direction is stored at unit length: (3, 4) has length 5, so x becomes 0.6.
    EXPECT_DOUBLE_EQ(g.Direction().x(), 0.6);
    Frame2d h;
    EXPECT_DOUBLE_EQ(h.SetDirection(Vector2d(0, -5)).y(), -1);
    // The origin goes through ToLocal as a point, the direction through the turn alone: (0, 1)
    // becomes (1, 0).
    const Frame2d local = f.ToLocalFrame(Frame2d(Point2d(1, 0), Vector2d(0, 1)));
    EXPECT_LT(Gap2(local.Origin(), Point2d(-1, -1)), 1e-15);
    EXPECT_LT(Gap2(local.Direction(), Vector2d(1, 0)), 1e-15);
}

// The axes are listed as z, y, x, whereas View3d::Get returns them as x, y, z; keep this order
// when adding rows.
struct ViewAxes {
    int code;
    Vector3d z, y, x;
};

TEST(View3d, StandardViews) {
    const double r3 = 1 / std::sqrt(3.0), r6 = 1 / std::sqrt(6.0), r2 = 1 / std::sqrt(2.0);
    const ViewAxes views[] = {
        {100, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},  {101, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {102, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {103, {r3, r3, r3}, {-r6, -r6, 2 * r6}, {-r2, r2, 0}},
        {105, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},  {106, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},
        {107, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    };
    // Code 104 has no row because its result depends on the current view: it reverses the viewing
    // direction, which the next test checks.
    for (const ViewAxes& v : views) {
        View3d view;
        ASSERT_EQ(view.SetStandard(v.code), 1);
        Vector3d x, y, z;
        view.Get(nullptr, &x, &y, &z, nullptr);
        EXPECT_LT(Gap(z, v.z), 1e-15) << v.code;
        EXPECT_LT(Gap(y, v.y), 1e-15) << v.code;
        EXPECT_LT(Gap(x, v.x), 1e-15) << v.code;
        // World axes seen through the view: right, up and towards the viewer.
        EXPECT_LT(Gap(view.WorldToView(Point3d(0, 0, 0) + x), Point3d(1, 0, 0)), 1e-15) << v.code;
        EXPECT_LT(Gap(view.WorldToView(Point3d(0, 0, 0) + z), Point3d(0, 0, 1)), 1e-15) << v.code;
    }
}

TEST(View3d, NewViewIsIsometricAndBadCodesChangeNothing) {
    View3d view;
    // Starts away from zero, so the check below shows that Get really wrote the origin.
    Point3d origin(9, 9, 9);
    Vector3d z;
    double distance = 0;
    view.Get(&origin, nullptr, nullptr, &z, &distance);
    EXPECT_EQ(distance, 500);
    EXPECT_EQ(view.Perspective(), 0);
    EXPECT_EQ(origin.x(), 0);
    EXPECT_LT(Gap(z, Unit3d(Vector3d(1, 1, 1))), 1e-15);
    // 99 and 108 lie just outside the accepted codes 100 to 107 and must be refused with 0.
    EXPECT_EQ(view.SetStandard(99), 0);
    EXPECT_EQ(view.SetStandard(108), 0);
    Vector3d after;
    view.Get(nullptr, nullptr, nullptr, &after, nullptr);
    // Compared byte by byte rather than with a tolerance: a refused code must not even recompute
    // the direction.
    EXPECT_EQ(std::memcmp(&after, &z, sizeof z), 0);
    // Reverse twice gives the first viewing direction back.
    view.SetStandard(104);
    view.Get(nullptr, nullptr, nullptr, &after, nullptr);
    EXPECT_LT(Gap(after, -z), 1e-15);
    view.SetStandard(104);
    view.Get(nullptr, nullptr, nullptr, &after, nullptr);
    EXPECT_LT(Gap(after, z), 1e-15);
}

TEST(View3d, WorldToViewThroughTheFrame) {
    View3d view;
    // In this view the axes are the world axes, so view coordinates equal world coordinates until
    // the origin moves.
    view.SetStandard(101);
    EXPECT_LT(Gap(view.WorldToView(Point3d(1, 2, 3)), Point3d(1, 2, 3)), 1e-15);
    view.SetOrigin(Point3d(1, 1, 1));
    EXPECT_LT(Gap(view.WorldToView(Point3d(1, 2, 3)), Point3d(0, 1, 2)), 1e-15);
    view.Move(Vector3d(0, 1, 0));
    // Move shifts the origin from (1, 1, 1) to (1, 2, 1), so the point lies at (0, 0, 2) in the
    // view and the 2D form drops the 2.
    EXPECT_LT(Gap2(view.WorldToView2d(Point3d(1, 2, 3)), Point2d(0, 0)), 1e-15);
    // ViewToWorld and LocalToWorld undo WorldToView.
    const Point3d p(4, -2, 7);
    const Point3d v = view.WorldToView(p);
    EXPECT_LT(Gap(view.LocalToWorld(v), p), 1e-14);
    // A 2D view point carries no depth, so the result lies in the view plane through the origin,
    // at z = 1 instead of 7.
    EXPECT_LT(Gap(view.ViewToWorld(Point2d(v.x(), v.y())), Point3d(4, -2, 1)), 1e-14);
}

TEST(View3d, PerspectiveScalesByDistanceOverOneMinusZ) {
    View3d view;
    view.SetStandard(101);
    view.SetPerspective(1);
    EXPECT_EQ(view.Perspective(), 1);
    // Depth -1 gives the divisor 1 - (-1) = 2, hence x = 500 * 2 / 2 = 500 and y = 500 * 3 / 2 =
    // 750.
    const Point3d v = view.WorldToView(Point3d(2, 3, -1));
    EXPECT_DOUBLE_EQ(v.x(), 500.0 * 2 / 2);
    EXPECT_DOUBLE_EQ(v.y(), 500.0 * 3 / 2);
    // w exactly 0 (z = 1) divides by 0.0001 instead of 0.
    const Point3d far = view.WorldToView(Point3d(1, 0, 1));
    EXPECT_DOUBLE_EQ(far.x(), 500.0 / 0.0001);
    EXPECT_FALSE(std::isinf(far.x()));
}

TEST(View3d, SetFromVectorsAndSet) {
    View3d view;
    // Parallel vectors span no plane and so fix no x axis; the call reports this with 0.
    EXPECT_EQ(view.SetFromVectors(Vector3d(0, 0, 1), Vector3d(0, 0, 2)), 0);
    EXPECT_EQ(view.SetFromVectors(Vector3d(0, 0, 2), Vector3d(0, 3, 0)), 1);
    Vector3d x, y, z;
    view.Get(nullptr, &x, &y, &z, nullptr);
    EXPECT_LT(Gap(x, Vector3d(1, 0, 0)), 1e-15);
    EXPECT_LT(Gap(y, Vector3d(0, 1, 0)), 1e-15);
    view.Set(Point3d(1, 2, 3), Vector3d(0, -2, 0), Vector3d(0, 1, 1), 250);
    double d = 0;
    Point3d o;
    view.Get(&o, &x, &y, &z, &d);
    EXPECT_EQ(d, 250);
    EXPECT_EQ(o.z(), 3);
    // The up vector (0, 1, 1) loses its part along the direction, leaving (0, 0, 1).
    EXPECT_LT(Gap(y, Vector3d(0, 0, 1)), 1e-15);  // made perpendicular to the direction
    EXPECT_LT(Gap(x, Vector3d(1, 0, 0)), 1e-15);
}

TEST(View3d, OrbitRotateAndRollRoundTrips) {
    const double angles[][2] = {{0.3, 0}, {0, -0.8}, {1.1, 0.4}, {kPi, 0}};
    for (const auto& a : angles) {
        View3d view;
        // An origin away from zero makes Orbit move it, so the check shows that the position comes
        // back as well as the axes.
        view.SetOrigin(Point3d(10, -5, 2));
        Point3d o0, o1;
        Vector3d x0, y0, z0, x1, y1, z1;
        view.Get(&o0, &x0, &y0, &z0, nullptr);
        // Undoing a two-angle turn takes the reverse order.
        view.Orbit(a[0], a[1]);
        view.Orbit(0, -a[1]);
        view.Orbit(-a[0], 0);
        view.Get(&o1, &x1, &y1, &z1, nullptr);
        // The origin has coordinates of up to 10, so it gets a wider bound than the unit axes.
        EXPECT_LT(Gap(o1, o0), 1e-13) << a[0] << "," << a[1];
        EXPECT_LT(Gap(z1, z0), 1e-15) << a[0] << "," << a[1];
        view.Rotate(a[0], 0);
        view.Rotate(-a[0], 0);
        // Roll turns x and y about the viewing direction, so z must not change; the opposite roll
        // below brings the other two back.
        view.Roll(a[0] + a[1]);
        view.Get(nullptr, &x1, &y1, &z1, nullptr);
        EXPECT_LT(Gap(z1, z0), 1e-15) << "roll keeps the viewing direction";
        view.Roll(-(a[0] + a[1]));
        view.Get(nullptr, &x1, &y1, &z1, nullptr);
        EXPECT_LT(Gap(x1, x0), 1e-14);
        EXPECT_LT(Gap(y1, y0), 1e-14);
        // The frame stays orthonormal.
        EXPECT_NEAR(Dot3d(x1, y1), 0, 1e-14);
        // Being orthogonal is not enough: x must equal y cross z, which rules out a mirrored
        // frame.
        EXPECT_LT(Gap(Cross3d(y1, z1), x1), 1e-14);
    }
}

TEST(View3d, RotateByAHalfTurnReversesTheView) {
    View3d view;
    view.SetStandard(100);
    view.Rotate(0, kPi);
    Vector3d z;
    view.Get(nullptr, nullptr, nullptr, &z, nullptr);
    // View 100 has z = (0, -1, 0), and a half turn by the second angle points it the opposite way.
    EXPECT_LT(Gap(z, Vector3d(0, 1, 0)), 1e-15);
}

}  // namespace
