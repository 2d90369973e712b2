// Vector2d: a 2D vector with length, unit form and angles.
#pragma once

#include "lib/geometry/RealPair.h"

class Vector2d : public RealPair {
public:
    Vector2d() = default;
    Vector2d(double x, double y) : RealPair(x, y) {}

    Vector2d operator+(const Vector2d& v) const { return {x_ + v.x_, y_ + v.y_}; }
    Vector2d operator-(const Vector2d& v) const { return {x_ - v.x_, y_ - v.y_}; }
    Vector2d& operator+=(const Vector2d& v) {
        x_ = x_ + v.x_;
        y_ = y_ + v.y_;
        return *this;
    }
    Vector2d& operator-=(const Vector2d& v) {
        x_ = x_ - v.x_;
        y_ = y_ - v.y_;
        return *this;
    }

    Vector2d operator*(double s) const { return {x_ * s, y_ * s}; }
    Vector2d operator/(double s) const { return {x_ / s, y_ / s}; }
    // A scalar added to or subtracted from every component.
    Vector2d operator+(double s) const { return {x_ + s, y_ + s}; }
    Vector2d operator-(double s) const { return {x_ - s, y_ - s}; }
    Vector2d& operator*=(double s) {
        x_ = x_ * s;
        y_ = y_ * s;
        return *this;
    }
    Vector2d& operator/=(double s) {
        x_ = x_ / s;
        y_ = y_ / s;
        return *this;
    }
    Vector2d& operator+=(double s) {
        x_ = x_ + s;
        y_ = y_ + s;
        return *this;
    }
    Vector2d& operator-=(double s) {
        x_ = x_ - s;
        y_ = y_ - s;
        return *this;
    }
    Vector2d operator-() const { return {-x_, -y_}; }

    // Both components 0 within GlobalCoordTolerance (strict).
    int IsZero() const;
    // Each component within GlobalCoordTolerance and neither vector zero: a
    // zero vector equals no vector, not even itself.
    bool operator==(const Vector2d& v) const;
    bool operator!=(const Vector2d& v) const { return !(*this == v); }
    // Squared length 1 within GlobalCoordToleranceSq.
    int IsUnit() const;

    double Length() const;
    double LengthSquared() const { return x_ * x_ + y_ * y_; }
    // Multiplies by l / Length(), so a negative l reverses the vector. A zero
    // vector has no direction and stays zero.
    Vector2d& SetLength(double l);
    // Divides by the length unless the squared length is already 1 within
    // GlobalCoordToleranceSq (then the vector is kept bit for bit). A zero
    // vector stays zero.
    Vector2d& Normalize();
    // The vector turned by +90 degrees.
    Vector2d Perpendicular() const { return {-y_, x_}; }

    static void Scaled(const Vector2d& v, double s, Vector2d* result);
};

inline Vector2d operator*(double s, const Vector2d& v) { return v * s; }
inline Vector2d ScaleVector2d(double s, const Vector2d& v) { return v * s; }

// A unit copy of v, made as Normalize makes it.
Vector2d Unit2d(const Vector2d& v);
// Dot product of the unit vectors of a and b (0 when either is zero).
double CosAngle2d(const Vector2d& a, const Vector2d& b);
// Sine of the signed angle from a to b (0 when either is zero).
double SinAngle2d(const Vector2d& a, const Vector2d& b);
// Signed angle from a to b in (-pi, pi], counter-clockwise positive.
double Angle2d(const Vector2d& a, const Vector2d& b);
// Neither zero, and the unit vectors equal or opposite (tolerant ==).
int IsParallel2d(const Vector2d& a, const Vector2d& b);
// Neither zero, and a == -b on the vectors themselves: the lengths must agree.
int AreOpposite2d(const Vector2d& a, const Vector2d& b);
// Neither zero, and the cosine 0 within GlobalCoordTolerance.
int ArePerpendicular2d(const Vector2d& a, const Vector2d& b);
