// RealQuad: a homogeneous 4-vector (x, y, z, w).
#pragma once

class RealQuad {
public:
    RealQuad() = default;
    RealQuad(double x, double y, double z, double w) : x_(x), y_(y), z_(z), w_(w) {}

    // Copies to the pointers that are not null.
    void Get(double* x, double* y, double* z, double* w) const {
        if (x) *x = x_;
        if (y) *y = y_;
        if (z) *z = z_;
        if (w) *w = w_;
    }
    double W() const { return w_; }

private:
    double x_ = 0.0;
    double y_ = 0.0;
    double z_ = 0.0;
    double w_ = 0.0;
};
