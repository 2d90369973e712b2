// The tolerance set: strict scalar comparisons, Euclidean point tests with
// null standing for the origin, direction tests on cosines, scale adjustment.
#include <gtest/gtest.h>

#include <cmath>

#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/tests/KernelTestSupport.h"

namespace {

// Six comparisons share one signature, so a table of member pointers runs them through the same
// three probes: a difference equal to the tolerance fails, while half of it passes in both
// directions.
TEST(ToleranceSet, ScalarComparisonsAreStrictAtTheTolerance) {
    // Powers of two keep a + t and a - t exact, so the test sits exactly on the bound.
    const double t = 0.125;
    // The five tolerances get one value, so the bound is the same whichever of them a comparison
    // reads.
    const ToleranceSet set(t, t, t, t, t);
    struct Case {
        const char* name;
        int (ToleranceSet::*test)(double, double) const;
    };
    const Case cases[] = {{"EqualCoord", &ToleranceSet::EqualCoord}, {"IsEqual", &ToleranceSet::IsEqual},
                          {"EqualAngle", &ToleranceSet::EqualAngle}, {"EqualScale", &ToleranceSet::EqualScale},
                          {"EqualSpace", &ToleranceSet::EqualSpace}, {"EqualBulge", &ToleranceSet::EqualBulge}};
    for (const Case& c : cases) {
        EXPECT_EQ((set.*c.test)(0.0, t), 0) << c.name << " at the tolerance";
        EXPECT_EQ((set.*c.test)(0.0, t * 0.5), 1) << c.name << " inside";
        // Here the first argument is the larger one, 2.0 against 1.9375. A comparison that forgot
        // the absolute value could pass the line above, where the difference is negative, but not
        // both.
        EXPECT_EQ((set.*c.test)(2.0, 2.0 - t * 0.5), 1) << c.name << " inside, other sign";
    }
    // a <= b holds while a exceeds b by less than the tolerance.
    EXPECT_EQ(set.LessOrEqual(1.0 + t, 1.0), 0);
    EXPECT_EQ(set.LessOrEqual(1.0 + t * 0.5, 1.0), 1);
    // The order already holds here, so the size of the gap does not matter. The tolerance counts
    // only when a is on the wrong side of b.
    EXPECT_EQ(set.LessOrEqual(1.0, 1.0 + t), 1);
    EXPECT_EQ(set.GreaterOrEqual(1.0 - t, 1.0), 0);
    EXPECT_EQ(set.GreaterOrEqual(1.0 - t * 0.5, 1.0), 1);
    EXPECT_EQ(set.GreaterOrEqual(1.0, 1.0 - t), 1);
}

TEST(ToleranceSet, EachComparisonUsesItsOwnTolerance) {
    const ToleranceSet set(0.1, 0.2, 0.3, 0.4, 0.5);
    EXPECT_EQ(set.EqualCoord(0, 0.15), 0);
    EXPECT_EQ(set.EqualAngle(0, 0.15), 1);
    EXPECT_EQ(set.EqualAngle(0, 0.25), 0);
    EXPECT_EQ(set.EqualScale(0, 0.25), 1);
    EXPECT_EQ(set.EqualSpace(0, 0.35), 1);
    EXPECT_EQ(set.EqualSpace(0, 0.45), 0);
    EXPECT_EQ(set.EqualBulge(0, 0.45), 1);
    EXPECT_EQ(set.CoordVector3d().z(), 0.1);
    EXPECT_EQ(set.CoordVector2d().y(), 0.1);
}

TEST(ToleranceSet, PointAndVectorTestsAreEuclideanWithNullAsOrigin) {
    const ToleranceSet set(0.01, 1e-6, 1e-6, 1e-6, 1e-6);
    const Point3d a(1, 1, 1);
    const Point3d b(1.006, 1.006, 1.0);  // each coordinate within, distance 0.0085
    const Point3d c(1.008, 1.008, 1.0);  // each coordinate within, distance 0.0113
    EXPECT_EQ(set.EqualPoints3d(&a, &b), 1);
    // The offsets of 0.008 give a distance of 0.008 * sqrt(2) = 0.0113, above 0.01, so a test done
    // per coordinate would wrongly answer 1.
    EXPECT_EQ(set.EqualPoints3d(&a, &c), 0);
    EXPECT_EQ(set.Near3d(&a, &c), 0);
    const Point3d nearOrigin(0.005, 0, 0.005);
    // The distance to the origin is 0.005 * sqrt(2) = 0.0071, below 0.01.
    EXPECT_EQ(set.EqualPoints3d(&nearOrigin, nullptr), 1);
    EXPECT_EQ(set.EqualPoints3d(nullptr, nullptr), 1);

    const Vector3d zero;
    // Three equal components multiply the length by sqrt(3): 0.004 gives 0.0069, inside 0.01, and
    // 0.006 gives 0.0104, outside, although each component alone is below the tolerance.
    const Vector3d tiny(0.004, 0.004, 0.004);
    const Vector3d small(0.006, 0.006, 0.006);
    EXPECT_EQ(set.EqualVectors3d(&zero, nullptr), 1);
    EXPECT_EQ(set.EqualVectors3d(&tiny, nullptr), 1);
    EXPECT_EQ(set.EqualVectors3d(&small, nullptr), 0);

    // The pair q and r brackets the bound closely: 0.0069 * sqrt(2) = 0.00976 is inside 0.01, and
    // 0.0071 * sqrt(2) = 0.01004 is outside.
    const Point2d p(3, 4), q(3.0069, 4.0069);
    EXPECT_EQ(set.EqualPoints2d(&p, &q), 1);
    EXPECT_EQ(set.Near2d(&p, &q), 1);
    const Point2d r(3.0071, 4.0071);
    EXPECT_EQ(set.Near2d(&p, &r), 0);
    const Vector2d v(0.007, 0.007);
    EXPECT_EQ(set.EqualVectors2d(&v, nullptr), 1);
    // Null may stand on either side.
    EXPECT_EQ(set.EqualVectors2d(nullptr, &v), 1);
}

TEST(ToleranceSet, DirectionTests3d) {
    // Only the angle tolerance is 1e-6. The case with 1 - cos = 5e-9 would fail against 1e-9, so
    // the table also proves which tolerance the direction tests read.
    const ToleranceSet set(1e-9, 1e-6, 1e-9, 1e-9, 1e-9);
    struct Case {
        Vector3d a, b;
        int parallel, perpendicular;
    };
    // Parallel gives 1 for the same sense, -1 for the opposite sense and 0 otherwise. A zero
    // vector has no direction, so it is neither parallel nor perpendicular to anything in the
    // table.
    const Case cases[] = {
        {{1, 0, 0}, {-2, 0, 0}, -1, 0},  {{1, 0, 0}, {5, 0, 0}, 1, 0},    {{1, 0, 0}, {0, 0, 0}, 0, 0},
        {{0, 0, 0}, {1, 0, 0}, 0, 0},    {{1, 0, 0}, {0, 3, 0}, 0, 1},    {{1, 1, 0}, {1, -1, 0}, 0, 1},
        {{1, 0, 0}, {1, 1, 0}, 0, 0},    {{1, 1e-4, 0}, {1, 0, 0}, 1, 0},  // 1 - cos = 5e-9
        {{1, 2e-3, 0}, {1, 0, 0}, 0, 0},                                   // 1 - cos = 2e-6
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set.Parallel3d(c.a, c.b), c.parallel) << c.a.x() << "," << c.a.y() << " vs " << c.b.x();
        EXPECT_EQ(set.Perpendicular3d(c.a, c.b), c.perpendicular) << c.a.x() << "," << c.a.y() << " vs " << c.b.x();
    }
    EXPECT_EQ(set.ParallelToAxis3d({0, 0, -5}, 2), -1);
    EXPECT_EQ(set.ParallelToAxis3d({0, 4, 0}, 1), 1);
    EXPECT_EQ(set.ParallelToAxis3d({0, 4, 0}, 0), 0);
    EXPECT_EQ(set.ParallelToAxis3d({0, 0, 0}, 0), 0);
    // Axes are numbered 0 to 2. An index outside that range, here 3 and below also -1, gives 0
    // rather than a read past the components.
    EXPECT_EQ(set.ParallelToAxis3d({1, 0, 0}, 3), 0);
    EXPECT_EQ(set.PerpendicularToAxis3d({1, 2, 0}, 2), 1);
    EXPECT_EQ(set.PerpendicularToAxis3d({1, 2, 0}, 3), 0);
    EXPECT_EQ(set.PerpendicularToAxis3d({1, 2, 0}, -1), 0);
    EXPECT_EQ(set.PerpendicularToAxis3d({0, 0, 0}, 2), 0);
}

