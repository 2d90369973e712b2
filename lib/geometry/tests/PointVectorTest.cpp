// Points and vectors: componentwise strict equality, the zero vector that
// equals nothing, unit forms kept bit for bit, angles and conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "lib/geometry/Point2d.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector2d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/geometry/tests/KernelTestSupport.h"

namespace {

// Pins down how points and vectors compare, scale, measure angles and convert between two and
// three dimensions. The tests count on a starting tolerance at which 1e-16 passes as equal and
// 1e-15 does not; the two that need a coarser one set it through ScopedGlobalTolerance after their
// strict checks. Much of the arithmetic uses small whole numbers, so EXPECT_EQ can ask for the
// exact result, while angles that are fractions of pi get a margin of 1e-15.
constexpr double kPi = std::numbers::pi;

TEST(PointEquality, StrictAtTheGlobalTolerance) {
    EXPECT_TRUE(Point2d(0, 0) == Point2d(0, 1e-16));
    EXPECT_FALSE(Point2d(0, 0) == Point2d(0, 1e-15));
    EXPECT_TRUE(Point2d(0, 0) != Point2d(0, 1e-15));
    EXPECT_FALSE(Point2d(0, 0) != Point2d(1e-16, 0));
    // Doubles near 3 are about 4.4e-16 apart, so these points differ by one such step, which is
    // still below 1e-15.
    EXPECT_TRUE(Point3d(1, 2, 3) == Point3d(1, 2, 3 + 4e-16));
    EXPECT_FALSE(Point3d(0, 0, 0) == Point3d(0, 0, 1e-15));
    EXPECT_TRUE(Point3d(0, 0, 0) != Point3d(0, 0, 1e-15));

    // Componentwise, not Euclidean: each coordinate just inside is equal.
    kernel_test::ScopedGlobalTolerance tol(0.125, 1e-3);
    EXPECT_TRUE(Point3d(0, 0, 0) == Point3d(0.1, 0.1, 0.1));
    // 0.125 is exact in binary, so the difference equals the tolerance with no rounding, and that
    // already counts as different.
    EXPECT_FALSE(Point3d(0, 0, 0) == Point3d(0.125, 0, 0));
}

TEST(VectorEquality, ZeroVectorEqualsNothing) {
    // Comparing with a zero vector gives false even for another zero vector, so code that wants to
    // know whether a vector is zero has to ask IsZero.
    EXPECT_FALSE(Vector3d(0, 0, 0) == Vector3d(0, 0, 0));
    EXPECT_TRUE(Vector3d(0, 0, 0) != Vector3d(0, 0, 0));
    EXPECT_FALSE(Vector3d(1, 0, 0) == Vector3d(0, 0, 0));
    EXPECT_TRUE(Vector3d(1, 2, 3) == Vector3d(1, 2, 3));
    EXPECT_FALSE(Vector3d(1, 2, 3) == Vector3d(1, 2, 3 + 2e-15));
    EXPECT_TRUE(Vector3d(5e-16, 0, 0).IsZero());
    EXPECT_FALSE(Vector3d(1e-15, 0, 0).IsZero());
}

TEST(VectorLength, NormalizeKeepsUnitVectorsBitForBit) {
    Vector3d v(3, 0, 4);
    v.Normalize();
    EXPECT_DOUBLE_EQ(v.x(), 0.6);
    EXPECT_DOUBLE_EQ(v.z(), 0.8);
    EXPECT_TRUE(v.IsUnit());

    Vector3d e(1, 0, 0);
    const Vector3d before = e;
    e.Normalize();
    // Compared as bytes, because == would also accept a result that rounding had changed slightly.
    EXPECT_EQ(std::memcmp(&before, &e, sizeof e), 0);

    // Squared length within GlobalCoordToleranceSq of 1: left as it is.
    kernel_test::ScopedGlobalTolerance tol(1e-3, 1e-3);
    // The square is about 1.0000002, off by 2e-7 and inside the limit of 1e-6. For 1.01 below, the
    // square is off by 0.0201, so that vector is rescaled.
    Vector3d nearly(1.0000001, 0, 0);
    nearly.Normalize();
    EXPECT_EQ(nearly.x(), 1.0000001);
    Vector3d off(1.01, 0, 0);
    off.Normalize();
    EXPECT_EQ(off.x(), 1.0);

    Vector2d w(0, 5);
    EXPECT_EQ(Unit2d(w).y(), 1.0);
    EXPECT_EQ(w.y(), 5.0);  // Unit2d leaves its argument alone
}

TEST(VectorLength, ZeroVectorsStayZero) {
    Vector3d z;
    // A zero vector has no direction to scale, so both calls must leave it alone instead of
    // dividing by its length.
    z.Normalize();
    z.SetLength(4);
    EXPECT_EQ(z.LengthSquared(), 0.0);
    EXPECT_EQ(Unit2d(Vector2d()).LengthSquared(), 0.0);
    EXPECT_EQ(Angle2d(Vector2d(), Vector2d(1, 0)), 0.0);
    EXPECT_EQ(Angle3d(Vector3d(), Vector3d(1, 0, 0)), 0.0);
    EXPECT_FALSE(std::isnan(CosAngle3d(Vector3d(), Vector3d(1, 0, 0))));
}

TEST(VectorLength, SetLengthScalesAndANegativeLengthReverses) {
    Vector2d v(3, 4);
    // The factor is the new length over the current one: 10 / 5 turns (3, 4) into (6, 8), and then
    // -5 / 10 gives (-3, -4).
    v.SetLength(10);
    EXPECT_DOUBLE_EQ(v.x(), 6);
    v.SetLength(-5);
    EXPECT_DOUBLE_EQ(v.y(), -4);
    Vector3d w(0, 0, 2);
    w.SetLength(3);
    EXPECT_DOUBLE_EQ(w.z(), 3);
}

TEST(VectorAngles, SignedAndUnsigned) {
    struct Case {
        Vector2d a, b;
        double angle;
    };
    // Angles count counterclockwise from a to b, so swapping the two changes the sign; opposite
    // vectors give +pi. From (2, 2) to (0, 3) is from 45 to 90 degrees, hence pi / 4.
    const Case cases2d[] = {{{1, 0}, {0, 1}, kPi / 2},
                            {{0, 1}, {1, 0}, -kPi / 2},
                            {{1, 0}, {-1, 0}, kPi},
                            {{2, 2}, {0, 3}, kPi / 4},
                            {{1, 0}, {1, -1}, -kPi / 4}};
    for (const Case& c : cases2d) {
        EXPECT_NEAR(Angle2d(c.a, c.b), c.angle, 1e-15) << c.a.x() << "," << c.a.y() << " -> " << c.b.x();
    }
    EXPECT_NEAR(Angle3d({2, 0, 0}, {0, 3, 0}), kPi / 2, 1e-15);
    EXPECT_NEAR(Angle3d({1, 0, 0}, {-1, 0, 0}), kPi, 1e-15);
    EXPECT_NEAR(Angle3d({1, 0, 0}, {1, 1, 0}), kPi / 4, 1e-15);
    // The lengths cancel out: the cross product -14 over 2 * 7 is -1, and the dot product 6 over 2
    // * sqrt(18) is sqrt(0.5).
    EXPECT_NEAR(SinAngle2d({2, 0}, {0, -7}), -1, 1e-15);
    EXPECT_NEAR(CosAngle2d({2, 0}, {3, 3}), std::sqrt(0.5), 1e-15);
}

TEST(VectorProducts, CrossAndPerpendicular) {
    const Vector3d c = Cross3d(Vector3d(1, 0, 0), Vector3d(0, 1, 0));
    EXPECT_EQ(c.z(), 1);
    EXPECT_EQ(Cross3d(Point3d(1, 2, 3), Point3d(4, 5, 6)).x(), 2 * 6 - 3 * 5);
    EXPECT_DOUBLE_EQ(CrossLength3d(Vector3d(2, 0, 0), Vector3d(0, 3, 0)), 6);
    EXPECT_EQ(Dot3d(Point3d(1, 2, 3), Vector3d(4, 5, 6)), 32);
    EXPECT_EQ(Dot2d(Point2d(1, 2), Vector2d(3, 4)), 11);
    // A quarter turn to the left: (x, y) becomes (-y, x).
    const Vector2d p = Vector2d(1, 2).Perpendicular();
    EXPECT_EQ(p.x(), -2);
    EXPECT_EQ(p.y(), 1);
}

TEST(VectorDirections, ParallelOppositePerpendicular) {
    EXPECT_EQ(AreOpposite3d({1, 0, 0}, {-2, 0, 0}), 0);
    EXPECT_EQ(AreOpposite3d({1, 0, 0}, {-1, 0, 0}), 1);
    EXPECT_EQ(AreParallel3d({1, 0, 0}, {-2, 0, 0}), 1);
    EXPECT_EQ(AreParallel3d({1, 0, 0}, {2, 0, 0}), 1);
    EXPECT_EQ(AreParallel3d({1, 0, 0}, {1, 1e-3, 0}), 0);
    EXPECT_EQ(AreParallel3d({0, 0, 0}, {0, 0, 0}), 0);
    EXPECT_EQ(ArePerpendicular3d({1, 0, 0}, {0, 0, 9}), 1);
    EXPECT_EQ(ArePerpendicular3d({1, 0, 0}, {1e-3, 0, 9}), 0);
    // The dot product is 0, yet the answer is 0 too, since a zero vector has no direction.
    EXPECT_EQ(ArePerpendicular3d({1, 0, 0}, {0, 0, 0}), 0);
}

TEST(PointArithmetic, ScalarsAndConversions) {
    const Point2d p = Point2d(1, 2) + 3.0;
    EXPECT_EQ(p.x(), 4);
    EXPECT_EQ(p.y(), 5);
    const Point2d q = Point2d(1, 2) - Point2d(5, 5);
    EXPECT_EQ(q.x(), -4);
    const Vector2d s = 2.0 * Vector2d(1, 3);
    EXPECT_EQ(s.y(), 6);
    EXPECT_EQ(ScaleVector2d(3, Vector2d(1, 1)).x(), 3);
    Point3d r(1, 2, 3);
    r -= 1.0;
    r /= 2.0;
    EXPECT_EQ(r.z(), 1);
    EXPECT_EQ((-r).y(), -0.5);

    const Point3d lifted(Point2d(1, 2));
    EXPECT_EQ(lifted.z(), 0);
    EXPECT_EQ(lifted.y(), 2);
    Vector3d v(7, 8, 9);
    // The old z of 9 must become 0 and not survive the assignment from a plane vector.
    v = Vector2d(1, 2);
    EXPECT_EQ(v.z(), 0);
    EXPECT_EQ(v.x(), 1);
    Point3d w(7, 8, 9);
    const Point3d copy = (w = Point2d(4, 5));
    EXPECT_EQ(copy.z(), 0);
    EXPECT_EQ(w.x(), 4);
    w = Vector3d(1, 1, 1);
    EXPECT_EQ(w.z(), 1);
    const Point2d flat = Point3d(1, 2, 3);
    EXPECT_EQ(flat.y(), 2);
    const Vector2d dropped = Vector3d(4, 5, 6);
    EXPECT_EQ(dropped.x(), 4);
}

TEST(PointDistance, FreeAndStaticFormsAgree) {
    const Point2d a(1, 1), b(4, 5);
    EXPECT_EQ(Distance2d(a, b), 5);
    EXPECT_EQ(DistanceSquared2d(a, b), 25);
    // The result is the distance between the two arguments; the point it is called on does not
    // enter into it.
    EXPECT_EQ(Point2d().Distance(a, b), 5);
    EXPECT_EQ(Point2d::DistanceSquared(a, b), 25);
    EXPECT_EQ(Distance3d({0, 0, 0}, {2, 3, 6}), 7);
    EXPECT_EQ(DistanceSquared3d({0, 0, 0}, {2, 3, 6}), 49);
}

TEST(RealValues, SmallAccessors) {
    double x = 0, y = 0, z = 0;
    RealTriple t(1, 2, 3);
    t.SetY(5);
    t.SetZ(6);
    // A null output is skipped, so a caller can read only the coordinates it needs.
    t.Get(&x, nullptr, &z);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(z, 6);
    EXPECT_EQ(t.Assign(7, 8, 9).y(), 8);
    RealPair p;
    p.SetXY(3, 4);
    p.Get(nullptr, &y);
    EXPECT_EQ(y, 4);
    Vector3d scaled;
    Vector3d::Scaled(Vector3d(1, 2, 3), 2, &scaled);
    EXPECT_EQ(scaled.z(), 6);
    Point3d ps;
    Point3d::Scaled(Point3d(1, 2, 3), -1, &ps);
    EXPECT_EQ(ps.x(), -1);
    Vector2d s2;
    Vector2d::Scaled(Vector2d(1, 2), 3, &s2);
    EXPECT_EQ(s2.y(), 6);
}

}  // namespace
