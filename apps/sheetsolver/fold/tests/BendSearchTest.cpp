// Bend recognition: the axis and radius of an arc element and of faceted
// faces, the sweep, the surface tests, the comparison of the two faces of a
// bend (arcs, lines, faceted faces with different facet counts) and the
// offset of a flange plane.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/fold/BendSearchVisitor.h"
#include "apps/sheetsolver/fold/tests/FoldTestSupport.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Entity3d.h"

namespace {

using foldtest::FoldTest;
constexpr double kPi = 3.14159265358979323846;

Point3d OnCircle(double r, double a, double z = 0.0) { return Point3d(r * std::cos(a), r * std::sin(a), z); }

class BendSearchTest : public FoldTest {
protected:
    void SetUp() override {
        FoldTest::SetUp();
        db.Append(4);
    }
    // A figure of lines through the given points; returns its id.
    std::int32_t Polyline(const std::vector<Point3d>& pts) {
        db.Append(2);
        const std::int32_t id = db.Cursor()->FigureId();
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            Entity3d e;
            e.SetLine(pts[i], pts[i + 1]);
            db.AddElement3d(e, 1, 1);
        }
        db.Flush(2);
        return id;
    }
    // Facets of a circle of radius r about the z axis from a0 to a1.
    std::int32_t Facets(double r, int n, double a0 = 0.0, double a1 = kPi / 2, double z = 0.0) {
        std::vector<Point3d> pts;
        for (int i = 0; i <= n; ++i) pts.push_back(OnCircle(r, a0 + (a1 - a0) * i / n, z));
        return Polyline(pts);
    }
    std::int32_t Element(const Entity3d& e) {
        db.Append(2);
        const std::int32_t id = db.AddElement3d(e, 1, 1);
        db.Flush(2);
        return id;
    }
    std::int32_t Arc(double r, double a0, double sweep, const Point3d& centre = Point3d(0, 0, 0)) {
        Entity3d e;
        e.SetArcByAxis(centre + Vector3d(OnCircle(r, a0)), centre, Vector3d(0, 0, sweep));
        return Element(e);
    }
    ModelDb db{8, 5, 0.02};
    const Vector3d up{0, 0, 1};
};

TEST_F(BendSearchTest, ArcElementGivesItsAxisAndReversesAnOppositeOne) {
    const std::int32_t arc = Arc(4, 0, kPi / 3, Point3d(1, 2, 0));
    BendSearchVisitor v(&db);
    const Vector3d down(0, 0, -1);
    ASSERT_EQ(v.FindAxis(EntityRef(1, arc, 0), &down), 1);
    EXPECT_NEAR(v.Axis()->z(), 1.0, 1e-12) << "opposite axis accepted and reversed";
    EXPECT_NEAR(v.Origin()->x(), 1.0, 1e-12);
    EXPECT_NEAR(v.Distance(), 4.0, 1e-12);
    EXPECT_NEAR(v.SideAxis()->x(), 1.0, 1e-12);
    EXPECT_NEAR(v.SweepAngle(), kPi / 3, 1e-12);
    EXPECT_EQ(v.Found().Id(), arc);

    Entity3d line;
    line.SetLine(Point3d(0, 0, 0), Point3d(1, 0, 0));
    const std::int32_t l = Element(line);
    EXPECT_EQ(v.FindAxis(EntityRef(1, l, 0), &up), 0);
    EXPECT_EQ(v.Found().Index(), 0u);
}