TEST(ToleranceSet, DirectionTests2d) {
    const ToleranceSet set(1e-9, 1e-6, 1e-9, 1e-9, 1e-9);
    EXPECT_EQ(set.Parallel2d({1, 1}, {-3, -3}), -1);
    EXPECT_EQ(set.Parallel2d({1, 1}, {3, 3}), 1);
    EXPECT_EQ(set.Parallel2d({1, 1}, {0, 0}), 0);
    EXPECT_EQ(set.Perpendicular2d({1, 1}, {-1, 1}), 1);
    EXPECT_EQ(set.Perpendicular2d({0, 0}, {-1, 1}), 0);
    EXPECT_EQ(set.ParallelToAxis2d({0, -2}, 1), -1);
    // In two dimensions the axes are 0 and 1, so 2 is already out of range.
    EXPECT_EQ(set.ParallelToAxis2d({0, -2}, 2), 0);
    EXPECT_EQ(set.PerpendicularToAxis2d({0, -2}, 0), 1);
    EXPECT_EQ(set.PerpendicularToAxis2d({0, -2}, 2), 0);
}

TEST(ToleranceSet, AdjustForScaleOnlyLowersScaleAndSpace) {
    ToleranceSet set(0.01, 0.5, 1, 0.0001, 0.7);
    // Factors of 1 and 0.5 change nothing, and neither does NaN, which compares false with every
    // number.
    set.AdjustForScale(1.0);
    EXPECT_EQ(set.Scale(), 1);
    set.AdjustForScale(0.5);
    set.AdjustForScale(std::nan(""));
    EXPECT_EQ(set.Scale(), 1);
    set.AdjustForScale(10);
    // The scale tolerance falls from 1 to 0.001, which equals the coordinate tolerance 0.01
    // divided by the factor 10. The space tolerance, 0.0001, is already lower and is not raised.
    EXPECT_DOUBLE_EQ(set.Scale(), 0.001);
    EXPECT_EQ(set.Space(), 0.0001);
    EXPECT_EQ(set.Coord(), 0.01);
    EXPECT_EQ(set.Angle(), 0.5);
    EXPECT_EQ(set.Bulge(), 0.7);
    // The floor of 1e-15 holds for a huge factor.
    set.AdjustForScale(1e30);
    EXPECT_EQ(set.Scale(), 1e-15);
    EXPECT_EQ(set.Space(), 1e-15);
}

