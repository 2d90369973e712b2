// RealTriple: the three doubles under Point3d and Vector3d.
#pragma once

class Seg3d;

class RealTriple {
public:
    RealTriple() = default;
    RealTriple(double x, double y, double z) : x_(x), y_(y), z_(z) {}

    double x() const { return x_; }
    double y() const { return y_; }
    double z() const { return z_; }

    RealTriple& Set(double x, double y, double z) {
        x_ = x;
        y_ = y;
        z_ = z;
        return *this;
    }
    RealTriple& Assign(double x, double y, double z) { return Set(x, y, z); }
    void SetX(double x) { x_ = x; }
    void SetY(double y) { y_ = y; }
    void SetZ(double z) { z_ = z; }
    // Copies to the pointers that are not null.
    void Get(double* x, double* y, double* z) const {
        if (x) *x = x_;
        if (y) *y = y_;
        if (z) *z = z_;
    }

    // The location point of a 3D segment (an arc's centre, a line's start).
    static void Copy(const Seg3d& segment, RealTriple* result);

protected:
    double x_ = 0.0;
    double y_ = 0.0;
    double z_ = 0.0;
};

// x1*x2 + y1*y2 + z1*z2 of two points or vectors.
inline double Dot3d(const RealTriple& a, const RealTriple& b) { return a.x() * b.x() + a.y() * b.y() + a.z() * b.z(); }
