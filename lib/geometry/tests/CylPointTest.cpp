// Cylindrical points of a bend frame: conversions and distances to the
// entities of a bend surface.
#include <gtest/gtest.h>

#include <cmath>

#include "lib/geometry/CylPoint.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/Vector3d.h"

namespace {

// Checks cylindrical points (radius, angle, height) against hand-worked Cartesian positions,
// distances to a line, an arc and a point, and the unrolled flat position. The fixture installs
// its own tolerances around each test, because being on the axis or just below angle zero is
// decided by tolerance.
constexpr double kPi = 3.141592653589793;

class CylPointTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = GlobalToleranceSet;
        // set_ is a member of the fixture, so TearDown has to put the earlier pointer back before
        // the fixture is destroyed; otherwise the global would point at a dead object.
        GlobalToleranceSet = &set_;
        SetGlobalTolerance(0.001, 1e-6);
    }
    void TearDown() override { GlobalToleranceSet = previous_; }
    ToleranceSet set_{0.001, 1e-6, 1e-6, 1e-6, 1e-6};
    ToleranceSet* previous_ = nullptr;
};

TEST_F(CylPointTest, FromCartesian) {
    struct Case {
        double x, y, z, r, theta;
    } cases[] = {
        {1, 0, 2, 1, 0},
        {0, 1, 0, 1, kPi / 2},
        {-1, 0, 0, 1, kPi},
        {0, -1, 0, 1, 1.5 * kPi},  // made non-negative
        {0.0001, 0.0001, 5, std::hypot(0.0001, 0.0001), 0},  // on the axis
    };
    // In the last case the radius is about 0.00014, under the 0.001 tolerance, so the angle is
    // expected as 0 instead of kPi / 4 while R keeps its true small value. For (0, -1) the angle
    // -kPi / 2 becomes 1.5 * kPi by adding a full turn.
    for (const Case& c : cases) {
        const CylPoint p(Point3d(c.x, c.y, c.z));
        EXPECT_NEAR(p.R(), c.r, 1e-12) << c.x << "," << c.y;
        EXPECT_NEAR(p.Theta(), c.theta, 1e-12) << c.x << "," << c.y;
        EXPECT_EQ(p.Z(), c.z);
    }
    const Point3d back = CylPoint(2, kPi / 3, 4).ToCartesian();
    EXPECT_NEAR(back.x(), 1.0, 1e-12);
    EXPECT_NEAR(back.y(), std::sqrt(3.0), 1e-12);
    EXPECT_EQ(back.z(), 4);
}

TEST_F(CylPointTest, DistanceToEntities) {
    Entity3d line, arc, point;
    line.SetLine(Point3d(0, 0, 0), Point3d(10, 0, 0));
    // Quarter arc of radius 5 about z from (5,0,0) to (0,5,0).
    arc.SetArcByEnds(Point3d(5, 0, 0), Point3d(0, 0, 0), Point3d(0, 5, 0), 3);
    point.SetPoint(Point3d(1, 1, 1));
    // The distances come from right triangles. (13, 4) is 3 and 4 away from the line's end (10,
    // 0), giving 5. The raised point is 8 - 5 = 3 outside the arc and 4 above it, again 5. At
    // angle kPi the point is (-5, 0, 0), outside the sweep, so the nearer end (0, 5, 0) counts.
    struct Case {
        const char* what;
        const Entity3d* entity;
        CylPoint p;
        double distance;
    } cases[] = {
        {"above the line", &line, CylPoint(Point3d(4, 3, 0)), 3},
        {"beyond its end", &line, CylPoint(Point3d(13, 4, 0)), 5},
        {"on the arc", &arc, CylPoint(5, kPi / 4, 0), 0},
        {"outside the arc, raised", &arc, CylPoint(8, kPi / 4, 4), 5},
        {"past the arc's sweep", &arc, CylPoint(5, kPi, 0), std::hypot(5, 5)},
        {"a point", &point, CylPoint(Point3d(1, 1, 4)), 3},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.p.DistanceTo(*c.entity), c.distance, 1e-9) << c.what;
}

}  // namespace

namespace {

TEST_F(CylPointTest, AxisRangeAndDevelopment) {
    // On the axis: R 0 and ALFA 0 at any height.
    const CylPoint onAxis(Point3d(0, 0, 7));
    EXPECT_EQ(onAxis.R(), 0);
    EXPECT_EQ(onAxis.Alfa(), 0);
    EXPECT_EQ(onAxis.Z(), 7);
    EXPECT_NEAR(CylPoint(Point3d(0, -1, 0)).Alfa(), 1.5 * kPi, 1e-12);
    // Just below 0 by less than the angle tolerance: stays negative.
    const double a = -0.5e-6;
    EXPECT_NEAR(CylPoint(Point3d(std::cos(a), std::sin(a), 0)).Alfa(), a, 1e-15);
    // Unrolling puts radius times angle on x, here 2 * kPi / 2 = kPi, with y at 0 and the height
    // kept. An angle wrapped from just below 0 to nearly 2 * kPi would therefore land a whole
    // circumference away.
    const Point3d flat = CylPoint(2, kPi / 2, 5).Developed();
    EXPECT_NEAR(flat.x(), kPi, 1e-12);
    EXPECT_EQ(flat.y(), 0);
    EXPECT_EQ(flat.z(), 5);
    CylPoint p;
    EXPECT_EQ(p.Set(1, 2, 3).Alfa(), 2);
    EXPECT_NEAR(p.FromPoint(Point3d(-2, 0, 1)).Alfa(), kPi, 1e-12);
    // Reading p again shows that FromPoint changed p itself as well as returning a result: 2 *
    // cos(kPi) is -2.
    EXPECT_NEAR(p.ToPoint().x(), -2, 1e-12);
}

}  // namespace
