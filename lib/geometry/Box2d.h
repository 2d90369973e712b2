// Box2d: the flange-plane twin of Box3d, an axis-aligned rectangle; empty is
// minima +1e308, maxima -1e308.
#pragma once

#include <cstdio>

#include "lib/geometry/Point2d.h"

class Space2d;

class Box2d {
public:
    Box2d() = default;
    Box2d(const Point2d* min, const Point2d* max);
    ~Box2d() = default;

    void Reset();
    void Set(const Point2d& min, const Point2d& max);
    Point2d Min() const { return {minX, minY}; }
    Point2d Max() const { return {maxX, maxY}; }
    // 1 (maxX, minY), 2 (minX, maxY), 3 (maxX, maxY), other k (minX, minY).
    Point2d Corner(int k) const;
    Point2d Center() const;
    double HalfDiagonal() const;

    int IncludePoint(const Point2d& p);
    int IncludeBox(const Box2d* b);

    int IsOutside(const Point2d& p, double t) const;
    int IsOutsideBox(const Box2d* b, double t) const;
    // Inside or on the border, compared exactly.
    int ContainsPoint(const Point2d& p) const;
    int ContainsPointInset(const Point2d& p, double t) const;
    int ContainsBox(const Box2d* b, double t) const;
    // All four corners beyond t on one side of s's local x axis.
    int IsClearOfLine(const Space2d* s, double t) const;
    // All four corners within t of s's local x axis.
    int LiesOnLine(const Space2d* s, double t) const;

    void Dump(std::FILE* f, long index) const;

    double minX = 1e308, minY = 1e308;
    double maxX = -1e308, maxY = -1e308;
};
