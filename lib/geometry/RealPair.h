// RealPair: the two doubles under Point2d and Vector2d.
#pragma once

class RealPair {
public:
    RealPair() = default;
    RealPair(double x, double y) : x_(x), y_(y) {}

    double x() const { return x_; }
    double y() const { return y_; }

    RealPair& Set(double x, double y) {
        x_ = x;
        y_ = y;
        return *this;
    }
    void SetX(double x) { x_ = x; }
    void SetY(double y) { y_ = y; }
    void SetXY(double x, double y) {
        x_ = x;
        y_ = y;
    }
    // Copies to the pointers that are not null.
    void Get(double* x, double* y) const {
        if (x) *x = x_;
        if (y) *y = y_;
    }

protected:
    double x_ = 0.0;
    double y_ = 0.0;
};

// x1*x2 + y1*y2 of two points or vectors.
inline double Dot2d(const RealPair& a, const RealPair& b) { return a.x() * b.x() + a.y() * b.y(); }
