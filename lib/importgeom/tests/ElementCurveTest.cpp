// Elements, intersections and extents; splines and conics as chords.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpElement.h"
#include "lib/importgeom/ImpError.h"
#include "lib/importgeom/SplineCurve.h"

using namespace imp;

namespace {

// Checks elements, intersections, boxes, spline pieces and conic arcs against values worked out by
// hand or dense samples of the same curve. A curve is written into a GeomList as chords, Polyline
// reads the vertices back, and Deviation measures how far curve samples lie from them. The random
// cases use fixed seeds, so a failure repeats. The fatal flag and the error reporter outlive a
// single test, so the conic test clears the flag first and takes its reporter out at the end.
constexpr double kPi = std::numbers::pi;

void ExpectNear(const Point3d& p, const Point3d& q, double tol = 1e-9) {
    EXPECT_NEAR(p.x(), q.x(), tol);
    EXPECT_NEAR(p.y(), q.y(), tol);
    EXPECT_NEAR(p.z(), q.z(), tol);
}

// The polyline a list holds, in order.
std::vector<Point3d> Polyline(GeomList& l) {
    std::vector<Point3d> pts;
    l.Rewind();
    // The first line gives its start and its end, later ones just their end, so n lines yield n +
    // 1 points. A gap between two lines would not show in the result.
    for (int k = l.NextElement(0); k != GDONE; k = l.NextElement(0)) {
        if (k != GLINE) continue;
        if (pts.empty()) pts.push_back(l.GetPoint());
        pts.push_back(l.GetSecondPoint());
    }
    return pts;
}

// The foot of the perpendicular is clamped to the segment, so a point past an end is measured to
// that end. For a = (0,0), b = (2,0), p = (3,1), t = 6/4 is cut to 1 and the distance is sqrt(2).
// A segment of no length takes t = 0, which avoids 0/0.
double SegmentDistance(const Point3d& p, const Point3d& a, const Point3d& b) {
    const Vector3d ab = b - a, ap = p - a;
    const double ll = Dot3d(ab, ab);
    double t = ll > 0 ? Dot3d(ap, ab) / ll : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return Distance3d(p, a + ab * t);
}

// Largest distance of the curve samples from the polyline.
template <class F>
double Deviation(const std::vector<Point3d>& poly, F curve, double t0, double t1) {
    double worst = 0.0;
    for (int i = 0; i <= 2000; ++i) {
        const Point3d p = curve(t0 + (t1 - t0) * i / 2000.0);
        // With fewer than two vertices this start value survives, so an empty polyline fails the
        // tolerance check instead of passing it. The measure runs from curve to polyline; a
        // polyline that strays elsewhere as well would not be noticed.
        double best = 1e300;
        for (std::size_t k = 1; k < poly.size(); ++k) best = std::min(best, SegmentDistance(p, poly[k - 1], poly[k]));
        worst = std::max(worst, best);
    }
    return worst;
}

}  // namespace

