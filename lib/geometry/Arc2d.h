// Arc2d: a circular 2D arc of centre (the reference point), radius, start
// angle and signed sweep (positive counterclockwise, y up). Nothing
// normalises the start angle or bounds the sweep.
#pragma once

#include "lib/geometry/Seg2d.h"

class Arc2d : public Seg2d {
public:
    // A full turn from -pi; the radius is left for the caller to set.
    Arc2d();
    Arc2d(const Point2d& centre, double radius, double startAng, double moveAng);
    // The arc from start through middle to end; three collinear points
    // leave the defaults (and no radius).
    Arc2d(const Point2d& start, const Point2d& middle, const Point2d& end);
    Arc2d(const Arc2d&) = default;
    Arc2d& operator=(const Arc2d&) = default;

    Rect2d Box() const override;
    double Distance(const Point2d& p) const override;
    double DistanceSquared(const Point2d& p) const override;
    int Type() const override { return ArcType; }
    Point2d MidPoint() const override;
    void Reverse() override;
    void Relocate(const Point2d& fromPt, const Vector2d& fromDir, const Point2d& toPt,
                  const Vector2d& toDir) override {
        Transform(RelocationMatrix(fromPt, fromDir, toPt, toDir));
    }
    // Centre and start point through the matrix. A mirroring matrix
    // (negative determinant) reverses the sense of the sweep, and the radius
    // follows the matrix's scale, so a mirrored or scaled outline keeps its
    // shape.
    void Transform(const Matrix3d& m) override;
    // Arc length radius * |sweep|; setting it changes the sweep, keeping its sense.
    void SetLength(double l) override;
    double Length() const override;
    void SetStartPoint(const Point2d& p) override;
    Point2d StartPoint() const override;
    void SetEndPoint(const Point2d& p) override;
    Point2d EndPoint() const override;
    void Print() const override;

    int ContainsAngle(double a) const;
    // Signed height of the arc over its chord, negative for a clockwise arc.
    double Sagitta() const;

    double Radius() const { return radius_; }
    double SetRadius(double r) { return radius_ = r; }
    double StartAng() const { return startAng_; }
    double SetStartAng(double a) { return startAng_ = a; }
    double MoveAng() const { return moveAng_; }
    double SetMoveAng(double a) { return moveAng_ = a; }

private:
    double radius_ = 0.0;
    double startAng_;
    double moveAng_;
};
