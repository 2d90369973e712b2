// CPoint3D: a 3D point, the three coordinates of tagPoint3D and nothing
// else; transformed by the full row-vector rule (translation and the w
// division included).
#pragma once

#include "geomlibs/vecmath3d/CVector3D.h"
#include "geomlibs/vecmath3d/Types3D.h"

class VECMATH3D_API CPoint3D : public tagPoint3D {
 public:
  CPoint3D();
  CPoint3D(const CPoint3D&) = default;
  CPoint3D(double x, double y, double z);
  CPoint3D(tagPoint3D p);
  CPoint3D(const double* v);
  CPoint3D(CVector3D& v);
  ~CPoint3D();

  CPoint3D& operator=(const CPoint3D& p);
  // Distance at most 1e-4.
  int operator==(tagPoint3D p) const;
  int operator!=(tagPoint3D p) const;
  CPoint3D operator+(tabVector3D v) const;
  CPoint3D operator-(tabVector3D v) const;
  void operator+=(tabVector3D v);
  void operator-=(tabVector3D v);
  // The vector from p to this point.
  CVector3D operator-(tagPoint3D p) const;
  CPoint3D operator*(const tagMatrix3D& m) const;
  void operator*=(const tagMatrix3D& m);
};