TEST(ImpElementTest, PlacesAndBoxes) {
    // An arc is given by its start, its axis with the sweep as length, and its centre: here a
    // quarter turn about +z.
    const ImpElement quarter(Point3d(1, 0, 0), Vector3d(0, 0, kPi / 2), Point3d(0, 0, 0));
    ExpectNear(quarter.EndPoint(), Point3d(0, 1, 0), 1e-12);
    // Positive places are on the arc: 1 the start, 2 the end, 3 between them. Negative ones are on
    // the full circle but outside the sweep, and 0 is off the circle. The segment below uses the
    // same codes, with -1 before its start and -2 past its end.
    const struct {
        Point3d p;
        int place;
    } arcPlaces[] = {{{1, 0, 0}, 1},
                     {{0, 1, 0}, 2},
                     {{std::sqrt(0.5), std::sqrt(0.5), 0}, 3},
                     {{-1, 0, 0}, -1},
                     {{0, -1, 0}, -2},
                     {{0.5, 0.5, 1}, 0}};
    for (const auto& c : arcPlaces) EXPECT_EQ(quarter.Place(c.p), c.place) << c.p.x() << "," << c.p.y();
    const ImpElement seg(Point3d(0, 0, 0), Point3d(2, 0, 0));
    const struct {
        double x;
        int place;
    } segPlaces[] = {{0, 1}, {2, 2}, {-1, -1}, {1, 3}, {3, -2}};
    for (const auto& c : segPlaces) EXPECT_EQ(seg.Place(Point3d(c.x, 0, 0)), c.place) << c.x;

    ImpBox one;
    // The first point sets both corners; a box that began at the origin would give a minimum of
    // (0, 0, 0) here.
    EXPECT_EQ(one.AddPoint(Point3d(1, 2, 3)), 0);
    ExpectNear(one.Min(), Point3d(1, 2, 3), 0);
    ExpectNear(one.Max(), Point3d(1, 2, 3), 0);
    ImpBox half;
    // The half turn passes (0, 1, 0), so the maximum y of 1 comes from neither end point, both of
    // which have y = 0.
    half.AddArc(Point3d(1, 0, 0), Vector3d(0, 0, kPi), Point3d(0, 0, 0));
    ExpectNear(half.Min(), Point3d(-1, 0, 0), 1e-12);
    ExpectNear(half.Max(), Point3d(1, 1, 0), 1e-12);

    // Extents equal a dense sampling of arbitrary 3-D arcs.
    std::mt19937 rng(1802);
    std::uniform_real_distribution<double> u(-5, 5);
    for (int i = 0; i < 100; ++i) {
        const Point3d c(u(rng), u(rng), u(rng));
        const Vector3d n = Unit3d(Vector3d(u(rng), u(rng), u(rng)));
        // The cross product makes x normal to n, so c + x is a valid start and the length of x, 1
        // to 6, is the radius. The sweep stays between 0.1 and 6.1, below a full turn.
        Vector3d x = Cross3d(n, Vector3d(u(rng), u(rng), u(rng)));
        x.SetLength(1 + std::fabs(u(rng)));
        const double sweep = 0.1 + std::fabs(u(rng)) * 1.2;
        const ImpElement arc(c + x, n * sweep, c);
        ImpBox box;
        box.AddArc(arc.Start(), arc.Vector(), arc.Third());
        Point3d lo = arc.Start(), hi = arc.Start();
        // n has unit length, so y is as long as x and the sum below traces the circle. Samples are
        // at most 3.05e-4 radians apart; the nearest one misses an extreme by at most about 7e-8
        // at radius 6, well inside the 1e-6 allowed.
        const Vector3d y = Cross3d(n, x);
        for (int k = 0; k <= 20000; ++k) {
            const double t = sweep * k / 20000.0;
            const Point3d p = c + x * std::cos(t) + y * std::sin(t);
            lo = Point3d(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()), std::min(lo.z(), p.z()));
            hi = Point3d(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()), std::max(hi.z(), p.z()));
        }
        ExpectNear(box.Min(), lo, 1e-6);
        ExpectNear(box.Max(), hi, 1e-6);
    }
}

