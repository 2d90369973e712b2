// Tolerant tests, lengths, products and angles of 3D vectors.
#include "lib/geometry/Vector3d.h"

#include <cmath>

#include "lib/geometry/DebugFile.h"
#include "lib/geometry/GlobalTolerance.h"

// Supplies the 3D comparisons, scaling and angle measures, built on the inline products and
// Normalize of the class. Equality rejects zero vectors first, and the relation tests do the same
// before they compare. Parallel and perpendicular tests use unit copies, while the opposite test
// keeps the lengths.
bool Vector3d::operator==(const Vector3d& v) const {
    if (IsZero() || v.IsZero()) return false;
    return NearlyEqual(x_, v.x_, GlobalCoordTolerance) && NearlyEqual(y_, v.y_, GlobalCoordTolerance) &&
           NearlyEqual(z_, v.z_, GlobalCoordTolerance);
}

int Vector3d::IsZero() const {
    return NearlyEqual(x_, 0.0, GlobalCoordTolerance) && NearlyEqual(y_, 0.0, GlobalCoordTolerance) &&
           NearlyEqual(z_, 0.0, GlobalCoordTolerance);
}

int Vector3d::IsUnit() const { return NearlyEqual(LengthSquared(), 1.0, GlobalCoordToleranceSq); }


Vector3d& Vector3d::SetLength(double l) {
    const double len = Length();
    // Without a length there is no direction to scale, and the division below would fail to give a
    // finite factor.
    if (len == 0.0) return *this;
    const double f = l / len;
    Set(x_ * f, y_ * f, z_ * f);
    return *this;
}


void Vector3d::Print() const { DebugPrintf("  X %lf  Y %lf  Z %lf\n", x_, y_, z_); }

void Vector3d::Scaled(const Vector3d& v, double s, Vector3d* result) {
    if (result) *result = v * s;
}


double CrossLength3d(const RealTriple& a, const RealTriple& b) { return Cross3d(a, b).Length(); }

double CosAngle3d(const Vector3d& a, const Vector3d& b) { return Dot3d(Unit3d(a), Unit3d(b)); }

double Angle3d(const Vector3d& a, const Vector3d& b) {
    const double lengths = a.Length() * b.Length();
    if (lengths == 0.0) return 0.0;
    // The cross length cannot be negative, so the angle has no sign and swapping a and b does not
    // change it. For (1, 0, 0) and (0, 3, 0) the sine is 3 / 3 = 1 and the cosine 0, giving pi/2.
    return std::atan2(CrossLength3d(a, b) / lengths, CosAngle3d(a, b));
}

int AreParallel3d(const Vector3d& a, const Vector3d& b) {
    if (a.IsZero() || b.IsZero()) return 0;
    const Vector3d ua = Unit3d(a);
    const Vector3d ub = Unit3d(b);
    // Either sense counts: (2, 0, 0) and (-5, 0, 0) are parallel.
    return (ua == ub || ua == -ub) ? 1 : 0;
}

int AreOpposite3d(const Vector3d& a, const Vector3d& b) {
    if (a.IsZero() || b.IsZero()) return 0;
    return a == -b ? 1 : 0;
}

int ArePerpendicular3d(const Vector3d& a, const Vector3d& b) {
    if (a.IsZero() || b.IsZero()) return 0;
    return NearlyEqual(Dot3d(Unit3d(a), Unit3d(b)), 0.0, GlobalCoordTolerance);
}
