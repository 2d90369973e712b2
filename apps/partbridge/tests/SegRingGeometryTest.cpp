// Nearest segment and end point, the outside test by ray crossings, and the
// chords an arc is drawn with.
#include <gtest/gtest.h>

#include <cmath>

#include "apps/partbridge/SegRingGeometry.h"
#include "lib/geometry/Arc2d.h"
#include "lib/geometry/Line2d.h"

namespace partbridge {
namespace {

constexpr double kPi = 3.141592653589793;

TEST(NearestSegmentTest, TiesKindsAndDistance) {
    viewkit::Seg2dRing ring;
    EXPECT_EQ(NearestSegment(ring, Point2d(0, 0), Which::Both), 0);
    ring.Append(Line2d(Point2d(0, 1), Point2d(10, 1)));     // 1 above the point
    ring.Append(Line2d(Point2d(0, -1), Point2d(10, -1)));   // 1 below: a tie
    ring.Append(Arc2d(Point2d(5, 0), 0.5, 0, 2 * kPi));     // 0.5 away
    EXPECT_EQ(NearestSegment(ring, Point2d(5, 0), Which::Lines), 1);
    EXPECT_EQ(NearestSegment(ring, Point2d(5, 0), Which::Both), 3);
    EXPECT_EQ(NearestSegment(ring, Point2d(5, -0.9), Which::Lines), 2);
    // No distance limit.
    EXPECT_EQ(NearestSegment(ring, Point2d(1e6, 1e6), Which::Lines), 1);

    viewkit::Seg2dRing arcs;
    arcs.Append(Arc2d(Point2d(0, 0), 1, 0, kPi));
    EXPECT_EQ(NearestSegment(arcs, Point2d(0, 0), Which::Lines), 0);
    EXPECT_EQ(NearestSegment(arcs, Point2d(0, 0), Which::Arcs), 1);

    const Point2d e = NearestEndPoint(ring, Point2d(9, 0.8));
    EXPECT_DOUBLE_EQ(e.x(), 10);
    EXPECT_DOUBLE_EQ(e.y(), 1);
    viewkit::Seg2dRing empty;
    EXPECT_DOUBLE_EQ(NearestEndPoint(empty, Point2d(3, 3)).x(), 0);
}

SegList Square() {
    SegList s;
    const Point2d c[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) s.push_back(std::make_unique<Line2d>(c[i], c[(i + 1) % 4]));
    return s;
}

TEST(PointOutsideLoopTest, SquareInsideOutsideOn) {
    const SegList sq = Square();
    struct Case {
        Point2d p;
        int want;
    } cases[] = {{{0.5, 0.5}, 0}, {{2, 0.5}, 1}, {{1, 0.5}, -1}, {{-1, 0.5}, 1}, {{0.5, 0}, -1}, {{0.1, 0.9}, 0}};
    for (const Case& c : cases) EXPECT_EQ(PointOutsideLoop(sq, c.p), c.want) << c.p.x() << "," << c.p.y();
}

TEST(PointOutsideLoopTest, RayThroughAVertexIsCountedOnATurnedRay) {
    const SegList sq = Square();
    // Along (1, 1) from (0.5, 0.5) the ray leaves through the corner (1, 1):
    // two segments meet it at one parameter, which counts once.
    const double h = std::sqrt(0.5);
    EXPECT_EQ(RayCrossings(sq, Point2d(0.5, 0.5), Vector2d(h, h)), 1);
    // From outside, a ray grazing the corner (1, 0) of the square.
    EXPECT_EQ(RayCrossings(sq, Point2d(0, -1), Vector2d(h, h)) % 2, 0);
    // A circle of two half arcs.
    SegList circle;
    circle.push_back(std::make_unique<Arc2d>(Point2d(0, 0), 2, 0, kPi));
    circle.push_back(std::make_unique<Arc2d>(Point2d(0, 0), 2, kPi, kPi));
    EXPECT_EQ(PointOutsideLoop(circle, Point2d(0.3, 0.1)), 0);
    EXPECT_EQ(PointOutsideLoop(circle, Point2d(3, 0)), 1);
}

TEST(ArcChordsTest, ChordCountsAndEnds) {
    const Rect2d world(-500, -500, 500, 500);
    // A full circle of radius 100 at one pixel per unit: 628 / 5 = 125 limited to 80.
    auto full = ArcChordPoints(world, 1, Point2d(0, 0), 0, 2 * kPi, 100);
    ASSERT_EQ(full.size(), 81u);
    EXPECT_NEAR(full.back().x(), 100, 1e-9);
    EXPECT_NEAR(full.back().y(), 0, 1e-9);
    // A quarter of radius 10: 3 chords of 5 pixels would cut it by 0.7
    // pixels; 4 follow it, ending at (0, 10).
    auto quarter = ArcChordPoints(world, 1, Point2d(0, 0), 0, kPi / 2, 10);
    ASSERT_EQ(quarter.size(), 5u);
    EXPECT_NEAR(quarter.back().x(), 0, 1e-9);
    EXPECT_NEAR(quarter.back().y(), 10, 1e-9);
    // Clockwise sweeps go the other way.
    auto cw = ArcChordPoints(world, 1, Point2d(0, 0), 0, -kPi / 2, 10);
    EXPECT_NEAR(cw.back().y(), -10, 1e-9);
    // Nothing for 2 pixels, a tiny sweep or radius, or a circle outside the window.
    EXPECT_TRUE(ArcChordPoints(world, 1, Point2d(0, 0), 0, 0.2, 10).empty());
    EXPECT_TRUE(ArcChordPoints(world, 1, Point2d(0, 0), 0, 1e-6, 100).empty());
    EXPECT_TRUE(ArcChordPoints(world, 1, Point2d(0, 0), 0, 1, 0.00005).empty());
    EXPECT_TRUE(ArcChordPoints(world, 1, Point2d(700, 0), 0, 1, 100).empty());
    // A short arc of more than 3 pixels is one chord.
    EXPECT_EQ(ArcChordPoints(world, 1, Point2d(0, 0), 0, 0.4, 10).size(), 2u);
    // The scale as it is: at 1.9 pixels per unit a hole of radius 2.5 has
    // 4.75 pixels and 10 chords, not the 3 of whole pixels (a triangle).
    EXPECT_EQ(ArcChordPoints(world, 1.9, Point2d(0, 0), 0, 2 * kPi, 2.5).size(), 11u);
    // Whole pixels still decide what is too short to draw.
    EXPECT_TRUE(ArcChordPoints(world, 1.9, Point2d(0, 0), 0, 0.2, 10).empty());
}

}  // namespace
}  // namespace partbridge
