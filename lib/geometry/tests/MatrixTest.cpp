// 3 x 3 and 4 x 4 matrices: which factor of a product applies first, the
// row and column forms, the rotation builders and their no-turn shortcuts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "lib/geometry/Matrix3d.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/Matrix4d.h"
#include "lib/geometry/PlaneFrame3d.h"
#include "lib/geometry/Line2d.h"
#include "lib/geometry/tests/KernelTestSupport.h"

namespace {

using kernel_test::Gap;
using kernel_test::Gap2;
constexpr double kPi = std::numbers::pi;

TEST(Matrix3d, ProductAppliesTheRightFactorFirst) {
    Matrix3d turn;
    turn.RotateZ(kPi / 2);  // (1, 0) -> (0, -1)
    const Matrix3d shift = Translation2d(Vector2d(10, 0));
    const Point2d p(1, 0);
    // shift * turn: turn first, then shift.
    EXPECT_LT(Gap2((shift * turn).TransformPoint2d(p), Point2d(10, -1)), 1e-15);
    EXPECT_LT(Gap2((turn * shift).TransformPoint2d(p), Point2d(0, -11)), 1e-14);
    Matrix3d m = shift;
    m *= turn;
    EXPECT_LT(Gap2(m.TransformPoint2d(p), Point2d(10, -1)), 1e-15);
    // Translate puts the translation after what the matrix held.
    Matrix3d t = turn;
    t.Translate(Vector2d(10, 0));
    EXPECT_LT(Gap2(t.TransformPoint2d(p), Point2d(10, -1)), 1e-15);
    Matrix3d tp = turn;
    tp.TranslatePoint(Point2d(0, 5));
    EXPECT_LT(Gap2(tp.TransformPoint2d(p), Point2d(0, 4)), 1e-15);
}

TEST(Matrix3d, RotateZZeroLeavesTheMatrixBitForBit) {
    Matrix3d m(1.5, 2, 3, 4, 5, 6, 7, 8, 9.25);
    const Matrix3d before = m;
    m.RotateZ(0);
    m.RotateZ(2 * kPi);
    m.RotateBetween(Vector2d(1, 1), Vector2d(2, 2));
    EXPECT_EQ(std::memcmp(&before, &m, sizeof m), 0);
}

TEST(Matrix3d, RotateBetweenTurnsTheFirstDirectionOntoTheSecond) {
    const Vector2d cases[][2] = {{{1, 0}, {0, 1}}, {{1, 0}, {-1, 0}}, {{3, 4}, {-4, 3}}, {{1, 2}, {2, -1}}};
    for (const auto& c : cases) {
        Matrix3d m;
        m.RotateBetween(c[0], c[1]);
        EXPECT_LT(Gap2(Unit2d(m.TransformVector2d(c[0])), Unit2d(c[1])), 1e-15) << c[1].x() << "," << c[1].y();
    }
    Matrix3d about;
    about.RotateBetweenAbout(Point2d(5, 5), Vector2d(1, 0), Vector2d(0, 1));
    EXPECT_LT(Gap2(about.TransformPoint2d(Point2d(5, 5)), Point2d(5, 5)), 1e-15);
    EXPECT_LT(Gap2(about.TransformPoint2d(Point2d(6, 5)), Point2d(5, 6)), 1e-15);
    Matrix3d aboutZ;
    aboutZ.RotateAbout(Point2d(1, 1), kPi / 2);
    EXPECT_LT(Gap2(aboutZ.TransformPoint2d(Point2d(2, 1)), Point2d(1, 0)), 1e-15);
    const Frame2d f = about.TransformFrame2d(Frame2d(Point2d(6, 5), Vector2d(2, 0)));
    EXPECT_LT(Gap2(f.Origin(), Point2d(5, 6)), 1e-15);
    EXPECT_LT(Gap2(f.Direction(), Vector2d(0, 1)), 1e-15);
}

TEST(Matrix3d, DeterminantTraceTransposeAndRowForm) {
    Matrix3d m(2, 0, 1, 1, 3, 0, 0, 1, 4);
    EXPECT_DOUBLE_EQ(m.Determinant(), 2 * 12 - 1 * (0 - 1) + 0);
    EXPECT_EQ(m.Trace(), 9);
    const Vector3d v(1, 2, 3);
    const Vector3d row = RowTimesMatrix3d(v, m);
    m.Transpose();
    EXPECT_LT(Gap(row, m.TransformVector3d(v)), 1e-15);
    EXPECT_EQ((m + m).Get(0, 0), 4);
    EXPECT_EQ((m - m).Get(2, 2), 0);
    EXPECT_EQ(ScaleMatrix3d(3, m).Get(1, 1), 9);
    Matrix3d s;
    s.SetRow(1, Vector3d(7, 8, 9));
    s.SetColumn(0, Vector3d(1, 2, 3));
    EXPECT_EQ(s.Get(1, 0), 2);
    EXPECT_EQ(s.Get(1, 2), 9);
}

TEST(Matrix3d, RotateXYZAndRotateAxisAgree) {
    // RotateAxis about z by a builds [[c, s, 0], [-s, c, 0], [0, 0, 1]], the Rz of RotateXYZ.
    const double a = 0.7;
    Matrix3d byAxis, byAngles;
    byAxis.RotateAxis(a, Vector3d(0, 0, 1));
    byAngles.RotateXYZ(0, 0, a);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(byAxis.Get(r, c), byAngles.Get(r, c), 1e-15) << r << c;
    Matrix3d x;
    x.RotateAxis(a, Vector3d(1, 0, 0));
    Matrix3d xa;
    xa.RotateXYZ(a, 0, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(x.Get(r, c), xa.Get(r, c), 1e-15) << r << c;
    EXPECT_NEAR(x.Determinant(), 1, 1e-15);
}

TEST(Matrix4d, ProductAppliesTheRightFactorFirst) {
    Vector3d z(0, 0, 1);
    const Matrix4d turn = RotationAxis4d(kPi / 2, z);  // (1, 0, 0) -> (0, 1, 0)
    const Matrix4d shift = Translation4d(Vector3d(10, 0, 0));
    const Point3d p(1, 0, 0);
    EXPECT_LT(Gap((shift * turn).TransformPoint(p), Point3d(10, 1, 0)), 1e-15);
    EXPECT_LT(Gap((turn * shift).TransformPoint(p), Point3d(0, 11, 0)), 1e-14);
    // Translate and RotateAxis multiply on the left: applied after the rest.
    Matrix4d m;
    Vector3d axis(0, 0, 3);
    m.Translate(Vector3d(10, 0, 0));
    m.RotateAxis(kPi / 2, axis);
    EXPECT_LT(Gap(m.TransformPoint(p), Point3d(0, 11, 0)), 1e-14);
    EXPECT_EQ(axis.z(), 1.0);  // the axis is normalised in place
    // RotateXYZ multiplies on the right: applied before the rest.
    Matrix4d n = shift;
    n.RotateXYZ(0, 0, kPi / 2);
    EXPECT_LT(Gap(n.TransformPoint(p), Point3d(10, 1, 0)), 1e-15);
}

TEST(Matrix4d, RowFormIsTheTransposedColumnForm) {
    Vector3d a(1, 2, 2);
    Matrix4d m = RotationAxisAt4d(Point3d(1, 1, 1), 0.4, a);
    const Matrix4d t = Transpose4d(m);
    const Vector3d v(0.3, -2, 5);
    EXPECT_LT(Gap(TransformVectorRow4d(v, t), m.TransformDirection(v)), 1e-14);
    // The row form takes its translation from row 3.
    const Point3d p(4, 5, 6);
    EXPECT_LT(Gap(TransformPointRow4d(p, t), m.TransformPoint(p)), 1e-14);
    Point3d q = p;
    TransformPointInPlace4d(q, t);
    EXPECT_LT(Gap(q, m.TransformPoint(p)), 1e-14);
    double x, y, z, w;
    TransformQuad4d(RealQuad(4, 5, 6, 1), t).Get(&x, &y, &z, &w);
    EXPECT_LT(Gap(Point3d(x, y, z), m.TransformPoint(p)), 1e-14);
    EXPECT_EQ(w, 1.0);
    m.TransformQuad(RealQuad(4, 5, 6, 1)).Get(&x, &y, &z, &w);
    EXPECT_LT(Gap(Point3d(x, y, z), m.TransformPoint(p)), 1e-14);
    m.Transpose();
    EXPECT_EQ(m.Get(3, 0), t.Get(3, 0));
}

TEST(Matrix4d, RotationBuildersTurnAsStated) {
    Vector3d z(0, 0, 1);
    EXPECT_LT(Gap(RotationAxis4d(kPi / 2, z).TransformPoint(Point3d(1, 0, 0)), Point3d(0, 1, 0)), 1e-15);
    const Vector3d pairs[][2] = {{{1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}, {-3, 1, 0.5}}, {{0, 0, 1}, {1, 1, 1}}};
    for (const auto& pr : pairs) {
        const Matrix4d r = RotationBetween4d(pr[0], pr[1]);
        EXPECT_LT(Gap(Unit3d(r.TransformDirection(pr[0])), Unit3d(pr[1])), 1e-15);
    }
    Vector3d y(0, 1, 0);
    const Matrix4d at = RotationAxisAt4d(Point3d(1, 0, 0), kPi / 2, y);
    EXPECT_LT(Gap(at.TransformPoint(Point3d(1, 0, 0)), Point3d(1, 0, 0)), 1e-15);
    EXPECT_LT(Gap(at.TransformPoint(Point3d(2, 0, 0)), Point3d(1, 0, -1)), 1e-15);
    const Matrix4d bt = RotationBetweenAt4d(Point3d(0, 0, 5), Vector3d(1, 0, 0), Vector3d(0, 1, 0));
    EXPECT_LT(Gap(bt.TransformPoint(Point3d(1, 0, 5)), Point3d(0, 1, 5)), 1e-15);
    // RotationXYZ4d: Rz applies first.
    const Matrix4d xyz = RotationXYZ4d(kPi / 2, 0, kPi / 2);
    EXPECT_LT(Gap(xyz.TransformPoint(Point3d(1, 0, 0)), Point3d(0, 0, 1)), 1e-15);
    // Angles 0 within GlobalAngleTolerance contribute nothing.
    const Matrix4d none = RotationXYZ4d(1e-6, -1e-6, 0);
    EXPECT_EQ(none.Get(1, 2), 0.0);
}

// Regression (issue 4): a half turn came out as the identity, because its
// sine is 0 like that of no turn; a view turned by pi did not move.
TEST(Matrix4d, HalfTurnIsAHalfTurnNotTheIdentity) {
    Vector3d axis(0, 0, 2);
    const Matrix4d half = RotationAxis4d(kPi, axis);
    EXPECT_LT(Gap(half.TransformPoint(Point3d(1, 2, 3)), Point3d(-1, -2, 3)), 1e-15);
    Vector3d again(0, 0, 1);
    const Matrix4d full = RotationAxis4d(2 * kPi, again);
    EXPECT_EQ(full.Get(0, 1), 0.0);
    EXPECT_EQ(full.Get(0, 0), 1.0);
    // Opposite directions: the turn of a onto b is a half turn about some
    // axis perpendicular to a.
    const Vector3d a(1, 2, 3);
    const Matrix4d flip = RotationBetween4d(a, -a);
    EXPECT_LT(Gap(flip.TransformDirection(a), -a), 1e-14);
    EXPECT_EQ(RotationBetween4d(Vector3d(), a).Get(0, 0), 1.0);
}

TEST(Matrix4d, PerspectiveDividesByOneMinusZ) {
    const Matrix4d p = Perspective4d(500);
    double x, y, z, w;
    TransformQuad4d(RealQuad(2, 3, -1, 1), p).Get(&x, &y, &z, &w);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 1500);
    EXPECT_EQ(z, 0);
    EXPECT_EQ(w, 2);
    Matrix4d m;
    m.Perspective(2);
    EXPECT_EQ(m.Get(2, 3), -1);
    double r0, r3;
    m.GetRow4(0, &r0, nullptr, nullptr, &r3);
    EXPECT_EQ(r0, 2);
    EXPECT_EQ(r3, 0);
    Matrix4d s;
    s.SetColumn4(3, RealQuad(1, 2, 3, 4));
    s.SetRowFromQuad(0, RealQuad(9, 9, 9, 9));
    EXPECT_EQ(s.Get(3, 3), 4);
    EXPECT_EQ(s.Get(0, 3), 9);
    EXPECT_EQ(s.Trace(), 9 + 1 + 1 + 4);
}

// A part loads with the user's coordinate tolerance (0.001 mm) as the global
// one. A turn is an angle, not a length: every turn the caller asks for is
// made, however small, and only no turn at all leaves the matrix as it was.
class SmallTurns : public ::testing::Test {
protected:
    void SetUp() override {
        coord_ = GlobalCoordTolerance;
        angle_ = GlobalAngleTolerance;
        SetGlobalTolerance(0.001, angle_);
    }
    void TearDown() override { SetGlobalTolerance(coord_, angle_); }
    double coord_ = 0, angle_ = 0;
};

TEST_F(SmallTurns, EveryTurnIsMadeUnderTheApplicationsTolerance) {
    const double degrees[] = {0.001, 0.01, 0.0573, 0.1, 0.5, 1, 2, 2.5625, 2.6, 3, 10, -0.001, -1, -2.5};
    for (double d : degrees) {
        SCOPED_TRACE(d);
        const double a = d * kPi / 180, c = std::cos(a), s = std::sin(a);
        // (100, 0) turned by a, worked out here.
        const Point2d ccw(100 * c, 100 * s), cw(100 * c, -100 * s);
        Matrix3d z;
        z.RotateZ(a);
        EXPECT_LT(Gap2(z.TransformPoint2d(Point2d(100, 0)), cw), 1e-12);
        Matrix3d about;
        about.RotateAbout(Point2d(0, 0), a);
        EXPECT_LT(Gap2(about.TransformPoint2d(Point2d(100, 0)), cw), 1e-12);
        Matrix3d between;
        between.RotateBetween(Vector2d(1, 0), Vector2d(c, s));
        EXPECT_LT(Gap2(between.TransformPoint2d(Point2d(100, 0)), ccw), 1e-12);
        Matrix3d betweenAbout;
        betweenAbout.RotateBetweenAbout(Point2d(0, 0), Vector2d(1, 0), Vector2d(c, s));
        EXPECT_LT(Gap2(betweenAbout.TransformPoint2d(Point2d(100, 0)), ccw), 1e-12);
        Line2d placed(Point2d(100, 0), Vector2d(1, 0));
        placed.Relocate(Point2d(0, 0), Vector2d(1, 0), Point2d(0, 0), Vector2d(c, s));
        EXPECT_LT(Gap2(placed.Loc(), ccw), 1e-12);
        // A flange placed on its parent's edge: its local x axis runs along
        // the parent's direction (c, s).
        PlaneFrame3d frame;
        frame.Move2d(Point2d(0, 0), Vector2d(1, 0), Point2d(0, 0), Vector2d(c, s));
        EXPECT_LT(Gap(frame.ToWorld(Point2d(100, 0)), Point3d(100 * c, 100 * s, 0)), 1e-12);
        // The same turn about an axis in space (a bend a little off its
        // nominal angle turns its flange by the rest).
        Vector3d axis(0, 0, 1);
        EXPECT_LT(Gap(RotationAxis4d(a, axis).TransformPoint(Point3d(100, 0, 0)), Point3d(ccw.x(), ccw.y(), 0)), 1e-12);
        Vector3d axis2(0, 0, 1);
        EXPECT_LT(Gap(RotationCosSin4d(c, s, axis2).TransformPoint(Point3d(100, 0, 0)), Point3d(ccw.x(), ccw.y(), 0)),
                  1e-12);
    }
    // No turn keeps the matrix bit for bit, at this tolerance too.
    Matrix3d m(1.5, 2, 3, 4, 5, 6, 7, 8, 9.25);
    const Matrix3d before = m;
    m.RotateZ(0);
    m.RotateZ(2 * kPi);
    m.RotateBetween(Vector2d(1, 1), Vector2d(2, 2));
    EXPECT_EQ(std::memcmp(&before, &m, sizeof m), 0);
    Vector3d axis(0, 0, 1);
    EXPECT_EQ(RotationAxis4d(0, axis).Get(0, 1), 0.0);
}

}  // namespace