TEST_F(BendSearchTest, FacetedFigureGivesRadiusCentreAndSweep) {
    const std::int32_t fig = Facets(10, 8);
    BendSearchVisitor v(&db);
    ASSERT_EQ(v.FindAxis(EntityRef(2, fig, 0), &up), 1);
    EXPECT_NEAR(v.Distance(), 10.0, tolerances_.Bulge());
    EXPECT_NEAR(v.Origin()->x(), 0.0, 1e-6);
    EXPECT_NEAR(v.Origin()->y(), 0.0, 1e-6);
    EXPECT_NEAR(v.Axis()->z(), 1.0, 1e-12);
    EXPECT_NEAR(v.SweepAngle(), kPi / 2, 1e-9);

    // Run the other way round: the axis turns so the contour runs positively.
    std::vector<Point3d> back;
    for (int i = 8; i >= 0; --i) back.push_back(OnCircle(10, kPi / 2 * i / 8, 0));
    const std::int32_t rev = Polyline(back);
    BendSearchVisitor w(&db);
    ASSERT_EQ(w.FindAxis(EntityRef(2, rev, 0), &up), 1);
    EXPECT_NEAR(w.Axis()->z(), -1.0, 1e-12);
}

TEST_F(BendSearchTest, FiguresThatAreNoCylinder) {
    BendSearchVisitor v(&db);
    const std::int32_t straight = Polyline({Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(2, 0, 0), Point3d(3, 0, 0)});
    EXPECT_EQ(v.FindAxis(EntityRef(2, straight, 0), &up), 0);
    EXPECT_EQ(v.Distance(), 0.0);
    const std::int32_t two = Polyline({Point3d(0, 0, 0), Point3d(1, 0, 0)});
    EXPECT_EQ(v.FindAxis(EntityRef(2, two, 0), &up), 0) << "fewer than three points";

    // A contour holding an arc stops the point collection at once.
    db.Append(2);
    const std::int32_t mixed = db.Cursor()->FigureId();
    Entity3d l, a;
    l.SetLine(OnCircle(5, 0), OnCircle(5, 0.3));
    db.AddElement3d(l, 1, 1);
    a.SetArcByAxis(OnCircle(5, 0.3), Point3d(0, 0, 0), Vector3d(0, 0, 0.5));
    db.AddElement3d(a, 1, 1);
    db.Flush(2);
    EXPECT_EQ(v.FindAxis(EntityRef(2, mixed, 0), &up), 0);
}

TEST_F(BendSearchTest, SurfaceTestsCatchFacetsAndArcsOffTheCylinder) {
    BendSearchVisitor v(&db);
    const Point3d o(0, 0, 0);
    v.SetTarget(10, &up, &o, nullptr);
    EXPECT_EQ(v.IsOnSurface(EntityRef(2, Facets(10, 8), 0)), 1);
    // Two coarse facets: the ends lie on the cylinder, the midpoints do not.
    EXPECT_EQ(v.IsOnSurface(EntityRef(2, Facets(10, 2), 0)), 0);
    Entity3d chord;
    chord.SetLine(OnCircle(10, 0), OnCircle(10, kPi / 2));
    EXPECT_EQ(v.IsOnSurface(EntityRef(1, Element(chord), 0)), 0);
    EXPECT_EQ(v.IsOnSurface(EntityRef(1, Arc(10, 0, 1.0), 0)), 1);
    // Ends at distance 10 from the axis, but the centre is off it.
    Entity3d off;
    off.SetArc3Points(OnCircle(10, 0), Point3d(7, 8, 0), OnCircle(10, kPi / 2));
    EXPECT_EQ(v.IsOnSurface(EntityRef(1, Element(off), 0)), 0);
}

TEST_F(BendSearchTest, CompareArcFacesBySenseAndFlag) {
    const std::int32_t inner = Arc(2, 0, kPi / 2);
    const std::int32_t outer = Arc(3, 0, kPi / 2);
    const std::int32_t outerBack = Arc(3, kPi / 2, -kPi / 2);
    BendSearchVisitor v(&db);
    ASSERT_EQ(v.FindAxis(EntityRef(1, inner, 0), &up), 1);
    EXPECT_EQ(v.CompareFaces(EntityRef(1, outer, 0)), 1);
    EXPECT_EQ(v.CompareFaces(EntityRef(1, outerBack, 0)), -1);
    EXPECT_EQ(v.CompareFaces(EntityRef(1, outer, 1)), -1);
    EXPECT_EQ(v.CompareFaces(EntityRef(1, outerBack, 1)), 1);
    const std::int32_t elsewhere = Arc(3, kPi, kPi / 2);
    EXPECT_EQ(v.CompareFaces(EntityRef(1, elsewhere, 0)), 0);
}

