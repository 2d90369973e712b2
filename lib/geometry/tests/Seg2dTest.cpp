// 2D line and arc segments: distances, boxes against dense sampling, the
// three-point arc, angle tests and transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "lib/geometry/Arc2d.h"
#include "lib/geometry/Line2d.h"
#include "lib/geometry/tests/Kernel2TestSupport.h"

namespace {

// Tests lines and arcs in the plane against hand-worked values, and arcs also against points
// sampled along them. An arc is a centre, a radius, a start angle and a signed sweep, positive for
// counter-clockwise; ArcPoint evaluates that form independently of the arc's own methods, so it
// can judge boxes, distances and transforms. Gap and Inside turn the comparisons into a distance
// and a tolerance. Angles are in radians throughout.
constexpr double kPi = 3.141592653589793;

double Gap(const Point2d& a, const Point2d& b) { return Distance2d(a, b); }

bool Inside(const Rect2d& r, const Point2d& p, double eps) {
    return p.x() >= r.X1() - eps && p.x() <= r.X2() + eps && p.y() >= r.Y1() - eps && p.y() <= r.Y2() + eps;
}

// Runs from the start at t = 0 to the end at t = 1. The sweep keeps its sign, so a clockwise arc
// is followed clockwise and equal t values can be compared between two arcs.
Point2d ArcPoint(const Arc2d& a, double t) {
    const double ang = a.StartAng() + t * a.MoveAng();
    return a.Loc() + Vector2d(std::cos(ang), std::sin(ang)) * a.Radius();
}

TEST(Line2dTest, DefaultsAndDistances) {
    Line2d d;
    EXPECT_DOUBLE_EQ(d.Length(), std::sqrt(2.0));
    EXPECT_EQ(d.Type(), 5);
    // One horizontal and one vertical line, so that neither zero component of a direction goes
    // untested. Beside the line the distance is perpendicular, as in 3 * 3 = 9 for (5, 3). Past an
    // end it is measured to that end: (-4, 3) gives 16 + 9 = 25.
    const Line2d h(Point2d(0, 0), Point2d(10, 0)), v(Point2d(0, 0), Point2d(0, 10));
    const struct {
        const Line2d* line;
        Point2d p;
        double d2;
    } table[] = {{&h, {5, 3}, 9}, {&h, {-4, 3}, 25}, {&h, {13, 4}, 25}, {&v, {3, 5}, 9}, {&v, {3, -4}, 25}};
    for (const auto& row : table) {
        EXPECT_NEAR(row.line->DistanceSquared(row.p), row.d2, 1e-12);
        EXPECT_NEAR(row.line->Distance(row.p), std::sqrt(row.d2), 1e-12);
    }
    // A zero-length line has no direction to project on, so the distance is taken to the point
    // itself: 3 * 3 + 4 * 4 = 25.
    const Line2d dot(Point2d(2, 2), Point2d(2, 2));
    EXPECT_NEAR(dot.DistanceSquared(Point2d(5, 6)), 25.0, 1e-12) << "a line of one point measures to it";
}

TEST(Line2dTest, EndsAndMoves) {
    Line2d l(Point2d(1, 1), Point2d(4, 5));
    // The start moves while the end is kept, so the vector of the line changes from (3, 4) to (4,
    // 4).
    l.SetStartPoint(Point2d(0, 1));
    EXPECT_LT(Gap(l.EndPoint(), Point2d(4, 5)), 1e-12) << "the end stays";
    l.Reverse();
    EXPECT_LT(Gap(l.StartPoint(), Point2d(4, 5)), 1e-12);
    EXPECT_LT(Gap(l.EndPoint(), Point2d(0, 1)), 1e-12);
    l.SetLength(10);
    EXPECT_NEAR(l.Length(), 10, 1e-12);
    // Relocate: the start onto (10, 10), the direction onto +y.
    Line2d r(Point2d(0, 0), Point2d(3, 0));
    // The turn from +x to +y takes the vector (3, 0) to (0, 3), and the end follows to (10, 10 +
    // 3).
    r.Relocate(Point2d(0, 0), Vector2d(1, 0), Point2d(10, 10), Vector2d(0, 1));
    EXPECT_LT(Gap(r.StartPoint(), Point2d(10, 10)), 1e-12);
    EXPECT_LT(Gap(r.EndPoint(), Point2d(10, 13)), 1e-12);
}

TEST(Arc2dTest, QuarterArc) {
    Arc2d a(Point2d(0, 0), 1, 0, kPi / 2);
    EXPECT_LT(Gap(a.StartPoint(), Point2d(1, 0)), 1e-12);
    EXPECT_LT(Gap(a.EndPoint(), Point2d(0, 1)), 1e-12);
    EXPECT_LT(Gap(a.MidPoint(), Point2d(std::cos(kPi / 4), std::sin(kPi / 4))), 1e-12);
    Rect2d b = a.Box();
    EXPECT_NEAR(b.X1(), 0, 1e-12);
    EXPECT_NEAR(b.Y1(), 0, 1e-12);
    EXPECT_NEAR(b.X2(), 1, 1e-12);
    EXPECT_NEAR(b.Y2(), 1, 1e-12);
    // The reversed arc starts at the old end, 0 + pi / 2, and sweeps back by the same amount. It
    // covers the same points, so the box must not change.
    a.Reverse();
    EXPECT_DOUBLE_EQ(a.StartAng(), kPi / 2);
    EXPECT_DOUBLE_EQ(a.MoveAng(), -kPi / 2);
    b = a.Box();
    EXPECT_NEAR(b.X2(), 1, 1e-12);
    EXPECT_NEAR(b.Y2(), 1, 1e-12);
    // The height over the chord is r * (1 - cos(sweep / 2)), here 2 * (1 - 0) = 2, and it takes
    // the sign of the sweep.
    EXPECT_NEAR(Arc2d(Point2d(0, 0), 2, 0, kPi).Sagitta(), 2, 1e-12);
    EXPECT_NEAR(Arc2d(Point2d(0, 0), 2, 0, -kPi).Sagitta(), -2, 1e-12);
}

TEST(Arc2dTest, ContainsAngleTable) {
    // Angles have to be compared modulo a full turn: for the arc from pi / 2 to 3 pi / 2, the
    // angle -3 pi / 4 is 5 pi / 4 and lies inside. In the same arc -pi / 2 is exactly the end
    // angle, and the table expects it to be outside.
    const struct {
        double start, move, angle;
        int in;
    } table[] = {
        {kPi / 2, kPi, kPi, 1},          {kPi / 2, kPi, -3 * kPi / 4, 1}, {kPi / 2, kPi, 0, 0},
        {kPi / 2, kPi, -kPi / 2, 0},     {3 * kPi / 4, kPi / 2, kPi, 1},   {3 * kPi / 4, kPi / 2, -0.8 * kPi, 1},
        {3 * kPi / 4, kPi / 2, 0, 0},    {-kPi, 2 * kPi, 0.3, 1},          {0, -kPi / 2, -kPi / 4, 1},
        {0, -kPi / 2, kPi / 4, 0},
    };
    for (const auto& row : table)
        EXPECT_EQ(Arc2d(Point2d(0, 0), 1, row.start, row.move).ContainsAngle(row.angle), row.in)
            << row.start << " " << row.move << " " << row.angle;
}

TEST(Arc2dTest, SetEndPointKeepsTheSense) {
    Arc2d ccw(Point2d(0, 0), 1, 0, 0.5);
    // The new end lies at -pi / 2. A counter-clockwise arc must stay one, so the sweep becomes 3
    // pi / 2 and not the shorter -pi / 2.
    ccw.SetEndPoint(Point2d(0, -1));
    EXPECT_NEAR(ccw.MoveAng(), 3 * kPi / 2, 1e-12);
    Arc2d cw(Point2d(0, 0), 1, 0, -0.5);
    cw.SetEndPoint(Point2d(0, 1));
    EXPECT_NEAR(cw.MoveAng(), -3 * kPi / 2, 1e-12);
    Arc2d s(Point2d(0, 0), 1, 0, kPi / 2);
    // Unlike SetEndPoint, this keeps the sweep: the start goes to pi / 2 and the end to pi / 2 +
    // pi / 2 = pi, the point (-1, 0).
    s.SetStartPoint(Point2d(0, 1));
    EXPECT_LT(Gap(s.EndPoint(), Point2d(-1, 0)), 1e-12) << "the sweep moves with the start";
}

TEST(Arc2dTest, ThreePointArcs) {
    Arc2d up(Point2d(1, 0), Point2d(0, 1), Point2d(-1, 0));
    EXPECT_LT(Gap(up.Loc(), Point2d(0, 0)), 1e-12);
    EXPECT_NEAR(up.Radius(), 1, 1e-12);
    EXPECT_NEAR(up.StartAng(), 0, 1e-12);
    EXPECT_NEAR(up.MoveAng(), kPi, 1e-12);
    // The ends are those of the arc above, so only the middle point decides which way round the
    // arc goes.
    Arc2d down(Point2d(1, 0), Point2d(0, -1), Point2d(-1, 0));
    EXPECT_NEAR(down.MoveAng(), -kPi, 1e-12);
    // A short arc far from the origin keeps its centre to the nanometre.
    const Arc2d truth(Point2d(-49.757164500919629, -19.812742421185199), 1.0949312444965229, -3.0390986645656293,
                      0.052582448843693987);
    // The middle point is only about 0.0004 off the chord, so rounding in coordinates near 50 is
    // strongly magnified in the centre.
    const Arc2d far(truth.StartPoint(), truth.MidPoint(), truth.EndPoint());
    EXPECT_LT(Gap(far.Loc(), truth.Loc()), 1e-9);
    EXPECT_NEAR(far.Radius(), truth.Radius(), 1e-9);
    EXPECT_NEAR(far.MoveAng(), truth.MoveAng(), 1e-9);
    // Points on one line have no circle through them. The result is a full turn starting at -pi.
    Arc2d line(Point2d(0, 0), Point2d(1, 1), Point2d(2, 2));
    EXPECT_DOUBLE_EQ(line.StartAng(), -kPi);
    EXPECT_DOUBLE_EQ(line.MoveAng(), 2 * kPi);
}

// Random arcs built from three points: they pass through all three, their
// box holds every sampled point and is touched by the samples on each side,
// and their distance agrees with the nearest sample.
TEST(Arc2dTest, RandomArcsAgreeWithDenseSampling) {
    std::mt19937 rng(k2test::Seed("Arc2dSampling"));
    std::uniform_real_distribution<double> u(-50, 50), ang(-kPi, kPi), frac(0.02, 0.98), r(0.5, 30);
    for (int n = 0; n < 300; ++n) {
        const Point2d c(u(rng), u(rng));
        const double radius = r(rng), a0 = ang(rng);
        // The size of the sweep lies between 0.05 and about 6.02, just short of a full turn, so
        // the start and end stay apart and three points can define the circle.
        const double sweep = (rng() % 2 ? 1 : -1) * (0.05 + std::fabs(ang(rng)) * 1.9);
        const Arc2d truth(c, radius, a0, sweep);
        // The middle point is taken at a random place on the arc but away from the ends, where it
        // would nearly coincide with one of them.
        const Arc2d a(truth.StartPoint(), ArcPoint(truth, frac(rng)), truth.EndPoint());
        ASSERT_LT(Gap(a.Loc(), c), 1e-7 * (1 + radius));
        ASSERT_NEAR(a.Radius(), radius, 1e-7 * (1 + radius));
        ASSERT_NEAR(a.MoveAng(), sweep, 1e-7);
        ASSERT_LT(Gap(a.StartPoint(), truth.StartPoint()), 1e-7 * (1 + radius));
        ASSERT_LT(Gap(a.EndPoint(), truth.EndPoint()), 1e-7 * (1 + radius));

        const Rect2d box = a.Box();
        double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
        const Point2d probe(u(rng), u(rng));
        double nearest = 1e300;
        for (int k = 0; k <= 4000; ++k) {
            const Point2d p = ArcPoint(a, k / 4000.0);
            ASSERT_TRUE(Inside(box, p, 1e-9)) << n;
            x1 = std::fmin(x1, p.x());
            y1 = std::fmin(y1, p.y());
            x2 = std::fmax(x2, p.x());
            y2 = std::fmax(y2, p.y());
            nearest = std::fmin(nearest, Distance2d(probe, p));
            // The two ends are left out because rounding decides on which side of the limit they
            // fall. atan2 gives values from -pi to pi, so arcs running past pi also test the wrap.
            if (k > 0 && k < 4000) {
                ASSERT_EQ(a.ContainsAngle(std::atan2(p.y() - a.Loc().y(), p.x() - a.Loc().x())), 1);
            }
        }
        // The arc length between neighbouring samples, which bounds how far the samples can miss
        // an extreme point or the nearest point.
        const double step = radius * std::fabs(sweep) / 4000;
        EXPECT_NEAR(box.X1(), x1, step);
        EXPECT_NEAR(box.Y1(), y1, step);
        EXPECT_NEAR(box.X2(), x2, step);
        EXPECT_NEAR(box.Y2(), y2, step);
        EXPECT_NEAR(a.Distance(probe), nearest, step + 1e-9);
        // With d the true and n the sampled distance, n * n - d * d = (n - d) * (n + d), which is
        // at most step * 2n because d does not exceed n.
        EXPECT_NEAR(a.DistanceSquared(probe), nearest * nearest, 2 * nearest * step + 1e-6);
        EXPECT_NEAR(a.Length(), radius * std::fabs(sweep), 1e-6);
    }
}

// Mirrored or scaled arcs kept their sweep sense and radius, so a mirrored
// outline came out a different shape (issue 5).
TEST(Arc2dTest, MirrorAndScaleKeepTheShape) {
    const Matrix3d mirror(1, 0, 3, 0, -1, 1, 0, 0, 1);  // y -> -y, then moved
    const Matrix3d scale(2, 0, 0, 0, 2, 0, 0, 0, 1);
    Matrix3d turn;
    turn.RotateAbout(Point2d(1, 2), 0.7);
    // The braced list needs a single pointer type, and turn is not const because RotateAbout
    // changes it, hence the cast.
    for (const Matrix3d* m : {&mirror, &scale, static_cast<const Matrix3d*>(&turn)}) {
        const Arc2d a(Point2d(1, 1), 2, 0.3, 2.0);
        Arc2d b = a;
        // The mirror has to turn start 0.3 and sweep 2.0 into -0.3 and -2.0, and the scale has to
        // turn radius 2 into 4. Comparing at equal t also catches an arc that is traced backwards.
        b.Transform(*m);
        for (double t : {0.0, 0.25, 0.5, 1.0})
            EXPECT_LT(Gap(ArcPoint(b, t), m->TransformPoint2d(ArcPoint(a, t))), 1e-12) << t;
    }
    Line2d l(Point2d(1, 1), Point2d(2, 3));
    l.Transform(mirror);
    EXPECT_LT(Gap(l.EndPoint(), mirror.TransformPoint2d(Point2d(2, 3))), 1e-12);
}

TEST(Seg2dHelpers, QuadrantSignAndExtend) {
    // An angle on an axis counts to the quadrant that ends there, so 0 is in 4 and pi / 2 in 1.
    // The value 3.5 is past pi and is not wrapped first, so it reads as 2.
    EXPECT_EQ(AngleQuadrant(0), 4);
    EXPECT_EQ(AngleQuadrant(kPi / 2), 1);
    EXPECT_EQ(AngleQuadrant(-kPi / 2), 3);
    EXPECT_EQ(AngleQuadrant(3.5), 2);
    EXPECT_EQ(Sign(0.0), 1.0);
    EXPECT_EQ(Sign(-1e-300), -1.0);
    Rect2d r(0, 0, 1, 1);
    // Each side moves only outward: the left goes to -1 and the top to 3, while 0.5 changes
    // neither the bottom nor the right.
    ExtendRect2d(r, Rect2d(-1, 0.5, 0.5, 3));
    EXPECT_EQ(r.X1(), -1);
    EXPECT_EQ(r.Y1(), 0);
    EXPECT_EQ(r.X2(), 1);
    EXPECT_EQ(r.Y2(), 3);
    const Seg2d base;
    EXPECT_EQ(base.Type(), 0);
    EXPECT_EQ(base.Length(), 0.0);
}

TEST(Seg2dHelpers, PrintAppendsToDebugTxt) {
    // Print appends, so the file is removed first to leave just the three lines written here. It
    // does not matter if there was none.
    std::remove("debug.txt");
    Line2d(Point2d(0, 0), Point2d(3, 4)).Print();
    Arc2d(Point2d(1, 2), 3, 0, 1).Print();
    Seg2d().Print();
    std::ifstream in("debug.txt");
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(),
              "Line2d loc= 0.000000, 0.000000 vector= 3.000000, 4.000000\n"
              "Arc2d loc=1.000000,2.000000, radius=3.000000, startAng=0.000000, moveAng=1.000000\n"
              "Seg2d loc= 0.000000, 0.000000 endPt= 0.000000, 0.000000\n");
}

}  // namespace