TEST(ToleranceSet, AbortCheckIsBorrowed) {
    // The set lives on the heap so that its destructor runs before the last check rather than at
    // the end of the test.
    ToleranceSet* set = new ToleranceSet(1, 1, 1, 1, 1);
    EXPECT_EQ(set->AbortCheck(), nullptr);
    int checkerStandIn = 0;
    // The integer only lends an address. The test compares the pointer and does not use it as a
    // checker.
    auto* checker = reinterpret_cast<EscapeChecker*>(&checkerStandIn);
    set->SetAbortCheck(checker);
    EXPECT_EQ(set->AbortCheck(), checker);
    delete set;  // must not touch the checker
    EXPECT_EQ(checkerStandIn, 0);
}

TEST(ToleranceSet, GlobalsAndCurrentSet) {
    kernel_test::ScopedGlobalTolerance guard(1e-15, 1.7453292519943296e-05);
    SetGlobalTolerance(1e-6, 0.01);
    EXPECT_EQ(GlobalCoordTolerance, 1e-6);
    // SetGlobalTolerance must keep the stored square in step with the tolerance. The product is
    // rounded, hence the comparison with a few units of slack.
    EXPECT_DOUBLE_EQ(GlobalCoordToleranceSq, 1e-12);
    EXPECT_EQ(GlobalAngleTolerance, 0.01);
    {
        kernel_test::ScopedToleranceSet local(1, 2, 3, 4, 5);
        // The pointer comparison shows that the local set itself is installed, not a copy of its
        // values.
        EXPECT_EQ(GlobalToleranceSet, &local.Set());
        EXPECT_EQ(CurrentToleranceSet().Space(), 4);
    }
    EXPECT_NE(GlobalToleranceSet, nullptr);
}

TEST(ToleranceSetDeath, KernelUseWithoutACurrentSetStops) {
    // A death test runs its statement in a child process, so clearing the pointer there does not
    // clear it here. Saving and restoring it keeps the following tests independent of that.
    ToleranceSet* saved = GlobalToleranceSet;
    EXPECT_DEATH(
        {
            SetToleranceSet(nullptr);
            CurrentToleranceSet();
        },
        "no current tolerance set");
    SetToleranceSet(saved);
}

}  // namespace
