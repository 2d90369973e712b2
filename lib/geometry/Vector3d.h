// Vector3d: a 3D vector with tolerant equality (a zero vector equals nothing),
// length, unit form, products and angles.
#pragma once

#include <cmath>

#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/RealTriple.h"
#include "lib/geometry/Vector2d.h"

class Vector3d : public RealTriple {
public:
    Vector3d() = default;
    Vector3d(double x, double y, double z) : RealTriple(x, y, z) {}
    Vector3d(const Point2d& p) : RealTriple(p.x(), p.y(), 0.0) {}
    Vector3d(const Vector2d& v) : RealTriple(v.x(), v.y(), 0.0) {}

    operator Vector2d() const { return {x_, y_}; }

    // Assignment from a 3D value copies x, y, z; from a 2D value it sets z = 0.
    Vector3d operator=(const RealTriple& t) {
        Set(t.x(), t.y(), t.z());
        return *this;
    }
    Vector3d operator=(const RealPair& p) {
        Set(p.x(), p.y(), 0.0);
        return *this;
    }

    Vector3d operator+(const Vector3d& v) const { return {x_ + v.x_, y_ + v.y_, z_ + v.z_}; }
    Vector3d operator-(const Vector3d& v) const { return {x_ - v.x_, y_ - v.y_, z_ - v.z_}; }
    Vector3d& operator+=(const Vector3d& v) {
        Set(x_ + v.x_, y_ + v.y_, z_ + v.z_);
        return *this;
    }
    Vector3d& operator-=(const Vector3d& v) {
        Set(x_ - v.x_, y_ - v.y_, z_ - v.z_);
        return *this;
    }

    Vector3d operator*(double s) const { return {x_ * s, y_ * s, z_ * s}; }
    Vector3d operator/(double s) const { return {x_ / s, y_ / s, z_ / s}; }
    Vector3d operator+(double s) const { return {x_ + s, y_ + s, z_ + s}; }
    Vector3d operator-(double s) const { return {x_ - s, y_ - s, z_ - s}; }
    Vector3d& operator*=(double s) {
        Set(x_ * s, y_ * s, z_ * s);
        return *this;
    }
    Vector3d& operator/=(double s) {
        Set(x_ / s, y_ / s, z_ / s);
        return *this;
    }
    Vector3d& operator+=(double s) {
        Set(x_ + s, y_ + s, z_ + s);
        return *this;
    }
    Vector3d& operator-=(double s) {
        Set(x_ - s, y_ - s, z_ - s);
        return *this;
    }
    Vector3d operator-() const { return {-x_, -y_, -z_}; }

    // Each component within GlobalCoordTolerance (strict) and neither vector
    // zero: a zero vector equals no vector, not even another zero vector.
    bool operator==(const Vector3d& v) const;
    bool operator!=(const Vector3d& v) const { return !(*this == v); }

    int IsZero() const;
    // Squared length 1 within GlobalCoordToleranceSq.
    int IsUnit() const;
    double Length() const { return std::sqrt(LengthSquared()); }
    double LengthSquared() const { return x_ * x_ + y_ * y_ + z_ * z_; }
    // Multiplies by l / Length(); a zero vector stays zero.
    Vector3d& SetLength(double l);
    // As Vector2d::Normalize: kept bit for bit when already unit within the
    // squared tolerance; a zero vector stays zero.
    Vector3d& Normalize() {
        if (NearlyEqual(LengthSquared(), 1.0, GlobalCoordToleranceSq)) return *this;
        const double len = Length();
        if (len == 0.0) return *this;
        Set(x_ / len, y_ / len, z_ / len);
        return *this;
    }

    // "  X %lf  Y %lf  Z %lf\n" to the debug file.
    void Print() const;

    static void Scaled(const Vector3d& v, double s, Vector3d* result);
};

inline Vector3d operator*(double s, const Vector3d& v) { return v * s; }

inline Vector3d Unit3d(const Vector3d& v) {
    Vector3d u = v;
    u.Normalize();
    return u;
}
inline Vector3d Cross3d(const RealTriple& a, const RealTriple& b) {
    return {a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x()};
}
double CrossLength3d(const RealTriple& a, const RealTriple& b);
// Dot product of the unit vectors (0 when either is zero).
double CosAngle3d(const Vector3d& a, const Vector3d& b);
// Unsigned angle between a and b in [0, pi] (0 when either is zero).
double Angle3d(const Vector3d& a, const Vector3d& b);
// Neither zero, and the unit vectors equal or opposite (tolerant ==).
int AreParallel3d(const Vector3d& a, const Vector3d& b);
// Neither zero, and a == -b: the lengths must agree too.
int AreOpposite3d(const Vector3d& a, const Vector3d& b);
// Neither zero, and the cosine 0 within GlobalCoordTolerance.
int ArePerpendicular3d(const Vector3d& a, const Vector3d& b);
