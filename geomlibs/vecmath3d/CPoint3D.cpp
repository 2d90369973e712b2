/*
 * Carries out point arithmetic, tolerant comparison and the full row-vector transform. Subtracting
 * a point yields a vector, while adding or subtracting a vector yields a point. The compound
 * operators build a complete new point from the old coordinates before assigning it.
 */
#include "geomlibs/vecmath3d/CPoint3D.h"

#include <cmath>

CPoint3D::CPoint3D() : tagPoint3D{0.0, 0.0, 0.0} {}
CPoint3D::CPoint3D(double px, double py, double pz) : tagPoint3D{px, py, pz} {}
CPoint3D::CPoint3D(tagPoint3D p) : tagPoint3D(p) {}
CPoint3D::CPoint3D(const double* v) : tagPoint3D{v[0], v[1], v[2]} {}
CPoint3D::CPoint3D(CVector3D& v) : tagPoint3D{v.x, v.y, v.z} {}
CPoint3D::~CPoint3D() = default;

CPoint3D& CPoint3D::operator=(const CPoint3D& p) {
  x = p.x;
  y = p.y;
  z = p.z;
  return *this;
}

// Measures the straight distance, not each coordinate, so equality is not transitive: neighbours
// 0.00008 apart on a line match, but the outer two of three do not.
int CPoint3D::operator==(tagPoint3D p) const {
  return std::sqrt((x - p.x) * (x - p.x) + (y - p.y) * (y - p.y) + (z - p.z) * (z - p.z)) <= kVecTolerance ? 1 : 0;
}

int CPoint3D::operator!=(tagPoint3D p) const { return *this == p ? 0 : 1; }
CPoint3D CPoint3D::operator+(tabVector3D v) const { return {x + v.x, y + v.y, z + v.z}; }
CPoint3D CPoint3D::operator-(tabVector3D v) const { return {x - v.x, y - v.y, z - v.z}; }
void CPoint3D::operator+=(tabVector3D v) { *this = *this + v; }
void CPoint3D::operator-=(tabVector3D v) { *this = *this - v; }
CVector3D CPoint3D::operator-(tagPoint3D p) const { return {x - p.x, y - p.y, z - p.z}; }

CPoint3D CPoint3D::operator*(const tagMatrix3D& m) const {
  const auto& a = m.m;
  // With a last column of 0, 0, 0, 1 this is 1 and the division changes nothing; w = 0 gives
  // non-finite coordinates.
  const double w = x * a[0][3] + y * a[1][3] + z * a[2][3] + a[3][3];
  return {(x * a[0][0] + y * a[1][0] + z * a[2][0] + a[3][0]) / w,
          (x * a[0][1] + y * a[1][1] + z * a[2][1] + a[3][1]) / w,
          (x * a[0][2] + y * a[1][2] + z * a[2][2] + a[3][2]) / w};
}

void CPoint3D::operator*=(const tagMatrix3D& m) { *this = *this * m; }
