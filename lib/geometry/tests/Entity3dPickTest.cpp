// Picking measures of 3D entities against brute-force sampling.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "lib/geometry/Entity3d.h"
#include "lib/geometry/tests/Kernel2TestSupport.h"

namespace {

constexpr double kPi = 3.141592653589793;

class Entity3dPickTest : public ::testing::Test {
protected:
    void SetUp() override { SetToleranceSet(&k2test::Tolerances()); }
};

TEST_F(Entity3dPickTest, NearestKeyPointsByKindAndFlags) {
    Entity3d arc;
    arc.SetArcByAxis(Point3d(10, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, kPi / 2));  // to (0, 10, 0)
    struct Case {
        Point3d p;
        int centres, middles, key;
    } cases[] = {
        {{9, 1, 0}, 1, 1, 1},   {{1, 9, 0}, 1, 1, 4}, {{1, 1, 0}, 1, 1, 2}, {{1, 1, 0}, 0, 1, 3},
        {{7, 7, 5}, 1, 1, 3},
    };
    for (const Case& c : cases) {
        double d = -1;
        EXPECT_EQ(arc.NearestKeyPoint(c.p, nullptr, c.centres, c.middles, &d), c.key);
        EXPECT_NEAR(d, Distance3d(c.p, arc.Point(c.key)), 1e-12);
    }
    // Measured in a space's x-y plane, the height above it does not count.
    Space top;
    double d = -1;
    EXPECT_EQ(arc.NearestKeyPoint(Point3d(10, 0, 50), &top, 0, 0, &d), 1);
    EXPECT_NEAR(d, 0.0, 1e-12);
    // Equally near ends: the earlier number wins.
    Entity3d line;
    line.SetLine(Point3d(0, 0, 0), Point3d(10, 0, 0));
    EXPECT_EQ(line.NearestKeyPoint(Point3d(5, 1, 0), nullptr, 1, 0, &d), 1);
    Entity3d empty;
    EXPECT_EQ(empty.NearestKeyPoint(Point3d(0, 0, 0), nullptr, 1, 1, &d), 0);
    EXPECT_EQ(empty.ScreenDistance(Point3d(0, 0, 0), top, 1e-9, 5.0), 1e308);
}

// A projected circle is an ellipse with up to two nearest points to a pixel;
// the measure must find the deeper one wherever the coarse samples fall.
TEST_F(Entity3dPickTest, ScreenDistanceOfProjectedCurvesAndSegments) {
    std::mt19937 rng(k2test::Seed("ScreenDistanceOfProjectedCurvesAndSegments"));
    std::uniform_real_distribution<double> u(-1, 1), len(1, 50);
    Space view;
    const Point3d o(1, 2, 3);
    const Vector3d z = Unit3d(Vector3d(0.3, -0.5, 0.8)), x = Unit3d(Cross3d(Vector3d(0, 0, 1), z));
    ASSERT_EQ(view.Define(&o, &z, &x), 1);
    for (int i = 0; i < 150; ++i) {
        Entity3d e;
        const Point3d c(u(rng) * 50, u(rng) * 50, u(rng) * 50);
        const Vector3d axis = Unit3d(Vector3d(u(rng), u(rng), u(rng)));
        const Vector3d radial = Unit3d(Cross3d(axis, Vector3d(u(rng), u(rng), u(rng))));
        const double r = len(rng);
        const double sweep = (i % 3 == 0) ? 2 * kPi : (u(rng) + 1.05) * kPi * 0.95;
        if (i % 4 == 1)
            e.SetLine(c, c + radial * r);
        else
            e.SetArcByAxis(c + radial * r, c, axis * sweep);
        const Point3d p(u(rng) * 80, u(rng) * 80, u(rng) * 80);
        // Brute force: dense samples of the entity, measured in the view plane.
        double brute = 1e308;
        const int samples = 4000;
        for (int k = 0; k <= samples; ++k)
            brute = std::min(brute, view.PlaneDistance(p, e.PointAt(static_cast<double>(k) / samples), Space::XY_PLANE));
        const double d = e.ScreenDistance(p, view, 1e-9, 1e308);
        EXPECT_LE(d, brute + 1e-9) << i;
        EXPECT_GE(d, brute - r * 2 * kPi / samples) << i;
        // A bound below the entity's reach gives the bound back.
        const double bound = d - 1.0 - 2 * r;
        if (bound > 0.0 && e.Type() != EntityTypes::LINE) {
            EXPECT_EQ(e.ScreenDistance(p, view, 1e-9, bound), bound);
        }
    }
}

}  // namespace
