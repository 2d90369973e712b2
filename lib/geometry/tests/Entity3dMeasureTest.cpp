// Distances, nearest points, view distances and tangent points of 3D
// entities, each checked against dense sampling of the entity.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Intersect3d.h"
#include "lib/geometry/tests/Kernel2TestSupport.h"

namespace {

// Checks the measuring calls of 3D entities, using random cases with an independent answer and
// small cases worked by hand. Random lines and arcs are walked in 20001 samples, and the smallest
// sample distance bounds the computed one from both sides. A sample lies on the entity, so the
// true distance cannot exceed it, and the spacing of the samples limits how far below it may be.
// Generators are seeded by test name, and the fixture installs the tolerance set before each test
// body runs.
constexpr double kPi = 3.141592653589793;

class Entity3dMeasureTest : public ::testing::Test {
protected:
    void SetUp() override { SetToleranceSet(&k2test::Tolerances()); }
};

// The nearest sample of the entity, in 3D or in the view plane.
double Sampled(const Entity3d& e, const Point3d& p, const Space* view, Point3d* at = nullptr) {
    // The start value 1e308 is also what an empty entity reports as its distance, so any real
    // sample replaces it.
    double best = 1e308;
    const int n = 20000;
    // Both ends are included (k = 0 and k = n), because the nearest point of a line or open arc is
    // often an end.
    for (int k = 0; k <= n; ++k) {
        const Point3d s = e.PointAt(static_cast<double>(k) / n);
        const double d = view ? view->PlaneDistance(p, s, Space::XY_PLANE) : Distance3d(p, s);
        if (d < best) {
            best = d;
            if (at) *at = s;
        }
    }
    return best;
}

// Lines, arcs of every sweep class and circles at random placements.
std::vector<Entity3d> Entities(std::mt19937& rng) {
    std::uniform_real_distribution<double> u(-1, 1), len(1, 30);
    std::vector<Entity3d> out;
    const double sweeps[] = {0.3, kPi / 2, kPi - 0.01, kPi, kPi + 0.7, 1.9 * kPi, 2 * kPi};
    for (int i = 0; i < 24; ++i) {
        Entity3d e;
        const Point3d c(u(rng) * 20, u(rng) * 20, u(rng) * 20);
        const Vector3d axis = Unit3d(Vector3d(u(rng), u(rng), u(rng)));
        // The cross product makes the radial direction perpendicular to the axis, so c + radial *
        // r is a valid start for an arc about c. The axis vector then carries the sweep as its
        // length.
        const Vector3d radial = Unit3d(Cross3d(axis, Vector3d(u(rng), u(rng), u(rng))));
        const double r = len(rng);
        // Entities 7, 15 and 23 are lines. The 21 arcs left still meet every sweep in the table.
        if (i % 8 == 7)
            e.SetLine(c, c + radial * r);
        else
            e.SetArcByAxis(c + radial * r, c, axis * sweeps[i % 7]);
        out.push_back(e);
    }
    return out;
}

TEST_F(Entity3dMeasureTest, DistanceAndNearestPointAgainstSampling) {
    std::mt19937 rng(k2test::Seed("DistanceAndNearestPointAgainstSampling"));
    std::uniform_real_distribution<double> u(-40, 40);
    for (const Entity3d& e : Entities(rng)) {
        for (int j = 0; j < 20; ++j) {
            const Point3d p(u(rng), u(rng), u(rng));
            Point3d at;
            const double brute = Sampled(e, p, nullptr, &at);
            const double d = e.Distance(p);
            EXPECT_LE(d, brute + 1e-9) << e.Type();
            // The longest entity is a full circle of radius 30, about 188.5 long, so samples are
            // at most 0.0095 apart and the best one cannot miss the true distance by 0.01.
            EXPECT_GE(d, brute - 0.01) << e.Type();
            EXPECT_NEAR(Distance3d(p, e.NearestPoint(p)), d, 1e-9);
            EXPECT_LT(Distance3d(e.NearestPoint(p), at), 0.2) << "the point found is where the samples say";
        }
    }
}

TEST_F(Entity3dMeasureTest, DistanceEdgeCases) {
    Entity3d line, half, empty, point;
    line.SetLine(Point3d(0, 0, 0), Point3d(10, 0, 0));
    half.SetArcByAxis(Point3d(1, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, kPi));  // to (-1, 0, 0)
    point.SetPoint(Point3d(1, 2, 3));
    // Beyond the end of a line: the end point, not the carrier.
    EXPECT_DOUBLE_EQ(line.Distance(Point3d(13, 4, 0)), 5.0);
    // Below a half circle: 5 pi / 4 is nearer the end, 3 pi / 2 and beyond the start.
    auto at = [](double a) { return Point3d(2 * std::cos(a), 2 * std::sin(a), 0); };
    EXPECT_TRUE(half.NearestPoint(at(1.25 * kPi)) == Point3d(-1, 0, 0));
    // This point is (0, -2, 0), sqrt(5) from either end, and the start is expected for the tie.
    EXPECT_TRUE(half.NearestPoint(at(1.5 * kPi)) == Point3d(1, 0, 0));
    EXPECT_TRUE(half.NearestPoint(at(1.75 * kPi)) == Point3d(1, 0, 0));
    // Straight out from an end: that end.
    EXPECT_TRUE(half.NearestPoint(Point3d(-3, 0, 0)) == Point3d(-1, 0, 0));
    // On the centre: the start.
    EXPECT_TRUE(half.NearestPoint(Point3d(0, 0, 4)) == Point3d(1, 0, 0));
    EXPECT_EQ(empty.Distance(Point3d(0, 0, 0)), 1e308);
    // The origin is also a real position, so only the distance of 1e308 tells a caller that there
    // was no entity.
    EXPECT_TRUE(empty.NearestPoint(Point3d(5, 5, 5)) == Point3d(0, 0, 0));
    EXPECT_DOUBLE_EQ(point.Distance(Point3d(1, 2, 7)), 4.0);
}

TEST_F(Entity3dMeasureTest, NearestMarker) {
    Entity3d line, arc;
    line.SetLine(Point3d(0, 0, 0), Point3d(10, 0, 0));
    arc.SetArcByAxis(Point3d(10, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, kPi / 2));
    double d = -1;
    EXPECT_EQ(line.NearestMarker(Point3d(5, 1, 0), nullptr, 1, 0, &d), 1) << "a tie keeps the start";
    // The last flag admits the middle: (5, 0, 0) is 1 away, while both ends are sqrt(26) away.
    EXPECT_EQ(line.NearestMarker(Point3d(5, 1, 0), nullptr, 1, 1, &d), 3);
    EXPECT_DOUBLE_EQ(d, 1.0);
    // The centre wins at sqrt(2); the middle of the arc, near (7.07, 7.07, 0), is about 8.6 away.
    EXPECT_EQ(arc.NearestMarker(Point3d(1, 1, 0), nullptr, 1, 1, &d), 2);
    EXPECT_EQ(arc.NearestMarker(Point3d(1, 9, 0), nullptr, 0, 0, &d), 4);
}

TEST_F(Entity3dMeasureTest, ViewDistanceFaceOnEdgeOnAndOblique) {
    std::mt19937 rng(k2test::Seed("ViewDistanceFaceOnEdgeOnAndOblique"));
    std::uniform_real_distribution<double> u(-1, 1);
    const Point3d o(1, 2, 3);
    struct View {
        const char* what;
        Vector3d z;
    } views[] = {{"face on", {0, 0, 1}}, {"edge on", {1, 0, 0}}, {"oblique", {0.3, -0.5, 0.8}}, {"steep", {0.05, 0.02, 1}}};
    const double sweeps[] = {0.4, kPi / 2, kPi, 1.5 * kPi, 2 * kPi};
    for (const View& v : views) {
        Space view;
        const Vector3d z = Unit3d(v.z);
        // The helper vector is parallel to none of the listed view normals, so the cross product
        // cannot vanish and x is perpendicular to z.
        const Vector3d x = Unit3d(Cross3d(Vector3d(0.1, 1, 0.2), z));
        ASSERT_EQ(view.Define(&o, &z, &x), 1);
        for (int i = 0; i < 30; ++i) {
            Entity3d e;
            const Point3d c(u(rng) * 10, u(rng) * 10, u(rng) * 10);
            const Vector3d radial(std::cos(i * 0.7), std::sin(i * 0.7), 0);
            const double r = 2 + 10 * std::fabs(u(rng));
            // Arcs in the z = 0 plane: face on, edge on or oblique to the views.
            if (i % 6 == 5)
                e.SetLine(c, c + Vector3d(u(rng), u(rng), u(rng)) * r);
            else
                e.SetArcByAxis(c + radial * r, c, Vector3d(0, 0, i % 2 ? 1 : -1) * sweeps[i % 5]);
            const Point3d p(u(rng) * 25, u(rng) * 25, u(rng) * 25);
            const double brute = Sampled(e, p, &view);
            const double d = e.ViewDistance(p, view, 1e-9, 1e308);
            EXPECT_LE(d, brute + 1e-7) << v.what << " " << i;
            // The allowance is the sample spacing of a full circle of radius r, at most 0.0038 for
            // r = 12. Projection into the view never lengthens it, and a line here is shorter than
            // 2 pi r.
            EXPECT_GE(d, brute - r * 2 * kPi / 20000 - 1e-7) << v.what << " " << i;
            // A cut-off clearly below the entity's reach is answered at once;
            // a cut-off of 0 never is.
            const double bound = d - 1.0 - 2 * r;
            // In the view the centre is at least d - r from p, so that distance less the radius is
            // at least d - 2r, which is 1.0 above the bound. With d = 12 and r = 3 the bound is 5
            // and the centre is at least 9 away.
            if (bound > 1.0 && e.Type() != EntityTypes::LINE) {
                EXPECT_EQ(e.ViewDistance(p, view, 1e-9, bound), bound) << v.what;
            }
            EXPECT_DOUBLE_EQ(e.ViewDistance(p, view, 1e-9, 0.0), d);
        }
    }
    Entity3d empty;
    // An empty entity answers 1e308 even with a cut-off of 5, not the cut-off itself.
    EXPECT_EQ(empty.ViewDistance(Point3d(0, 0, 0), Space(), 0.0, 5.0), 1e308);
}

TEST_F(Entity3dMeasureTest, TangentsFromPointAndAlong) {
    Entity3d circle, line;
    circle.SetArcByAxis(Point3d(7, 4, 1), Point3d(2, 4, 1), Vector3d(0, 0, 2 * kPi));  // r 5
    line.SetLine(Point3d(0, 0, 0), Point3d(1, 0, 0));
    Intersect3d tangents(&circle);
    struct Case {
        Point3d p;
        int count;
    } cases[] = {{{12, 4, 1}, 2}, {{2, 14, 1}, 2}, {{7, 4, 1}, 1}, {{2, 9, 1}, 1}, {{3, 4, 1}, 0}, {{2, 4, 1}, 0}};
    for (const Case& c : cases) {
        // Outside the circle there are two tangent points, on it one, inside or at the centre
        // none. For a point on the circle, the two checks below can only both hold if the tangent
        // point is the point itself.
        ASSERT_EQ(tangents.TangentsFromPoint(c.p), c.count);
        for (int k = 0; k < c.count; ++k) {
            const Point3d t = tangents.Points()[k];
            const Vector3d radius(t.x() - 2, t.y() - 4, t.z() - 1);
            EXPECT_NEAR(radius.Length(), 5.0, 1e-9);
            // The line from the point touches the circle: it is perpendicular to the radius there.
            EXPECT_NEAR(Dot3d(radius, Vector3d(c.p.x() - t.x(), c.p.y() - t.y(), c.p.z() - t.z())), 0.0, 1e-9);
        }
    }
    ASSERT_EQ(tangents.TangentsFromPoint(Point3d(12, 4, 1)), 2);
    // Both tangent points share this x, so the check does not depend on their order.
    EXPECT_NEAR(tangents.Points()[0].x(), 2 + 2.5, 1e-9);  // arccos(1/2): 60 degrees either side
    ASSERT_EQ(tangents.TangentsAlong(Vector3d(1, 1, 0)), 2);
    for (int k = 0; k < 2; ++k) {
        const Point3d t = tangents.Points()[k];
        EXPECT_NEAR(Dot3d(Vector3d(t.x() - 2, t.y() - 4, 0), Vector3d(1, 1, 0)), 0.0, 1e-9);
    }
    // A direction along the circle's axis has no component in its plane, so no tangent can follow
    // it.
    EXPECT_EQ(tangents.TangentsAlong(Vector3d(0, 0, 3)), 0);
    Intersect3d ofLine(&line);
    // A line as the entity gives -3, which keeps a wrong kind of entity apart from the plain 0 for
    // no tangent.
    EXPECT_EQ(ofLine.TangentsFromPoint(Point3d(5, 5, 0)), -3);
    EXPECT_EQ(ofLine.TangentsAlong(Vector3d(1, 0, 0)), -3);
}

}  // namespace
