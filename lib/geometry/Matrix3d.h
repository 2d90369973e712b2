// Matrix3d: a 3 x 3 matrix of doubles stored row by row, used as a 2D
// homogeneous transform and as a 3D rotation. Column-vector form (p' = M p)
// unless an operation says row form.
#pragma once

#include "lib/geometry/Frame2d.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Vector2d.h"
#include "lib/geometry/Vector3d.h"

class Matrix3d {
public:
    // The identity.
    Matrix3d();
    Matrix3d(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
             double m22);

    double Get(int r, int c) const;
    void Set(int r, int c, double value);
    void SetRow(int r, const Vector3d& v);
    void SetColumn(int c, const Vector3d& v);

    double Determinant() const;
    double Trace() const;
    void Transpose();

    Matrix3d operator+(const Matrix3d& m) const;
    Matrix3d operator-(const Matrix3d& m) const;
    // this times m: m is applied first.
    Matrix3d operator*(const Matrix3d& m) const;
    Matrix3d operator*(double s) const;
    Matrix3d& operator*=(const Matrix3d& m);

    Point2d TransformPoint2d(const Point2d& p) const;
    Vector2d TransformVector2d(const Vector2d& v) const;
    Vector3d TransformVector3d(const Vector3d& v) const;
    Frame2d TransformFrame2d(const Frame2d& f) const;

    // this = Translation2d(v) times this: the translation comes last.
    Matrix3d& Translate(const Vector2d& v);
    Matrix3d& TranslatePoint(const Point2d& p);
    // this = this times [[c, s, 0], [-s, c, 0], [0, 0, 1]]: in column form a
    // clockwise turn. No change when cos is 1 within GlobalCoordTolerance.
    Matrix3d& RotateZ(double angle);
    // this = T(p) R T(-p) this with R the RotateZ matrix.
    Matrix3d& RotateAbout(const Point2d& p, double angle);
    // this = this times the counter-clockwise turn from direction a to b.
    Matrix3d& RotateBetween(const Vector2d& a, const Vector2d& b);
    Matrix3d& RotateBetweenAbout(const Point2d& p, const Vector2d& a, const Vector2d& b);
    // this = this times (Rx Ry Rz); an angle exactly 0 contributes the identity.
    Matrix3d& RotateXYZ(double ax, double ay, double az);
    // this = this times (I + sin K + (1 - cos) K K) about the unnormalised axis a.
    Matrix3d& RotateAxis(double angle, const Vector3d& a);

private:
    double m_[9];
};

// Row form: component c = v.x m0c + v.y m1c + v.z m2c.
Vector3d RowTimesMatrix3d(const Vector3d& v, const Matrix3d& m);
Matrix3d ScaleMatrix3d(double s, const Matrix3d& m);
// The identity with m02 = v.x, m12 = v.y.
Matrix3d Translation2d(const Vector2d& v);
