// MatrixT and MatrixP: frames from axes, products applying the right factor
// first, rigid and general inversion, classification within the space
// tolerance, rotations and row scaling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "lib/geometry/MatrixP.h"
#include "lib/geometry/MatrixT.h"
#include "lib/geometry/tests/KernelTestSupport.h"

namespace {

using kernel_test::Gap;
using kernel_test::Gap2;
// Verifies the 3D matrix MatrixT and the planar MatrixP by sending points and vectors through them
// and comparing with results worked out by hand. Both hold a rotation part row by row plus a
// translation, and a point is multiplied first and moved second. Most tests install their own
// tolerance set, because frame building, angle skipping and classification read the current one.
// Matrices filled with 1, 2, 3 and so on make a swapped entry show up in the result.
constexpr double kPi = std::numbers::pi;

// Largest absolute difference over the nine rotation and three translation entries. Comparing it
// with 0 demands exact equality, while a small bound allows rounding.
double MaxDifference(const MatrixT& a, const MatrixT& b) {
    const double d[12] = {a.R11 - b.R11, a.R12 - b.R12, a.R13 - b.R13, a.R21 - b.R21, a.R22 - b.R22, a.R23 - b.R23,
                          a.R31 - b.R31, a.R32 - b.R32, a.R33 - b.R33, a.T1 - b.T1,   a.T2 - b.T2,   a.T3 - b.T3};
    double m = 0;
    for (double v : d) m = std::max(m, std::fabs(v));
    return m;
}

TEST(MatrixT, SetAxesChoosesMissingDirections) {
    kernel_test::ScopedToleranceSet tol(1e-9, 1e-6, 1e-9, 1e-9, 1e-9);
    struct Case {
        const char* name;
        bool hasZ, hasX;
        Vector3d z, x, expectX, expectY, expectZ;
    };
    const double r = std::sqrt(0.5);
    // Inputs are z and x, followed by the expected unit axes. Given both, z wins and x loses its
    // part along z: (1, 1, 5) with z up becomes (1, 1, 0), then (r, r, 0). With x alone, z is the
    // global z unless x already points that way, in which case it becomes the global x. In each
    // row y equals z cross x.
    const Case cases[] = {
        {"z along x only", true, false, {1, 0, 0}, {}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
        {"z along z only", true, false, {0, 0, 3}, {}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"x made perpendicular", true, true, {0, 0, 2}, {1, 1, 5}, {r, r, 0}, {-r, r, 0}, {0, 0, 1}},
        {"x only, in plane", false, true, {}, {0, 2, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {"x only, along z", false, true, {}, {0, 0, 1}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
        {"nothing", false, false, {}, {}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        const Point3d origin(1, 2, 3);
        // A missing direction is passed as null, not as a zero vector.
        const MatrixT m = MatrixT::FromAxes(&origin, c.hasZ ? &c.z : nullptr, c.hasX ? &c.x : nullptr);
        // Transforming the three unit vectors reads the axes out of the matrix; the translation
        // does not take part.
        EXPECT_LT(Gap(m.TransformVector(Vector3d(1, 0, 0)), c.expectX), 1e-15) << c.name;
        EXPECT_LT(Gap(m.TransformVector(Vector3d(0, 1, 0)), c.expectY), 1e-15) << c.name;
        EXPECT_LT(Gap(m.TransformVector(Vector3d(0, 0, 1)), c.expectZ), 1e-15) << c.name;
        EXPECT_EQ(m.TranslationVector().z(), 3) << c.name;
        // A determinant of +1 shows that the frame is right-handed and has unit length.
        EXPECT_NEAR(m.RotationDeterminant(), 1, 1e-15) << c.name;
    }
    MatrixT noOrigin;
    // The translation is filled first to prove that a null origin resets it to 0 instead of
    // keeping it.
    noOrigin.SetTranslationXYZ(5, 5, 5);
    noOrigin.SetAxes(nullptr, nullptr, nullptr);
    EXPECT_EQ(noOrigin.T1, 0);
}

TEST(MatrixT, ProductAppliesTheRightFactorFirst) {
    kernel_test::ScopedToleranceSet tol(1e-9, 1e-6, 1e-9, 1e-9, 1e-9);
    MatrixT turn;
    turn.SetRotationZ(1, 0);  // a quarter turn: (1, 0, 0) -> (0, 1, 0)
    MatrixT shift;
    shift.Translation(Vector3d(10, 0, 0));
    const Point3d p(1, 0, 0);
    // Turn first: (1, 0, 0) to (0, 1, 0), then plus 10 in x. The swapped product below shifts to
    // (11, 0, 0) and then turns to (0, 11, 0).
    EXPECT_LT(Gap((shift * turn).TransformPoint(p), Point3d(10, 1, 0)), 1e-15);
    EXPECT_LT(Gap((turn * shift).TransformPoint(p), Point3d(0, 11, 0)), 1e-15);
    MatrixT m = shift;
    // Multiplying in place puts the new factor on the right, so the turn still acts before the
    // shift already held.
    m *= turn;
    EXPECT_LT(Gap(m.TransformPoint(p), Point3d(10, 1, 0)), 1e-15);
    // Rotate puts its rotation and translation after what the matrix held.
    MatrixT r = shift;
    const Vector3d t(0, 0, 5);
    // The held shift gives (11, 0, 0), the quarter turn (0, 11, 0) and the added translation (0,
    // 11, 5).
    r.Rotate(&t, 0, 0, kPi / 2);
    EXPECT_LT(Gap(r.TransformPoint(p), Point3d(0, 11, 5)), 1e-14);
    MatrixT moved = turn;
    // With all angles zero the translation must still be added.
    moved.Rotate(&t, 0, 0, 0);
    EXPECT_LT(Gap(moved.TransformPoint(p), Point3d(0, 1, 5)), 1e-15);
}

TEST(MatrixT, RotationSkipsAnglesWithinTheAngleTolerance) {
    kernel_test::ScopedToleranceSet tol(1e-9, 1e-6, 1e-9, 1e-9, 1e-9);
    const double a = 0.9;
    MatrixT byAngles, byZ;
    byAngles.Rotation(0, 0, a);
    byZ.SetRotationZ(std::sin(a), std::cos(a));
    // Exact equality is wanted: with a single angle about z, Rotation has to produce the same
    // entries as SetRotationZ, with no rounding from extra products.
    EXPECT_EQ(MaxDifference(byAngles, byZ), 0);
    MatrixT tiny;
    // Filling the matrix with 2 shows that Rotation replaces the whole content, translation
    // included. The angle 1e-9 is below the tolerance of 1e-6, so what remains is the identity.
    tiny.Set(2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2);
    tiny.Rotation(1e-9, 0, 0);
    EXPECT_EQ(MaxDifference(tiny, MatrixT()), 0);
    // Rz applies first, then Ry, then Rx.
    MatrixT xyz;
    xyz.Rotation(kPi / 2, kPi / 2, 0);
    // The turn about y takes (0, 0, 1) to (1, 0, 0), which the turn about x leaves in place. The
    // opposite order would end at (0, -1, 0).
    EXPECT_LT(Gap(xyz.TransformVector(Vector3d(0, 0, 1)), Vector3d(1, 0, 0)), 1e-15);
    MatrixT rx, ry;
    rx.SetRotationX(1, 0);
    ry.SetRotationY(1, 0);
    EXPECT_LT(MaxDifference(xyz, rx * ry), 1e-16);
}

TEST(MatrixT, RigidInverseEqualsGeneralInverse) {
    kernel_test::ScopedToleranceSet tol(1e-9, 1e-6, 1e-9, 1e-9, 1e-9);
    const Point3d origin(3, -1, 2);
    // The directions are perpendicular, 2 - 2 + 0 = 0, but not of unit length; FromAxes normalises
    // them, which the rigid inverse relies on.
    const Vector3d z(1, 2, 2), x(2, -1, 0);
    const MatrixT m = MatrixT::FromAxes(&origin, &z, &x);
    MatrixT rigid;
    ASSERT_EQ(m.InvertRigid(&rigid), 1);
    EXPECT_LT(MaxDifference(rigid, m.Inverse()), 1e-15);
    EXPECT_LT(MaxDifference(rigid * m, MatrixT()), 1e-15);
    // A null target is refused with 0, the same answer as for a matrix that is not rigid.
    EXPECT_EQ(m.InvertRigid(nullptr), 0);
}

TEST(MatrixT, GeneralInverseOfAnAffineMap) {
    kernel_test::ScopedToleranceSet tol(1e-9, 1e-6, 1e-9, 1e-9, 1e-9);
    // The determinant is 2 * 12 + 1 = 25, so the matrix is invertible but not rigid. The point (1,
    // 2, 3) maps to (9, 3, 20), and the inverse must bring it back.
    const MatrixT m(2, 1, 0, 0, 3, 1, 1, 0, 4, 5, -6, 7);
    const MatrixT inv = m.Inverse();
    EXPECT_LT(MaxDifference(inv * m, MatrixT()), 1e-15);
    EXPECT_LT(MaxDifference(m * inv, MatrixT()), 1e-15);
    const Point3d p(1, 2, 3);
    EXPECT_LT(Gap(inv.TransformPoint(m.TransformPoint(p)), p), 1e-14);
    // A scaled matrix is not rigid: refused, and the out matrix is left alone.
    const MatrixT scaled = MatrixT().Scaled(2);
    MatrixT out(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    const MatrixT before = out;
    EXPECT_EQ(scaled.InvertRigid(&out), 0);
    // Comparing bytes shows that a refused inversion writes nothing, so a caller may keep a
    // default in the target.
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
}

TEST(MatrixT, KindAndHandednessWithinTheSpaceTolerance) {
    kernel_test::ScopedToleranceSet tol(1e-9, 1e-6, 1e-9, 1e-6, 1e-9);
    struct Case {
        const char* name;
        MatrixT m;
        int kind, handedness;
    };
    // Kind is 0 for identity, 1 for translation only, 2 for a changed rotation part only and 3 for
    // both. Deviations are measured against the space tolerance of 1e-6, so 1e-7 in T1 vanishes
    // while 1e-3 in T3 counts. Handedness is 1 for the plain mirror with determinant -1, but 0 for
    // the scaled one, whose determinant is -8.
    const Case cases[] = {
        {"identity", MatrixT(), 0, 0},
        {"R11 within space", MatrixT(1.0000000001, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0), 0, 0},
        {"translation", MatrixT(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1e-3), 1, 0},
        {"tiny translation", MatrixT(1, 0, 0, 0, 1, 0, 0, 0, 1, 1e-7, 0, 0), 0, 0},
        {"rotation", MatrixT(0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0), 2, 0},
        {"transformation", MatrixT(0, -1, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0), 3, 0},
        {"mirror", MatrixT(-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0), 2, 1},
        {"scaled mirror", MatrixT(-2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0), 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.m.Kind(), c.kind) << c.name;
        EXPECT_EQ(c.m.Handedness(), c.handedness) << c.name;
    }
}

TEST(MatrixT, ScalingAndApplication) {
    kernel_test::ScopedToleranceSet tol(1e-9, 1e-6, 1e-9, 1e-9, 1e-9);
    MatrixT m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    MatrixT rows = m;
    // Scaling rows includes the translation, so the first row doubles and T1 goes from 10 to 20;
    // ScaleRotationRows below leaves the translation as it was.
    rows.ScaleRows(Vector3d(2, 1, 1));
    EXPECT_EQ(MaxDifference(rows, MatrixT(2, 4, 6, 4, 5, 6, 7, 8, 9, 20, 11, 12)), 0);
    MatrixT rot = m;
    rot.ScaleRotationRows(Vector3d(1, 1, 3));
    EXPECT_EQ(MaxDifference(rot, MatrixT(1, 2, 3, 4, 5, 6, 21, 24, 27, 10, 11, 12)), 0);
    // Scaled returns a new matrix and also scales the translation, so m keeps its values for the
    // checks that follow.
    EXPECT_EQ(m.Scaled(2).T3, 24);
    MatrixT s = m;
    s *= 0.5;
    EXPECT_EQ(s.R11, 0.5);

    const Point3d p(1, 1, 1);
    // The kind passed in decides which parts are used, whatever the matrix holds: 1 adds only the
    // translation, 2 uses only the rotation part, 3 uses both and 0 returns the input.
    EXPECT_LT(Gap(m.TransformPointByKind(p, 1), Point3d(11, 12, 13)), 0.5e-15);
    EXPECT_LT(Gap(m.TransformPointByKind(p, 2), Point3d(6, 15, 24)), 0.5e-15);
    EXPECT_LT(Gap(m.TransformPointByKind(p, 3), Point3d(16, 26, 36)), 0.5e-15);
    EXPECT_LT(Gap(m.TransformPointByKind(p, 0), p), 0.5e-15);
    EXPECT_LT(Gap(m.TransformVectorByKind(Vector3d(1, 1, 1), 1), Vector3d(1, 1, 1)), 0.5e-15);
    // Even with kind 3 a vector gets no translation.
    EXPECT_LT(Gap(m.TransformVectorByKind(Vector3d(1, 1, 1), 3), Vector3d(6, 15, 24)), 0.5e-15);
    // Projection does the full 3D transform and keeps x and y: 1 + 2 + 3 + 10 = 16 and 4 + 5 + 6 +
    // 11 = 26.
    EXPECT_LT(Gap2(m.ProjectPoint(p), Point2d(16, 26)), 0.5e-15);
    EXPECT_LT(Gap2(m.ProjectVector(Vector3d(1, 1, 1)), Vector2d(6, 15)), 0.5e-15);
    // The 2D forms take z as 0, so the third column drops out: 1 + 2 + 10 = 13 and 4 + 5 + 11 =
    // 20.
    EXPECT_LT(Gap2(m.TransformPoint2d(Point2d(1, 1)), Point2d(13, 20)), 0.5e-15);
    EXPECT_LT(Gap2(m.TransformVector2d(Vector2d(1, 1)), Vector2d(3, 9)), 0.5e-15);
}

TEST(MatrixT, ConversionsRoundTrip) {
    const MatrixT m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    MatrixT back;
    back = m.ToMatrix4d();
    EXPECT_EQ(MaxDifference(back, m), 0);
    // Indices start at 0 and the added bottom row is 0, 0, 0, 1.
    EXPECT_EQ(m.ToMatrix4d().Get(3, 3), 1);
    EXPECT_EQ(m.ToMatrix4d().Get(3, 0), 0);
    MatrixT r;
    r.SetRotationMatrix(m.RotationMatrix());
    EXPECT_EQ(r.R32, 8);
    EXPECT_EQ(r.T1, 0);
    // The planar matrix keeps the upper left 2 by 2 block and the first two translation entries.
    const MatrixP p = m.ToMatrixP();
    EXPECT_EQ(p.R21, 4);
    EXPECT_EQ(p.T2, 11);
    const MatrixT copy(&m);
    EXPECT_EQ(MaxDifference(copy, m), 0);
    // The cast selects the constructor taking a pointer; null gives the identity.
    const MatrixT fromNull(static_cast<const MatrixT*>(nullptr));
    EXPECT_EQ(MaxDifference(fromNull, MatrixT()), 0);
    double r11, t3;
    // Null outputs are skipped, so a caller can ask for single entries.
    m.Get(&r11, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &t3);
    EXPECT_EQ(r11, 1);
    EXPECT_EQ(t3, 12);
}

TEST(MatrixP, SetAxesRotationAndProducts) {
    kernel_test::ScopedToleranceSet tol(1e-9, 1e-6, 1e-9, 1e-9, 1e-9);
    const Point2d origin(3, 4);
    const Vector2d up(0, 2);
    // The direction (0, 2) is normalised and becomes the first column, and its quarter turn (-1,
    // 0) the second. So (1, 0) maps to (0, 1) plus the origin, which is (3, 5).
    const MatrixP f = MatrixP::FromAxes(&origin, &up);
    EXPECT_EQ(f.R11, 0);
    EXPECT_EQ(f.R12, -1);
    EXPECT_EQ(f.R21, 1);
    EXPECT_EQ(f.R22, 0);
    EXPECT_LT(Gap2(f.TransformPoint(Point2d(1, 0)), Point2d(3, 5)), 0.5e-15);

    MatrixP t;
    t.Translation(Point2d(5, 0));
    t.Rotation(kPi / 2);  // turns first, then adds (5, 0)
    EXPECT_LT(Gap2(t.TransformPoint(Point2d(1, 0)), Point2d(5, 1)), 1e-15);
    MatrixP id;
    id.Rotation(kPi / 2);
    EXPECT_NEAR(id.R12, -1, 1e-15);
    EXPECT_NEAR(id.R21, 1, 1e-15);
    MatrixP kept(1, 2, 3, 4, 5, 6);
    // Angles within the tolerance leave a MatrixP as it is, even one that holds no rotation;
    // MatrixT::Rotation resets its matrix in that case.
    kept.Rotation(0);
    kept.Rotation(1e-7);
    EXPECT_EQ(kept.R22, 4);
    EXPECT_EQ(kept.T1, 5);

    MatrixP r = t;
    const Point2d lift(0, 7);
    r.Rotate(&lift, kPi / 2);  // after t: a quarter turn, then (0, 7)
    // t maps (1, 0) to (5, 1), the quarter turn gives (-1, 5) and the lift of 7 gives (-1, 12).
    EXPECT_LT(Gap2(r.TransformPoint(Point2d(1, 0)), Point2d(-1, 12)), 1e-14);
    const MatrixP shift(1, 0, 0, 1, 10, 0);
    EXPECT_LT(Gap2((shift * id).TransformPoint(Point2d(1, 0)), Point2d(10, 1)), 1e-15);
    EXPECT_LT(Gap2((id * shift).TransformPoint(Point2d(1, 0)), Point2d(0, 11)), 1e-15);
}

TEST(MatrixP, InversionKindAndHandedness) {
    kernel_test::ScopedToleranceSet tol(1e-9, 1e-6, 1e-9, 1e-6, 1e-9);
    const Point2d origin(3, 4);
    const Vector2d dir(1, 2);
    const MatrixP f = MatrixP::FromAxes(&origin, &dir);
    MatrixP rigid;
    ASSERT_EQ(f.InvertRigid(&rigid), 1);
    const MatrixP general = f.Inverse();
    EXPECT_NEAR(rigid.R12, general.R12, 1e-15);
    EXPECT_NEAR(rigid.T1, general.T1, 1e-15);
    EXPECT_NEAR(rigid.T2, general.T2, 1e-15);
    // The determinant is 2 * 3 - 1 * 1 = 5, so a general inverse exists. (7, -3) goes to (15, 3)
    // and back, while InvertRigid has to refuse this matrix.
    const MatrixP affine(2, 1, 1, 3, 4, 5);
    const MatrixP ai = affine.Inverse();
    EXPECT_LT(Gap2((ai * affine).TransformPoint(Point2d(7, -3)), Point2d(7, -3)), 1e-14);
    MatrixP out(9, 9, 9, 9, 9, 9);
    EXPECT_EQ(affine.InvertRigid(&out), 0);
    EXPECT_EQ(out.R11, 9);
    EXPECT_EQ(affine.InvertRigid(nullptr), 0);

    EXPECT_EQ(MatrixP().Kind(), 0);
    EXPECT_EQ(MatrixP(1, 0, 0, 1, 0, 2).Kind(), 1);
    EXPECT_EQ(MatrixP(0, -1, 1, 0, 0, 0).Kind(), 2);
    EXPECT_EQ(MatrixP(0, -1, 1, 0, 1, 0).Kind(), 3);
    // The deviation of 1e-7 is under the space tolerance of 1e-6, so this still counts as the
    // identity.
    EXPECT_EQ(MatrixP(1 + 1e-7, 0, 0, 1, 0, 0).Kind(), 0);
    EXPECT_EQ(MatrixP(-1, 0, 0, 1, 0, 0).Handedness(), 1);
    EXPECT_EQ(MatrixP(0, -1, 1, 0, 0, 0).Handedness(), 0);

    MatrixP rows(1, 2, 3, 4, 5, 6);
    // The rows become 2, 4 and 9, 12 with translation 10, 18. The second call then halves only the
    // rotation part of row two, so R21 is 4.5 while T2 stays 18.
    rows.ScaleRows(Vector2d(2, 3));
    EXPECT_EQ(rows.T1, 10);
    EXPECT_EQ(rows.R22, 12);
    rows.ScaleRotationRows(Vector2d(1, 0.5));
    EXPECT_EQ(rows.R21, 4.5);
    EXPECT_EQ(rows.T2, 18);
    EXPECT_EQ(MatrixP(1, 2, 3, 4, 5, 6).TransformPointByKind(Point2d(1, 1), 1).x(), 6);
    EXPECT_EQ(MatrixP(1, 2, 3, 4, 5, 6).TransformVectorByKind(Vector2d(1, 1), 1).x(), 1);
    MatrixP fromM3;
    // The translation sits in the third column of the 3 by 3 form, so T1 is 3 and T2 is 6.
    // RotationMatrix returns zero in those places.
    fromM3 = Matrix3d(1, 2, 3, 4, 5, 6, 0, 0, 1);
    EXPECT_EQ(fromM3.T1, 3);
    EXPECT_EQ(fromM3.ToMatrix3d().Get(1, 2), 6);
    EXPECT_EQ(fromM3.RotationMatrix().Get(1, 2), 0);
}

}  // namespace
