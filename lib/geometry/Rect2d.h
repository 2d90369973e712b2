// Rect2d: an axis-parallel 2D rectangle of two corners, used for world
// windows. Nothing keeps X1 <= X2 or Y1 <= Y2 unless Normalize is called.
#pragma once

#include "lib/geometry/Point2d.h"

class Rect2d {
public:
    Rect2d() = default;
    Rect2d(double x1, double y1, double x2, double y2) : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}

    // (X1, Y1) = p and (X2, Y2) = q, unordered.
    void Set(const Point2d& p, const Point2d& q);
    void SetCorners(const Point2d& p, const Point2d& q) { Set(p, q); }
    // The smaller coordinates into X1, Y1, the larger into X2, Y2.
    void SetFromPoints(const Point2d& p, const Point2d& q);

    double X1() const { return x1_; }
    double Y1() const { return y1_; }
    double X2() const { return x2_; }
    double Y2() const { return y2_; }
    void SetX1(double v) { x1_ = v; }
    void SetY1(double v) { y1_ = v; }
    void SetX2(double v) { x2_ = v; }
    void SetY2(double v) { y2_ = v; }

    // Copy to the pointers that are not null.
    void Get(double* x1, double* y1, double* x2, double* y2) const;
    void GetCornerPoints(Point2d* first, Point2d* second) const;

    double Width() const { return x2_ - x1_; }
    double Height() const { return y2_ - y1_; }
    void GetSize(double* width, double* height) const;
    // Height over width; a zero width gives the IEEE quotient.
    double Aspect() const { return (y2_ - y1_) / (x2_ - x1_); }

    void Normalize();
    // Each corner moved away from (f > 1) or towards the centre.
    void Scale(double f);
    // New width and height keeping the anchor in place: 0 centre, 1 the Y2
    // edge, 2 corner X1 Y2, 3 corner X2 Y2, 4 the Y1 edge, 5 corner X1 Y1,
    // 6 corner X2 Y1, 7 the X2 edge, 8 the X1 edge; others change nothing.
    void Resize(double width, double height, int anchor);
    // Grows one side so that height / width equals aspect, then Resize.
    void FitAspect(double aspect, int anchor);

private:
    double x1_ = 0.0;
    double y1_ = 0.0;
    double x2_ = 0.0;
    double y2_ = 0.0;
};
