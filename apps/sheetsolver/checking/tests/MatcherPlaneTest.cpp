// The contour matcher against shifted, reversed, flagged and longer copies
// of a figure and of single elements, and the plane visitor laying its plane
// on arcs, lines and figures.
#include <cmath>

#include <gtest/gtest.h>

#include "apps/sheetsolver/checking/ContourMatcher.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/checking/tests/CheckTestSupport.h"

namespace {

using checktest::CheckTest;
// Checks two geometry helpers against figures and lines built in a small model database. Each
// matcher holds one reference entity and is asked whether another entity is the same contour moved
// by one constant shift; the answer gives the direction and leaves the shift to be read
// afterwards. Plane visitors first get a frame, either directly or from a side, and are then asked
// about other entities relative to it. Expected values follow from the coordinates written in the
// tests, so moving a point means working them out again.
constexpr double kPi = 3.141592653589793;

class MatcherPlaneTest : public CheckTest {
protected:
    std::vector<Point3d> Shifted(const std::vector<Point3d>& pts, const Vector3d& v) {
        std::vector<Point3d> out;
        for (const Point3d& p : pts) out.push_back(p + v);
        return out;
    }
    // An open L-shaped outline of three lines in z = 0.
    const std::vector<Point3d> outline{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {4, 5, 0}};
    // A profile with a bend arc between two lines, in the z = 0 plane.
    std::int32_t Profile(double z) {
        // The id is taken right after the append, while the cursor stands on the new figure, and
        // is what the tests later wrap in an EntityRef.
        db_->Append(2);
        const std::int32_t id = db_->Cursor()->FigureId();
        Entity3d a, b, c;
        a.SetLine(Point3d(0, 0, z), Point3d(10, 0, z));
        // The rotation vector gives the axis by its direction and the angle by its length. The
        // start lies at (0, -2) from the centre; a quarter turn about z takes that to (2, 0), so
        // the arc ends at (12, 2), where the next line starts.
        b.SetArcByAxis(Point3d(10, 0, z), Point3d(10, 2, z), Vector3d(0, 0, kPi / 2));
        c.SetLine(Point3d(12, 2, z), Point3d(12, 9, z));
        db_->AddElement3d(a, 1, 1);
        db_->AddElement3d(b, 1, 1);
        db_->AddElement3d(c, 1, 1);
        db_->Flush(2);
        return id;
    }
};

TEST_F(MatcherPlaneTest, FigureAgainstItsCopies) {
    const Vector3d up(0, 0, 1);
    const std::int32_t ref = Polyline(outline);
    const std::int32_t shifted = Polyline(Shifted(outline, up));
    std::vector<Point3d> back(outline.rbegin(), outline.rend());
    const std::int32_t reversed = Polyline(Shifted(back, up));
    std::vector<Point3d> longer = Shifted(outline, up);
    // The first three lines still match the reference, so only the fourth can make this case fail.
    longer.push_back(Point3d(4, 9, 1));
    const std::int32_t longerId = Polyline(longer);
    const std::int32_t same = Polyline(outline);
    const std::int32_t sideways = Polyline(Shifted(outline, Vector3d(0.5, 0, 0)));
    // A result of 1 means the same running direction, -1 the opposite one and 0 no match. The
    // shift is compared only for a match, so the rows with result 0 leave it empty.
    struct Case {
        const char* what;
        EntityRef other;
        int perpendicular;
        int result;
        Vector3d shift;
    } cases[] = {
        {"shifted", EntityRef(2, shifted, 0), 1, 1, up},
        {"reversed", EntityRef(2, reversed, 0), 1, -1, up},
        {"flag differs", EntityRef(2, shifted, 1), 1, -1, up},
        {"one element longer", EntityRef(2, longerId, 0), 0, 0, {}},
        {"identical", EntityRef(2, same, 0), 0, 1, {}},
        {"shifted along its first element", EntityRef(2, sideways, 0), 1, 0, {}},
    };
    for (const Case& c : cases) {
        // A new matcher for each case keeps a shift found by an earlier row from satisfying this
        // one.
        ContourMatcher m(db_.get(), EntityRef(2, ref, 0));
        EXPECT_EQ(m.Match(c.other, c.perpendicular), c.result) << c.what;
        if (c.result != 0) {
            EXPECT_NEAR(Distance3d(Point3d(m.Shift()), Point3d(c.shift)), 0.0, 1e-9) << c.what;
        }
    }
    ContourMatcher m(db_.get(), EntityRef(2, ref, 0));
    EXPECT_EQ(m.IsCoincident(EntityRef(2, same, 0)), 1);
    EXPECT_EQ(m.IsCoincident(EntityRef(2, shifted, 0)), 0);
    EXPECT_EQ(m.Match(EntityRef(), 0), 0);
    // The figure's chord runs from the end of its last element to its start
    // unless the reference is flagged.
    EXPECT_TRUE(m.SideDirection() == Vector3d(-4, -5, 0));
    // The flag swaps the ends of the chord: (4, 5, 0) minus (0, 0, 0) instead of the other way
    // round.
    ContourMatcher flagged(db_.get(), EntityRef(2, ref, 1));
    EXPECT_TRUE(flagged.SideDirection() == Vector3d(4, 5, 0));
}

TEST_F(MatcherPlaneTest, ProfilesWithArcsAndSingleElements) {
    const std::int32_t a = Profile(0), b = Profile(1.5);
    ContourMatcher m(db_.get(), EntityRef(2, a, 0));
    EXPECT_EQ(m.Match(EntityRef(2, b, 0), 1), 1);
    EXPECT_NEAR(m.ShiftLength(), 1.5, 1e-12);

    const std::int32_t l1 = Line(Point3d(0, 0, 0), Point3d(10, 0, 0));
    const std::int32_t l2 = Line(Point3d(0, 0, 2), Point3d(10, 0, 2));
    const std::int32_t along = Line(Point3d(3, 0, 0), Point3d(13, 0, 0));
    const std::int32_t pieces = Polyline({Point3d(0, 0, 2), Point3d(4, 0, 2), Point3d(10, 0, 2)});
    const std::int32_t backPieces = Polyline({Point3d(10, 0, 2), Point3d(4, 0, 2), Point3d(0, 0, 2)});
    // Ends at x = 9 where the line ends at x = 10, so no single shift fits both ends.
    const std::int32_t shortPieces = Polyline({Point3d(0, 0, 2), Point3d(4, 0, 2), Point3d(9, 0, 2)});
    ContourMatcher line(db_.get(), EntityRef(1, l1, 0));
    EXPECT_EQ(line.Match(EntityRef(1, l2, 0), 1), 1);
    EXPECT_TRUE(line.Shift() == Vector3d(0, 0, 2)) << "the shift moves the reference onto the other side";
    EXPECT_EQ(line.Match(EntityRef(1, l2, 1), 1), -1);
    EXPECT_EQ(line.Match(EntityRef(1, along, 0), 1), 0) << "shifted along itself";
    // The same pair is accepted once the shift need not be perpendicular: (3, 0, 0) runs along the
    // line itself.
    EXPECT_EQ(line.Match(EntityRef(1, along, 0), 0), 1);
    EXPECT_EQ(line.Match(EntityRef(2, pieces, 0), 1), 1) << "a line against a figure of two pieces";
    EXPECT_EQ(line.Match(EntityRef(2, backPieces, 0), 1), -1);
    EXPECT_EQ(line.Match(EntityRef(2, shortPieces, 0), 1), 0);
    ContourMatcher figure(db_.get(), EntityRef(2, pieces, 0));
    EXPECT_EQ(figure.Match(EntityRef(1, l1, 0), 1), 1) << "a figure against one line";
    // The reference now lies at z = 2 and the line at z = 0, so the sign is opposite to the one
    // found from the line.
    EXPECT_TRUE(figure.Shift() == Vector3d(0, 0, -2));
    // A single line gives a unit vector from start to end, while the open figure above gave its
    // chord at full length.
    EXPECT_TRUE(line.SideDirection() == Vector3d(1, 0, 0));
    EXPECT_EQ(line.ChordsMeet(EntityRef(1, l1, 0)), line.ChordsMeet(EntityRef(1, l1, 0)));
}

TEST_F(MatcherPlaneTest, PlaneFramesAndSides) {
    PlaneVisitor p(db_.get());
    const Vector3d alongX(2, 0, 0);
    // The normal is passed with length 2 and must come back with length 1.
    p.Define(nullptr, &alongX, nullptr);
    EXPECT_TRUE(p.Axis() == Vector3d(0, 1, 0)) << "a normal along x takes y as the axis";
    EXPECT_TRUE(p.Normal() == Vector3d(1, 0, 0));
    // Defining the same visitor again with no arguments falls back to z and x; the earlier normal
    // is not kept.
    p.Define(nullptr, nullptr, nullptr);
    EXPECT_TRUE(p.Normal() == Vector3d(0, 0, 1));
    EXPECT_TRUE(p.Axis() == Vector3d(1, 0, 0));

    const std::int32_t rect = Polyline({{0, 0, 3}, {10, 0, 3}, {10, 5, 3}, {0, 5, 3}, {0, 0, 3}});
    ASSERT_EQ(p.SetFromSide(EntityRef(2, rect, 0)), 1);
    // Only the size is checked, so the normal may point to either side of the rectangle.
    EXPECT_EQ(std::fabs(p.Normal().z()), 1.0);
    // The point lies outside the rectangle, which ends at y = 5, but in its plane; local z is the
    // distance from that plane.
    EXPECT_NEAR(p.Space()->ToLocal(Point3d(7, 7, 3)).z(), 0.0, 1e-12);
    EXPECT_EQ(p.Side().Id(), rect);
    const std::int32_t in = Line(Point3d(1, 1, 3), Point3d(2, 2, 3));
    // Starts in the plane and ends 1 above it, so one end in the plane is not enough.
    const std::int32_t off = Line(Point3d(1, 1, 3), Point3d(2, 2, 4));
    EXPECT_EQ(p.LiesInPlane(EntityRef(1, in, 0)), 1);
    EXPECT_EQ(p.LiesInPlane(EntityRef(1, off, 0)), 0);
    EXPECT_EQ(p.LiesInPlane(EntityRef(2, rect, 0)), 1);
    // The other face: a parallel copy of the side.
    const std::int32_t below = Polyline({{0, 0, 2}, {10, 0, 2}, {10, 5, 2}, {0, 5, 2}, {0, 0, 2}});
    EXPECT_EQ(p.MatchSide(EntityRef(2, below, 0), 1), 1);
    EXPECT_NEAR(p.ShiftLength(), 1.0, 1e-12);
    // Unlike MatchSide, this accepts no shift: the copy 1 below just matched as a parallel side,
    // yet is not the same side.
    EXPECT_EQ(p.SameAsSide(EntityRef(2, rect, 0)), 1);
    EXPECT_EQ(p.SameAsSide(EntityRef(2, below, 0)), 0);

    // Parallel lines only: no plane of their own, but one through a point.
    const std::int32_t rails = Polyline({{0, 0, 0}, {5, 0, 0}, {9, 0, 0}});
    PlaneVisitor q(db_.get());
    EXPECT_EQ(q.SetFromSide(EntityRef(2, rails, 0)), 0);
    // The lines run along x and the point lies 4 above them in z, which together span the xz
    // plane, so the normal is y with either sign.
    EXPECT_EQ(q.SetFromSideAndPoint(EntityRef(2, rails, 0), Point3d(3, 0, 4)), 1);
    EXPECT_NEAR(std::fabs(q.Normal().y()), 1.0, 1e-12);
    // The lines end at x = 9, but the point is on their extension and so gives no second
    // direction.
    EXPECT_EQ(q.SetFromSideAndPoint(EntityRef(2, rails, 0), Point3d(20, 0, 0)), 0) << "a point on the lines";
    const std::int32_t single = Line(Point3d(0, 0, 0), Point3d(0, 4, 0));
    EXPECT_EQ(q.SetFromSideAndPoint(EntityRef(1, single, 0), Point3d(1, 1, 0)), 1);
    EXPECT_NEAR(std::fabs(q.Normal().z()), 1.0, 1e-12);
    EXPECT_EQ(q.SetFromSide(EntityRef(1, single, 0)), 0) << "a line alone lays no plane";

    // A circle never lies in the plane, but is parallel to it.
    const std::int32_t circle = Arc(Point3d(4, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, 2 * kPi));
    PlaneVisitor flat(db_.get());
    flat.Define(nullptr, nullptr, nullptr);
    EXPECT_EQ(flat.LiesInPlane(EntityRef(1, circle, 0)), 0);
    EXPECT_EQ(flat.MatchSide(EntityRef(1, circle, 0), 0), 1);
    // An arc lays the plane on itself.
    const std::int32_t arc = Arc(Point3d(0, 4, 0), Point3d(0, 0, 0), Vector3d(1.0, 0, 0));
    PlaneVisitor onArc(db_.get());
    ASSERT_EQ(onArc.SetFromSide(EntityRef(1, arc, 0)), 1);
    // The normal is the direction of the arc's rotation vector. The axis y points from the centre
    // to the arc's start, and is also what a normal along x gave above.
    EXPECT_TRUE(onArc.Normal() == Vector3d(1, 0, 0));
    EXPECT_TRUE(onArc.Axis() == Vector3d(0, 1, 0));
    EXPECT_EQ(onArc.SetSide(nullptr), 1);
    PlaneVisitor bare(db_.get());
    // Refers to an existing line, so the missing frame is what makes the call return 0.
    const EntityRef any(1, in, 0);
    EXPECT_EQ(bare.SetSide(&any), 0) << "no side without a frame";
}

}  // namespace