TEST_F(BendSearchTest, CompareLineFaces) {
    // Two lines along the axis on the two faces at the same angle.
    auto axial = [&](double r, double z0, double z1) {
        Entity3d e;
        e.SetLine(OnCircle(r, 0.5, z0), OnCircle(r, 0.5, z1));
        return Element(e);
    };
    const std::int32_t a = axial(2, 0, 10);
    const std::int32_t same = axial(3, 0, 10);
    const std::int32_t back = axial(3, 10, 0);
    const std::int32_t shorter = axial(3, 0, 8);
    BendSearchVisitor v(&db);
    const Point3d o(0, 0, 0);
    v.SetTarget(2, &up, &o, nullptr);
    const EntityRef found(1, a, 0);
    ASSERT_EQ(v.SetFound(&found), 1);
    EXPECT_EQ(v.CompareFaces(EntityRef(1, same, 0)), 1);
    EXPECT_EQ(v.CompareFaces(EntityRef(1, back, 0)), -1);
    EXPECT_EQ(v.CompareFaces(EntityRef(1, shorter, 0)), 0);
}

TEST_F(BendSearchTest, FacetedFacesWithDifferentFacetCountsMatch) {
    const std::int32_t inner = Facets(2, 4);
    const std::int32_t outer = Facets(3, 6);
    BendSearchVisitor v(&db);
    ASSERT_EQ(v.FindAxis(EntityRef(2, inner, 0), &up), 1);
    EXPECT_EQ(v.CompareFaces(EntityRef(2, outer, 0)), 1);
    // An outer face that stops short of the inner one's end does not match.
    const std::int32_t partial = Facets(3, 6, 0, kPi / 3);
    EXPECT_EQ(v.CompareFaces(EntityRef(2, partial, 0)), 0);
    // Without a found face the figure is tested against its own cylinder.
    BendSearchVisitor w(&db);
    const Point3d o(0, 0, 0);
    w.SetTarget(2, &up, &o, nullptr);
    EXPECT_EQ(w.CompareFaces(EntityRef(2, outer, 0)), 1);
}

TEST_F(BendSearchTest, PlaneOffsetAndCopies) {
    BendSearchVisitor v(&db);
    const Point3d o(0, 0, 0);
    const Vector3d x(1, 0, 0);
    v.SetTarget(2.5, &x, &o, nullptr);
    Space plane;  // the xy plane holds the axis
    double off = 0;
    ASSERT_EQ(v.PlaneOffset(plane, &off), 1);
    EXPECT_DOUBLE_EQ(off, 2.5);
    EXPECT_EQ(v.PlaneOffset(plane, nullptr), 0) << "the plane cuts through the cylinder";
    const Point3d above(0, 0, 2.5);
    const Vector3d z(0, 0, 1);
    Space touching(&above, &z, &x);
    EXPECT_EQ(v.PlaneOffset(touching, nullptr), 1);
    Space across(&o, &x, &z);
    EXPECT_EQ(v.PlaneOffset(across, &off), 0) << "axis not in the plane";

    BendSearchVisitor zero(&db, &z, &o, nullptr, 0.0);
    EXPECT_EQ(zero.Distance(), 0.0);
    ASSERT_NE(zero.Frame(), nullptr);
    zero = v;
    EXPECT_DOUBLE_EQ(zero.Distance(), 2.5);
    EXPECT_NEAR(zero.Frame()->ZAxis().x(), 1.0, 1e-12);
    BendSearchVisitor bare(&db);
    EXPECT_EQ(bare.Frame(), nullptr);
    const EntityRef any(1, 1, 0);
    EXPECT_EQ(bare.SetFound(&any), 0) << "no frame, no reference";
    bare = v;
    ASSERT_NE(bare.Frame(), nullptr);
}

}  // namespace
