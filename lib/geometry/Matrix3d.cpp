// Products, 2D transforms and rotations of 3 x 3 matrices.
#include "lib/geometry/Matrix3d.h"

#include <cmath>

#include "lib/geometry/GlobalTolerance.h"
#include "platform/core/Assert.h"

// Holds nine values row by row and treats vectors as columns, so in a product the right-hand
// matrix acts first. For 2D work the third column carries the translation. The changing methods
// differ in side: Translate and the two About rotations multiply from the left and act after what
// the matrix already does, while the other rotations multiply from the right and act before it.
// Mixing them up changes the result, so the order of calls matters.
Matrix3d::Matrix3d() : m_{1, 0, 0, 0, 1, 0, 0, 0, 1} {}

Matrix3d::Matrix3d(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
                   double m22)
    : m_{m00, m01, m02, m10, m11, m12, m20, m21, m22} {}

double Matrix3d::Get(int r, int c) const {
    PLAT_ASSERT_MSG(r >= 0 && r < 3 && c >= 0 && c < 3, "Matrix3d index out of range");
    return m_[3 * r + c];
}

void Matrix3d::Set(int r, int c, double value) {
    PLAT_ASSERT_MSG(r >= 0 && r < 3 && c >= 0 && c < 3, "Matrix3d index out of range");
    m_[3 * r + c] = value;
}

void Matrix3d::SetRow(int r, const Vector3d& v) {
    Set(r, 0, v.x());
    Set(r, 1, v.y());
    Set(r, 2, v.z());
}

void Matrix3d::SetColumn(int c, const Vector3d& v) {
    Set(0, c, v.x());
    Set(1, c, v.y());
    Set(2, c, v.z());
}

double Matrix3d::Determinant() const {
    const double* m = m_;
    // Expansion along the first column.
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[3] * (m[1] * m[8] - m[2] * m[7]) + m[6] * (m[1] * m[5] - m[2] * m[4]);
}

double Matrix3d::Trace() const { return m_[0] + m_[4] + m_[8]; }

void Matrix3d::Transpose() {
    std::swap(m_[1], m_[3]);
    std::swap(m_[2], m_[6]);
    std::swap(m_[5], m_[7]);
}

Matrix3d Matrix3d::operator+(const Matrix3d& m) const {
    Matrix3d r;
    for (int i = 0; i < 9; ++i) r.m_[i] = m_[i] + m.m_[i];
    return r;
}

Matrix3d Matrix3d::operator-(const Matrix3d& m) const {
    Matrix3d r;
    for (int i = 0; i < 9; ++i) r.m_[i] = m_[i] - m.m_[i];
    return r;
}

Matrix3d Matrix3d::operator*(const Matrix3d& m) const {
    Matrix3d r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m_[3 * i + j] = m_[3 * i] * m.m_[j] + m_[3 * i + 1] * m.m_[3 + j] + m_[3 * i + 2] * m.m_[6 + j];
        }
    }
    return r;
}

Matrix3d Matrix3d::operator*(double s) const {
    Matrix3d r;
    for (int i = 0; i < 9; ++i) r.m_[i] = m_[i] * s;
    return r;
}

// The product is built in a separate matrix before the assignment, so multiplying a matrix by
// itself works.
Matrix3d& Matrix3d::operator*=(const Matrix3d& m) {
    *this = *this * m;
    return *this;
}

Point2d Matrix3d::TransformPoint2d(const Point2d& p) const {
    // The point counts as (x, y, 1), which is what brings in the third column; the third row is
    // not used.
    return {m_[0] * p.x() + m_[1] * p.y() + m_[2], m_[3] * p.x() + m_[4] * p.y() + m_[5]};
}

Vector2d Matrix3d::TransformVector2d(const Vector2d& v) const {
    // A direction has no position, so the translation is left out.
    return {m_[0] * v.x() + m_[1] * v.y(), m_[3] * v.x() + m_[4] * v.y()};
}

Vector3d Matrix3d::TransformVector3d(const Vector3d& v) const {
    return {m_[0] * v.x() + m_[1] * v.y() + m_[2] * v.z(), m_[3] * v.x() + m_[4] * v.y() + m_[5] * v.z(),
            m_[6] * v.x() + m_[7] * v.y() + m_[8] * v.z()};
}

Frame2d Matrix3d::TransformFrame2d(const Frame2d& f) const {
    return Frame2d(TransformPoint2d(f.Origin()), TransformVector2d(f.Direction()));
}

Matrix3d& Matrix3d::Translate(const Vector2d& v) {
    *this = Translation2d(v) * *this;
    return *this;
}

Matrix3d& Matrix3d::TranslatePoint(const Point2d& p) { return Translate(Vector2d(p.x(), p.y())); }

