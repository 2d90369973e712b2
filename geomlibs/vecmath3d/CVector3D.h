// CVector3D: a 3D direction. A vector times a matrix uses the matrix's
// upper-left 3 x 3 block only (no translation, no w division): directions
// stay directions.
#pragma once

#include "geomlibs/vecmath3d/Types3D.h"

class VECMATH3D_API CVector3D : public tabVector3D {
 public:
  CVector3D();
  CVector3D(double x, double y, double z);
  CVector3D(tabVector3D v);
  CVector3D(const double* v);
  CVector3D(const CVector3D& v);
  virtual ~CVector3D();

  CVector3D& operator=(const CVector3D& v);
  CVector3D operator+(tabVector3D v) const;
  CVector3D operator-(tabVector3D v) const;
  void operator+=(tabVector3D v);
  void operator-=(tabVector3D v);
  CVector3D operator*(double s) const;
  CVector3D operator/(double s) const;  // a zero divisor gives non-finite components
  void operator*=(double s);
  void operator/=(double s);
  // Cross product this x v.
  CVector3D operator*(tabVector3D v) const;
  // Dot product.
  double operator|(tabVector3D v) const;
  CVector3D operator*(const tagMatrix3D& m) const;
  void operator*=(const tagMatrix3D& m);

  double GetLength() const;
  double GetLengthXY() const;
  double GetLengthYZ() const;
  double GetLengthZX() const;
  // A zero vector stays zero (it has no direction to keep).
  CVector3D GetNormal() const;
  void Normalize();
  // 1 when the length is at most 1e-4.
  int IsZeroLength() const;
};
