// Frame2d: a 2D placement of an origin and a unit direction (the local x
// axis). ToLocal turns a point as a vector first and then subtracts the
// origin, so the origin is held in the turned coordinates. Inverse is the
// frame whose ToLocal undoes this one's.
#pragma once

#include "lib/geometry/Point2d.h"
#include "lib/geometry/Vector2d.h"

class Frame2d {
public:
    Frame2d() = default;
    // The direction is normalised.
    Frame2d(const Point2d& origin, const Vector2d& direction);

    Point2d Origin() const { return origin_; }
    Vector2d Direction() const { return direction_; }
    Point2d SetOrigin(const Point2d& p);
    Vector2d SetDirection(const Vector2d& d);

    Vector2d ToLocalVector(const Vector2d& v) const;
    Point2d ToLocal(const Point2d& p) const;
    Frame2d ToLocalFrame(const Frame2d& g) const;
    Frame2d Inverse() const;

private:
    Point2d origin_;
    Vector2d direction_{1.0, 0.0};
};
