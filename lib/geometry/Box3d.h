// Box3d: an axis-aligned 3D box. The empty box has its minima at +1e308 and
// its maxima at -1e308, so the first point included sets both; a box is
// empty exactly when a minimum exceeds its maximum.
#pragma once

#include <cstdio>

#include "lib/geometry/Point2d.h"
#include "lib/geometry/Point3d.h"

class Box2d;
class Space;

class Box3d {
public:
    // The empty box.
    Box3d() = default;
    // A null minimum leaves the minima at +1e308, a null maximum the maxima at -1e308.
    Box3d(const Point3d* min, const Point3d* max);
    ~Box3d() = default;

    void Reset();
    void Set(const Point3d& min, const Point3d& max);
    Point3d Min() const { return {minX, minY, minZ}; }
    Point3d Max() const { return {maxX, maxY, maxZ}; }
    // Bit 0 of k picks maxX, bit 1 maxY, bit 2 maxZ; k outside 0-7 the minimum corner.
    Point3d Corner(int k) const;
    Point3d Center() const;
    double HalfDiagonal() const;

    // Each grows the bounds the argument passes; 1 when any bound changed.
    int IncludePoint(const Point3d& p) {
        bool changed = false;
        if (p.x() < minX) minX = p.x(), changed = true;
        if (p.x() > maxX) maxX = p.x(), changed = true;
        if (p.y() < minY) minY = p.y(), changed = true;
        if (p.y() > maxY) maxY = p.y(), changed = true;
        if (p.z() < minZ) minZ = p.z(), changed = true;
        if (p.z() > maxZ) maxZ = p.z(), changed = true;
        return changed ? 1 : 0;
    }
    int IncludePoint2d(const Point2d& p);
    int IncludeBox(const Box3d* b);
    // x and y grown by the 2D box, z grown to include 0; null gives 0.
    int IncludeBox2d(const Box2d* b);
    Box2d ToBox2d() const;

    // Outside the box grown by t on every side.
    int IsOutside(const Point3d& p, double t) const;
    // Disjoint from the box grown by t; 0 for null.
    int IsOutsideBox(const Box3d* b, double t) const;
    // Inside the box shrunk by t on every side (bounds included).
    int ContainsPointInset(const Point3d& p, double t) const;
    int ContainsBox(const Box3d* b, double t) const;
    // 1 when all eight corners lie strictly on one side of s's local x-y
    // plane, beyond t; 0 otherwise and for null.
    int IsClearOfPlane(const Space* s, double t) const;
    // 1 when all eight corners lie within t of s's local x-y plane.
    int LiesInPlane(const Space* s, double t) const;

    // One line of the six bounds, with a header for an index of at most 1, to
    // f or, for a null f, appended to the debug file while debug output is on.
    void Dump(std::FILE* f, long index) const;

    double minX = 1e308, minY = 1e308, minZ = 1e308;
    double maxX = -1e308, maxY = -1e308, maxZ = -1e308;
};
