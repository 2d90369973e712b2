// Frames, products, inversion, classification and the dump of MatrixT.
#include "lib/geometry/MatrixT.h"

#include <cmath>

#include "lib/geometry/DebugFile.h"
#include "lib/geometry/MatrixP.h"
#include "lib/geometry/ToleranceSet.h"

// Implements 3D affine maps made of a 3 x 3 part R and a translation T, used as local frames and
// as motions. Setters, SetAxes and Rotation fill a matrix; products chain them with the right
// operand acting first, and Rotate puts a new motion after the one already held. Other members
// invert the map, project its result to the first two coordinates, or convert it to Matrix4d and
// MatrixP. Tolerance tests read the current tolerance set, so axis defaults, skipped turns and
// classification depend on that shared state.
MatrixT::MatrixT(double r11, double r12, double r13, double r21, double r22, double r23, double r31, double r32,
                 double r33, double t1, double t2, double t3) {
    Set(r11, r12, r13, r21, r22, r23, r31, r32, r33, t1, t2, t3);
}

MatrixT::MatrixT(const MatrixT* m) {
    if (m) *this = *m;
}

MatrixT MatrixT::FromAxes(const Point3d* origin, const Vector3d* z, const Vector3d* x) {
    MatrixT m;
    m.SetAxes(origin, z, x);
    return m;
}

// Builds a right-handed orthonormal frame whose columns are X, Y and Z. When z is given it wins
// and x just fixes the turn about it: z = (0, 0, 2) and x = (1, 0, 1) give Y = (0, 1, 0) and X =
// (1, 0, 0). The two must not be parallel, because their cross product would then be zero and
// leave Y without a direction.
MatrixT& MatrixT::SetAxes(const Point3d* origin, const Vector3d* z, const Vector3d* x) {
    const ToleranceSet& tol = CurrentToleranceSet();
    Vector3d X, Y, Z;
    if (z) {
        Z = Unit3d(*z);
        if (x) {
            // Without x, the global x axis is the starting choice. It cannot be used when Z lies
            // along it, in either sense, so the global z axis takes its place there.
            X = Unit3d(*x);
        } else if (tol.EqualSpace(Z.y(), 0.0) && tol.EqualSpace(Z.z(), 0.0)) {
            X = Vector3d(0, 0, 1);
        } else {
            X = Vector3d(1, 0, 0);
        }
        Y = Unit3d(Cross3d(Z, X));
        // Crossing again removes whatever part of X lay along Z, which makes the three axes
        // mutually perpendicular.
        X = Unit3d(Cross3d(Y, Z));
    } else if (x) {
        X = Unit3d(*x);
        // The same guard for a lone x: the default Z is the global z axis, replaced by the global
        // x axis when X lies along z.
        if (tol.EqualSpace(X.x(), 0.0) && tol.EqualSpace(X.y(), 0.0)) {
            Z = Vector3d(1, 0, 0);
        } else {
            Z = Vector3d(0, 0, 1);
        }
        Y = Unit3d(Cross3d(Z, X));
        // Z stays as chosen and X gives way, so a lone x = (1, 0, 1) ends as X = (1, 0, 0).
        X = Unit3d(Cross3d(Y, Z));
    } else {
        X = Vector3d(1, 0, 0);
        Y = Vector3d(0, 1, 0);
        Z = Vector3d(0, 0, 1);
    }
    // The values go in row by row, so each axis ends up as a column: local (1, 0, 0) maps to X
    // before the translation.
    SetRotationValues(X.x(), Y.x(), Z.x(), X.y(), Y.y(), Z.y(), X.z(), Y.z(), Z.z());
    if (origin) {
        SetTranslation(*origin);
    } else {
        SetTranslationXYZ(0, 0, 0);
    }
    return *this;
}

MatrixT& MatrixT::Set(double r11, double r12, double r13, double r21, double r22, double r23, double r31, double r32,
                      double r33, double t1, double t2, double t3) {
    SetRotationValues(r11, r12, r13, r21, r22, r23, r31, r32, r33);
    SetTranslationXYZ(t1, t2, t3);
    return *this;
}

// Null pointers are skipped. Both arrays must keep the same order, because the loop pairs them by
// index.
void MatrixT::Get(double* r11, double* r12, double* r13, double* r21, double* r22, double* r23, double* r31,
                  double* r32, double* r33, double* t1, double* t2, double* t3) const {
    double* out[12] = {r11, r12, r13, r21, r22, r23, r31, r32, r33, t1, t2, t3};
    const double values[12] = {R11, R12, R13, R21, R22, R23, R31, R32, R33, T1, T2, T3};
    for (int i = 0; i < 12; ++i) {
        if (out[i]) *out[i] = values[i];
    }
}

