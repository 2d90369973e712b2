// Seg3d: the base of the 3D segments, holding a location point, with the
// five virtual operations of every segment in this order: start point, end
// point, reverse, type code, point test.
#pragma once

#include "lib/geometry/Point3d.h"

class Seg3d {
public:
    // Type codes of the 3D segments.
    enum { BASE_TYPE = 0, ARC_TYPE = 2, LINE_TYPE = 6 };

    Seg3d() = default;

    virtual Point3d StartPoint() const { return loc; }
    virtual Point3d EndPoint() const { return loc; }
    virtual void Reverse() {}
    virtual int Type() const { return BASE_TYPE; }
    virtual int IsPointOn(const Point3d& p, double tolerance) const;
    // Segments are deleted through base pointers by the lists that hold them.
    virtual ~Seg3d() = default;

    // The location: a line's start, an arc's centre.
    const Point3d& Loc() const { return loc; }
    void SetLoc(const Point3d& p) { loc = p; }

    // The same segment, lines in either direction, arcs also when traversed
    // the other way round (negated normal and angle sign).
    int IsSame(const Seg3d& other) const;

    // "  Seg3d.   Loc: " and the location to the debug file.
    void Print() const;

protected:
    Point3d loc;
};
