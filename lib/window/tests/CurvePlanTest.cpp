// The output devices' arc and ellipse polylines: chord counts from the
// radius, the degenerate forms, and every point on the curve.
#include <gtest/gtest.h>

#include <cmath>

#include "lib/window/detail/CurvePlan.h"

using window_detail::CurvePlan;
using window_detail::PlanArc;
using window_detail::PlanEllipse;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Distance of a pixel from the ellipse centred at (cx, cy) with the minor
// axis along (ax, ay), measured in the circle frame (about pixels).
double OffCurve(IntPoint p, double cx, double cy, double ax, double ay, double minor, double major) {
    const double r = std::hypot(ax, ay);
    const double co = ax / r, si = ay / r;
    const double dx = p.X() - cx, dy = p.Y() - cy;
    const double u = (dx * co + dy * si) * major / minor;
    const double w = -dx * si + dy * co;
    return std::fabs(std::hypot(u, w) - major);
}

TEST(CurvePlanTest, ChordCountsFollowTheRadius) {
    const struct {
        double radius, sweep;
        int chords;
    } table[] = {
        {5.0, kPi / 2, 4},    // q = 0.9: trunc((pi/2) / acos(0.9)) = 3, but a quarter turn takes 4
        {5.0, 0.45 * kPi, 3},  // just under a quarter turn: the 3 of the tolerance
        {20.0, kPi, 9},       // q = 0.95: trunc(pi / 0.3176) = 9
        {100.0, kPi, 15},     // q = 0.98: trunc(pi / 0.2003) = 15
        {100.0, kPi / 2, 7},  // trunc((pi/2) / 0.2003) = 7
        {2.5, kPi / 4, 3},    // small sweeps get at least 3 chords
        {2.5, 0.8 * kPi, 4},  // under pi: at least 4
        {2.5, 1.2 * kPi, 5},  // under 3pi/2: at least 5
    };
    for (const auto& row : table) {
        const double ex = row.radius * std::cos(row.sweep), ey = row.radius * std::sin(row.sweep);
        const CurvePlan p = PlanArc(0, 0, row.radius, 0, ex, ey, 1, 0, row.radius, row.radius);
        ASSERT_EQ(p.kind, CurvePlan::Polyline) << row.radius;
        EXPECT_EQ(p.Chords(), row.chords) << "radius " << row.radius << " sweep " << row.sweep;
    }
}

TEST(CurvePlanTest, FullEllipseOfMajor100Has31Chords) {
    const CurvePlan p = PlanEllipse(200, 200, 300, 200, 0, 1, 50, 100);
    ASSERT_EQ(p.kind, CurvePlan::Polyline);
    EXPECT_EQ(p.Chords(), 31);
    EXPECT_EQ(p.points.front(), IntPoint(300, 200));
    EXPECT_EQ(p.points.back(), IntPoint(300, 200)) << "closed";
    // Small ellipses: q = (major - 1) / major, at least 6 chords.
    EXPECT_EQ(PlanEllipse(0, 0, 2, 0, 1, 0, 2, 2).Chords(), 6);
    EXPECT_EQ(PlanEllipse(0, 0, 8, 0, 1, 0, 8, 8).Chords(), 12) << "trunc(2pi / acos(0.875))";
}

TEST(CurvePlanTest, PointsLieOnTheEllipseAndEndsAreExact) {
    const struct {
        double cx, cy, ax, ay, minor, major, a0, a1;
    } table[] = {{100, 80, 1, 0, 30, 30, 0.3, 2.8},
                 {100, 80, 0.6, 0.8, 12, 70, -1.0, 2.0},
                 {50, 50, 0, -2, 40, 40, 1.0, 0.5},  // the long way round
                 {0, 0, 1, 1, 5, 300, 0.0, 3.0}};
    for (const auto& row : table) {
        // The start and end on the ellipse, by its parameter.
        const double r = std::hypot(row.ax, row.ay), co = row.ax / r, si = row.ay / r;
        auto at = [&](double t) {
            const double u = row.major * std::cos(t), w = row.major * std::sin(t);
            const double k = row.minor / row.major;
            return std::pair{k * co * u - si * w + row.cx, k * si * u + co * w + row.cy};
        };
        const auto [sx, sy] = at(row.a0);
        const auto [ex, ey] = at(row.a1);
        const CurvePlan p = PlanArc(row.cx, row.cy, sx, sy, ex, ey, row.ax, row.ay, row.minor, row.major);
        ASSERT_EQ(p.kind, CurvePlan::Polyline);
        EXPECT_EQ(p.points.front(), IntPoint(static_cast<int>(sx), static_cast<int>(sy)));
        EXPECT_EQ(p.points.back(), IntPoint(static_cast<int>(ex), static_cast<int>(ey)));
        for (const IntPoint q : p.points)
            EXPECT_LT(OffCurve(q, row.cx, row.cy, row.ax, row.ay, row.minor, row.major), 2.0 * row.major / row.minor)
                << q.X() << "," << q.Y();
        // The sweep is counter-clockwise: the first chord turns the right way.
        const double turn = (p.points[1].X() - sx) * (sy - row.cy) - (p.points[1].Y() - sy) * (sx - row.cx);
        EXPECT_LT(turn, 0.5) << "counter-clockwise";
    }
}

