// CMatrix3D: a 4 x 4 transformation of row vectors.
#pragma once

#include "geomlibs/vecmath3d/CPoint3D.h"
#include "geomlibs/vecmath3d/Types3D.h"

class VECMATH3D_API CMatrix3D : public tagMatrix3D {
 public:
  CMatrix3D();  // identity
  CMatrix3D(const double* v);
  CMatrix3D(const tagMatrix3D& m);
  CMatrix3D(const CMatrix3D& m);
  virtual ~CMatrix3D();

  CMatrix3D& operator=(const CMatrix3D& m);
  // this * b
  CMatrix3D operator*(const tagMatrix3D& b) const;
  void operator*=(const tagMatrix3D& b);
  void IdenticalMatrix();
  // Determinant of the upper-left 3 x 3 block.
  double GetValue() const;
  static double GetValue(double a, double b, double c, double d, double e, double f, double g, double h, double i);
  static CMatrix3D CreateScaleMatrix(double s);
  static CMatrix3D CreateTransfMatrix(tabVector3D v);
  // The reflection across the plane through the origin with normal n:
  // I - 2 n n^T / |n|^2 in the upper-left block (diagonal 1 - 2 n_i^2 / |n|^2,
  // off-diagonal -2 n_i n_j / |n|^2). A zero normal gives the identity.
  static CMatrix3D CreateMirrorMatrix(tabVector3D n);
  // Despite its name, the point p rotated by angle (right-hand rule) about
  // the line through base along axis.
  static CPoint3D CreateRotateMatrix(double angle, CPoint3D base, CPoint3D p, tabVector3D axis);
};

VECMATH3D_API double _DistOf(tagPoint3D a, tagPoint3D b);
// |a x b| at most 1e-4 (same or opposite direction alike).
VECMATH3D_API int _IsParallel(tabVector3D a, tabVector3D b);
// |a . b| at most 1e-4.
VECMATH3D_API int _IsOrthogonal(tabVector3D a, tabVector3D b);
// Radians in [0, pi]: 0 for parallel vectors of one direction, pi for
// opposite ones.
VECMATH3D_API double _AngleBetween(tabVector3D a, tabVector3D b);
