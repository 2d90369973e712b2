// Local frames (Space, Space2d): definition, save and restore, projections
// and distances; boxes (Box3d, Box2d): growth from the empty box,
// containment with tolerances and the plane and line tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "lib/geometry/Box2d.h"
#include "lib/geometry/Box3d.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/Space2d.h"
#include "lib/geometry/tests/KernelTestSupport.h"

namespace {

using kernel_test::Gap;
using kernel_test::Gap2;

// Tests local frames in space and in the plane, and the boxes that are measured against them. A
// frame turns points and vectors between global and local coordinates, and Push and Pop change it
// and restore it with one saved level. Most expectations are worked out in local coordinates and
// carried over with ToGlobal or back with ToLocal, so these conversions are tested first. Boxes
// start inverted, grow as points and boxes are included, and take a frame as the plane or line for
// the clearance tests. The tests that depend on tolerances hold a scoped tolerance set while they
// run, here through the fixture.
class SpaceTest : public ::testing::Test {
protected:
    kernel_test::ScopedToleranceSet tol{1e-9, 1e-6, 1e-9, 1e-9, 1e-9};
};

// Compares bytes and not values, so even 0.0 and -0.0 differ. That shows a restored matrix to be
// the saved one and not one recomputed with rounding.
bool SameBits(const MatrixT& a, const MatrixT& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(SpaceTest, DefinedFromOriginNormalAndXDirection) {
    const Point3d origin(1, 2, 3);
    // Neither direction has unit length, so the axes checked below also show that the frame
    // normalises its input: (1, 1, 0) becomes (r, r, 0).
    const Vector3d z(0, 0, 2), x(1, 1, 0);
    const Space s(&origin, &z, &x);
    const double r = std::sqrt(0.5);
    EXPECT_LT(Gap(s.XAxis(), Vector3d(r, r, 0)), 1e-15);
    EXPECT_LT(Gap(s.ZAxis(), Vector3d(0, 0, 1)), 1e-15);
    EXPECT_LT(Gap(s.YAxis(), Cross3d(s.ZAxis(), s.XAxis())), 1e-15);
    EXPECT_LT(Gap(s.Origin(), origin), 1e-15);
    EXPECT_LT(Gap(s.ToLocal(origin), Point3d(0, 0, 0)), 1e-15);
    const Point3d p(-4, 7, 0.5);
    // A point and a vector go there and back separately, because the origin must shift the point
    // but not the vector.
    EXPECT_LT(Gap(s.ToGlobal(s.ToLocal(p)), p), 1e-14);
    EXPECT_LT(Gap(s.VectorToGlobal(s.VectorToLocal(Vector3d(1, 2, 3))), Vector3d(1, 2, 3)), 1e-14);

    // With just a normal the frame picks its own x axis. For the normal +x it is +z, and y follows
    // as z cross x: (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
    const Vector3d onlyZ(1, 0, 0);
    const Space zOnly(nullptr, &onlyZ, nullptr);
    EXPECT_LT(Gap(zOnly.XAxis(), Vector3d(0, 0, 1)), 1e-15);
    EXPECT_LT(Gap(zOnly.YAxis(), Vector3d(0, -1, 0)), 1e-15);
    // Without any argument the frame is the default matrix, bit for bit.
    const Space none(nullptr, nullptr, nullptr);
    EXPECT_TRUE(SameBits(none.Return(), MatrixT()));
}

TEST_F(SpaceTest, PushThenPopRestoresBothMatricesExactly) {
    const Point3d origin(1, 2, 3);
    const Vector3d z(0, 1, 1);
    Space s(&origin, &z, nullptr);
    // Copies taken before Push, since the frame itself is about to change.
    const MatrixT t0 = s.Translate(), r0 = s.Return();
    const Point3d nestedOrigin(5, 0, 0);
    const Vector3d nestedX(0, 1, 0);
    s.Push(&nestedOrigin, nullptr, &nestedX);
    EXPECT_FALSE(SameBits(s.Return(), r0));
    // The nested frame was given in the current local coordinates.
    EXPECT_LT(Gap(s.Origin(), Space(&origin, &z, nullptr).ToGlobal(nestedOrigin)), 1e-14);
    s.Pop();
    EXPECT_TRUE(SameBits(s.Translate(), t0));
    EXPECT_TRUE(SameBits(s.Return(), r0));

    // One level only: a second Push replaces the first saved frame.
    s.Push(&nestedOrigin, nullptr, nullptr);
    const MatrixT afterFirst = s.Return();
    // This Push saves the frame left by the first one, so the Pop below returns to afterFirst and
    // the original frame is gone.
    s.Push(nullptr, nullptr, &nestedX);
    s.Pop();
    EXPECT_TRUE(SameBits(s.Return(), afterFirst));
    // Nothing is saved any more, so this Pop leaves the frame as it is.
    s.Pop();
    EXPECT_TRUE(SameBits(s.Return(), afterFirst));
}

TEST_F(SpaceTest, PushDirectionTurnsAboutTheLocalZ) {
    Space s;
    // The local x axis turns to global +y while z stays, so the global point (0, 3, 0) lies 3
    // along the new x axis.
    s.PushDirection(Vector3d(0, 1, 0));
    EXPECT_LT(Gap(s.XAxis(), Vector3d(0, 1, 0)), 1e-15);
    EXPECT_LT(Gap(s.ZAxis(), Vector3d(0, 0, 1)), 1e-15);
    EXPECT_LT(Gap(s.ToLocal(Point3d(0, 3, 0)), Point3d(3, 0, 0)), 1e-15);
}

TEST_F(SpaceTest, SetAndCopiesOwnTheirSavedFrames) {
    const Point3d origin(1, 0, 0);
    Space a(&origin, nullptr, nullptr);
    // The pushed origin is local to the frame at (1, 0, 0), so a now stands at (2, 0, 0) with (1,
    // 0, 0) saved.
    a.Push(&origin, nullptr, nullptr);
    Space copy = a;  // a value: the saved frame comes along
    copy.Pop();
    EXPECT_LT(Gap(copy.Origin(), origin), 1e-15);
    Space b;
    b.Set(a);  // Set does not take the saved frame
    // With nothing saved in b, Pop does nothing and the origin stays at (2, 0, 0).
    b.Pop();
    EXPECT_LT(Gap(b.Origin(), Point3d(2, 0, 0)), 1e-15);
    // The copy has already used up its own saved frame; a must still have one and return to (1, 0,
    // 0).
    a.Pop();
    EXPECT_LT(Gap(a.Origin(), origin), 1e-15);
}

TEST_F(SpaceTest, ProjectionsAndDistancesByPlaneCode) {
    const Point3d origin(10, 0, 0);
    const Vector3d z(0, 1, 0), x(1, 0, 0);  // local (x, y, z) = global (x - 10, -z, y)
    const Space s(&origin, &z, &x);
    const Point3d local(3, 4, 7);
    // Global (13, 7, -4). The axes are permuted, so code that mixed up local and global components
    // would give a different result.
    const Point3d p = s.ToGlobal(local);
    struct Case {
        int plane;
        Point3d projectedLocal;
        Vector3d kept;  // the local components a projected vector keeps
        double axisDistance;
    };
    // Code 0 drops local z, 1 drops x and 2 drops y; other codes, such as 7, drop nothing. The
    // axis distance is the length of what is left, for code 1 the root of 4 * 4 + 7 * 7 = 65.
    const Case cases[] = {{0, {3, 4, 0}, {1, 1, 0}, 5},
                          {1, {0, 4, 7}, {0, 1, 1}, std::sqrt(65.0)},
                          {2, {3, 0, 7}, {1, 0, 1}, std::sqrt(58.0)},
                          {7, {3, 4, 7}, {1, 1, 1}, std::sqrt(74.0)}};
    const Vector3d v(1, -2, 5);
    const Vector3d lv = s.VectorToLocal(v);
    for (const Case& c : cases) {
        EXPECT_LT(Gap(s.ToLocal(s.ProjectPoint(p, c.plane)), c.projectedLocal), 1e-14) << c.plane;
        // The mask of ones and zeros is applied to the local vector, here (1, -5, -2), to get the
        // expected projection.
        const Vector3d expected(lv.x() * c.kept.x(), lv.y() * c.kept.y(), lv.z() * c.kept.z());
        EXPECT_LT(Gap(s.VectorToLocal(s.ProjectVector(v, c.plane)), expected), 1e-14) << c.plane;
        EXPECT_NEAR(s.AxisDistance(p, c.plane), c.axisDistance, 1e-14) << c.plane;
    }
    const Point3d q0 = s.ToGlobal(Point3d(0, 0, 0)), q1 = s.ToGlobal(Point3d(3, 9, 4));
    // The local difference is (3, 9, 4), and the codes drop the same components as above: code 2
    // leaves 3 and 4, which gives 5.
    EXPECT_NEAR(s.PlaneDistance(q0, q1, 2), 5, 1e-14);
    EXPECT_NEAR(s.PlaneDistance(q0, q1, 0), std::sqrt(90.0), 1e-14);
    EXPECT_NEAR(s.PlaneDistance(q0, q1, 1), std::sqrt(97.0), 1e-14);
    EXPECT_NEAR(s.PlaneDistance(q0, q1, 5), std::sqrt(106.0), 1e-14);
}

TEST_F(SpaceTest, ProjectAlongDirection) {
    const Space s;  // the global frame
    // Projection adds the multiple of the direction that brings the dropped coordinate to 0. For
    // (1, 0, -1) onto z = 0 that is 3 times, giving (1 + 3, 2, 0). A z component of 1e-7 would
    // need a factor of 3e7 and throw the point far away, so below the tolerance of 1e-6 the
    // direction is ignored.
    const Point3d p(1, 2, 3);
    // Along (1, 0, -1) onto z = 0.
    EXPECT_LT(Gap(s.ProjectAlongDirection(Vector3d(1, 0, -1), p, 0), Point3d(4, 2, 0)), 1e-14);
    // Onto x = 0 and y = 0.
    EXPECT_LT(Gap(s.ProjectAlongDirection(Vector3d(1, 1, 0), p, 1), Point3d(0, 1, 3)), 1e-14);
    // From y = 2 with a y component of 2 the factor is -1, so z goes from 3 to 1.
    EXPECT_LT(Gap(s.ProjectAlongDirection(Vector3d(0, 2, 2), p, 2), Point3d(1, 0, 1)), 1e-14);
    // A direction lying in the plane falls back to the perpendicular projection.
    EXPECT_LT(Gap(s.ProjectAlongDirection(Vector3d(1, 0, 1e-7), p, 0), Point3d(1, 2, 0)), 1e-15);
    // A point already on the plane stays.
    EXPECT_LT(Gap(s.ProjectAlongDirection(Vector3d(1, 0, -1), Point3d(1, 2, 0), 0), Point3d(1, 2, 0)), 1e-15);
    // A plane code outside 0 to 2 returns the point unchanged.
    EXPECT_LT(Gap(s.ProjectAlongDirection(Vector3d(1, 0, -1), p, 9), p), 1e-15);
}

TEST_F(SpaceTest, SamePlaneAcceptsOppositeNormals) {
    const Point3d o1(0, 0, 0), o2(3, 4, 2);
    const Vector3d up(0, 0, 1), down(0, 0, -1), side(1, 0, 0);
    const Space a(&o1, &up, nullptr);
    const Space b(&o2, &down, nullptr);
    const Space c(&o2, &side, nullptr);
    double offset = -1, distance = -1;
    // The origins differ by (3, 4, 2): 2 along the normal is the offset, and 3 and 4 within the
    // plane give the distance 5. Parallel planes count as the same however far apart they are, so
    // callers have to look at the offset.
    EXPECT_EQ(a.SamePlane(&b, &offset, &distance), 1);
    EXPECT_NEAR(offset, 2, 1e-15);
    EXPECT_NEAR(distance, 5, 1e-15);
    // Reset to a marker, because a refused comparison must leave the output untouched.
    offset = distance = -1;
    EXPECT_EQ(a.SamePlane(&c, &offset, &distance), 0);
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(a.SamePlane(nullptr, &offset, nullptr), 0);
    // Both outputs are optional.
    EXPECT_EQ(a.SamePlane(&b, nullptr, nullptr), 1);
}

TEST_F(SpaceTest, DefineRefusesANonRigidReturnAndToSpace2d) {
    const Point3d origin(1, 2, 3);
    const Vector3d x(0, 1, 0);
    Space s(&origin, nullptr, &x);
    EXPECT_EQ(s.Define(&origin, nullptr, &x), 1);
    const Space2d flat = s.ToSpace2d();
    EXPECT_EQ(flat.Return().R21, s.Return().R21);
    EXPECT_EQ(flat.Translate().T2, s.Translate().T2);
    // A scaled Return replaced alone is the caller's to keep consistent.
    s.SetReturn(s.Return().Scaled(2));
    MatrixT t = s.Translate();
    EXPECT_EQ(s.Return().InvertRigid(&t), 0);
}

TEST(Box3d, GrowthFromTheEmptyBox) {
    Box3d box;
    // The empty box is inverted, with huge minima and hugely negative maxima, so the first point
    // sets all six bounds without a special case.
    EXPECT_EQ(box.minX, 1e308);
    EXPECT_EQ(box.maxZ, -1e308);
    EXPECT_EQ(box.IncludePoint(Point3d(1, 2, 3)), 1);
    EXPECT_EQ(box.Min().x(), 1);
    EXPECT_EQ(box.Max().z(), 3);
    // The result tells whether the box grew. A point it already holds returns 0.
    EXPECT_EQ(box.IncludePoint(Point3d(1, 2, 3)), 0);
    EXPECT_EQ(box.IncludePoint(Point3d(0, 5, 3)), 1);
    // A 2D point has no z, so it moves x and y bounds and the z range stays at 3.
    EXPECT_EQ(box.IncludePoint2d(Point2d(-1, 0)), 1);
    EXPECT_EQ(box.Max().z(), 3);
    EXPECT_EQ(box.Min().x(), -1);

    Box3d other;
    EXPECT_EQ(box.IncludeBox(&other), 0);  // the empty box adds nothing
    EXPECT_EQ(box.IncludeBox(nullptr), 0);
    const Point3d lo(-5, -5, -5), hi(0, 0, 0);
    other.Set(lo, hi);
    EXPECT_EQ(box.IncludeBox(&other), 1);
    EXPECT_EQ(box.Min().z(), -5);
    box.Reset();
    EXPECT_EQ(box.maxX, -1e308);

    // A missing corner keeps its empty value, so the box is only half defined until something is
    // included.
    Box3d half(&lo, nullptr);
    EXPECT_EQ(half.minX, -5);
    EXPECT_EQ(half.maxX, -1e308);

    Box3d z;
    Box2d flat;
    flat.IncludePoint(Point2d(1, 2));
    // A 2D box goes in at z = 0, so the z range of the empty box becomes 0 to 0.
    EXPECT_EQ(z.IncludeBox2d(&flat), 1);
    EXPECT_EQ(z.minZ, 0);
    EXPECT_EQ(z.maxZ, 0);
    EXPECT_EQ(z.IncludeBox2d(&flat), 0);
    EXPECT_EQ(z.IncludeBox2d(nullptr), 0);
    const Box2d back = z.ToBox2d();
    EXPECT_EQ(back.maxY, 2);
}

TEST(Box3d, CornersCentreAndContainment) {
    const Point3d lo(0, 0, 0), hi(2, 4, 6);
    const Box3d box(&lo, &hi);
    // The bits of the index choose the maximum: 1 for x, 2 for y and 4 for z. So 5 = 1 + 4 gives
    // (max x, min y, max z). Index 9 is not masked to 1 but falls back to the minimum corner.
    EXPECT_LT(Gap(box.Corner(5), Point3d(2, 0, 6)), 0.5e-15);
    EXPECT_LT(Gap(box.Corner(6), Point3d(0, 4, 6)), 0.5e-15);
    EXPECT_LT(Gap(box.Corner(9), lo), 0.5e-15);
    EXPECT_LT(Gap(box.Center(), Point3d(1, 2, 3)), 0.5e-15);
    EXPECT_DOUBLE_EQ(box.HalfDiagonal(), std::sqrt(56.0) / 2);

    // The tolerance widens the box: x = 2.5 is beyond 2 + 0.4 but exactly on 2 + 0.5, and the
    // limit itself does not count as outside.
    EXPECT_EQ(box.IsOutside(Point3d(2.5, 1, 1), 0.4), 1);
    EXPECT_EQ(box.IsOutside(Point3d(2.5, 1, 1), 0.5), 0);
    EXPECT_EQ(box.IsOutside(Point3d(1, 1, -0.25), 0.5), 0);
    // The inset shrinks the box instead. It is 2 wide in x, so an inset of 1.0 leaves just x = 1,
    // and 1.01 would need x to be both at least 1.01 and at most 0.99.
    EXPECT_EQ(box.ContainsPointInset(Point3d(1, 2, 3), 0.9), 1);
    EXPECT_EQ(box.ContainsPointInset(Point3d(1, 2, 3), 1.0), 1);  // bounds included
    // An inset larger than half the box width leaves no point inside.
    for (const Point3d& p : {Point3d(1, 2, 3), lo, hi, Point3d(1, 0, 0)}) EXPECT_EQ(box.ContainsPointInset(p, 1.01), 0);

    const Point3d ilo(0.5, 0.5, 0.5), ihi(1.5, 3.5, 5.5);
    const Box3d inner(&ilo, &ihi);
    // The inner box keeps exactly 0.5 to every side, so an inset of 0.5 still holds and 0.6 does
    // not.
    EXPECT_EQ(box.ContainsBox(&inner, 0.5), 1);
    EXPECT_EQ(box.ContainsBox(&inner, 0.6), 0);
    EXPECT_EQ(box.ContainsBox(nullptr, 0), 0);
    const Point3d flo(3, 0, 0), fhi(4, 1, 1);
    const Box3d far(&flo, &fhi);
    // The gap in x is 3 - 2 = 1. A tolerance equal to the gap makes the boxes touch, which is no
    // longer outside.
    EXPECT_EQ(box.IsOutsideBox(&far, 0.5), 1);
    EXPECT_EQ(box.IsOutsideBox(&far, 1.0), 0);
    EXPECT_EQ(box.IsOutsideBox(&inner, 0), 0);
    EXPECT_EQ(box.IsOutsideBox(nullptr, 0), 0);
}

TEST(Box3d, PlaneTestsThroughASpace) {
    kernel_test::ScopedToleranceSet tol(1e-9, 1e-6, 1e-9, 1e-9, 1e-9);
    const Point3d lo(0, 0, 1), hi(2, 2, 3);
    const Box3d box(&lo, &hi);
    const Space ground;
    // The plane of a frame is its local z = 0. The corners are 1 to 3 above the ground, so the box
    // is clear by 0.5 but not by 1.0.
    EXPECT_EQ(box.IsClearOfPlane(&ground, 0.5), 1);
    EXPECT_EQ(box.IsClearOfPlane(&ground, 1.0), 0);  // a corner within t ends the walk
    const Point3d mid(0, 0, 2);
    // At z = 2 the corners lie 1 below and 1 above the plane. That rules out being clear, but the
    // box counts as lying in the plane once the tolerance reaches 1.
    const Space cut(&mid, nullptr, nullptr);
    EXPECT_EQ(box.IsClearOfPlane(&cut, 0.1), 0);
    // Without a plane both tests answer 0, so a 0 here does not show that the box meets anything.
    EXPECT_EQ(box.IsClearOfPlane(nullptr, 0.1), 0);
    const Point3d below(0, 0, 5);
    // The plane is at z = 5, above the box, with all corners 2 to 4 away on the same side.
    const Space over(&below, nullptr, nullptr);
    EXPECT_EQ(box.IsClearOfPlane(&over, 0.1), 1);  // all on the negative side
    EXPECT_EQ(box.LiesInPlane(&cut, 1.0), 1);
    EXPECT_EQ(box.LiesInPlane(&cut, 0.9), 0);
    EXPECT_EQ(box.LiesInPlane(nullptr, 1.0), 0);
}

TEST(Box2d, GrowthContainmentAndLineTests) {
    kernel_test::ScopedToleranceSet tol(1e-9, 1e-6, 1e-9, 1e-9, 1e-9);
    Box2d box;
    EXPECT_EQ(box.minY, 1e308);
    EXPECT_EQ(box.IncludePoint(Point2d(1, 1)), 1);
    EXPECT_EQ(box.IncludePoint(Point2d(1, 1)), 0);
    EXPECT_EQ(box.IncludePoint(Point2d(3, 5)), 1);
    // The index works as in Box3d with two bits, 1 for x and 2 for y, and 7 falls back to the
    // minimum corner.
    EXPECT_LT(Gap2(box.Corner(1), Point2d(3, 1)), 0.5e-15);
    EXPECT_LT(Gap2(box.Corner(2), Point2d(1, 5)), 0.5e-15);
    EXPECT_LT(Gap2(box.Corner(3), Point2d(3, 5)), 0.5e-15);
    EXPECT_LT(Gap2(box.Corner(7), Point2d(1, 1)), 0.5e-15);
    EXPECT_LT(Gap2(box.Center(), Point2d(2, 3)), 0.5e-15);
    EXPECT_DOUBLE_EQ(box.HalfDiagonal(), std::sqrt(20.0) / 2);
    EXPECT_EQ(box.IsOutside(Point2d(0.5, 3), 0.4), 1);
    EXPECT_EQ(box.IsOutside(Point2d(0.5, 3), 0.5), 0);
    EXPECT_EQ(box.ContainsPointInset(Point2d(2, 3), 1.0), 1);
    EXPECT_EQ(box.ContainsPointInset(Point2d(2, 3), 1.1), 0);
    Box2d other;
    EXPECT_EQ(box.IncludeBox(&other), 0);
    other.Set(Point2d(-1, -1), Point2d(0, 0));
    // The nearest corners are (0, 0) and (1, 1), so the gap is 1 in both directions.
    EXPECT_EQ(box.IsOutsideBox(&other, 0.5), 1);
    EXPECT_EQ(box.IsOutsideBox(&other, 1.0), 0);
    EXPECT_EQ(box.IncludeBox(&other), 1);
    // The union begins at the corner (-1, -1) of the other box. With no inset the shared edge is
    // allowed; any positive inset excludes it.
    EXPECT_EQ(box.ContainsBox(&other, 0), 1);
    EXPECT_EQ(box.ContainsBox(&other, 0.1), 0);
    EXPECT_EQ(box.IncludeBox(nullptr), 0);

    const Point2d o(0, 10);
    // Without a direction the line runs along global x, here at y = 10. The box has grown to y
    // from -1 to 5, so its nearest corner is 5 away.
    const Space2d line(&o, nullptr);
    EXPECT_EQ(box.IsClearOfLine(&line, 1), 1);
    EXPECT_EQ(box.IsClearOfLine(&line, 5), 0);
    const Point2d through(0, 2);
    // At y = 2 the corners are 3 below and 3 above, so the line cuts the box, and 3 is the
    // smallest tolerance at which the box lies on it.
    const Space2d cut(&through, nullptr);
    EXPECT_EQ(box.IsClearOfLine(&cut, 0.1), 0);
    EXPECT_EQ(box.LiesOnLine(&cut, 3), 1);
    EXPECT_EQ(box.LiesOnLine(&cut, 2.9), 0);
    EXPECT_EQ(box.LiesOnLine(nullptr, 3), 0);
    EXPECT_EQ(box.IsClearOfLine(nullptr, 3), 0);
    box.Reset();
    EXPECT_EQ(box.maxX, -1e308);
}

TEST(Space2d, FrameProjectionsAndSaving) {
    // The third tolerance is raised to 1e-3 here, so the direction component of 1e-4 used further
    // down falls below it.
    kernel_test::ScopedToleranceSet tol(1e-9, 1e-6, 1e-3, 1e-9, 1e-9);
    const Point2d origin(1, 1);
    const Vector2d x(0, 3);  // local (x, y) = global (y - 1, 1 - x)
    Space2d s(&origin, &x);
    EXPECT_LT(Gap2(s.Origin(), origin), 1e-15);
    EXPECT_LT(Gap2(s.XAxis(), Vector2d(0, 1)), 1e-15);
    EXPECT_LT(Gap2(s.YAxis(), Vector2d(-1, 0)), 1e-15);
    // Global (1 - 4, 1 + 3) = (-3, 4).
    const Point2d p = s.ToGlobal(Point2d(3, 4));
    EXPECT_LT(Gap2(s.ToLocal(p), Point2d(3, 4)), 1e-14);
    // Code 0 keeps the local x, code 1 the local y, and other codes leave the point or vector as
    // it is.
    EXPECT_LT(Gap2(s.ToLocal(s.ProjectPoint(p, 0)), Point2d(3, 0)), 1e-14);
    EXPECT_LT(Gap2(s.ToLocal(s.ProjectPoint(p, 1)), Point2d(0, 4)), 1e-14);
    EXPECT_LT(Gap2(s.ProjectPoint(p, 2), p), 1e-15);
    EXPECT_LT(Gap2(s.VectorToLocal(s.ProjectVector(Vector2d(1, 1), 0)), Vector2d(1, 0)), 1e-15);
    EXPECT_LT(Gap2(s.ProjectVector(Vector2d(1, 1), 3), Vector2d(1, 1)), 1e-15);

    // The difference is signed, first minus second: 1 - 4 = -3 for x and 5 - 1 = 4 for y. Code 2
    // gives the plain distance between the points instead.
    EXPECT_NEAR(s.CoordinateDifference(s.ToGlobal(Point2d(1, 0)), s.ToGlobal(Point2d(4, 0)), 0), -3, 1e-14);
    EXPECT_NEAR(s.CoordinateDifference(s.ToGlobal(Point2d(0, 5)), s.ToGlobal(Point2d(0, 1)), 1), 4, 1e-14);
    EXPECT_NEAR(s.CoordinateDifference(s.ToGlobal(Point2d(0, 0)), s.ToGlobal(Point2d(3, 4)), 2), 5, 1e-14);
    EXPECT_NEAR(s.LocalCoordinate(p, 0), 3, 1e-14);
    EXPECT_NEAR(s.LocalCoordinate(p, 1), 4, 1e-14);
    // Code 2 is the distance from the local origin, the root of 3 * 3 + 4 * 4.
    EXPECT_NEAR(s.LocalCoordinate(p, 2), 5, 1e-14);

    // Along a direction onto the local axes; a direction whose local x is
    // below the scale tolerance projects perpendicular onto the y axis.
    const Point2d q = s.ToGlobal(Point2d(2, 2));
    // In local terms (2, 2) goes back twice along (1, 1) to reach y = 0 at (0, 0). For the y axis
    // it goes back twice along (1, 2), to (0, -2).
    EXPECT_LT(Gap2(s.ToLocal(s.ProjectAlongDirection(s.VectorToGlobal(Vector2d(1, 1)), q, 0)), Point2d(0, 0)), 1e-14);
    EXPECT_LT(Gap2(s.ToLocal(s.ProjectAlongDirection(s.VectorToGlobal(Vector2d(1, 2)), q, 1)), Point2d(0, -2)), 1e-14);
    // Followed literally, this direction would need 20000 steps and end near y = -20000. The
    // perpendicular projection keeps y = 2.
    EXPECT_LT(Gap2(s.ToLocal(s.ProjectAlongDirection(s.VectorToGlobal(Vector2d(1e-4, 1)), q, 1)), Point2d(0, 2)),
              1e-14);
    // This direction runs parallel to the x axis and can never reach it, so the point drops
    // straight to (2, 0).
    EXPECT_LT(Gap2(s.ToLocal(s.ProjectAlongDirection(s.VectorToGlobal(Vector2d(1, 0)), q, 0)), Point2d(2, 0)), 1e-14);
    EXPECT_LT(Gap2(s.ProjectAlongDirection(Vector2d(1, 0), q, 5), q), 1e-15);

    const MatrixP r0 = s.Return();
    const Point2d nested(5, 0);
    s.Push(&nested, nullptr);
    EXPECT_LT(Gap2(s.Origin(), Space2d(&origin, &x).ToGlobal(nested)), 1e-14);
    s.PushDirection(Vector2d(0, 1));  // replaces the first saved frame
    s.Pop();
    EXPECT_LT(Gap2(s.Origin(), Space2d(&origin, &x).ToGlobal(nested)), 1e-14);
    // The single saved frame is already used up, so s stays in the nested frame. The check against
    // r0 below relies on this.
    s.Pop();
    Space2d copy = s;
    copy.Push(&nested, nullptr);
    copy.Pop();
    EXPECT_EQ(std::memcmp(&copy.Return(), &s.Return(), sizeof(MatrixP)), 0);
    EXPECT_FALSE(std::memcmp(&s.Return(), &r0, sizeof r0) == 0);
    Space2d same;
    // Set takes over the current frame, so the translation part of both matrices must match
    // exactly.
    same.Set(s);
    EXPECT_EQ(same.Return().T1, s.Return().T1);
}

}  // namespace
