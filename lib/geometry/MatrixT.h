// MatrixT: the 3D affine matrix of the kernel, a rotation part R (row by row)
// and a translation T. A point p maps to R p + T, a vector v to R v. As a
// frame (local to global) the columns of R are the local axes and T the
// origin. Nothing keeps R orthonormal; callers may scale it.
#pragma once

#include "lib/geometry/Matrix3d.h"
#include "lib/geometry/Matrix4d.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/RealTriple.h"
#include "lib/geometry/Vector2d.h"
#include "lib/geometry/Vector3d.h"

class MatrixP;

class MatrixT {
public:
    // The identity.
    MatrixT() = default;
    MatrixT(double r11, double r12, double r13, double r21, double r22, double r23, double r31, double r32, double r33,
            double t1, double t2, double t3);
    // A copy of *m; the identity for a null pointer.
    explicit MatrixT(const MatrixT* m);

    // The frame of an origin, a z direction and an x direction (SetAxes).
    static MatrixT FromAxes(const Point3d* origin, const Vector3d* z, const Vector3d* x);
    // Local-to-global frame: missing directions are chosen, an x direction
    // not perpendicular to z is replaced by its part perpendicular to z, a
    // missing origin is (0, 0, 0). Directions must not be zero vectors.
    MatrixT& SetAxes(const Point3d* origin, const Vector3d* z, const Vector3d* x);

    MatrixT& Set(double r11, double r12, double r13, double r21, double r22, double r23, double r31, double r32,
                 double r33, double t1, double t2, double t3);
    // Copies the twelve values, in field order, to the pointers that are not null.
    void Get(double* r11, double* r12, double* r13, double* r21, double* r22, double* r23, double* r31, double* r32,
             double* r33, double* t1, double* t2, double* t3) const;

    // R from elements (0..2, 0..2), T from column 3.
    MatrixT& operator=(const Matrix4d& m);
    Matrix4d ToMatrix4d() const;
    MatrixP ToMatrixP() const;

    void SetRotationValues(double r11, double r12, double r13, double r21, double r22, double r23, double r31,
                           double r32, double r33);
    void SetRotationMatrix(const Matrix3d& m);
    Matrix3d RotationMatrix() const;
    void SetTranslationXYZ(double t1, double t2, double t3);
    void SetTranslation(const RealTriple& t);
    // The whole matrix becomes the identity rotation with that translation.
    void Translation(const RealTriple& t);
    Vector3d TranslationVector() const { return {T1, T2, T3}; }

    // this times b: b is applied first.
    MatrixT operator*(const MatrixT& b) const;
    MatrixT& operator*=(const MatrixT& b);
    // All twelve values times s.
    MatrixT Scaled(double s) const;
    MatrixT& operator*=(double s);
    // Row i (rotation and translation) times the i-th factor: a scaling after
    // the transformation.
    void ScaleRows(const RealTriple& s);
    void ScaleRotationRows(const RealTriple& s);

    Point3d TransformPoint(const RealTriple& p) const {
        return {R11 * p.x() + R12 * p.y() + R13 * p.z() + T1, R21 * p.x() + R22 * p.y() + R23 * p.z() + T2,
                R31 * p.x() + R32 * p.y() + R33 * p.z() + T3};
    }
    Vector3d TransformVector(const RealTriple& v) const {
        return {R11 * v.x() + R12 * v.y() + R13 * v.z(), R21 * v.x() + R22 * v.y() + R23 * v.z(),
                R31 * v.x() + R32 * v.y() + R33 * v.z()};
    }
    // By the Gbase kind: 1 translation only, 2 rotation only, 3 both, other none.
    Point3d TransformPointByKind(const RealTriple& p, int kind) const;
    Vector3d TransformVectorByKind(const RealTriple& v, int kind) const;
    // The first two rows applied to a 3D point or vector.
    Point2d ProjectPoint(const RealTriple& p) const;
    Vector2d ProjectVector(const RealTriple& v) const;
    // The upper-left 2 x 2 and T1, T2 applied to a 2D point or vector.
    Point2d TransformPoint2d(const Point2d& p) const;
    Vector2d TransformVector2d(const Vector2d& v) const;

    // Rx(ax) Ry(ay) Rz(az), zero translation; an angle 0 within the current
    // angle tolerance is skipped. A vector turns about z first.
    MatrixT& Rotation(double ax, double ay, double az);
    MatrixT& SetRotationX(double s, double c);
    MatrixT& SetRotationY(double s, double c);
    MatrixT& SetRotationZ(double s, double c);
    // this = M this, M the Rotation with the translation t when given.
    MatrixT& Rotate(const RealTriple* t, double ax, double ay, double az);

    // The inverse affine map; R must not be singular.
    MatrixT Inverse() const;
    // 1 and the rigid inverse (transpose) in *out; 0 and *out untouched for a
    // null out or when abs(det R) is not 1 within the space tolerance.
    int InvertRigid(MatrixT* out) const;
    // 0 VOIDTRAN, 1 TRANSLATION, 2 ROTATION, 3 TRANSFORMATION, within the
    // current space tolerance.
    int Kind() const;
    // 1 (LEFT) when det R is -1 within the space tolerance, else 0 (RIGHT).
    int Handedness() const;
    double RotationDeterminant() const;

    void Dump() const;

    double R11 = 1.0, R12 = 0.0, R13 = 0.0;
    double R21 = 0.0, R22 = 1.0, R23 = 0.0;
    double R31 = 0.0, R32 = 0.0, R33 = 1.0;
    double T1 = 0.0, T2 = 0.0, T3 = 0.0;
};
