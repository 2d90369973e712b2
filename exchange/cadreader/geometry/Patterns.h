// The pattern records one import ends in: seven small shapes in single
// precision, each with its kind (0 contour, 1 a line of a selected line
// type), normalised and measured here.
#pragma once

#include <cstdint>

#include "exchange/cadreader/geometry/ComparablePoint2d.h"

namespace pattern_space {

using cadreader::ComparablePoint2d;

class Pattern {
public:
    virtual ~Pattern() = default;
    virtual void Normalise() = 0;
    int32_t kind = 0;
};

class pattern_point : public Pattern {
public:
    void Normalise() override {}
    ComparablePoint2d MinCorner() const { return point; }
    ComparablePoint2d MaxCorner() const { return point; }
    ComparablePoint2d point;
};

// Extra data a drawing line may carry; copied through to the part file.
struct LineAttributeBlock {
    uint8_t present = 0;
    float values[3] = {0, 0, 0};
    int32_t number = 0;
    uint8_t flag = 0;
};

class pattern_line : public Pattern {
public:
    // Points towards increasing x, or increasing y when dx is exactly 0.
    void Normalise() override;
    ComparablePoint2d End() const { return ComparablePoint2d(start.x + dx, start.y + dy); }
    ComparablePoint2d MinCorner() const;
    ComparablePoint2d MaxCorner() const;
    ComparablePoint2d start;
    float dx = 0, dy = 0;
    LineAttributeBlock attributes;  // present = 0: none
};

class pattern_arc : public Pattern {
public:
    // A positive sweep, the start angle in (-pi, pi].
    void Normalise() override;
    ComparablePoint2d StartPoint() const;
    ComparablePoint2d EndPoint() const;
    ComparablePoint2d MinCorner() const;
    ComparablePoint2d MaxCorner() const;
    ComparablePoint2d centre;
    float radius = 0;
    float start = -3.14159265f;
    float sweep = 6.2831853f;
};

class pattern_circle : public Pattern {
public:
    void Normalise() override {}
    ComparablePoint2d MinCorner() const { return ComparablePoint2d(centre.x - radius, centre.y - radius); }
    ComparablePoint2d MaxCorner() const { return ComparablePoint2d(centre.x + radius, centre.y + radius); }
    ComparablePoint2d centre;
    float radius = 0;
};

class pattern_triangle : public Pattern {
public:
    void Normalise() override;  // the angle into (-pi, pi]
    ComparablePoint2d point;
    float a = 0, b = 0;
    float angle = 0;
};

class pattern_rectangle : public Pattern {
public:
    // Both lengths non-negative, the longer first, the angle in [0, pi).
    void Normalise() override;
    ComparablePoint2d MinCorner() const;
    ComparablePoint2d MaxCorner() const;
    ComparablePoint2d corner;
    float width = 0, height = 0, angle = 0;
};

class pattern_ellipse : public Pattern {
public:
    void Normalise() override;  // as the rectangle
    ComparablePoint2d MinCorner() const;
    ComparablePoint2d MaxCorner() const;
    ComparablePoint2d centre;
    float axis1 = 0, axis2 = 0;  // full axis lengths
    int32_t segments = 0;
    float angle = 0;
};

}  // namespace pattern_space
