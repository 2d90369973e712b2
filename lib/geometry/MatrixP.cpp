// Frames, products, inversion, classification and the dump of MatrixP.
#include "lib/geometry/MatrixP.h"

#include <cmath>

#include "lib/geometry/DebugFile.h"
#include "lib/geometry/ToleranceSet.h"

// Implements 2D affine maps made of a 2 x 2 part R and a translation T, which also serve as local
// frames. A matrix is filled from values, axes, an angle or a Matrix3d, then combined by products
// in which the right operand acts first. Kind sorts a matrix into one of four codes, and the
// ByKind functions use such a code to skip arithmetic that would change nothing. Comparisons go
// through the current tolerance set, so the outcome of Rotation, InvertRigid, Kind and Handedness
// depends on that shared state.
MatrixP::MatrixP(double r11, double r12, double r21, double r22, double t1, double t2)
    : R11(r11), R12(r12), R21(r21), R22(r22), T1(t1), T2(t2) {}

MatrixP::MatrixP(const MatrixP* m) {
    if (m) *this = *m;
}

// The bottom row of m is not read, so a matrix whose last row is not (0, 0, 1) loses that part.
MatrixP& MatrixP::operator=(const Matrix3d& m) {
    Set(m.Get(0, 0), m.Get(0, 1), m.Get(1, 0), m.Get(1, 1), m.Get(0, 2), m.Get(1, 2));
    return *this;
}

Matrix3d MatrixP::ToMatrix3d() const { return Matrix3d(R11, R12, T1, R21, R22, T2, 0, 0, 1); }

MatrixP MatrixP::FromAxes(const Point2d* origin, const Vector2d* x) {
    MatrixP m;
    m.SetAxes(origin, x);
    return m;
}

// With u the unit x direction, the columns of R are u and u turned a quarter counter-clockwise.
// For x = (0, 3), u = (0, 1) and R = (0, -1 / 1, 0), which takes local (1, 0) to (0, 1) and local
// (0, 1) to (-1, 0).
MatrixP& MatrixP::SetAxes(const Point2d* origin, const Vector2d* x) {
    if (x) {
        const Vector2d u = Unit2d(*x);
        SetRotationValues(u.x(), -u.y(), u.y(), u.x());
    } else {
        SetRotationValues(1, 0, 0, 1);
    }
    if (origin) {
        SetTranslation(*origin);
    } else {
        SetTranslationXY(0, 0);
    }
    return *this;
}

MatrixP& MatrixP::Set(double r11, double r12, double r21, double r22, double t1, double t2) {
    SetRotationValues(r11, r12, r21, r22);
    SetTranslationXY(t1, t2);
    return *this;
}

void MatrixP::Get(double* r11, double* r12, double* r21, double* r22, double* t1, double* t2) const {
    if (r11) *r11 = R11;
    if (r12) *r12 = R12;
    if (r21) *r21 = R21;
    if (r22) *r22 = R22;
    if (t1) *t1 = T1;
    if (t2) *t2 = T2;
}

void MatrixP::SetRotationValues(double r11, double r12, double r21, double r22) {
    R11 = r11;
    R12 = r12;
    R21 = r21;
    R22 = r22;
}

void MatrixP::SetRotationMatrix(const Matrix3d& m) {
    SetRotationValues(m.Get(0, 0), m.Get(0, 1), m.Get(1, 0), m.Get(1, 1));
}

Matrix3d MatrixP::RotationMatrix() const { return Matrix3d(R11, R12, 0, R21, R22, 0, 0, 0, 1); }

void MatrixP::SetTranslationXY(double t1, double t2) {
    T1 = t1;
    T2 = t2;
}

void MatrixP::SetTranslation(const RealPair& t) { SetTranslationXY(t.x(), t.y()); }

void MatrixP::Translation(const RealPair& t) {
    SetRotationValues(1, 0, 0, 1);
    SetTranslation(t);
}

// The sine comes first in the argument list. The pair is stored as given, so it must belong to one
// angle for R to be a rotation.
MatrixP& MatrixP::SetRotation(double s, double c) { return Set(c, -s, s, c, 0, 0); }

// The factor on the right has translation 0, so T stays as it was and just the local axes turn.
MatrixP& MatrixP::Rotation(double a) {
    if (CurrentToleranceSet().EqualAngle(a, 0.0)) return *this;
    *this *= MatrixP().SetRotation(std::sin(a), std::cos(a));
    return *this;
}

// Turns about the global origin and then adds t, so the old T is turned too. With T = (1, 0), a
// quarter turn and t = (0, 5), T becomes (0, 1) + (0, 5) = (0, 6).
MatrixP& MatrixP::Rotate(const RealPair* t, double a) {
    MatrixP m;
    m.Rotation(a);
    if (t) m.SetTranslation(*t);
    *this = m * *this;
    return *this;
}

