/*
 * Builds and combines 4 x 4 matrices that act on row vectors, and turns points about arbitrary
 * lines. The default constructor sets the identity and the factories write just the entries that
 * differ from it, so they depend on that start. Longer moves are chains of factors read left to
 * right, applied through CPoint3D's product. The vector tests at the end rest on CVector3D's cross
 * and dot products and one absolute tolerance.
 */
#include "geomlibs/vecmath3d/CMatrix3D.h"

#include <algorithm>
#include <cmath>

namespace {

// Row vectors put the positive sine in row 0: a = pi/2 sends (1, 0, 0) to (0, 1, 0).
CMatrix3D RotationZ(double a) {
  CMatrix3D r;
  r.m[0][0] = r.m[1][1] = std::cos(a);
  r.m[0][1] = std::sin(a);
  r.m[1][0] = -std::sin(a);
  return r;
}

CMatrix3D Transposed(const CMatrix3D& a) {
  CMatrix3D t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) t.m[i][j] = a.m[j][i];
  return t;
}

}  // namespace

CMatrix3D::CMatrix3D() : tagMatrix3D{} { IdenticalMatrix(); }
CMatrix3D::CMatrix3D(const double* v) : tagMatrix3D{} {
  for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = v[i];
}
CMatrix3D::CMatrix3D(const tagMatrix3D& a) : tagMatrix3D(a) {}
CMatrix3D::CMatrix3D(const CMatrix3D& a) : tagMatrix3D(a) {}
CMatrix3D::~CMatrix3D() = default;

CMatrix3D& CMatrix3D::operator=(const CMatrix3D& a) {
  std::copy(&a.m[0][0], &a.m[0][0] + 16, &m[0][0]);
  return *this;
}

CMatrix3D CMatrix3D::operator*(const tagMatrix3D& b) const {
  // Sums go into a separate result, so b may be this very matrix, as in m *= m.
  CMatrix3D r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

void CMatrix3D::operator*=(const tagMatrix3D& b) { *this = *this * b; }

void CMatrix3D::IdenticalMatrix() {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0 : 0.0;
}

double CMatrix3D::GetValue() const {
  return GetValue(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
}

double CMatrix3D::GetValue(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
  return a * e * i + b * f * g + c * d * h - c * e * g - b * d * i - a * f * h;
}

CMatrix3D CMatrix3D::CreateScaleMatrix(double s) {
  CMatrix3D r;
  // m[3][3] stays 1; scaling it too would cancel out in the w division.
  r.m[0][0] = r.m[1][1] = r.m[2][2] = s;
  return r;
}

CMatrix3D CMatrix3D::CreateTransfMatrix(tabVector3D v) {
  CMatrix3D r;
  r.m[3][0] = v.x;
  r.m[3][1] = v.y;
  r.m[3][2] = v.z;
  return r;
}

// The reflection in the plane through the origin with normal n, I - 2nn'/|n|²:
// a point on the plane stays, the normal turns round. Positive off-diagonal
// terms with any diagonal would not be a reflection at all.
CMatrix3D CMatrix3D::CreateMirrorMatrix(tabVector3D n) {
  CMatrix3D r;
  const double l2 = n.x * n.x + n.y * n.y + n.z * n.z;
  // Written as a negation so that a NaN length also returns the identity.
  if (!(l2 > 0.0)) return r;
  const double v[3] = {n.x, n.y, n.z};
  // Dividing by l2 lets n have any length: {1, 1, 0} gives l2 = 2, m[0][0] = 0 and m[0][1] = -1,
  // so (x, y) goes to (-y, -x).
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * v[i] * v[j] / l2;
  return r;
}

CPoint3D CMatrix3D::CreateRotateMatrix(double angle, CPoint3D base, CPoint3D p, tabVector3D axis) {
  const CVector3D ax(axis);
  // The rotations below keep the origin fixed, so base is moved there first and moved back in the
  // return.
  CPoint3D q = p * CreateTransfMatrix({-base.x, -base.y, -base.z});
  // A zero axis also lands here and turns about +z.
  if (ax.GetLengthXY() <= kVecTolerance) {
    q *= RotationZ(axis.z < 0.0 ? -angle : angle);
  } else if (ax.GetLengthYZ() <= kVecTolerance) {
    const double a = axis.x < 0.0 ? -angle : angle;
    CMatrix3D r;
    r.m[1][1] = r.m[2][2] = std::cos(a);
    r.m[1][2] = std::sin(a);
    r.m[2][1] = -std::sin(a);
    q *= r;
  } else if (ax.GetLengthZX() <= kVecTolerance) {
    const double a = axis.y < 0.0 ? -angle : angle;
    CMatrix3D r;
    r.m[0][0] = r.m[2][2] = std::cos(a);
    // The sine signs are swapped against the x case because a positive turn about y carries z
    // towards x.
    r.m[2][0] = std::sin(a);
    r.m[0][2] = -std::sin(a);
    q *= r;
  } else {
    // The YZ test above failed, so s exceeds the tolerance and the divisions hold. Axis (3, 0, 4)
    // has s = 4 and L = 5: rx is the identity, and ry gives x = 3 * 0.8 - 4 * 0.6 = 0, z = 5.
    const double L = ax.GetLength(), s = ax.GetLengthYZ();
    CMatrix3D rx;  // brings the axis into the xz-plane
    rx.m[1][1] = rx.m[2][2] = axis.z / s;
    rx.m[1][2] = axis.y / s;
    rx.m[2][1] = -axis.y / s;
    CMatrix3D ry;  // then onto +z
    ry.m[0][0] = ry.m[2][2] = s / L;
    ry.m[0][2] = axis.x / L;
    ry.m[2][0] = -axis.x / L;
    q *= rx;
    q *= ry;
    q *= RotationZ(angle);
    // A rotation's transpose is its inverse; the two are undone in reverse order, ry before rx.
    q *= Transposed(ry);
    q *= Transposed(rx);
  }
  return q * CreateTransfMatrix({base.x, base.y, base.z});
}

double _DistOf(tagPoint3D a, tagPoint3D b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

int _IsParallel(tabVector3D a, tabVector3D b) { return (CVector3D(a) * b).GetLength() <= kVecTolerance ? 1 : 0; }

int _IsOrthogonal(tabVector3D a, tabVector3D b) { return std::fabs(CVector3D(a) | b) <= kVecTolerance ? 1 : 0; }

double _AngleBetween(tabVector3D a, tabVector3D b) {
  const CVector3D va(a), vb(b);
  // Parallel: one direction or the other; opposite vectors are half a turn
  // apart.
  if (_IsParallel(a, b)) return (va | vb) < 0.0 ? 3.141592653589793 : 0.0;
  // Not parallel means neither length is zero here. Rounding can push c just past 1, where acos
  // would return NaN, hence the clamp.
  const double c = (va | vb.GetNormal()) / va.GetLength();
  return std::acos(std::clamp(c, -1.0, 1.0));
}
