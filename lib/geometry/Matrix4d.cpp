// Products, application in column and row form, and the rotation,
// translation and perspective builders of 4 x 4 matrices.
#include "lib/geometry/Matrix4d.h"

#include <cmath>
#include <utility>

#include "lib/geometry/GlobalTolerance.h"
#include "platform/core/Assert.h"

// Implements 4 x 4 homogeneous transforms on sixteen doubles. The builders start from the identity
// made here and overwrite just the entries they need, so a default matrix must stay the identity.
// The mutating members get a matrix from the matching free function and multiply it on: RotateXYZ
// and Perspective on the right, the axis rotations, the RotateBetween pair and Translate on the
// left. Points, directions and quads are then mapped in column form by the members or in row form
// by the free functions, so a matrix laid out for one form must be transposed for the other.
Matrix4d::Matrix4d() : m_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

// Row-major lookup: (2, 3) reads m_[4 * 2 + 3], which is m_[11]. Row and column are checked
// separately because (0, 5) would give offset 5, inside the array but belonging to entry (1, 1).
double Matrix4d::Get(int r, int c) const {
    PLAT_ASSERT_MSG(r >= 0 && r < 4 && c >= 0 && c < 4, "Matrix4d index out of range");
    return m_[4 * r + c];
}

void Matrix4d::Set(int r, int c, double value) {
    PLAT_ASSERT_MSG(r >= 0 && r < 4 && c >= 0 && c < 4, "Matrix4d index out of range");
    m_[4 * r + c] = value;
}

// Entry (3, c) keeps its old value.
void Matrix4d::SetColumn(int c, const Vector3d& v) {
    Set(0, c, v.x());
    Set(1, c, v.y());
    Set(2, c, v.z());
}

void Matrix4d::SetColumn4(int c, const RealQuad& q) {
    double v[4];
    q.Get(&v[0], &v[1], &v[2], &v[3]);
    for (int r = 0; r < 4; ++r) Set(r, c, v[r]);
}

// Entry (r, 3) keeps its old value, so a translation already held in that row survives.
void Matrix4d::SetRow(int r, const Vector3d& v) {
    Set(r, 0, v.x());
    Set(r, 1, v.y());
    Set(r, 2, v.z());
}

void Matrix4d::SetRowFromQuad(int r, const RealQuad& q) {
    double v[4];
    q.Get(&v[0], &v[1], &v[2], &v[3]);
    for (int c = 0; c < 4; ++c) Set(r, c, v[c]);
}

void Matrix4d::GetRow4(int r, double* c0, double* c1, double* c2, double* c3) const {
    PLAT_ASSERT_MSG(r >= 0 && r < 4, "Matrix4d row out of range");
    if (c0) *c0 = m_[4 * r];
    if (c1) *c1 = m_[4 * r + 1];
    if (c2) *c2 = m_[4 * r + 2];
    if (c3) *c3 = m_[4 * r + 3];
}

double Matrix4d::Trace() const { return m_[0] + m_[5] + m_[10] + m_[15]; }

// Starting at c = r + 1 swaps each pair across the diagonal once. A loop over all columns would
// swap each pair twice and leave the matrix as it was.
void Matrix4d::Transpose() {
    for (int r = 0; r < 4; ++r) {
        for (int c = r + 1; c < 4; ++c) std::swap(m_[4 * r + c], m_[4 * c + r]);
    }
}

Matrix4d Matrix4d::operator+(const Matrix4d& m) const {
    Matrix4d r;
    for (int i = 0; i < 16; ++i) r.m_[i] = m_[i] + m.m_[i];
    return r;
}

Matrix4d Matrix4d::operator-(const Matrix4d& m) const {
    Matrix4d r;
    for (int i = 0; i < 16; ++i) r.m_[i] = m_[i] - m.m_[i];
    return r;
}

// The product goes into a separate matrix because the entries of both operands are still needed
// while it is filled. This also lets operator*= take the matrix itself as its argument.
Matrix4d Matrix4d::operator*(const Matrix4d& m) const {
    Matrix4d r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += m_[4 * i + k] * m.m_[4 * k + j];
            r.m_[4 * i + j] = sum;
        }
    }
    return r;
}

Matrix4d Matrix4d::operator*(double s) const {
    Matrix4d r;
    for (int i = 0; i < 16; ++i) r.m_[i] = m_[i] * s;
    return r;
}

Matrix4d& Matrix4d::operator*=(const Matrix4d& m) {
    *this = *this * m;
    return *this;
}

// Takes the fourth coordinate of p as 1 and skips row 3, so no w is formed and nothing is divided.
// A matrix with a perspective part needs one of the quad functions instead.
Point3d Matrix4d::TransformPoint(const Point3d& p) const {
    const double* m = m_;
    return {m[0] * p.x() + m[1] * p.y() + m[2] * p.z() + m[3], m[4] * p.x() + m[5] * p.y() + m[6] * p.z() + m[7],
            m[8] * p.x() + m[9] * p.y() + m[10] * p.z() + m[11]};
}