// R is the product of both R parts; T is b's translation taken through this R, plus this T.
MatrixP MatrixP::operator*(const MatrixP& b) const {
    return MatrixP(R11 * b.R11 + R12 * b.R21, R11 * b.R12 + R12 * b.R22, R21 * b.R11 + R22 * b.R21,
                   R21 * b.R12 + R22 * b.R22, R11 * b.T1 + R12 * b.T2 + T1, R21 * b.T1 + R22 * b.T2 + T2);
}

MatrixP& MatrixP::operator*=(const MatrixP& b) {
    *this = *this * b;
    return *this;
}

MatrixP MatrixP::Scaled(double s) const {
    MatrixP r = *this;
    r *= s;
    return r;
}

// T is scaled along with R, so each mapped point is s times the former one.
MatrixP& MatrixP::operator*=(double s) {
    R11 *= s, R12 *= s, R21 *= s, R22 *= s, T1 *= s, T2 *= s;
    return *this;
}

// Equals a scaling by s.x() and s.y() applied after the map, in the target coordinates.
void MatrixP::ScaleRows(const RealPair& s) {
    ScaleRotationRows(s);
    T1 *= s.x();
    T2 *= s.y();
}

void MatrixP::ScaleRotationRows(const RealPair& s) {
    R11 *= s.x(), R12 *= s.x();
    R21 *= s.y(), R22 *= s.y();
}

Point2d MatrixP::TransformPoint(const RealPair& p) const {
    return {R11 * p.x() + R12 * p.y() + T1, R21 * p.x() + R22 * p.y() + T2};
}

Vector2d MatrixP::TransformVector(const RealPair& v) const {
    return {R11 * v.x() + R12 * v.y(), R21 * v.x() + R22 * v.y()};
}

// The codes are those of Kind: 1 adds T, 2 applies R, 3 does both. Other values return p
// unchanged, so a code must be taken again after the matrix changes.
Point2d MatrixP::TransformPointByKind(const RealPair& p, int kind) const {
    switch (kind) {
        case 1: return {p.x() + T1, p.y() + T2};
        case 2: return Point2d(TransformVector(p));
        case 3: return TransformPoint(p);
        default: return {p.x(), p.y()};
    }
}

Vector2d MatrixP::TransformVectorByKind(const RealPair& v, int kind) const {
    if (kind == 2 || kind == 3) return TransformVector(v);
    return {v.x(), v.y()};
}

// Solves p' = R p + T as p = R^-1 p' - R^-1 T. With R = (2, 0 / 0, 4) and T = (6, 8), d is 8, the
// inverse R is (0.5, 0 / 0, 0.25) and its T is (-3, -2).
MatrixP MatrixP::Inverse() const {
    const double d = RotationDeterminant();
    MatrixP r(R22 / d, -R12 / d, -R21 / d, R11 / d, 0, 0);
    const Vector2d t = r.TransformVector(Vector2d(T1, T2));
    r.SetTranslationXY(-t.x(), -t.y());
    return r;
}

// Uses the transpose as the inverse, which holds just for an orthonormal R; mirrored frames with
// determinant -1 are accepted. On a return of 0 nothing is written. The result is complete before
// it is stored, so out may point to this matrix.
int MatrixP::InvertRigid(MatrixP* out) const {
    if (out == nullptr) return 0;
    if (!CurrentToleranceSet().EqualSpace(std::fabs(RotationDeterminant()), 1.0)) return 0;
    MatrixP r(R11, R21, R12, R22, 0, 0);
    const Vector2d t = r.TransformVector(Vector2d(T1, T2));
    r.SetTranslationXY(-t.x(), -t.y());
    *out = r;
    return 1;
}

// The code works as two bits: 1 for a translation, 2 for an R that differs from the identity. A
// scaling or a mirror therefore counts as 2 just as a turn does.
int MatrixP::Kind() const {
    const ToleranceSet& tol = CurrentToleranceSet();
    const bool identity =
        tol.EqualSpace(R11, 1.0) && tol.EqualSpace(R22, 1.0) && tol.EqualSpace(R12, 0.0) && tol.EqualSpace(R21, 0.0);
    const bool moves = !tol.EqualSpace(T1, 0.0) || !tol.EqualSpace(T2, 0.0);
    if (identity) return moves ? 1 : 0;
    return moves ? 3 : 2;
}

// Returns 1 for a mirroring R, whose determinant is -1, and 0 otherwise.
int MatrixP::Handedness() const { return CurrentToleranceSet().EqualSpace(R11 * R22 - R21 * R12, -1.0) ? 1 : 0; }

void MatrixP::Dump() const {
    DebugPrintf("\n MatrixP:\n");
    DebugPrintf("R11=%e  R12=%e\n", R11, R12);
    DebugPrintf("R21=%e  R22=%e\n", R21, R22);
    DebugPrintf("T1 =%e  T2 =%e\n", T1, T2);
}
