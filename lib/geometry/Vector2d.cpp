// Lengths, unit forms and angles of 2D vectors.
#include "lib/geometry/Vector2d.h"

#include <cmath>

#include "lib/geometry/GlobalTolerance.h"

// Measures, rescales and compares 2D vectors. The angle and direction tests work on unit copies
// made by Unit2d, so length does not affect them, while == and AreOpposite2d compare the
// components as they are. Zero vectors are caught before any division.
double Vector2d::Length() const { return std::sqrt(LengthSquared()); }

Vector2d& Vector2d::SetLength(double l) {
    const double len = Length();
    if (len == 0.0) return *this;
    // Setting (3, 4) to length 10 gives a factor of 2 and so (6, 8).
    const double f = l / len;
    Set(x_ * f, y_ * f);
    return *this;
}

Vector2d& Vector2d::Normalize() {
    if (NearlyEqual(LengthSquared(), 1.0, GlobalCoordToleranceSq)) return *this;
    const double len = Length();
    if (len == 0.0) return *this;
    Set(x_ / len, y_ / len);
    return *this;
}

int Vector2d::IsZero() const {
    return NearlyEqual(x_, 0.0, GlobalCoordTolerance) && NearlyEqual(y_, 0.0, GlobalCoordTolerance);
}

bool Vector2d::operator==(const Vector2d& v) const {
    if (IsZero() || v.IsZero()) return false;
    return NearlyEqual(x_, v.x_, GlobalCoordTolerance) && NearlyEqual(y_, v.y_, GlobalCoordTolerance);
}

int Vector2d::IsUnit() const { return NearlyEqual(LengthSquared(), 1.0, GlobalCoordToleranceSq); }

void Vector2d::Scaled(const Vector2d& v, double s, Vector2d* result) {
    if (result) *result = v * s;
}

Vector2d Unit2d(const Vector2d& v) {
    Vector2d u = v;
    u.Normalize();
    return u;
}

double CosAngle2d(const Vector2d& a, const Vector2d& b) { return Dot2d(Unit2d(a), Unit2d(b)); }

double SinAngle2d(const Vector2d& a, const Vector2d& b) {
    const double lengths = a.Length() * b.Length();
    if (lengths == 0.0) return 0.0;
    // The cross product over both lengths: (1, 0) and (0, 2) give 2 / 2 = 1.
    return (a.x() * b.y() - a.y() * b.x()) / lengths;
}

// Sine and cosine together tell all four quadrants apart, which either one alone could not.
double Angle2d(const Vector2d& a, const Vector2d& b) { return std::atan2(SinAngle2d(a, b), CosAngle2d(a, b)); }

int IsParallel2d(const Vector2d& a, const Vector2d& b) {
    // Normalize leaves only an exactly zero length alone, so without this test a vector within
    // tolerance of zero would be blown up to unit length and compared.
    if (a.IsZero() || b.IsZero()) return 0;
    const Vector2d ua = Unit2d(a);
    const Vector2d ub = Unit2d(b);
    return (ua == ub || ua == -ub) ? 1 : 0;
}

int AreOpposite2d(const Vector2d& a, const Vector2d& b) {
    if (a.IsZero() || b.IsZero()) return 0;
    return a == -b ? 1 : 0;
}

int ArePerpendicular2d(const Vector2d& a, const Vector2d& b) {
    if (a.IsZero() || b.IsZero()) return 0;
    return NearlyEqual(Dot2d(Unit2d(a), Unit2d(b)), 0.0, GlobalCoordTolerance);
}
