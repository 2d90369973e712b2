// Line2d: a straight 2D segment of a start point and the vector to its end.
#pragma once

#include "lib/geometry/Seg2d.h"

// Stores a line as the inherited start loc_ and the vector to its end, so the end point, midpoint
// and length are worked out on request. Changing the vector or the length moves the end and keeps
// the start, while SetStartPoint recomputes the vector to keep the end. Relocate builds a matrix
// and goes through Transform.
class Line2d : public Seg2d {
public:
    Line2d() : vector_(1.0, 1.0) {}
    // loc_ belongs to Seg2d, so it is assigned in the body and not in the initialiser list.
    Line2d(const Point2d& loc, const Vector2d& vector) : vector_(vector) { loc_ = loc; }
    Line2d(const Point2d& start, const Point2d& end) : vector_(Vector2d(end - start)) { loc_ = start; }
    Line2d(const Line2d&) = default;
    Line2d& operator=(const Line2d&) = default;

    Rect2d Box() const override;
    double Distance(const Point2d& p) const override;
    double DistanceSquared(const Point2d& p) const override;
    int Type() const override { return LineType; }
    Point2d MidPoint() const override { return loc_ + vector_ * 0.5; }
    void Reverse() override;
    void Relocate(const Point2d& fromPt, const Vector2d& fromDir, const Point2d& toPt,
                  const Vector2d& toDir) override {
        Transform(RelocationMatrix(fromPt, fromDir, toPt, toDir));
    }
    void Transform(const Matrix3d& m) override;
    void SetLength(double l) override { vector_.SetLength(l); }
    double Length() const override { return vector_.Length(); }
    void SetStartPoint(const Point2d& p) override;
    Point2d StartPoint() const override { return loc_; }
    void SetEndPoint(const Point2d& p) override { vector_ = Vector2d(p - loc_); }
    Point2d EndPoint() const override { return loc_ + vector_; }
    void Print() const override;

    Vector2d Vector() const { return vector_; }
    void SetVector(const Vector2d& v) { vector_ = v; }

private:
    Vector2d vector_;  // end minus start, not normalised
};
