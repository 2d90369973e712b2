// Matrix4d: a 4 x 4 homogeneous matrix of doubles stored row by row, for 3D
// rotation, translation and perspective in the display and the views. The
// builders make column-form matrices (p' = M p, translation in column 3); the
// functions named Row4d apply a matrix in row form (p' = p M).
#pragma once

#include "lib/geometry/Point3d.h"
#include "lib/geometry/RealQuad.h"
#include "lib/geometry/Vector3d.h"

class Matrix4d {
public:
    // The identity.
    Matrix4d();

    double Get(int r, int c) const;
    void Set(int r, int c, double value);
    // Rows 0-2 of column c = v / rows 0-3 = q.
    void SetColumn(int c, const Vector3d& v);
    void SetColumn4(int c, const RealQuad& q);
    // Columns 0-2 of row r = v / columns 0-3 = q.
    void SetRow(int r, const Vector3d& v);
    void SetRowFromQuad(int r, const RealQuad& q);
    // Copies row r to the pointers that are not null.
    void GetRow4(int r, double* c0, double* c1, double* c2, double* c3) const;

    double Trace() const;
    void Transpose();
    Matrix4d operator+(const Matrix4d& m) const;
    Matrix4d operator-(const Matrix4d& m) const;
    // this times m: m is applied first.
    Matrix4d operator*(const Matrix4d& m) const;
    Matrix4d operator*(double s) const;
    Matrix4d& operator*=(const Matrix4d& m);

    // Column form with translation / without / all sixteen entries.
    Point3d TransformPoint(const Point3d& p) const;
    Vector3d TransformDirection(const Vector3d& v) const;
    RealQuad TransformQuad(const RealQuad& q) const;

    // this = this times the matrix.
    Matrix4d& RotateXYZ(double ax, double ay, double az);
    Matrix4d& Perspective(double d);
    // this = the matrix times this: applied after everything already held.
    // The axis is normalised in place, as RotationCosSin4d does.
    Matrix4d& RotateAxis(double angle, Vector3d& a);
    Matrix4d& RotateAxisAt(const Point3d& p, double angle, Vector3d& a);
    Matrix4d& RotateBetween(const Vector3d& a, const Vector3d& b);
    Matrix4d& RotateBetweenAt(const Point3d& p, const Vector3d& a, const Vector3d& b);
    Matrix4d& Translate(const Vector3d& v);

private:
    double m_[16];
};

Matrix4d Transpose4d(const Matrix4d& m);
// Row form with translation: component c = x m0c + y m1c + z m2c + m3c.
Point3d TransformPointRow4d(const Point3d& p, const Matrix4d& m);
// Row form without the last row.
Vector3d TransformVectorRow4d(const Vector3d& v, const Matrix4d& m);
// Row form, all sixteen entries.
RealQuad TransformQuad4d(const RealQuad& q, const Matrix4d& m);
void TransformPointInPlace4d(Point3d& p, const Matrix4d& m);
void TransformVectorInPlace4d(Vector3d& v, const Matrix4d& m);

// The identity with the translation v in column 3.
Matrix4d Translation4d(const Vector3d& v);
// Rx Ry Rz; an angle 0 within GlobalAngleTolerance contributes the identity.
Matrix4d RotationXYZ4d(double ax, double ay, double az);
// The column-form rotation of cosine c and sine s about a, which is
// normalised in place (the caller's vector changes). No turn (the identity)
// when s is 0 within GlobalCoordTolerance and c is positive, or for a zero
// axis; a half turn (s 0, c negative) about a non-zero axis is a half turn.
Matrix4d RotationCosSin4d(double c, double s, Vector3d& a);
Matrix4d RotationAxis4d(double angle, Vector3d& a);
// Translation4d(p) RotationAxis4d Translation4d(-p).
Matrix4d RotationAxisAt4d(const Point3d& p, double angle, Vector3d& a);
// The turn of a onto b. Opposite directions give a half turn about an axis
// perpendicular to a; a zero vector gives the identity.
Matrix4d RotationBetween4d(const Vector3d& a, const Vector3d& b);
Matrix4d RotationBetweenAt4d(const Point3d& p, const Vector3d& a, const Vector3d& b);
// [[d, 0, 0, 0], [0, d, 0, 0], [0, 0, 0, -1], [0, 0, 0, 1]]: in row form
// x' = d x, y' = d y, z' = 0, w' = 1 - z.
Matrix4d Perspective4d(double d);
