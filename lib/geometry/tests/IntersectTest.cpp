// Entity intersections in 3D and in the flange plane: every reported point
// lies on both carriers, the codes agree with the geometry of random pairs,
// and the named cases.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "lib/geometry/Intersect2d.h"
#include "lib/geometry/Intersect3d.h"
#include "lib/geometry/tests/Kernel2TestSupport.h"

namespace {

// Checks Intersect2d and Intersect3d with random pairs and with fixed cases worked out by hand. An
// intersector is built on a reference entity, asked about a second one, and answers with a code
// and up to two points. Codes 1 and 2 count the points, 3 means the same carrier, -1 and -2 are
// misses within one plane, 0 is a miss off the carrier or out of the plane, and -3 means no
// result. OffCarrier measures the reported points independently of the code under test.
constexpr double kPi = 3.141592653589793;

Vector3d V(const Point3d& p) { return Vector3d(p.x(), p.y(), p.z()); }
Vector2d V2(const Point2d& p) { return Vector2d(p.x(), p.y()); }

// Distance of p from the carrier of e: its whole line or its whole circle.
double OffCarrier(const Entity2d& e, const Point2d& p) {
    if (e.Type() == Entity2d::POINT) return Distance2d(*e.StartPoint(), p);
    // The cross product of the unit direction with the offset from the start is the perpendicular
    // distance. For a line along x from the origin and p = (3, 2) it is |1 * 2 - 0 * 3| = 2. Start
    // and end must differ, or there is no direction.
    if (e.Type() == Entity2d::LINE) {
        const Vector2d d = Unit2d(V2(*e.EndPoint() - *e.StartPoint()));
        const Vector2d q = V2(p - *e.StartPoint());
        return std::fabs(d.x() * q.y() - d.y() * q.x());
    }
    // Length() of an arc is used as its radius. The sweep is ignored, so a point on the circle but
    // outside the arc still counts as on the carrier.
    return std::fabs(Distance2d(p, *e.Center()) - e.Length());
}

// For an arc the offset from the centre is split into a height h along the axis and the part in
// the circle's plane, and the two errors are joined as a right triangle. With radius 5, axis z and
// offset (3, 4, 2), the in-plane length is 5 and h is 2, so the distance is 2.
double OffCarrier(const Entity3d& e, const Point3d& p) {
    if (e.Type() == Entity3d::POINT) return Distance3d(*e.StartPoint(), p);
    if (e.Type() == Entity3d::LINE) return CrossLength3d(V(p - *e.StartPoint()), Unit3d(*e.Direction()));
    const Vector3d n = Unit3d(*e.Direction());
    const Vector3d q = V(p - *e.Center());
    const double h = Dot3d(q, n);
    const double inPlane = (q - n * h).Length();
    return std::hypot(inPlane - e.Length(), h);
}

// Kind 0 gives a point, 1 a line and anything else an arc. The arc starts at distance r from its
// centre, which fixes the radius, and sweeps by 2.0 or -4.0 so that both senses occur.
Entity2d Random2d(std::mt19937& rng, int kind) {
    std::uniform_real_distribution<double> pos(-20, 20), rad(1, 15), ang(-3, 3);
    Entity2d e;
    if (kind == 0) {
        e.SetPoint(Point2d(pos(rng), pos(rng)));
    } else if (kind == 1) {
        e.SetLine(Point2d(pos(rng), pos(rng)), Point2d(pos(rng), pos(rng)));
    } else {
        const Point2d c(pos(rng), pos(rng));
        const double r = rad(rng), a = ang(rng);
        e.SetArcByAngle(c + Vector2d(std::cos(a), std::sin(a)) * r, c, rng() % 2 ? 2.0 : -4.0);
    }
    return e;
}

TEST(Intersect2dProperty, PointsLieOnBothCarriers) {
    std::mt19937 rng(k2test::Seed("Intersect2d"));
    int found[4] = {0, 0, 0, 0};
    for (int n = 0; n < 6000; ++n) {
        const Entity2d a = Random2d(rng, static_cast<int>(rng() % 3));
        const Entity2d b = Random2d(rng, static_cast<int>(rng() % 3));
        Intersect2d x(&a);
        const int code = x.With(&b);
        // A reference is set for each pair, so -3 must not appear here.
        ASSERT_GE(code, -2);
        ASSERT_LE(code, 3);
        // Only codes 1 and 2 say how many points are valid; the other codes make the loop run zero
        // times.
        for (int k = 0; k < (code == 1 || code == 2 ? code : 0); ++k) {
            EXPECT_LT(OffCarrier(a, x.Points()[k]), 1e-8) << n << " code " << code;
            EXPECT_LT(OffCarrier(b, x.Points()[k]), 1e-8) << n << " code " << code;
        }
        if (code >= 1 && code <= 2) ++found[code];
        // Codes agree with the geometry.
        if (Entity2d::IsArc(a.Type()) && b.Type() == Entity2d::LINE) {
            // Independent check of the code: a line closer to the centre than the radius cuts the
            // circle twice, otherwise it misses with -1. Exact tangency is left to the fixed
            // cases, as random values practically never hit it.
            const double d = OffCarrier(b, *a.Center());
            EXPECT_EQ(code, d < a.Length() ? 2 : -1);
        }
        if (Entity2d::IsArc(a.Type()) && Entity2d::IsArc(b.Type())) {
            const double d = Distance2d(*a.Center(), *b.Center());
            // Two circles cross when the centre distance lies strictly between the difference and
            // the sum of the radii. Radii 5 and 3 cross for distances between 2 and 8; beyond 8
            // the code must be -1.
            if (d < a.Length() + b.Length() && d > std::fabs(a.Length() - b.Length())) {
                EXPECT_EQ(code, 2);
            }
            if (d > a.Length() + b.Length()) {
                EXPECT_EQ(code, -1);
            }
        }
        if (a.Type() == Entity2d::LINE && b.Type() == Entity2d::LINE) {
            // Random lines are practically never parallel, so exactly one crossing is expected,
            // even where the drawn segments do not reach each other.
            EXPECT_EQ(code, 1);
        }
    }
    // Guards against an empty pass: if nearly every pair missed, the point checks above would
    // hardly run.
    EXPECT_GT(found[1], 100);
    EXPECT_GT(found[2], 100);
}

TEST(Intersect3dProperty, PointsLieOnBothCarriersInAnyPlane) {
    std::mt19937 rng(k2test::Seed("Intersect3d"));
    std::uniform_real_distribution<double> pos(-20, 20), unit(-1, 1), rad(1, 15), ang(-3, 3);
    int found[3] = {0, 0, 0};
    for (int n = 0; n < 4000; ++n) {
        // A random plane; the entities lie in it.
        Vector3d nz(unit(rng), unit(rng), unit(rng));
        // A very short vector is a poor base for a normal, so the draw is skipped; fewer than 4000
        // rounds are then really checked.
        if (nz.Length() < 0.1) continue;
        const Point3d o(pos(rng), pos(rng), pos(rng));
        // No x direction is given, so Space picks one itself. That is harmless, as only the plane
        // matters to the checks.
        const Space plane(&o, &nz, nullptr);
        // Entities are drawn in plane coordinates with z = 0 and then mapped to global ones, so
        // any two from the same round share a plane up to rounding.
        auto make = [&](int kind) {
            Entity3d e;
            if (kind == 0) {
                e.SetPoint(plane.ToGlobal(Point3d(pos(rng), pos(rng), 0)));
            } else if (kind == 1) {
                e.SetLine(plane.ToGlobal(Point3d(pos(rng), pos(rng), 0)), plane.ToGlobal(Point3d(pos(rng), pos(rng), 0)));
            } else {
                const Point3d c(pos(rng), pos(rng), 0);
                const double r = rad(rng), a = ang(rng);
                // The sign flips the axis, so pairs of circles with opposite normals occur as well
                // and must still be seen as lying in one plane.
                const Vector3d axis = plane.VectorToGlobal(Vector3d(0, 0, rng() % 2 ? 2.0 : -4.0));
                e.SetArcByAxis(plane.ToGlobal(c + Vector3d(std::cos(a), std::sin(a), 0) * r), plane.ToGlobal(c), axis);
            }
            return e;
        };
        // Only lines and arcs are drawn here; points are covered by the fixed cases.
        const Entity3d a = make(static_cast<int>(1 + rng() % 2)), b = make(static_cast<int>(1 + rng() % 2));
        Intersect3d x(&a);
        const int code = x.With(&b);
        for (int k = 0; k < (code == 1 || code == 2 ? code : 0); ++k) {
            EXPECT_LT(OffCarrier(a, x.Points()[k]), 1e-8) << n << " code " << code;
            EXPECT_LT(OffCarrier(b, x.Points()[k]), 1e-8) << n << " code " << code;
        }
        if (code == 1 || code == 2) ++found[code];
        if (Entity3d::IsArc(a.Type()) && Entity3d::IsArc(b.Type())) {
            const double d = Distance3d(*a.Center(), *b.Center());
            if (d < a.Length() + b.Length() && d > std::fabs(a.Length() - b.Length())) {
                EXPECT_EQ(code, 2) << "circles of either sense in one plane meet";
            }
        }
        if (a.Type() == Entity3d::LINE && b.Type() == Entity3d::LINE) {
            EXPECT_EQ(code, 1);
        }
        // Lifted out of the plane, a line misses a circle and another line.
        const Entity3d lifted = b.Translated(Unit3d(nz) * 3.0);
        // The lifted line stays parallel to the plane at distance 3, so the answer has to be 0,
        // not the -1 of a miss within the plane.
        if (lifted.Type() == Entity3d::LINE && a.Type() != Entity3d::POINT) {
            Intersect3d y(&a);
            EXPECT_EQ(y.With(&lifted), 0);
        }
    }
    EXPECT_GT(found[1], 100);
    EXPECT_GT(found[2], 100);
}

TEST(Intersect3dCases, ByTheBook) {
    Intersect3d none;
    EXPECT_EQ(none.Count(), -3);
    EXPECT_EQ(none.With(nullptr), -3);
    Entity3d line;
    line.SetLine(Point3d(0, 0, 0), Point3d(10, 0, 0));
    Intersect3d x(&line);
    // An entity that was never given a shape yields 0, while a null entity on an intersector
    // without reference yields -3.
    const Entity3d empty;
    EXPECT_EQ(x.With(&empty), 0);
    EXPECT_EQ(x.WithPoint(Point3d(5, 0, 0)), 1);
    EXPECT_EQ(x.WithPoint(Point3d(20, 0, 0)), 1) << "the carrier is infinite";
    EXPECT_EQ(x.WithPoint(Point3d(5, 1, 0)), 0);
    // Even with code 0 the first point is filled in, with the foot of the perpendicular from (5,
    // 1, 0) onto the line.
    EXPECT_LT(Distance3d(x.Points()[0], Point3d(5, 0, 0)), 1e-12) << "the foot";
    EXPECT_EQ(x.WithLine(Point3d(5, -5, 0), Point3d(5, 5, 0)), 1);
    EXPECT_LT(Distance3d(x.Points()[0], Point3d(5, 0, 0)), 1e-12);
    // Parallel lines share a plane and give -1; the next line passes at distance 1 in another
    // direction, so the two are skew and give 0.
    EXPECT_EQ(x.WithLine(Point3d(0, 1, 0), Point3d(10, 1, 0)), -1);
    EXPECT_EQ(x.WithLine(Point3d(5, 1, -1), Point3d(5, 1, 1)), 0);
    EXPECT_EQ(x.WithLine(Point3d(2, 0, 0), Point3d(4, 0, 0)), 3);
    // Setting a reference discards the earlier result, so the count returns to -3 until the next
    // query.
    x.SetReference(&line);
    EXPECT_EQ(x.Count(), -3);

    Entity3d circle;
    circle.SetArcByAxis(Point3d(5, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, 2 * kPi));
    Intersect3d c(&circle);
    // At y = 3 the circle of radius 5 has x = +-sqrt(25 - 9) = +-4. The query line runs towards
    // +x, which puts (4, 3, 0) first.
    EXPECT_EQ(c.WithLine(Point3d(-10, 3, 0), Point3d(10, 3, 0)), 2);
    EXPECT_LT(Distance3d(c.Points()[0], Point3d(4, 3, 0)), 1e-12) << "the first point is further along";
    EXPECT_LT(Distance3d(c.Points()[1], Point3d(-4, 3, 0)), 1e-12);
    // On a tangent the code is 1, yet both entries hold the touching point.
    EXPECT_EQ(c.WithLine(Point3d(-10, 5, 0), Point3d(10, 5, 0)), 1);
    EXPECT_LT(Distance3d(c.Points()[0], Point3d(0, 5, 0)), 1e-12);
    EXPECT_LT(Distance3d(c.Points()[1], Point3d(0, 5, 0)), 1e-12);
    EXPECT_EQ(c.WithLine(Point3d(-10, 6, 0), Point3d(10, 6, 0)), -1);
    // This line climbs from z = 0 to z = 1, so it does not lie in the circle's plane and gives 0
    // instead of 2.
    EXPECT_EQ(c.WithLine(Point3d(-10, 3, 0), Point3d(10, 3, 1)), 0);
    // Each row gives centre distance, second radius and expected code against a circle of radius
    // 5. Distance 8 is below 5 + 5 and gives two points, 10 touches from outside and 12 misses
    // with -1. Distance 0 with radius 5 is the same circle. The rows with radius 2 lie wholly
    // inside and give -2, and 3 = 8 - 5 touches from within.
    const struct {
        double dx, r2;
        int code;
    } circles[] = {{8, 5, 2}, {10, 5, 1}, {12, 5, -1}, {0, 5, 3}, {0, 2, -2}, {2, 2, -2}, {3, 8, 1}};
    for (const auto& row : circles) {
        const Point3d q(row.dx, 0, 0);
        EXPECT_EQ(c.WithArc(q + Vector3d(row.r2, 0, 0), q, Vector3d(0, 0, 1)), row.code) << row.dx << " " << row.r2;
        // With distance 8 and equal radii the crossing lies at x = 4 and y = +-sqrt(25 - 16) =
        // +-3; argument 1 asks for the one with positive y.
        if (row.dx == 8) {
            Point3d local;
            ASSERT_EQ(c.LocalPoint(&local, 1), 1);
            EXPECT_LT(Distance3d(local, Point3d(4, 3, 0)), 1e-12) << "the first point on the left";
        }
    }
    EXPECT_EQ(c.WithArc(Point3d(8, 0, 1), Point3d(3, 0, 1), Vector3d(0, 0, 1)), 0) << "another plane";
    // For a point against a circle the sign tells the side: -2 inside, -1 outside, 1 on it.
    EXPECT_EQ(c.WithPoint(Point3d(0, 0, 0)), -2);
    EXPECT_EQ(c.WithPoint(Point3d(9, 0, 0)), -1);
    EXPECT_EQ(c.WithPoint(Point3d(0, -5, 0)), 1);

    Entity3d point;
    point.SetPoint(Point3d(3, 4, 0));
    Intersect3d p(&point);
    EXPECT_EQ(p.WithArc(Point3d(5, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, 1)), 1);
    EXPECT_EQ(p.WithLine(Point3d(0, 4, 0), Point3d(1, 4, 0)), 1);
    EXPECT_EQ(p.WithLine(Point3d(0, 5, 0), Point3d(1, 5, 0)), 0);
    // With a point as reference the stored foot lies on the query line: (3, 4, 0) drops onto y = 5
    // at (3, 5, 0).
    EXPECT_LT(Distance3d(p.Points()[0], Point3d(3, 5, 0)), 1e-12);
}

TEST(Intersect2dCases, ByTheBook) {
    Entity2d line;
    line.SetLine(Point2d(0, 0), Point2d(10, 0));
    Intersect2d x(&line);
    EXPECT_EQ(x.WithPoint(Point2d(20, 0)), 1);
    EXPECT_EQ(x.WithPoint(Point2d(5, 1)), 0);
    // As in 3D, a miss with code 0 still leaves the foot of the perpendicular in the first point.
    EXPECT_LT(Distance2d(x.Points()[0], Point2d(5, 0)), 1e-12);
    EXPECT_EQ(x.WithLine(Point2d(5, -5), Point2d(5, 5)), 1);
    EXPECT_LT(Distance2d(x.Points()[0], Point2d(5, 0)), 1e-12);
    EXPECT_EQ(x.WithLine(Point2d(0, 1), Point2d(10, 1)), -1);
    EXPECT_EQ(x.WithLine(Point2d(2, 0), Point2d(4, 0)), 3);
    Entity2d circle;
    circle.SetArcByAngle(Point2d(5, 0), Point2d(0, 0), 2 * kPi);
    Intersect2d c(&circle);
    EXPECT_EQ(c.WithLine(Point2d(-10, 3), Point2d(10, 3)), 2);
    EXPECT_LT(Distance2d(c.Points()[0], Point2d(4, 3)), 1e-12);
    EXPECT_EQ(c.WithLine(Point2d(-10, 5), Point2d(10, 5)), 1);
    EXPECT_EQ(c.WithLine(Point2d(-10, 6), Point2d(10, 6)), -1);
    // Arguments are start point, centre and sweep, so this circle has radius 13 - 8 = 5. The two
    // circles cross at (4, 3) and (4, -3).
    EXPECT_EQ(c.WithArc(Point2d(13, 0), Point2d(8, 0), 1.0), 2);
    Point2d local;
    c.LocalPoint(&local, 1);
    EXPECT_LT(Distance2d(local, Point2d(4, 3)), 1e-12);
    EXPECT_EQ(c.WithArc(Point2d(15, 0), Point2d(10, 0), 1.0), 1);
    EXPECT_EQ(c.WithArc(Point2d(17, 0), Point2d(12, 0), 1.0), -1);
    // Sweeps of 1.0 and a full turn still count as the same carrier, since only centre and radius
    // are compared.
    EXPECT_EQ(c.WithArc(Point2d(5, 0), Point2d(0, 0), 1.0), 3);
    EXPECT_EQ(c.WithArc(Point2d(2, 0), Point2d(0, 0), 1.0), -2);
    Entity2d dot;
    dot.SetPoint(Point2d(3, 4));
    Intersect2d p(&dot);
    // (3, 4) lies at distance 5 from the origin, so the reference point is on the circle and is
    // itself reported.
    EXPECT_EQ(p.WithArc(Point2d(5, 0), Point2d(0, 0), 1.0), 1);
    EXPECT_LT(Distance2d(p.Points()[0], Point2d(3, 4)), 1e-12);
    EXPECT_EQ(p.WithLine(Point2d(0, 4), Point2d(1, 4)), 1);
}

}  // namespace
