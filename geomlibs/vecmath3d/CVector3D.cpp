#include "geomlibs/vecmath3d/CVector3D.h"

#include <cmath>

CVector3D::CVector3D() : tabVector3D{0.0, 0.0, 0.0} {}
CVector3D::CVector3D(double px, double py, double pz) : tabVector3D{px, py, pz} {}
CVector3D::CVector3D(tabVector3D v) : tabVector3D(v) {}
CVector3D::CVector3D(const double* v) : tabVector3D{v[0], v[1], v[2]} {}
CVector3D::CVector3D(const CVector3D& v) : tabVector3D(v) {}
CVector3D::~CVector3D() = default;

CVector3D& CVector3D::operator=(const CVector3D& v) {
  x = v.x;
  y = v.y;
  z = v.z;
  return *this;
}

CVector3D CVector3D::operator+(tabVector3D v) const { return {x + v.x, y + v.y, z + v.z}; }
CVector3D CVector3D::operator-(tabVector3D v) const { return {x - v.x, y - v.y, z - v.z}; }
void CVector3D::operator+=(tabVector3D v) { *this = *this + v; }
void CVector3D::operator-=(tabVector3D v) { *this = *this - v; }
CVector3D CVector3D::operator*(double s) const { return {x * s, y * s, z * s}; }
CVector3D CVector3D::operator/(double s) const { return {x / s, y / s, z / s}; }
void CVector3D::operator*=(double s) { *this = *this * s; }
void CVector3D::operator/=(double s) { *this = *this / s; }

CVector3D CVector3D::operator*(tabVector3D v) const {
  return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
}

double CVector3D::operator|(tabVector3D v) const { return x * v.x + y * v.y + z * v.z; }

// A vector is a direction: the rotation block turns it, the translation row
// and the w division would move it and change its length (a unit normal
// moved by a placement is no longer a unit normal), so neither is applied.
// Points (CPoint3D) take the full row-vector transform.
CVector3D CVector3D::operator*(const tagMatrix3D& m) const {
  const auto& a = m.m;
  return {x * a[0][0] + y * a[1][0] + z * a[2][0], x * a[0][1] + y * a[1][1] + z * a[2][1],
          x * a[0][2] + y * a[1][2] + z * a[2][2]};
}

void CVector3D::operator*=(const tagMatrix3D& m) { *this = *this * m; }

double CVector3D::GetLength() const { return std::sqrt(x * x + y * y + z * z); }
double CVector3D::GetLengthXY() const { return std::sqrt(x * x + y * y); }
double CVector3D::GetLengthYZ() const { return std::sqrt(y * y + z * z); }
double CVector3D::GetLengthZX() const { return std::sqrt(z * z + x * x); }

// The zero vector has no direction; it stays the zero vector rather than
// three NaNs that would poison every later product it takes part in.
CVector3D CVector3D::GetNormal() const {
  const double len = GetLength();
  return len > 0.0 ? *this / len : CVector3D();
}

void CVector3D::Normalize() { *this = GetNormal(); }

int CVector3D::IsZeroLength() const { return GetLength() <= kVecTolerance ? 1 : 0; }