// Row 3 of m is not read, so a perspective part held there is lost.
MatrixT& MatrixT::operator=(const Matrix4d& m) {
    SetRotationValues(m.Get(0, 0), m.Get(0, 1), m.Get(0, 2), m.Get(1, 0), m.Get(1, 1), m.Get(1, 2), m.Get(2, 0),
                      m.Get(2, 1), m.Get(2, 2));
    SetTranslationXYZ(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
    return *this;
}

// Row 3 is left as the identity's (0, 0, 0, 1), which an affine map needs.
Matrix4d MatrixT::ToMatrix4d() const {
    Matrix4d m;
    const double r[9] = {R11, R12, R13, R21, R22, R23, R31, R32, R33};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m.Set(i, j, r[3 * i + j]);
    }
    m.Set(0, 3, T1);
    m.Set(1, 3, T2);
    m.Set(2, 3, T3);
    return m;
}

// Drops the third row and column and T3. The result maps (x, y) as this matrix maps (x, y, 0),
// without the resulting z.
MatrixP MatrixT::ToMatrixP() const { return MatrixP(R11, R12, R21, R22, T1, T2); }

void MatrixT::SetRotationValues(double r11, double r12, double r13, double r21, double r22, double r23, double r31,
                                double r32, double r33) {
    R11 = r11, R12 = r12, R13 = r13;
    R21 = r21, R22 = r22, R23 = r23;
    R31 = r31, R32 = r32, R33 = r33;
}

void MatrixT::SetRotationMatrix(const Matrix3d& m) {
    SetRotationValues(m.Get(0, 0), m.Get(0, 1), m.Get(0, 2), m.Get(1, 0), m.Get(1, 1), m.Get(1, 2), m.Get(2, 0),
                      m.Get(2, 1), m.Get(2, 2));
}

Matrix3d MatrixT::RotationMatrix() const { return Matrix3d(R11, R12, R13, R21, R22, R23, R31, R32, R33); }

void MatrixT::SetTranslationXYZ(double t1, double t2, double t3) {
    T1 = t1;
    T2 = t2;
    T3 = t3;
}

void MatrixT::SetTranslation(const RealTriple& t) { SetTranslationXYZ(t.x(), t.y(), t.z()); }

// Replaces R as well; SetTranslation alone keeps it.
void MatrixT::Translation(const RealTriple& t) {
    SetRotationValues(1, 0, 0, 0, 1, 0, 0, 0, 1);
    SetTranslation(t);
}

// R is the product of both R parts, and T is b's translation taken through a's R plus a's T. The
// result is a separate matrix, so b may be this matrix, as in m *= m.
MatrixT MatrixT::operator*(const MatrixT& b) const {
    const MatrixT& a = *this;
    MatrixT r;
    r.R11 = a.R11 * b.R11 + a.R12 * b.R21 + a.R13 * b.R31;
    r.R12 = a.R11 * b.R12 + a.R12 * b.R22 + a.R13 * b.R32;
    r.R13 = a.R11 * b.R13 + a.R12 * b.R23 + a.R13 * b.R33;
    r.R21 = a.R21 * b.R11 + a.R22 * b.R21 + a.R23 * b.R31;
    r.R22 = a.R21 * b.R12 + a.R22 * b.R22 + a.R23 * b.R32;
    r.R23 = a.R21 * b.R13 + a.R22 * b.R23 + a.R23 * b.R33;
    r.R31 = a.R31 * b.R11 + a.R32 * b.R21 + a.R33 * b.R31;
    r.R32 = a.R31 * b.R12 + a.R32 * b.R22 + a.R33 * b.R32;
    r.R33 = a.R31 * b.R13 + a.R32 * b.R23 + a.R33 * b.R33;
    r.T1 = a.R11 * b.T1 + a.R12 * b.T2 + a.R13 * b.T3 + a.T1;
    r.T2 = a.R21 * b.T1 + a.R22 * b.T2 + a.R23 * b.T3 + a.T2;
    r.T3 = a.R31 * b.T1 + a.R32 * b.T2 + a.R33 * b.T3 + a.T3;
    return r;
}

MatrixT& MatrixT::operator*=(const MatrixT& b) {
    *this = *this * b;
    return *this;
}

