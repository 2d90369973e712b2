// VecMath3d through its exported classes and functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "geomlibs/vecmath3d/VecMath3d.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Takes a tagPoint3D, so vector results are handed over component by component. The tolerance is
// absolute and applies to each coordinate separately.
void ExpectPoint(const tagPoint3D& p, double x, double y, double z, double tol = 1e-12) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}

TEST(VecMath3d, PointsAndVectors) {
  // Three offsets of 0.00005 make a distance of about 0.000087, within the limit; two of 0.0001
  // make about 0.00014, beyond it, although neither coordinate alone exceeds it.
  EXPECT_EQ((CPoint3D(0, 0, 0) == tagPoint3D{0.00005, 0.00005, 0.00005}), 1);
  EXPECT_EQ((CPoint3D(0, 0, 0) == tagPoint3D{0.0001, 0.0001, 0}), 0);
  EXPECT_EQ((CPoint3D(0, 0, 0) != tagPoint3D{0.0001, 0.0001, 0}), 1);
  // The difference is (3, 4, 5), so the squared lengths are 50 in full, 25 in XY, 41 in YZ and 34
  // in ZX.
  const CVector3D d = CPoint3D(4, 6, 8) - tagPoint3D{1, 2, 3};
  ExpectPoint(CPoint3D(1, 2, 3) + d, 4, 6, 8);
  EXPECT_DOUBLE_EQ(d.GetLength(), std::sqrt(50.0));
  EXPECT_DOUBLE_EQ(d.GetLengthXY(), 5);
  EXPECT_DOUBLE_EQ(d.GetLengthYZ(), std::sqrt(41.0));
  EXPECT_DOUBLE_EQ(d.GetLengthZX(), std::sqrt(34.0));
  const CVector3D c = CVector3D(1, 0, 0) * tabVector3D{0, 1, 0};
  ExpectPoint({c.x, c.y, c.z}, 0, 0, 1);
  EXPECT_DOUBLE_EQ((CVector3D(1, 2, 3) | tabVector3D{4, 5, 6}), 32);
  EXPECT_EQ(CVector3D(0.00005, 0, 0).IsZeroLength(), 1);
  const CVector3D n = CVector3D(3, 0, 4).GetNormal();
  EXPECT_DOUBLE_EQ(n.x, 0.6);
  // A zero vector has no direction and stays zero.
  CVector3D zero;
  zero.Normalize();
  EXPECT_EQ(zero.x, 0);
  EXPECT_EQ(CVector3D().GetNormal().z, 0);
  const double raw[3] = {7, 8, 9};
  // Needs a named variable: the CPoint3D constructor takes a non-const reference, which a
  // temporary cannot bind to.
  CVector3D fromArray(raw);
  ExpectPoint(CPoint3D(fromArray), 7, 8, 9);
}

TEST(VecMath3d, Matrices) {
  const CMatrix3D move = CMatrix3D::CreateTransfMatrix({1, 2, 3});
  ExpectPoint(CPoint3D(1, 1, 1) * move, 2, 3, 4);
  // A direction ignores the translation row.
  const CVector3D v = CVector3D(1, 1, 1) * move;
  ExpectPoint({v.x, v.y, v.z}, 1, 1, 1);
  ExpectPoint(CPoint3D(1, 2, 3) * CMatrix3D::CreateScaleMatrix(2), 2, 4, 6);
  // Products read left to right: scale first, then move.
  ExpectPoint(CPoint3D(1, 0, 0) * (CMatrix3D::CreateScaleMatrix(3) * move), 4, 2, 3);
  EXPECT_DOUBLE_EQ(CMatrix3D::CreateScaleMatrix(2).GetValue(), 8);
  // 50 + 84 + 96 - 105 - 80 - 48 = -3, so a wrong sign on one of the six products would show.
  EXPECT_DOUBLE_EQ(CMatrix3D::GetValue(1, 2, 3, 4, 5, 6, 7, 8, 10), -3);
  // w = 0 divides by zero: not finite, no trap.
  CMatrix3D w0;
  // The rest of column 3 is zero in an identity, so w becomes 0 for the point below and x is 1 /
  // 0.
  w0.m[3][3] = 0;
  EXPECT_FALSE(std::isfinite((CPoint3D(1, 1, 1) * w0).x));
  // Starts from a scale of 5 so that the reset has something to overwrite.
  CMatrix3D id = CMatrix3D::CreateScaleMatrix(5);
  id.IdenticalMatrix();
  EXPECT_EQ(id.m[2][2], 1);
}