Vector3d Matrix4d::TransformDirection(const Vector3d& v) const {
    const double* m = m_;
    return {m[0] * v.x() + m[1] * v.y() + m[2] * v.z(), m[4] * v.x() + m[5] * v.y() + m[6] * v.z(),
            m[8] * v.x() + m[9] * v.y() + m[10] * v.z()};
}

RealQuad Matrix4d::TransformQuad(const RealQuad& q) const {
    double v[4];
    q.Get(&v[0], &v[1], &v[2], &v[3]);
    double r[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = m_[4 * i] * v[0] + m_[4 * i + 1] * v[1] + m_[4 * i + 2] * v[2] + m_[4 * i + 3] * v[3];
    }
    return {r[0], r[1], r[2], r[3]};
}

Matrix4d& Matrix4d::RotateXYZ(double ax, double ay, double az) {
    *this = *this * RotationXYZ4d(ax, ay, az);
    return *this;
}

// Multiplying on the right makes the perspective the last step in row form: p (this P) = (p this)
// P.
Matrix4d& Matrix4d::Perspective(double d) {
    *this = *this * Perspective4d(d);
    return *this;
}

Matrix4d& Matrix4d::RotateAxis(double angle, Vector3d& a) {
    *this = RotationAxis4d(angle, a) * *this;
    return *this;
}

Matrix4d& Matrix4d::RotateAxisAt(const Point3d& p, double angle, Vector3d& a) {
    *this = RotationAxisAt4d(p, angle, a) * *this;
    return *this;
}

Matrix4d& Matrix4d::RotateBetween(const Vector3d& a, const Vector3d& b) {
    *this = RotationBetween4d(a, b) * *this;
    return *this;
}

Matrix4d& Matrix4d::RotateBetweenAt(const Point3d& p, const Vector3d& a, const Vector3d& b) {
    *this = RotationBetweenAt4d(p, a, b) * *this;
    return *this;
}

Matrix4d& Matrix4d::Translate(const Vector3d& v) {
    *this = Translation4d(v) * *this;
    return *this;
}

Matrix4d Transpose4d(const Matrix4d& m) {
    Matrix4d t = m;
    t.Transpose();
    return t;
}

// Reads the translation from row 3, whereas Translation4d puts it in column 3, so a matrix from
// that builder must pass through Transpose4d before it moves a point here. Column 3 is not read.
Point3d TransformPointRow4d(const Point3d& p, const Matrix4d& m) {
    double r[3];
    for (int c = 0; c < 3; ++c) {
        r[c] = p.x() * m.Get(0, c) + p.y() * m.Get(1, c) + p.z() * m.Get(2, c) + m.Get(3, c);
    }
    return {r[0], r[1], r[2]};
}

Vector3d TransformVectorRow4d(const Vector3d& v, const Matrix4d& m) {
    double r[3];
    for (int c = 0; c < 3; ++c) r[c] = v.x() * m.Get(0, c) + v.y() * m.Get(1, c) + v.z() * m.Get(2, c);
    return {r[0], r[1], r[2]};
}

// Also forms w, which a perspective needs: with Perspective4d(2) the quad (3, 4, 0.5, 1) becomes
// (6, 8, 0, 0.5), and dividing by w gives x = 12, y = 16. That division is left to the caller.
RealQuad TransformQuad4d(const RealQuad& q, const Matrix4d& m) {
    double v[4];
    q.Get(&v[0], &v[1], &v[2], &v[3]);
    double r[4];
    for (int c = 0; c < 4; ++c) {
        r[c] = v[0] * m.Get(0, c) + v[1] * m.Get(1, c) + v[2] * m.Get(2, c) + v[3] * m.Get(3, c);
    }
    return {r[0], r[1], r[2], r[3]};
}

// The row function returns a finished point before the assignment, so p can be both source and
// target.
void TransformPointInPlace4d(Point3d& p, const Matrix4d& m) { p = TransformPointRow4d(p, m); }
void TransformVectorInPlace4d(Vector3d& v, const Matrix4d& m) { v = TransformVectorRow4d(v, m); }

Matrix4d Translation4d(const Vector3d& v) {
    Matrix4d m;
    m.Set(0, 3, v.x());
    m.Set(1, 3, v.y());
    m.Set(2, 3, v.z());
    return m;
}

namespace {

// Row 3 and column 3 stay those of the identity, so the result neither moves nor projects.
Matrix4d Upper3x3(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
                  double m22) {
    Matrix4d m;
    const double v[9] = {m00, m01, m02, m10, m11, m12, m20, m21, m22};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m.Set(r, c, v[3 * r + c]);
    }
    return m;
}

}  // namespace

