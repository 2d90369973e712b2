// 3D point chains and the terminator outlines of dimension lines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lib/geometry/PlacedPolyline3d.h"
#include "lib/geometry/Polyline3d.h"
#include "lib/geometry/tests/Kernel2TestSupport.h"

namespace {

// Builds terminators of different kinds and compares their outlines, point by point and in order,
// with coordinates worked out by hand. BuildKind sets up a terminator with its tip at (10, 0, 0),
// gives it a side and a chain, and only then calls Build, whose result depends on both. All reads
// the resulting list from its start, leaving the read position at the end, and ExpectPoints
// compares within 1e-12.
std::vector<Point3d> All(Point3dList& list) {
    std::vector<Point3d> out;
    list.Rewind();
    Point3d p;
    while (list.ReadNext(&p)) out.push_back(p);
    return out;
}

void ExpectPoints(const std::vector<Point3d>& got, const std::vector<Point3d>& want) {
    // Stops before the loop could index past the shorter list. The assertion leaves only this
    // helper, so the calling test goes on with its next check.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_LT(Distance3d(got[i], want[i]), 1e-12) << i;
}

std::vector<Point3d> BuildKind(int kind, const Transform3d* t = nullptr, const Point3d* q = nullptr, int side = 0,
                               Point3d firstChainPoint = Point3d(20, 0, 0)) {
    const Point3d o(10, 0, 0);
    PlacedPolyline3d pl(&o, kind, 2, 1, 1, t, 7);
    pl.SetSide(side);
    const Transform3d id;
    // The direction from the tip to this first chain point is the one the terminator is laid out
    // along.
    pl.AddPoint(firstChainPoint.x(), firstChainPoint.y(), firstChainPoint.z(), 1, id);
    pl.AddPoint(30, 0, 0, 1, id);
    Point3dList out;
    pl.Build(out, q);
    return All(out);
}

TEST(PlacedPolyline3dTest, TerminatorKinds) {
    // The back of an arrow lies one length from the tip, at x = 12, with barbs half a width to
    // each side. Kind 7 is centred on the tip instead, from 9 to 11, and kind 9 is a stroke
    // through it.
    ExpectPoints(BuildKind(1), {{12, 0.5, 0}, {10, 0, 0}, {12, -0.5, 0}, {10, 0, 0}});
    ExpectPoints(BuildKind(2), {{12, 0.5, 0}, {10, 0, 0}, {12, -0.5, 0}, {12, 0.5, 0}, {10, 0, 0}});
    ExpectPoints(BuildKind(3), {{12, 0.5, 0}, {10, 0, 0}, {12, -0.5, 0}, {12, 0.5, 0}, {12, 0, 0}});
    ExpectPoints(BuildKind(7), {{11, 0.5, 0}, {9, 0.5, 0}, {9, -0.5, 0}, {11, -0.5, 0}, {11, 0.5, 0}, {11, 0, 0}});
    ExpectPoints(BuildKind(4), {{10, 0, 0}});
    ExpectPoints(BuildKind(5), {{10, 0, 0}, {11, 0, 0}});
    ExpectPoints(BuildKind(9), {{11, 0.5, 0}, {9, -0.5, 0}, {10, 0, 0}});
    EXPECT_TRUE(BuildKind(10).empty());
    EXPECT_TRUE(BuildKind(12).empty());
    // At 0.000001 from the tip the chain gives no usable direction, so nothing is drawn. Kind 4
    // needs none and still yields the tip.
    EXPECT_TRUE(BuildKind(1, nullptr, nullptr, 0, Point3d(10, 0.000001, 0)).empty()) << "a chain starting at the tip";
    ExpectPoints(BuildKind(4, nullptr, nullptr, 0, Point3d(10, 0, 0)), {{10, 0, 0}});
    // With a reference point, kind 3 draws as kind 1.
    const Point3d q(10, -20, 0);
    EXPECT_EQ(BuildKind(3, nullptr, &q).size(), 4u);
}

TEST(PlacedPolyline3dTest, ReferencePointBendsTheArrowOntoTheArc) {
    // Tip (10, 0) on the circle of radius 10 about (0, 0): the arrow's back
    // lies on that circle, a from the tip, on the side towards the chain.
    const Point3d q(0, 0, 0);
    // Points 10 from q and 2 from the tip satisfy 20x = 196, so the back is at x = 9.8 and y =
    // 1.99 or -1.99.
    const auto pts = BuildKind(1, nullptr, &q, 0, Point3d(10, 20, 0));
    ASSERT_EQ(pts.size(), 4u);
    // As in the plain kind 1, points 0 and 2 are the barbs, so their midpoint is the back.
    const Point3d back((pts[0].x() + pts[2].x()) / 2, (pts[0].y() + pts[2].y()) / 2, 0);
    EXPECT_NEAR(Distance3d(back, Point3d(10, 0, 0)), 2, 1e-9);
    EXPECT_NEAR(Distance3d(back, q), 10, 1e-9);
    EXPECT_GT(back.y(), 0) << "the nearer of the two meeting points";
    const auto other = BuildKind(1, nullptr, &q, 1, Point3d(10, 20, 0));
    EXPECT_LT((other[0].y() + other[2].y()) / 2, 0) << "side picks the farther one";
}

TEST(PlacedPolyline3dTest, PlacementAndScale) {
    // The same terminator under a placement is the placed plain one.
    const Transform3d t(0, -1, 0, 1, 0, 0, 0, 0, 1, 5, 6, 7, 0);
    const Point3d o(10, 0, 0);
    PlacedPolyline3d pl(&o, 2, 2, 1, 3, &t, 0);
    EXPECT_DOUBLE_EQ(pl.Length(), 6);
    EXPECT_DOUBLE_EQ(pl.Width(), 3);
    EXPECT_LT(Distance3d(pl.Origin(), t.TransformPoint(o) * 3), 1e-12);
    Polyline3d chain(4);
    chain.AddPoint(20, 0, 0, 3, t);
    EXPECT_EQ(chain.Count(), 1);
    EXPECT_EQ(chain.Kind(), 4);
    pl.AddPoint(20, 0, 0, 3, t);
    Point3dList out;
    pl.Build(out, nullptr);
    const auto pts = All(out);
    ASSERT_EQ(pts.size(), 5u);
    // The outline closes at the tip; the barbs sit a from it towards the chain.
    EXPECT_LT(Distance3d(pts[1], pl.Origin()), 1e-9);
    EXPECT_LT(Distance3d(pts[4], pl.Origin()), 1e-9);
    const Point3d mid((pts[0].x() + pts[2].x()) / 2, (pts[0].y() + pts[2].y()) / 2, (pts[0].z() + pts[2].z()) / 2);
    // The length goes from 2 to 6 to 18, and the width below from 1 to 3 to 9.
    EXPECT_NEAR(Distance3d(mid, pl.Origin()), 6 * 3, 1e-9) << "lengths are scaled again by the placement";
    EXPECT_NEAR(Distance3d(pts[0], pts[2]), 3 * 3, 1e-9);
}

TEST(Point3dListTest, TransformEveryPoint) {
    Point3dList list;
    for (int i = 0; i < 5; ++i) {
        const Point3d p(i, 2 * i, 3 * i);
        list.Append(&p);
    }
    const Transform3d shift(1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0);
    list.Transform(2, shift);
    const auto pts = All(list);
    // The shift comes before the factor: (1, 2, 3) goes to (2, 3, 4) and then to (4, 6, 8). The
    // other order would give (3, 5, 7).
    for (int i = 0; i < 5; ++i) EXPECT_LT(Distance3d(pts[i], Point3d(2 * i + 2, 4 * i + 2, 6 * i + 2)), 1e-12);
}

}  // namespace