// Quarter turns follow x to y, y to z and z to x; a negative axis reverses them. The axis of
// length 2 shows that length does not matter, and the zero axis behaves like +z.
TEST(VecMath3d, RotationsAboutCoordinateAxes) {
  struct Case {
    tabVector3D axis;
    CPoint3D p, expected;
  } cases[] = {
      {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{-2, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    const CPoint3D r = CMatrix3D::CreateRotateMatrix(kPi / 2, CPoint3D(), c.p, c.axis);
    ExpectPoint(r, c.expected.x, c.expected.y, c.expected.z);
  }
  // About a line through base.
  ExpectPoint(CMatrix3D::CreateRotateMatrix(kPi, CPoint3D(1, 1, 0), CPoint3D(2, 1, 5), {0, 0, 1}), 0, 1, 5);
}

TEST(VecMath3d, RandomRotationsMatchRodrigues) {
  // The starting value is fixed, so the derived seed is the same on each run. It is printed so
  // that a failure can be tied to its sequence.
  std::mt19937 rng(20261215u);
  const unsigned seed = rng();
  rng.seed(seed);
  std::printf("seed %u\n", seed);
  std::uniform_real_distribution<double> u(-5, 5);
  for (int i = 0; i < 2000; ++i) {
    const CVector3D axis(u(rng), u(rng), u(rng));
    // Axes near a coordinate axis would take the special branches of CreateRotateMatrix. The 0.01
    // margin lies well above the 0.0001 tolerance, so what remains exercises the general one.
    if (axis.GetLengthXY() < 0.01 || axis.GetLengthYZ() < 0.01 || axis.GetLengthZX() < 0.01) continue;
    const CPoint3D base(u(rng), u(rng), u(rng)), p(u(rng), u(rng), u(rng));
    const double a = u(rng);
    // The formula below holds for a unit axis only, whereas CreateRotateMatrix gets the axis
    // unnormalized.
    const CVector3D k = axis.GetNormal();
    const CVector3D r = p - base;
    // v cos a + (k x v) sin a + k (k . v)(1 - cos a)
    const CVector3D rot = r * std::cos(a) + (k * r) * std::sin(a) + k * ((k | r) * (1 - std::cos(a)));
    const CPoint3D got = CMatrix3D::CreateRotateMatrix(a, base, p, axis);
    // Looser than the default because rounding adds up over the seven matrix products of the
    // general path.
    ExpectPoint(got, base.x + rot.x, base.y + rot.y, base.z + rot.z, 1e-9);
  }
}

TEST(VecMath3d, MirrorAndFreeFunctions) {
  // Reflection across the plane through the origin with normal n.
  const tabVector3D normals[] = {{0, 0, 1}, {1, 1, 0}, {1, -2, 3}};
  for (const tabVector3D& n : normals) {
    const CMatrix3D m = CMatrix3D::CreateMirrorMatrix(n);
    // Lies off all three planes; on a plane the chord q - p would be zero and count as parallel to
    // anything.
    const CPoint3D p(0.3, -1.2, 2.5);
    const CPoint3D q = p * m;
    const CVector3D nv(n);
    // The midpoint lies on the plane, the chord runs along the normal.
    const CVector3D mid = (CVector3D(p.x, p.y, p.z) + CVector3D(q.x, q.y, q.z)) * 0.5;
    EXPECT_NEAR(mid | nv, 0, 1e-12);
    EXPECT_EQ(_IsParallel(q - p, nv), 1);
    // A reflection reverses handedness without changing volume, hence -1; a rotation would give
    // +1.
    EXPECT_NEAR(m.GetValue(), -1, 1e-12);
    // Reflecting twice must restore the point.
    const CPoint3D back = q * m;
    ExpectPoint(back, p.x, p.y, p.z);
  }
  ExpectPoint(CPoint3D(1, 2, 3) * CMatrix3D::CreateMirrorMatrix({0, 0, 1}), 1, 2, -3);
  ExpectPoint(CPoint3D(1, 2, 3) * CMatrix3D::CreateMirrorMatrix({0, 0, 0}), 1, 2, 3);

  EXPECT_DOUBLE_EQ(_DistOf({0, 0, 0}, {2, 3, 6}), 7);
  EXPECT_EQ(_IsParallel({1, 0, 0}, {-3, 0, 0}), 1);
  EXPECT_EQ(_IsParallel({1000, 0, 0}, {1000, 0.001, 0}), 0);  // absolute threshold
  // These are perpendicular, yet the cross product is only 0.00001 long, so short vectors count as
  // parallel.
  EXPECT_EQ(_IsParallel({0.00001, 0, 0}, {0, 1, 0}), 1);
  EXPECT_EQ(_IsOrthogonal({1, 0, 0}, {0, 5, 0}), 1);
  // The dot product is 0.001, ten times the tolerance, although the angle is nearly right.
  EXPECT_EQ(_IsOrthogonal({1, 0, 0}, {0.001, 5, 0}), 0);
  EXPECT_DOUBLE_EQ(_AngleBetween({1, 0, 0}, {0, 2, 0}), kPi / 2);
  EXPECT_DOUBLE_EQ(_AngleBetween({1, 0, 0}, {3, 0, 0}), 0);
  EXPECT_DOUBLE_EQ(_AngleBetween({1, 0, 0}, {-1, 0, 0}), kPi);  // opposite: half a turn
  // The cosine is -1 / sqrt(2), which covers an obtuse angle outside the parallel shortcut.
  EXPECT_NEAR(_AngleBetween({1, 1, 0}, {-1, 0, 0}), 3 * kPi / 4, 1e-12);
}

}  // namespace