TEST(ImpIntersectTest, RawCodesAndCounts) {
    // Two unit circles with centres 2 apart touch in (1, 0, 0), which must count once and not as
    // two equal points.
    ImpIntersect touch(Point3d(1, 0, 0), Vector3d(0, 0, 2 * kPi), Point3d(0, 0, 0));
    EXPECT_EQ(touch.WithArc(Point3d(3, 0, 0), Vector3d(0, 0, 2 * kPi), Point3d(2, 0, 0)), 1);
    ExpectNear(touch.Points()[0], Point3d(1, 0, 0), 1e-12);

    ImpIntersect beyond(Point3d(0, 0, 0), Point3d(1, 0, 0));
    EXPECT_EQ(beyond.WithLine(Point3d(2, 0, 0), Point3d(3, 0, 0)), 3);
    // The raw 3 above tells that both segments lie on one line, not that three points were found.
    // Compute keeps what lies on both segments, here nothing, and a second call must not change
    // that.
    EXPECT_EQ(beyond.Compute(), 0);
    EXPECT_EQ(beyond.Compute(), 0);

    ImpIntersect overlap(Point3d(0, 0, 0), Point3d(2, 0, 0));
    // The second segment runs backwards from 3 to 1; the shared stretch from 1 to 2 must be found
    // whatever the direction.
    overlap.WithLine(Point3d(3, 0, 0), Point3d(1, 0, 0));
    EXPECT_EQ(overlap.Compute(), 2);

    const struct {
        const char* name;
        int raw;
    } rawCases[] = {{"apart", -1}, {"inside", -2}, {"around", -3}, {"concentric", 3}};
    // Each row starts with the first radius, the second radius and the distance of the centres.
    // Row 2 has 3 > 1 + 0.5, so the second circle lies inside the first; row 3 is the reverse.
    const double radii[][4] = {{1, 1, 3, 0}, {3, 1, 0.5, 0}, {1, 3, 0.5, 0}, {1, 1, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        ImpIntersect x(Point3d(radii[i][0], 0, 0), Vector3d(0, 0, 2 * kPi), Point3d(0, 0, 0));
        const double r2 = radii[i][1], d = radii[i][2];
        EXPECT_EQ(x.WithArc(Point3d(d + r2, 0, 0), Vector3d(0, 0, 2 * kPi), Point3d(d, 0, 0)), rawCases[i].raw)
            << rawCases[i].name;
    }

    // Found points lie on both elements.
    std::mt19937 rng(1803);
    std::uniform_real_distribution<double> u(-3, 3);
    int found = 0;
    for (int i = 0; i < 400; ++i) {
        const Point3d c1(u(rng), u(rng), 0), c2(u(rng), u(rng), 0);
        const double r1 = 0.5 + std::fabs(u(rng)), r2 = 0.5 + std::fabs(u(rng));
        const double s1 = 0.2 + std::fabs(u(rng)) * 2, s2 = 0.2 + std::fabs(u(rng)) * 2;
        // Everything lies in z = 0 and the sweeps stay below a full turn. Odd rounds meet a
        // clockwise arc, even ones a segment, so both pairings and both turning senses occur.
        const ImpElement a(c1 + Vector3d(r1, 0, 0), Vector3d(0, 0, s1), c1);
        ImpIntersect x(a.Start(), a.Vector(), a.Third());
        if (i % 2) {
            x.WithArc(c2 + Vector3d(0, r2, 0), Vector3d(0, 0, -s2), c2);
        } else {
            x.WithLine(Point3d(u(rng), u(rng), 0), Point3d(u(rng), u(rng), 0));
        }
        const int n = x.Compute();
        for (int k = 0; k < n; ++k) {
            ++found;
            EXPECT_GT(x.PlaceOnFirst(x.Points()[k]), 0);
            EXPECT_GT(x.PlaceOnSecond(x.Points()[k]), 0);
            EXPECT_NEAR(Distance3d(x.Points()[k], c1), r1, 1e-9);
        }
    }
    // Pairs that do not meet skip the inner loop, so without this count the test would pass even
    // if no point were ever found.
    EXPECT_GT(found, 50);
}

TEST(SplineCurveTest, PiecesAndChordTolerance) {
    // Refused: beyond N and decreasing breakpoints; real cubic pieces pass (#18).
    SplineCurve s(2, 2.0, 0, 0, 0);
    // Four coefficients in rising powers for x, then y, then z, in a parameter that starts at 0 on
    // each piece. The cubic ends at x = 0+1+1+1 = 3, y = 0+1-1+0.5 = 0.5, where the straight piece
    // begins; that one ends at (4, 1.5).
    const double cubic[12] = {0, 1, 1, 1, 0, 1, -1, 0.5, 0, 0, 0, 0};
    const double straight[12] = {3, 1, 0, 0, 0.5, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(s.AddSegment(0.0, cubic), 1);
    EXPECT_EQ(s.AddSegment(-1.0, straight), 0);
    // The refused piece before this one must not use up a place, or this second of two pieces
    // would be turned away.
    EXPECT_EQ(s.AddSegment(1.0, straight), 1);
    EXPECT_EQ(s.AddSegment(1.5, straight), 0);
    GeomList l;
    ASSERT_EQ(s.AddToList(l, CHAIN_SINGLE, 0.001), 1);
    const auto poly = Polyline(l);
    ASSERT_GT(poly.size(), 4u);
    ExpectNear(poly.front(), Point3d(0, 0, 0));
    ExpectNear(poly.back(), Point3d(4, 1.5, 0));
    // Subdivision tests each chord at the middle of its parameter interval, where the deviation
    // need not be largest, hence the 1% of slack.
    EXPECT_LE(Deviation(poly, [&](double t) { return s.Evaluate(t); }, 0.0, 2.0), 0.001 * 1.01);
    // The straight piece writes nothing between its breakpoints.
    int onStraight = 0;
    for (const auto& p : poly) onStraight += p.x() > 3 + 1e-9 && p.x() < 4 - 1e-9;
    EXPECT_EQ(onStraight, 0);
    SplineCurve missing(2, 1.0, 0, 0, 2);
    // Two pieces were announced and one is given, so the curve is incomplete and AddToList must
    // return 0.
    missing.AddSegment(0.0, cubic);
    GeomList none;
    EXPECT_EQ(missing.AddToList(none, CHAIN_SINGLE, 0.01), 0);
}

TEST(ConicArcTest, StandardPositionAndChords) {
    ClearImportFatal();
    const double d2r = kPi / 180.0;
    // x^2/4 + y^2 - 1 = 0 from 300 to 30 degrees (through 0).
    {
        ConicArc e(0.25, 0, 1, 0, 0, -1, 1);
        EXPECT_EQ(e.Kind(), ConicArc::kEllipse);
        // The start angle is the larger one, so the end parameter has to be carried past the full
        // turn: the sweep is 90 degrees, not -270.
        e.SetPlacement(Point3d(2 * std::cos(300 * d2r), std::sin(300 * d2r), 0),
                       Point3d(2 * std::cos(30 * d2r), std::sin(30 * d2r), 0));
        ASSERT_EQ(e.Prepare(0.01), 1);
        EXPECT_EQ(e.StandardTransform(), nullptr);
        EXPECT_NEAR(e.EndParameter() - e.StartParameter(), 90 * d2r, 1e-12);
        GeomList l;
        ASSERT_EQ(e.AddToList(l, CHAIN_SINGLE, 0.001), 1);
        const auto poly = Polyline(l);
        EXPECT_LE(Deviation(poly, [&](double t) { return e.Evaluate(t); }, e.StartParameter(), e.EndParameter()),
                  0.001 * 1.05);
    }
    // A turned, moved ellipse with equal ends is a complete loop, whichever
    // way it is turned and whichever axis is the longer: the turn that
    // takes out the cross term has the sign of B / (A - C).
    for (int step = -12; step <= 12; ++step)
        for (const auto& [ax, by] : {std::pair{3.0, 1.0}, std::pair{1.0, 2.5}}) {
            // The 0.05 keeps every turn off the multiples of 90 degrees, where the cross term
            // would vanish and the case would test nothing new.
            const double angle = step * kPi / 12 + 0.05;
            const double c = std::cos(angle), s = std::sin(angle);
            // Ellipse x'^2/ax^2 + y'^2/by^2 = 1, turned by angle and moved to (1, 2).
            auto world = [&](double t) {
                const double x = ax * std::cos(t), y = by * std::sin(t);
                return Point3d(1 + c * x - s * y, 2 + s * x + c * y, 0);
            };
            // Coefficients of the turned, moved conic.
            const double p = 1 / (ax * ax), q = 1 / (by * by);
            // With x' = c(x-1) + s(y-2) and y' = -s(x-1) + c(y-2) put into the ellipse, A, B and C
            // come from the turn alone. D, E and F follow from expanding A(x-1)^2 + B(x-1)(y-2) +
            // C(y-2)^2 - 1.
            const double A = c * c * p + s * s * q, B = 2 * c * s * (p - q), C = s * s * p + c * c * q;
            const double D = -2 * A * 1 - B * 2, E = -2 * C * 2 - B * 1, F = A + B * 2 + C * 4 - 1;
            ConicArc e(A, B, C, D, E, F, 1);
            e.SetPlacement(world(0.0), world(0.0));
            GeomList l;
            ASSERT_EQ(e.AddToList(l, CHAIN_SINGLE, 0.002), 1) << angle;
            const auto poly = Polyline(l);
            ExpectNear(poly.front(), world(0.0), 1e-6);
            ExpectNear(poly.back(), world(0.0), 1e-6);
            EXPECT_LE(Deviation(poly, world, 0.0, 2 * kPi), 0.002 * 1.05) << "turned by " << angle << ", " << ax;
        }
    // Hyperbola x = 1/cos t, y = tan t from a larger to a smaller parameter.
    {
        ConicArc h(1, 0, -1, 0, 0, -1, 2);
        EXPECT_EQ(h.Kind(), ConicArc::kHyperbolaX);
        h.SetPlacement(Point3d(1 / std::cos(0.8), std::tan(0.8), 0), Point3d(1 / std::cos(-0.5), std::tan(-0.5), 0));
        GeomList l;
        ASSERT_EQ(h.AddToList(l, CHAIN_SINGLE, 0.001), 1);
        const auto poly = Polyline(l);
        ExpectNear(poly.front(), Point3d(1 / std::cos(0.8), std::tan(0.8), 0), 1e-9);
        ExpectNear(poly.back(), Point3d(1 / std::cos(0.5), -std::tan(0.5), 0), 1e-9);
        // The samples run from -0.5 up to 0.8 although the arc was drawn the other way; distance
        // to the polyline does not depend on its direction.
        EXPECT_LE(Deviation(poly, [](double t) { return Point3d(1 / std::cos(t), std::tan(t), 0); }, -0.5, 0.8),
                  0.001 * 1.01);
    }
    // A tolerance beyond the radius gives quarter turns: a circle in 4 chords.
    {
        ConicArc circle(1, 0, 1, 0, 0, -1, 1);
        circle.SetPlacement(Point3d(1, 0, 0), Point3d(1, 0, 0));
        GeomList l;
        // The tolerance alone would accept the chord from start to start, whose middle is only 2
        // from the curve's, and the circle would collapse to a point.
        ASSERT_EQ(circle.AddToList(l, CHAIN_SINGLE, 5.0), 1);
        EXPECT_EQ(Polyline(l).size(), 5u);
    }
    // Illegal parameters are reported once, without ending the import.
    {
        std::vector<int> codes;
        SetErrorReporter([&](const char*, int code, const std::string&, bool) { codes.push_back(code); });
        // x^2 + y^2 + 1 = 0 has no real points.
        ConicArc bad(1, 0, 1, 0, 0, 1, 1);
        GeomList l;
        EXPECT_EQ(bad.AddToList(l, CHAIN_SINGLE, 0.01), 0);
        EXPECT_EQ(l.GetCount(), 0);
        EXPECT_EQ(codes, std::vector<int>{10});
        EXPECT_FALSE(ImportFatal());
        ConicArc unusable(1, 0, 1, 0, 0, -1, 7);
        EXPECT_EQ(unusable.AddToList(l, CHAIN_SINGLE, 0.01), 0);
        EXPECT_EQ(l.GetCount(), 0);
        // The reporter holds a reference to codes, so it has to go before the vector leaves scope.
        SetErrorReporter({});
    }
}
