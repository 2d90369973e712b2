// Point3d: a 3D point compared componentwise within GlobalCoordTolerance.
#pragma once

#include <cmath>

#include "lib/geometry/Point2d.h"
#include "lib/geometry/RealTriple.h"
#include "lib/geometry/Vector3d.h"

class Point3d : public RealTriple {
public:
    Point3d() = default;
    Point3d(double x, double y, double z) : RealTriple(x, y, z) {}
    Point3d(const Point2d& p) : RealTriple(p.x(), p.y(), 0.0) {}
    Point3d(const Vector3d& v) : RealTriple(v.x(), v.y(), v.z()) {}

    operator Point2d() const { return {x_, y_}; }
    operator Vector3d() const { return {x_, y_, z_}; }

    // Assignment from a 3D value copies x, y, z; from a 2D value it sets z = 0.
    Point3d operator=(const RealTriple& t) {
        Set(t.x(), t.y(), t.z());
        return *this;
    }
    Point3d operator=(const RealPair& p) {
        Set(p.x(), p.y(), 0.0);
        return *this;
    }

    // The difference of two points is a point; callers wanting a vector convert it.
    Point3d operator+(const Vector3d& v) const { return {x_ + v.x(), y_ + v.y(), z_ + v.z()}; }
    Point3d operator-(const Vector3d& v) const { return {x_ - v.x(), y_ - v.y(), z_ - v.z()}; }
    Point3d operator+(const Point3d& p) const { return {x_ + p.x_, y_ + p.y_, z_ + p.z_}; }
    Point3d operator-(const Point3d& p) const { return {x_ - p.x_, y_ - p.y_, z_ - p.z_}; }
    Point3d& operator+=(const Vector3d& v) {
        Set(x_ + v.x(), y_ + v.y(), z_ + v.z());
        return *this;
    }
    Point3d& operator-=(const Vector3d& v) {
        Set(x_ - v.x(), y_ - v.y(), z_ - v.z());
        return *this;
    }
    Point3d& operator+=(const Point3d& p) {
        Set(x_ + p.x_, y_ + p.y_, z_ + p.z_);
        return *this;
    }
    Point3d& operator-=(const Point3d& p) {
        Set(x_ - p.x_, y_ - p.y_, z_ - p.z_);
        return *this;
    }

    Point3d operator*(double s) const { return {x_ * s, y_ * s, z_ * s}; }
    Point3d operator/(double s) const { return {x_ / s, y_ / s, z_ / s}; }
    Point3d operator+(double s) const { return {x_ + s, y_ + s, z_ + s}; }
    Point3d operator-(double s) const { return {x_ - s, y_ - s, z_ - s}; }
    Point3d& operator*=(double s) {
        Set(x_ * s, y_ * s, z_ * s);
        return *this;
    }
    Point3d& operator/=(double s) {
        Set(x_ / s, y_ / s, z_ / s);
        return *this;
    }
    Point3d& operator+=(double s) {
        Set(x_ + s, y_ + s, z_ + s);
        return *this;
    }
    Point3d& operator-=(double s) {
        Set(x_ - s, y_ - s, z_ - s);
        return *this;
    }
    Point3d operator-() const { return {-x_, -y_, -z_}; }

    // Componentwise and strict against GlobalCoordTolerance.
    bool operator==(const Point3d& p) const;
    bool operator!=(const Point3d& p) const;

    // " X  %lf   Y  %lf   Z  %lf\n" to the debug file.
    void Print() const;

    static void Scaled(const Point3d& p, double s, Point3d* result);
};

// Inline: the searches measure point distances in their innermost loops.
inline double DistanceSquared3d(const Point3d& a, const Point3d& b) {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double dz = b.z() - a.z();
    return dx * dx + dy * dy + dz * dz;
}

inline double Distance3d(const Point3d& a, const Point3d& b) { return std::sqrt(DistanceSquared3d(a, b)); }