TEST(CurvePlanTest, DegenerateCurves) {
    // Too small to bend: one line, start to end (arc) or centre to start (ellipse).
    CurvePlan small = PlanArc(10, 10, 11.9, 10, 10, 11.9, 1, 0, 1.9, 1.9);
    ASSERT_EQ(small.kind, CurvePlan::Line);
    EXPECT_EQ(small.points[0], IntPoint(11, 10));
    EXPECT_EQ(small.points[1], IntPoint(10, 11));
    small = PlanEllipse(10, 10, 11.9, 10, 1, 0, 1.9, 1.9);
    ASSERT_EQ(small.kind, CurvePlan::Line);
    EXPECT_EQ(small.points[0], IntPoint(10, 10));
    EXPECT_EQ(small.points[1], IntPoint(11, 10));
    // Start at the centre: nothing.
    EXPECT_EQ(PlanArc(10, 10, 10, 10, 20, 10, 1, 0, 10, 10).kind, CurvePlan::Nothing);
    // Start = end: a zero sweep of three zero-length chords at the end.
    const CurvePlan still = PlanArc(0, 0, 20, 0, 20, 0, 1, 0, 20, 20);
    ASSERT_EQ(still.Chords(), 3);
    for (const IntPoint q : still.points) EXPECT_EQ(q, IntPoint(20, 0));
    // An ellipse seen edge-on: the major diameter across the minor axis.
    const CurvePlan edge = PlanEllipse(50, 50, 50, 80, 1, 0, 0, 30);
    ASSERT_EQ(edge.kind, CurvePlan::Line);
    EXPECT_EQ(std::abs(edge.points[0].Y() - edge.points[1].Y()), 60);
    EXPECT_EQ(edge.points[0].X(), edge.points[1].X());
}

// Regression (issue 6): an arc seen edge-on (minor 0) divided by zero.
TEST(CurvePlanTest, EdgeOnArcIsTheSegmentBetweenItsEnds) {
    const CurvePlan p = PlanArc(50, 50, 50, 80, 50, 20, 1, 0, 0, 30);
    ASSERT_EQ(p.kind, CurvePlan::Line);
    EXPECT_EQ(p.points[0], IntPoint(50, 80));
    EXPECT_EQ(p.points[1], IntPoint(50, 20));
}

TEST(CurvePlanTest, ASweepJustBackwardsStaysAShortClockwiseArc) {
    // An end a fraction of a pixel clockwise of the start, on radius 40.
    const double back = -0.5 * std::atan2(1.0, 40.0);
    const CurvePlan p = PlanArc(0, 0, 40, 0, 40 * std::cos(back), 40 * std::sin(back), 1, 0, 40, 40);
    ASSERT_EQ(p.kind, CurvePlan::Polyline);
    EXPECT_EQ(p.Chords(), 3);
    for (const IntPoint q : p.points) EXPECT_NEAR(std::hypot(q.X(), q.Y()), 40.0, 1.0);
    // Further back than that it is nearly a full turn.
    const double further = -2.0 * std::atan2(1.0, 40.0);
    EXPECT_GT(PlanArc(0, 0, 40, 0, 40 * std::cos(further), 40 * std::sin(further), 1, 0, 40, 40).Chords(), 20);
}

TEST(CurvePlanTest, HugeRadiiStayBounded) {
    const CurvePlan p = PlanEllipse(0, 0, 1e12, 0, 1, 0, 1e12, 1e12);
    ASSERT_EQ(p.kind, CurvePlan::Polyline);
    EXPECT_LE(p.Chords(), 100000);
    EXPECT_EQ(window_detail::TruncPixel(std::nan("")), 0);
    EXPECT_EQ(window_detail::TruncPixel(-7.9), -7);
}

}  // namespace
