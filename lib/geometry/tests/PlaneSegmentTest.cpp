// Planes and plane frames (distance, projection, side, local coordinates)
// and the 3D segments (ends, reversal, point tests, sameness).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "lib/geometry/Arc3d.h"
#include "lib/geometry/Line3d.h"
#include "lib/geometry/Plane3d.h"
#include "lib/geometry/PlaneFrame3d.h"
#include "lib/geometry/tests/KernelTestSupport.h"

namespace {

using kernel_test::Gap;
using kernel_test::Gap2;
// Compares planes, frames, lines and arcs with positions worked out by hand. A test builds its own
// objects, converts, moves or reverses them, and measures the result through Gap or Gap2; side
// codes, type codes and yes-or-no answers are compared exactly. Where a test needs wider
// tolerances it sets them through ScopedGlobalTolerance, after the checks that rely on the
// tolerances in force before, so the order of lines within such a test matters.
constexpr double kPi = std::numbers::pi;

TEST(Plane3d, DistanceProjectionAndExactSide) {
    // The normal is given with length 5 but stored as a unit vector, so distances are true
    // lengths. They carry no sign: z = -2 gives 2.
    const Plane3d plane(Point3d(0, 0, 0), Vector3d(0, 0, 5));
    EXPECT_EQ(plane.Normal().z(), 1);
    EXPECT_EQ(plane.Distance(Point3d(3, 4, -2)), 2);
    EXPECT_LT(Gap(plane.Project(Point3d(3, 4, -2)), Point3d(3, 4, 0)), 0.5e-15);
    struct Case {
        Point3d p;
        int side;
    };
    // Side is -1 where the normal points to and 1 on the other side. It uses no tolerance, so a
    // point 1e-300 off the plane already has a side.
    const Case sides[] = {{{0, 0, -1}, 1}, {{0, 0, 1}, -1}, {{7, 7, 0}, 0}, {{0, 0, 1e-300}, -1}, {{0, 0, -1e-300}, 1}};
    for (const Case& c : sides) EXPECT_EQ(plane.Side(c.p), c.side) << c.p.z();
    Plane3d other;
    EXPECT_EQ(other.SetNormal(Vector3d(0, 3, 0)).y(), 3);  // the argument as given
    EXPECT_EQ(other.Normal().y(), 1);
    EXPECT_EQ(other.SetOrigin(Point3d(1, 2, 3)).z(), 3);
    Point3d o;
    other.Get(&o, nullptr);
    EXPECT_EQ(o.y(), 2);
}

TEST(Plane3d, ProjectionLandsOnThePlaneForTiltedPlanes) {
    // This normal has length 3. The first point lies at (-1, 2, -3) from the plane's origin; the
    // dot product with the normal is 9, so its distance is 9 / 3 = 3.
    const Plane3d plane(Point3d(1, -2, 3), Vector3d(1, 2, -2));
    const Point3d points[] = {{0, 0, 0}, {10, 5, -3}, {-4, 8, 1}};
    for (const Point3d& p : points) {
        const Point3d foot = plane.Project(p);
        EXPECT_NEAR(plane.Distance(foot), 0, 1e-14);
        EXPECT_NEAR(Distance3d(p, foot), plane.Distance(p), 1e-13);
        EXPECT_EQ(plane.Side(p), -plane.Side(foot + (foot - p)));  // mirrored through the plane
    }
}

TEST(PlaneFrame3d, FromPointsAndLocalCoordinates) {
    // The first point becomes the origin, the second gives the x axis, and the third lies on the
    // positive y side, which settles the sense of the normal.
    const PlaneFrame3d f = PlaneFrame3d::SetFromPoints(Point3d(0, 0, 0), Point3d(2, 0, 0), Point3d(2, 3, 0));
    EXPECT_LT(Gap(f.XAxis(), Vector3d(1, 0, 0)), 1e-15);
    EXPECT_LT(Gap(f.Normal(), Vector3d(0, 0, 1)), 1e-15);
    EXPECT_LT(Gap2(f.ToLocal(Point3d(1, 1, 0)), Point2d(1, 1)), 1e-15);
    EXPECT_LT(Gap(f.ToWorld(Point2d(1, 1)), Point3d(1, 1, 0)), 1e-15);
    EXPECT_LT(Gap2(f.ProjectToLocal(Point3d(1, 1, 9)), Point2d(1, 1)), 1e-15);
    EXPECT_LT(Gap2(f.ToLocalVector(Vector3d(0, 2, 0)), Vector2d(0, 2)), 1e-15);
    EXPECT_LT(Gap(f.ToWorldVector(Vector2d(0, 2)), Vector3d(0, 2, 0)), 1e-15);
}

TEST(PlaneFrame3d, ContainsTestsADirectionNotADistance) {
    const PlaneFrame3d f(Point3d(0, 0, 0), Vector3d(0, 0, 1), Vector3d(1, 0, 0));
    EXPECT_EQ(f.Contains(Point3d(0, 0, 0)), 1);
    EXPECT_EQ(f.Contains(Point3d(5, 5, 0)), 1);
    EXPECT_EQ(f.Contains(Point3d(1000, 0, 1e-9)), 0);  // cosine 1e-12 is not below 1e-15
    // The point stays the same, but its cosine of 1e-12 is now below both tolerances, so the
    // answer turns to 1.
    kernel_test::ScopedGlobalTolerance tol(1e-6, 1e-3);
    EXPECT_EQ(f.Contains(Point3d(1000, 0, 1e-9)), 1);
}

TEST(PlaneFrame3d, Move2dTakesLocalPointAndDirectionAcross) {
    PlaneFrame3d f;
    // Local (0, 0) goes to (5, 0) and local x turns onto y, a quarter turn about the normal, which
    // stays as it was.
    f.Move2d(Point2d(0, 0), Vector2d(1, 0), Point2d(5, 0), Vector2d(0, 1));
    EXPECT_LT(Gap(f.Origin(), Point3d(5, 0, 0)), 1e-15);
    EXPECT_LT(Gap(f.XAxis(), Vector3d(0, 1, 0)), 1e-15);
    EXPECT_LT(Gap(f.Normal(), Vector3d(0, 0, 1)), 1e-15);
    // General case: the new frame's local a lies where the old local b was.
    const PlaneFrame3d old(Point3d(1, 2, 3), Vector3d(0, 1, 0), Vector3d(0, 0, 1));
    PlaneFrame3d g = old;
    const Point2d a(2, 1), b(-3, 4);
    const Vector2d u(1, 1), w(-1, 0);
    g.Move2d(a, u, b, w);
    EXPECT_LT(Gap(g.ToWorld(a), old.ToWorld(b)), 1e-14);
    // u has length sqrt(2) and w has length 1, and the move does not stretch the frame, so only
    // their directions can be compared.
    EXPECT_LT(Gap(Unit3d(g.ToWorldVector(u)), Unit3d(old.ToWorldVector(w))), 1e-15);
}

TEST(PlaneFrame3d, TransformByAMatrix) {
    PlaneFrame3d f(Point3d(1, 0, 0), Vector3d(0, 0, 1), Vector3d(1, 0, 0));
    Vector3d z(0, 0, 1);
    Matrix4d m = RotationAxis4d(kPi / 2, z);
    m.Translate(Vector3d(0, 0, 7));
    f.Transform(m);
    EXPECT_LT(Gap(f.Origin(), Point3d(0, 1, 7)), 1e-15);
    EXPECT_LT(Gap(f.XAxis(), Vector3d(0, 1, 0)), 1e-15);  // directions ignore the translation
    EXPECT_LT(Gap(f.Normal(), Vector3d(0, 0, 1)), 1e-15);
    f.Move(Vector3d(1, 1, 1));
    EXPECT_LT(Gap(f.Origin(), Point3d(1, 2, 8)), 1e-15);
}

TEST(Line3d, EndsReversalAndPointTest) {
    Line3d line;
    EXPECT_EQ(line.Type(), 6);
    EXPECT_LT(Gap(line.StartPoint(), Point3d(0, 0, 0)), 0.5e-15);
    EXPECT_LT(Gap(line.EndPoint(), Point3d(1, 1, 1)), 0.5e-15);
    line.Reverse();
    EXPECT_LT(Gap(line.StartPoint(), Point3d(1, 1, 1)), 0.5e-15);
    EXPECT_LT(Gap(line.EndPoint(), Point3d(0, 0, 0)), 0.5e-15);

    const Line3d x(Point3d(0, 0, 0), Vector3d(10, 0, 0));
    struct Case {
        Point3d p;
        int on;
    };
    // The limit is strict: 0.01 off the line fails and 0.0099 passes. Both ends belong to the
    // line, while (-1, 0, 0) and (10.5, 0, 0) lie on its extension, further past an end than the
    // tolerance allows.
    const Case cases[] = {{{5, 0.001, 0}, 1}, {{5, 0.02, 0}, 0}, {{-1, 0, 0}, 0},   {{10.5, 0, 0}, 0},
                          {{10, 0, 0}, 1},    {{0, 0, 0}, 1},    {{5, 0, 0.01}, 0}, {{5, 0, 0.0099}, 1}};
    for (const Case& c : cases) EXPECT_EQ(x.IsPointOn(c.p, 0.01), c.on) << c.p.x() << "," << c.p.y() << "," << c.p.z();
    Line3d set;
    set.SetEndPoint(Point3d(2, 0, 0));
    EXPECT_EQ(set.Vect().x(), 2);
    set.SetVect(Vector3d(0, 3, 0));
    EXPECT_EQ(set.EndPoint().y(), 3);
}

TEST(Line3d, EqualityAndZeroVectors) {
    EXPECT_TRUE(Line3d(Point3d(1, 2, 3), Vector3d(1, 0, 0)) == Line3d(Point3d(1, 2, 3), Vector3d(1, 0, 0)));
    EXPECT_TRUE(Line3d(Point3d(1, 2, 3), Vector3d(1, 0, 0)) != Line3d(Point3d(1, 2, 3), Vector3d(2, 0, 0)));
    // A zero vector equals nothing, itself included, so two identical zero-length lines still
    // compare unequal.
    EXPECT_FALSE(Line3d(Point3d(), Vector3d()) == Line3d(Point3d(), Vector3d()));
    // A zero-length line holds only its own point.
    const Line3d dot(Point3d(1, 1, 1), Vector3d());
    EXPECT_EQ(dot.IsPointOn(Point3d(1, 1, 1.001), 0.01), 1);
    EXPECT_EQ(dot.IsPointOn(Point3d(1, 1, 2), 0.01), 0);
}

TEST(Arc3d, EndPointReversalAndAngles) {
    Arc3d arc(Point3d(0, 0, 0), Vector3d(0, 0, 1), Vector3d(1, 0, 0), 1, kPi / 2);
    EXPECT_EQ(arc.Type(), 2);
    EXPECT_LT(Gap(arc.EndPoint(), Point3d(0, 1, 0)), 1e-15);
    EXPECT_EQ(arc.PointAngle(arc.StartPoint()), 0);
    EXPECT_NEAR(arc.PointAngle(Point3d(0, 5, 0)), kPi / 2, 1e-15);
    // Just below the negative x axis the angle is -pi, not pi.
    EXPECT_NEAR(arc.PointAngle(Point3d(-1, -1e-300, 0)), -kPi, 1e-15);
    // Reversal flips the normal and starts from the old end, so radius and sweep keep their
    // values, sign included.
    arc.Reverse();
    EXPECT_LT(Gap(arc.StartPoint(), Point3d(0, 1, 0)), 1e-15);
    EXPECT_LT(Gap(arc.Normal(), Vector3d(0, 0, -1)), 0.5e-15);
    EXPECT_LT(Gap(arc.EndPoint(), Point3d(1, 0, 0)), 1e-15);
    EXPECT_EQ(arc.Radius(), 1);
    EXPECT_EQ(arc.Angle(), kPi / 2);

    const Arc3d def;
    EXPECT_EQ(def.Radius(), 0);
    EXPECT_EQ(def.Normal().z(), 1);
    EXPECT_EQ(def.StartVect().x(), 1);
}

TEST(Arc3d, IsPointOnFollowsTheSweepSide) {
    Arc3d ccw(Point3d(0, 0, 0), Vector3d(0, 0, 1), Vector3d(1, 0, 0), 1, kPi / 2);
    Arc3d cw = ccw;
    cw.SetAngle(-kPi / 2);
    const double r = std::sqrt(0.5);
    struct Case {
        Point3d p;
        int onCcw, onCw;
    };
    // The sign of the sweep picks the side: ccw covers the first quadrant, cw the fourth, and they
    // share only the start (1, 0, 0). The last two points have an angle inside ccw but fail
    // otherwise: one is 0.1 off the plane, the other about 0.707 from the centre instead of 1.
    const Case cases[] = {
        {{r, r, 0}, 1, 0},  {{0, -1, 0}, 0, 1}, {{0, 1, 0}, 1, 0},   {{1, 0, 0}, 1, 1},
        {{r, -r, 0}, 0, 1}, {{-1, 0, 0}, 0, 0}, {{r, r, 0.1}, 0, 0}, {{0.5, 0.5, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ccw.IsPointOn(c.p, 1e-6), c.onCcw) << c.p.x() << "," << c.p.y() << "," << c.p.z();
        EXPECT_EQ(cw.IsPointOn(c.p, 1e-6), c.onCw) << c.p.x() << "," << c.p.y() << "," << c.p.z();
    }
    // A sweep beyond a half turn reaches angles atan2 reports as negative.
    Arc3d big(Point3d(0, 0, 0), Vector3d(0, 0, 1), Vector3d(1, 0, 0), 1, 1.5 * kPi);
    // This point is at 225 degrees, which atan2 gives as -135, and falls inside the sweep of 270.
    // The next one, at 315, is past the end.
    EXPECT_EQ(big.IsPointOn(Point3d(-r, -r, 0), 1e-6), 1);
    EXPECT_EQ(big.IsPointOn(Point3d(r, -r, 0), 1e-6), 0);
}

TEST(Seg3d, IsSameThroughTheVirtualOperations) {
    const Line3d a(Point3d(0, 0, 0), Vector3d(1, 2, 3));
    const Line3d b(Point3d(1, 2, 3), Vector3d(-1, -2, -3));
    const Line3d c(Point3d(0, 0, 0), Vector3d(1, 2, 4));
    EXPECT_EQ(a.IsSame(b), 1);
    EXPECT_EQ(b.IsSame(a), 1);
    EXPECT_EQ(a.IsSame(c), 0);
    const Arc3d arc(Point3d(0, 0, 0), Vector3d(0, 0, 1), Vector3d(1, 0, 0), 1, kPi / 2);
    EXPECT_EQ(a.IsSame(arc), 0);
    EXPECT_EQ(arc.IsSame(a), 0);
    EXPECT_EQ(arc.IsSame(arc), 1);
    kernel_test::ScopedGlobalTolerance tol(1e-9, 1e-6);
    // Regression (issue 4): an arc and its reversal were not the same, while
    // an arc of another quadrant ending at this one's start was.
    Arc3d back = arc;
    back.Reverse();
    EXPECT_EQ(arc.IsSame(back), 1);
    EXPECT_EQ(back.IsSame(arc), 1);
    // A turn of -90 degrees about -z is +90 about z, so this arc runs from (0, -1, 0) to (1, 0,
    // 0), where arc starts.
    const Arc3d fourthQuadrant(Point3d(0, 0, 0), Vector3d(0, 0, -1), Vector3d(0, -1, 0), 1, -kPi / 2);
    EXPECT_EQ(arc.IsSame(fourthQuadrant), 0);
    // Same start, but it ends at (0, -1, 0). The == operator ignores the sign of the sweep, so it
    // cannot replace IsSame here.
    Arc3d wrongSense(Point3d(0, 0, 0), Vector3d(0, 0, 1), Vector3d(1, 0, 0), 1, -kPi / 2);
    EXPECT_EQ(arc.IsSame(wrongSense), 0);
    Arc3d bigger(Point3d(0, 0, 0), Vector3d(0, 0, 1), Vector3d(1, 0, 0), 2, kPi / 2);
    EXPECT_EQ(arc.IsSame(bigger), 0);
    // Base segments carry no arc fields: they compare by their location.
    Seg3d s1, s2, s3;
    s3.SetLoc(Point3d(1, 0, 0));
    EXPECT_EQ(s1.IsSame(s2), 1);
    EXPECT_EQ(s1.IsSame(s3), 0);
    EXPECT_EQ(s1.Type(), 0);
    // A base segment holds no points, however wide the tolerance of 1 is here.
    EXPECT_EQ(s1.IsPointOn(Point3d(), 1), 0);
}

TEST(Arc3d, EqualityComparesAbsoluteAnglesAndFields) {
    // Equality ignores the sign of the sweep but not that of the normal. A difference of 1e-5 in
    // the sweep passes and 2e-5 does not.
    const Arc3d a(Point3d(1, 1, 1), Vector3d(0, 0, 1), Vector3d(2, 0, 0), 2, 1.0);
    EXPECT_TRUE(a == Arc3d(Point3d(1, 1, 1), Vector3d(0, 0, 1), Vector3d(2, 0, 0), 2, -1.0));
    EXPECT_TRUE(a == Arc3d(Point3d(1, 1, 1), Vector3d(0, 0, 1), Vector3d(2, 0, 0), 2, 1.0 + 1e-5));
    EXPECT_TRUE(a != Arc3d(Point3d(1, 1, 1), Vector3d(0, 0, 1), Vector3d(2, 0, 0), 2, 1.0 + 2e-5));
    EXPECT_TRUE(a != Arc3d(Point3d(1, 1, 1), Vector3d(0, 0, -1), Vector3d(2, 0, 0), 2, 1.0));
    Point3d loc;
    RealTriple::Copy(a, &loc);
    EXPECT_EQ(loc.z(), 1);
}

}  // namespace
