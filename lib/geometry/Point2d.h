// Point2d: a 2D point compared componentwise within GlobalCoordTolerance.
#pragma once

#include "lib/geometry/RealPair.h"
#include "lib/geometry/Vector2d.h"

// Gives a coordinate pair the arithmetic of a point, mixing freely with vectors through implicit
// conversions both ways. The binary operators return new values, while the compound ones change
// the point in place and return it for chaining. Equality is tolerant, but the arithmetic is exact
// apart from rounding.
class Point2d : public RealPair {
public:
    Point2d() = default;
    Point2d(double x, double y) : RealPair(x, y) {}
    Point2d(const Vector2d& v) : RealPair(v.x(), v.y()) {}

    // Lets a difference serve as a direction: (5, 4) - (2, 0) is the point (3, 4), which converts
    // to the vector (3, 4).
    operator Vector2d() const { return {x_, y_}; }

    // The difference of two points is a point; callers wanting a vector convert it.
    Point2d operator+(const Vector2d& v) const { return {x_ + v.x(), y_ + v.y()}; }
    Point2d operator-(const Vector2d& v) const { return {x_ - v.x(), y_ - v.y()}; }
    Point2d operator+(const Point2d& p) const { return {x_ + p.x_, y_ + p.y_}; }
    Point2d operator-(const Point2d& p) const { return {x_ - p.x_, y_ - p.y_}; }
    Point2d& operator+=(const Vector2d& v) {
        x_ = x_ + v.x();
        y_ = y_ + v.y();
        return *this;
    }
    Point2d& operator-=(const Vector2d& v) {
        x_ = x_ - v.x();
        y_ = y_ - v.y();
        return *this;
    }
    Point2d& operator+=(const Point2d& p) {
        x_ = x_ + p.x_;
        y_ = y_ + p.y_;
        return *this;
    }
    // Each coordinate reads only its own counterpart, so p -= p correctly gives (0, 0).
    Point2d& operator-=(const Point2d& p) {
        x_ = x_ - p.x_;
        y_ = y_ - p.y_;
        return *this;
    }

    Point2d operator*(double s) const { return {x_ * s, y_ * s}; }
    Point2d operator/(double s) const { return {x_ / s, y_ / s}; }
    // A scalar shifts both coordinates alike: (1, 2) + 3 is (4, 5).
    Point2d operator+(double s) const { return {x_ + s, y_ + s}; }
    Point2d operator-(double s) const { return {x_ - s, y_ - s}; }
    Point2d& operator*=(double s) {
        x_ = x_ * s;
        y_ = y_ * s;
        return *this;
    }
    Point2d& operator/=(double s) {
        x_ = x_ / s;
        y_ = y_ / s;
        return *this;
    }
    Point2d& operator+=(double s) {
        x_ = x_ + s;
        y_ = y_ + s;
        return *this;
    }
    Point2d& operator-=(double s) {
        x_ = x_ - s;
        y_ = y_ - s;
        return *this;
    }
    Point2d operator-() const { return {-x_, -y_}; }

    // Componentwise and strict: abs(dx) and abs(dy) both below GlobalCoordTolerance.
    bool operator==(const Point2d& p) const;
    bool operator!=(const Point2d& p) const;

    // Work on their two arguments only.
    static double Distance(const Point2d& a, const Point2d& b);
    // Saves the square root when distances are only compared; a limit must then be squared as
    // well.
    static double DistanceSquared(const Point2d& a, const Point2d& b);
};

double Distance2d(const Point2d& a, const Point2d& b);
double DistanceSquared2d(const Point2d& a, const Point2d& b);
