// MatrixP: the flange-plane twin of MatrixT, a 2 x 2 rotation part and a
// translation. A point (x, y) maps to (R11 x + R12 y + T1, R21 x + R22 y + T2).
// As a frame the columns of R are the local axes and T the origin.
#pragma once

#include "lib/geometry/Matrix3d.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/RealPair.h"
#include "lib/geometry/Vector2d.h"

class MatrixP {
public:
    // The identity.
    MatrixP() = default;
    MatrixP(double r11, double r12, double r21, double r22, double t1, double t2);
    // A copy of *m; the identity for a null pointer.
    explicit MatrixP(const MatrixP* m);

    // Elements (0,0) (0,1) (1,0) (1,1) as R, (0,2) (1,2) as T.
    MatrixP& operator=(const Matrix3d& m);
    Matrix3d ToMatrix3d() const;

    static MatrixP FromAxes(const Point2d* origin, const Vector2d* x);
    // A pure rotation taking the x axis to the unit x direction (identity
    // without one), translated to the origin (or (0, 0)).
    MatrixP& SetAxes(const Point2d* origin, const Vector2d* x);

    MatrixP& Set(double r11, double r12, double r21, double r22, double t1, double t2);
    void Get(double* r11, double* r12, double* r21, double* r22, double* t1, double* t2) const;
    void SetRotationValues(double r11, double r12, double r21, double r22);
    void SetRotationMatrix(const Matrix3d& m);
    Matrix3d RotationMatrix() const;
    void SetTranslationXY(double t1, double t2);
    void SetTranslation(const RealPair& t);
    // The whole matrix becomes the identity rotation with that translation.
    void Translation(const RealPair& t);
    Vector2d TranslationVector() const { return {T1, T2}; }

    // R = (c, -s / s, c), translation 0.
    MatrixP& SetRotation(double s, double c);
    // this = this times the turn by a: the turn is applied before what the
    // matrix held. Nothing changes for a 0 within the angle tolerance.
    MatrixP& Rotation(double a);
    // this = M this, M the turn by a with the translation t when given.
    MatrixP& Rotate(const RealPair* t, double a);

    // this times b: b is applied first.
    MatrixP operator*(const MatrixP& b) const;
    MatrixP& operator*=(const MatrixP& b);
    MatrixP Scaled(double s) const;
    MatrixP& operator*=(double s);
    void ScaleRows(const RealPair& s);
    void ScaleRotationRows(const RealPair& s);

    Point2d TransformPoint(const RealPair& p) const;
    Vector2d TransformVector(const RealPair& v) const;
    Point2d TransformPointByKind(const RealPair& p, int kind) const;
    Vector2d TransformVectorByKind(const RealPair& v, int kind) const;

    // The inverse affine map; R must not be singular.
    MatrixP Inverse() const;
    // As MatrixT::InvertRigid.
    int InvertRigid(MatrixP* out) const;
    int Kind() const;
    int Handedness() const;
    double RotationDeterminant() const { return R11 * R22 - R12 * R21; }

    void Dump() const;

    double R11 = 1.0, R12 = 0.0;
    double R21 = 0.0, R22 = 1.0;
    double T1 = 0.0, T2 = 0.0;
};