// Angles are in radians. Each factor is appended on the right, so in column form the z turn
// reaches a point first and the x turn last. Skipping an angle near 0 keeps tiny sines out of the
// entries.
Matrix4d RotationXYZ4d(double ax, double ay, double az) {
    Matrix4d r;
    if (!NearlyEqual(ax, 0.0, GlobalAngleTolerance)) {
        const double c = std::cos(ax), s = std::sin(ax);
        r = r * Upper3x3(1, 0, 0, 0, c, -s, 0, s, c);
    }
    if (!NearlyEqual(ay, 0.0, GlobalAngleTolerance)) {
        const double c = std::cos(ay), s = std::sin(ay);
        r = r * Upper3x3(c, 0, -s, 0, 1, 0, s, 0, c);
    }
    if (!NearlyEqual(az, 0.0, GlobalAngleTolerance)) {
        const double c = std::cos(az), s = std::sin(az);
        r = r * Upper3x3(c, -s, 0, s, c, 0, 0, 0, 1);
    }
    return r;
}

// Expects c and s of one and the same angle; the code does not check that their squares add up to
// 1. The axis is normalised just before the matrix is built, so after either early return the
// caller's vector keeps its length.
Matrix4d RotationCosSin4d(double c, double s, Vector3d& a) {
    // A sine of 0 is no turn or a half turn. The half turn used to come out as
    // the identity, so a view turned by pi did not move; it is built here.
    // No turn only at a cosine of exactly 1 (or a sine of exactly 0 on the
    // near side): a bend a twentieth of a degree off its nominal angle still
    // turns its flange by that rest.
    if (c > 0.0 && (c == 1.0 || s == 0.0)) return Matrix4d();
    if (a.LengthSquared() == 0.0) return Matrix4d();
    a.Normalize();
    const double x = a.x(), y = a.y(), z = a.z();
    const double t = 1.0 - c;
    // Each diagonal entry equals c + t times the squared axis component. For a half turn about z,
    // c = -1, s = 0 and t = 2 give the diagonal (-1, -1, 1).
    return Upper3x3(x * x + (1 - x * x) * c, x * y * t - z * s, x * z * t + y * s,  //
                    x * y * t + z * s, y * y + (1 - y * y) * c, y * z * t - x * s,  //
                    x * z * t - y * s, y * z * t + x * s, z * z + (1 - z * z) * c);
}

Matrix4d RotationAxis4d(double angle, Vector3d& a) { return RotationCosSin4d(std::cos(angle), std::sin(angle), a); }

// Read from the right: p is moved to the origin, the turn is made there, and the result is moved
// back, so p itself stays fixed.
Matrix4d RotationAxisAt4d(const Point3d& p, double angle, Vector3d& a) {
    const Vector3d v(p.x(), p.y(), p.z());
    return Translation4d(v) * RotationAxis4d(angle, a) * Translation4d(-v);
}

Matrix4d RotationBetween4d(const Vector3d& a, const Vector3d& b) {
    const double lengths = a.Length() * b.Length();
    // Also protects the division by lengths below.
    if (lengths == 0.0) return Matrix4d();
    const double c = CosAngle3d(a, b);
    Vector3d axis = Cross3d(a, b);
    // The length of the cross product is the product of both lengths times the sine. The sine is
    // therefore never negative, and the sense of the turn lies in the axis. It must be taken
    // before the axis is replaced below.
    const double s = axis.Length() / lengths;
    if (NearlyEqual(s, 0.0, GlobalCoordTolerance) && c < 0.0) {
        // Opposite directions have no cross product: any axis perpendicular
        // to a gives the half turn; take the one off the axis a leans least on.
        const double ax = std::fabs(a.x()), ay = std::fabs(a.y()), az = std::fabs(a.z());
        // For a = (0, 0, 5) the x component is the smallest, so e = (1, 0, 0) and the axis becomes
        // (0, 5, 0). The smallest component of a non-zero vector cannot be its only one, so e is
        // never parallel to a.
        const Vector3d e =
            (ax <= ay && ax <= az) ? Vector3d(1, 0, 0) : (ay <= az ? Vector3d(0, 1, 0) : Vector3d(0, 0, 1));
        axis = Cross3d(a, e);
    }
    return RotationCosSin4d(c, s, axis);
}

Matrix4d RotationBetweenAt4d(const Point3d& p, const Vector3d& a, const Vector3d& b) {
    const Vector3d v(p.x(), p.y(), p.z());
    return Translation4d(v) * RotationBetween4d(a, b) * Translation4d(-v);
}

// At z = 1 the row-form w' is 0, so such a point has no finite image after division.
Matrix4d Perspective4d(double d) {
    Matrix4d m;
    m.Set(0, 0, d);
    m.Set(1, 1, d);
    m.Set(2, 2, 0);
    m.Set(2, 3, -1);
    return m;
}
