// Points and circles as ordered keys of the pattern sets and joining maps.
// The fixed tolerances (1e-6 for coordinates, 0.0001 for radii) are the
// keys' own and do not follow the import settings.
#pragma once

#include <cmath>

#include "exchange/floatgeom/Kernel.h"

namespace cadreader {

class ComparablePoint2d : public floatgeom::Point2d {
public:
    static constexpr float kTol = 1e-6f;
    ComparablePoint2d() = default;
    ComparablePoint2d(float x_, float y_) : floatgeom::Point2d(x_, y_) {}
    virtual ~ComparablePoint2d() = default;
    ComparablePoint2d(const ComparablePoint2d&) = default;
    ComparablePoint2d& operator=(const ComparablePoint2d&) = default;

    bool operator==(const ComparablePoint2d& o) const {
        return std::fabs(x - o.x) < kTol && std::fabs(y - o.y) < kTol;
    }
    bool operator<(const ComparablePoint2d& o) const {
        if (std::fabs(x - o.x) < kTol) return std::fabs(y - o.y) >= kTol && o.y > y;
        return o.x > x;
    }
};

class CCircle {
public:
    static constexpr float kRadiusTol = 0.0001f;
    CCircle() = default;
    CCircle(const ComparablePoint2d& c, float r) : centre(c), radius(r) {}
    CCircle(const CCircle&) = default;
    CCircle& operator=(const CCircle&) = default;
    virtual ~CCircle() = default;

    bool operator<(const CCircle& o) const {
        if (!(centre == o.centre)) return centre < o.centre;
        return std::fabs(radius - o.radius) >= kRadiusTol && o.radius > radius;
    }

    ComparablePoint2d centre;
    float radius;  // left unset by the default constructor
};

// 0 for points equal under the kernel's point equality, else atan2 in (-pi, pi].
inline float DirectionAngle2d(const floatgeom::Point2d& from, const floatgeom::Point2d& to) {
    if (from == to) return 0.0f;
    return std::atan2(to.y - from.y, to.x - from.x);
}

// The infinite straight line a line lies on. Vertical lines (ends within
// 1e-6 on x) keep direction (0, 1) and their x as the position; every other
// line takes its unit direction towards increasing x and its signed
// distance from the origin, both worked out in double from the float ends.
// A slope and an intercept would not do: the intercept of a slanted line
// carries the slope's rounding times x, far more than the ends' own.
class CLineDirectPos {
public:
    static constexpr float kTol = 1e-6f;
    CLineDirectPos(float dx, float dy, float pos) : direction(dx, dy), position(pos) {}
    CLineDirectPos(const CLineDirectPos&) = default;
    CLineDirectPos& operator=(const CLineDirectPos&) = default;
    virtual ~CLineDirectPos() = default;

    // False (and no key) for a line whose ends coincide.
    static bool FromLine(float x1, float y1, float x2, float y2, CLineDirectPos* key) {
        const bool sameX = std::fabs(x1 - x2) < kTol, sameY = std::fabs(y1 - y2) < kTol;
        if (sameX && sameY) return false;
        if (sameX) {
            *key = CLineDirectPos(0, 1, x1);
        } else if (sameY) {
            *key = CLineDirectPos(1, 0, y1);
        } else {
            double dx = double(x2) - x1, dy = double(y2) - y1;
            if (dx < 0) dx = -dx, dy = -dy;
            const double len = std::hypot(dx, dy), ux = dx / len, uy = dy / len;
            const double mx = 0.5 * (double(x1) + x2), my = 0.5 * (double(y1) + y2);
            *key = CLineDirectPos(static_cast<float>(ux), static_cast<float>(uy), static_cast<float>(ux * my - uy * mx));
        }
        return true;
    }

    bool Vertical() const { return direction.x == 0.0f && direction.y == 1.0f; }
    // The direction's angle in (-pi/2, pi/2], pi/2 for a vertical line.
    float Angle() const { return std::atan2(direction.y, direction.x); }

    bool operator<(const CLineDirectPos& o) const {
        const bool v = Vertical(), ov = o.Vertical();
        if (v != ov) return v;
        if (!v && std::fabs(Angle() - o.Angle()) >= floatgeom::ImportAngleTolerance) return Angle() < o.Angle();
        if (std::fabs(position - o.position) < kTol) return false;
        return position < o.position;
    }

    floatgeom::Point2d direction;
    float position;
};

}  // namespace cadreader