namespace {

// No turn only at a cosine of exactly 1 or a sine of exactly 0 on the near
// side. The coordinate tolerance is a length: on 1 - cos it would drop every
// turn below sqrt(2 tol) radians, 2.56 degrees at the application's 0.001,
// and place a slightly turned flange skewed or not at all.
bool NoTurn(double c, double s) { return c > 0.0 && (c == 1.0 || s == 0.0); }

// The matrix that RotateZ applies; the identity for no turn.
Matrix3d ZTurn(double angle) {
    // Applied to a column, a positive angle turns clockwise: at pi/2 the point (1,0) goes to
    // (0,-1).
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    if (NoTurn(c, s)) return Matrix3d();
    return Matrix3d(c, s, 0, -s, c, 0, 0, 0, 1);
}

// The turn from direction a to direction b; the identity when they agree.
Matrix3d TurnBetween(const Vector2d& a, const Vector2d& b) {
    const double c = CosAngle2d(a, b);
    const double s = SinAngle2d(a, b);
    if (NoTurn(c, s)) return Matrix3d();
    // The sine has the opposite signs to ZTurn. With b a quarter turn counterclockwise from a, c
    // is 0 and s is 1, and (1,0) goes to (0,1).
    return Matrix3d(c, -s, 0, s, c, 0, 0, 0, 1);
}

}  // namespace

// The turn comes before the existing transform. On a translation by (5,0), an angle of pi/2 takes
// (1,0) to (0,-1) and then to (5,-1).
Matrix3d& Matrix3d::RotateZ(double angle) {
    if (NoTurn(std::cos(angle), std::sin(angle))) return *this;
    *this = *this * ZTurn(angle);
    return *this;
}

// Read the product from right to left: the existing transform, p moved to the origin, the turn,
// and the move back. The added step therefore leaves p where it is.
Matrix3d& Matrix3d::RotateAbout(const Point2d& p, double angle) {
    const Vector2d v(p.x(), p.y());
    *this = Translation2d(v) * ZTurn(angle) * Translation2d(-v) * *this;
    return *this;
}

Matrix3d& Matrix3d::RotateBetween(const Vector2d& a, const Vector2d& b) {
    if (NoTurn(CosAngle2d(a, b), SinAngle2d(a, b))) return *this;
    *this = *this * TurnBetween(a, b);
    return *this;
}

// Same order as RotateAbout, so p is again the fixed point, given in coordinates after the
// existing transform.
Matrix3d& Matrix3d::RotateBetweenAbout(const Point2d& p, const Vector2d& a, const Vector2d& b) {
    const Vector2d v(p.x(), p.y());
    *this = Translation2d(v) * TurnBetween(a, b) * Translation2d(-v) * *this;
    return *this;
}

Matrix3d& Matrix3d::RotateXYZ(double ax, double ay, double az) {
    // Collects the turns as X times Y times Z. On a column vector the z turn thus acts first, on a
    // row vector the x turn.
    Matrix3d r;
    if (ax != 0.0) {
        const double c = std::cos(ax), s = std::sin(ax);
        r = r * Matrix3d(1, 0, 0, 0, c, s, 0, -s, c);
    }
    if (ay != 0.0) {
        const double c = std::cos(ay), s = std::sin(ay);
        r = r * Matrix3d(c, 0, s, 0, 1, 0, -s, 0, c);
    }
    if (az != 0.0) {
        const double c = std::cos(az), s = std::sin(az);
        r = r * Matrix3d(c, s, 0, -s, c, 0, 0, 0, 1);
    }
    *this = *this * r;
    return *this;
}

Matrix3d& Matrix3d::RotateAxis(double angle, const Vector3d& a) {
    const Matrix3d k(0, a.z(), -a.y(), -a.z(), 0, a.x(), a.y(), -a.x(), 0);
    // Rodrigues' formula, which holds only for an axis of length 1. For the axis (0,0,1) it gives
    // the same matrix as ZTurn.
    const Matrix3d r = Matrix3d() + k * std::sin(angle) + (k * k) * (1.0 - std::cos(angle));
    *this = *this * r;
    return *this;
}

// The vector stands on the left as a row, which equals using the transposed matrix; for a pure
// rotation that is the inverse of TransformVector3d.
Vector3d RowTimesMatrix3d(const Vector3d& v, const Matrix3d& m) {
    return {v.x() * m.Get(0, 0) + v.y() * m.Get(1, 0) + v.z() * m.Get(2, 0),
            v.x() * m.Get(0, 1) + v.y() * m.Get(1, 1) + v.z() * m.Get(2, 1),
            v.x() * m.Get(0, 2) + v.y() * m.Get(1, 2) + v.z() * m.Get(2, 2)};
}

Matrix3d ScaleMatrix3d(double s, const Matrix3d& m) { return m * s; }

Matrix3d Translation2d(const Vector2d& v) { return Matrix3d(1, 0, v.x(), 0, 1, v.y(), 0, 0, 1); }