MatrixT MatrixT::Scaled(double s) const {
    MatrixT r = *this;
    r *= s;
    return r;
}

// T is scaled too, so the whole mapped point grows by s, not just the axes.
MatrixT& MatrixT::operator*=(double s) {
    R11 *= s, R12 *= s, R13 *= s;
    R21 *= s, R22 *= s, R23 *= s;
    R31 *= s, R32 *= s, R33 *= s;
    T1 *= s, T2 *= s, T3 *= s;
    return *this;
}

// Equals a scaling along the target axes applied after the map, since row i of R and component i
// of T share one factor.
void MatrixT::ScaleRows(const RealTriple& s) {
    ScaleRotationRows(s);
    T1 *= s.x();
    T2 *= s.y();
    T3 *= s.z();
}

void MatrixT::ScaleRotationRows(const RealTriple& s) {
    R11 *= s.x(), R12 *= s.x(), R13 *= s.x();
    R21 *= s.y(), R22 *= s.y(), R23 *= s.y();
    R31 *= s.z(), R32 *= s.z(), R33 *= s.z();
}

// The codes are those of Kind: 1 adds T, 2 applies R, 3 does both, and other values return p as it
// is. The caller must pass a code that still fits the matrix.
Point3d MatrixT::TransformPointByKind(const RealTriple& p, int kind) const {
    switch (kind) {
        case 1: return {p.x() + T1, p.y() + T2, p.z() + T3};
        case 2: return Point3d(TransformVector(p));
        case 3: return TransformPoint(p);
        default: return {p.x(), p.y(), p.z()};
    }
}

// A translation does not affect a vector, so codes 0 and 1 both leave it unchanged.
Vector3d MatrixT::TransformVectorByKind(const RealTriple& v, int kind) const {
    if (kind == 2 || kind == 3) return TransformVector(v);
    return {v.x(), v.y(), v.z()};
}

// Computes the first two coordinates of the mapped point. The z of p still counts through R13 and
// R23, unlike in TransformPoint2d, which takes it as 0.
Point2d MatrixT::ProjectPoint(const RealTriple& p) const {
    return {R11 * p.x() + R12 * p.y() + R13 * p.z() + T1, R21 * p.x() + R22 * p.y() + R23 * p.z() + T2};
}

Vector2d MatrixT::ProjectVector(const RealTriple& v) const {
    return {R11 * v.x() + R12 * v.y() + R13 * v.z(), R21 * v.x() + R22 * v.y() + R23 * v.z()};
}

Point2d MatrixT::TransformPoint2d(const Point2d& p) const {
    return {R11 * p.x() + R12 * p.y() + T1, R21 * p.x() + R22 * p.y() + T2};
}

Vector2d MatrixT::TransformVector2d(const Vector2d& v) const {
    return {R11 * v.x() + R12 * v.y(), R21 * v.x() + R22 * v.y()};
}

// The sine comes first. Set also clears T, so this and the y and z versions replace the whole
// matrix.
MatrixT& MatrixT::SetRotationX(double s, double c) {
    Set(1, 0, 0, 0, c, -s, 0, s, c, 0, 0, 0);
    return *this;
}

MatrixT& MatrixT::SetRotationY(double s, double c) {
    Set(c, 0, s, 0, 1, 0, -s, 0, c, 0, 0, 0);
    return *this;
}

MatrixT& MatrixT::SetRotationZ(double s, double c) {
    Set(c, -s, 0, s, c, 0, 0, 0, 1, 0, 0, 0);
    return *this;
}

// Overwrites the matrix with Rx Ry Rz and translation 0, whereas MatrixP::Rotation multiplies onto
// what is held. In this product the z turn reaches a point first and the x turn last.
MatrixT& MatrixT::Rotation(double ax, double ay, double az) {
    const ToleranceSet& tol = CurrentToleranceSet();
    // The x step has to replace the old contents even when there is no turn, because the y and z
    // steps multiply onto the result.
    if (tol.EqualAngle(ax, 0.0)) {
        *this = MatrixT();
    } else {
        SetRotationX(std::sin(ax), std::cos(ax));
    }
    if (!tol.EqualAngle(ay, 0.0)) *this *= MatrixT().SetRotationY(std::sin(ay), std::cos(ay));
    if (!tol.EqualAngle(az, 0.0)) *this *= MatrixT().SetRotationZ(std::sin(az), std::cos(az));
    return *this;
}

// The new motion turns about the global origin and then adds t, all after the motion already held,
// so the old T is turned as well.
MatrixT& MatrixT::Rotate(const RealTriple* t, double ax, double ay, double az) {
    MatrixT m;
    m.Rotation(ax, ay, az);
    // Must follow Rotation, which resets the translation.
    if (t) m.SetTranslation(*t);
    *this = m * *this;
    return *this;
}

double MatrixT::RotationDeterminant() const {
    return R11 * (R22 * R33 - R23 * R32) - R12 * (R21 * R33 - R23 * R31) + R13 * (R21 * R32 - R22 * R31);
}

// R must not be singular, since each entry is divided by its determinant. With R = diag(2, 4, 5)
// and T = (2, 4, 10), d is 40, the inverse diagonal is 20/40, 10/40 and 8/40, and the inverse T is
// (-1, -1, -2).
MatrixT MatrixT::Inverse() const {
    const double d = RotationDeterminant();
    MatrixT r;
    // Adjugate (transposed cofactors) over the determinant.
    r.R11 = (R22 * R33 - R23 * R32) / d;
    r.R12 = -(R12 * R33 - R13 * R32) / d;
    r.R13 = (R12 * R23 - R13 * R22) / d;
    r.R21 = -(R21 * R33 - R23 * R31) / d;
    r.R22 = (R11 * R33 - R13 * R31) / d;
    r.R23 = -(R11 * R23 - R13 * R21) / d;
    r.R31 = (R21 * R32 - R22 * R31) / d;
    r.R32 = -(R11 * R32 - R12 * R31) / d;
    r.R33 = (R11 * R22 - R12 * R21) / d;
    // From p' = R p + T follows p = R^-1 p' - R^-1 T, so the inverse R must be in place before the
    // translation is worked out.
    const Vector3d t = r.TransformVector(Vector3d(T1, T2, T3));
    r.SetTranslationXYZ(-t.x(), -t.y(), -t.z());
    return r;
}

// Returns 1 on success, and 0 without writing for a null out or a determinant not near 1 or -1.
// The transpose stands in for the inverse, which needs an orthonormal R. The result is built
// aside, so out may be this matrix.
int MatrixT::InvertRigid(MatrixT* out) const {
    if (out == nullptr) return 0;
    if (!CurrentToleranceSet().EqualSpace(std::fabs(RotationDeterminant()), 1.0)) return 0;
    MatrixT r;
    r.SetRotationValues(R11, R21, R31, R12, R22, R32, R13, R23, R33);
    const Vector3d t = r.TransformVector(Vector3d(T1, T2, T3));
    r.SetTranslationXYZ(-t.x(), -t.y(), -t.z());
    *out = r;
    return 1;
}

// Gives 0 for the identity, 1 for a pure translation, 2 for another R without translation and 3
// for both. Entries of R are compared with the same space tolerance as T.
int MatrixT::Kind() const {
    const ToleranceSet& tol = CurrentToleranceSet();
    const bool identity = tol.EqualSpace(R11, 1.0) && tol.EqualSpace(R12, 0.0) && tol.EqualSpace(R13, 0.0) &&
                          tol.EqualSpace(R21, 0.0) && tol.EqualSpace(R22, 1.0) && tol.EqualSpace(R23, 0.0) &&
                          tol.EqualSpace(R31, 0.0) && tol.EqualSpace(R32, 0.0) && tol.EqualSpace(R33, 1.0);
    const bool moves = !tol.EqualSpace(T1, 0.0) || !tol.EqualSpace(T2, 0.0) || !tol.EqualSpace(T3, 0.0);
    if (identity) return moves ? 1 : 0;
    return moves ? 3 : 2;
}

// Returns 1 for a mirrored frame. The determinant must be near -1, so a mirror that also scales by
// 2, with determinant -8, gives 0 under a small tolerance.
int MatrixT::Handedness() const { return CurrentToleranceSet().EqualSpace(RotationDeterminant(), -1.0) ? 1 : 0; }

void MatrixT::Dump() const {
    DebugPrintf("\n MatrixT:\n");
    DebugPrintf("R11=%e  R12=%e  R13=%e\n", R11, R12, R13);
    DebugPrintf("R21=%e  R22=%e  R23=%e\n", R21, R22, R23);
    DebugPrintf("R31=%e  R32=%e  R33=%e\n", R31, R32, R33);
    DebugPrintf("T1 =%e  T2 =%e  T3 =%e\n", T1, T2, T3);
}
