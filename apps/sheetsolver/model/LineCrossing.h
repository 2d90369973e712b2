// LineCrossing2d / LineCrossing3d: the work block of a crossing walk. The
// walker keeps the entity of the element visited last in it and, one element
// later (when the next element shows how the contour goes on), tests it
// against the query line, counting and reporting the crossings.
#pragma once

#include <cstdint>

#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Intersect2d.h"
#include "lib/geometry/Intersect3d.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/Space2d.h"

struct LineCrossing2d {
    Entity2d pending;
    std::int32_t firstSide = 0;  // side the loop leaves its start vertex on; 0 unknown
    std::int32_t ray = 0;        // 1: the half-line from the line's start only
    std::int32_t hits = 0;
    std::uint32_t firstElement = 0;  // the loop's first element when it starts on the line
    Point2d local;
    Entity2d line;
    Space2d frame;  // origin at the line's start, x along it
    Intersect2d intersector;

    // Sets the query line and the frame from it; 0 when it is not a line.
    int SetLine(const Entity2d& l, int rayFlag);
};

struct LineCrossing3d {
    Entity3d pending;
    std::int32_t firstSide = 0;
    std::int32_t ray = 0;
    std::int32_t hits = 0;
    std::uint32_t firstElement = 0;
    Point3d local;
    Entity3d line;
    Space frame;  // origin at the line's start, x along it, z the plane's normal
    Intersect3d intersector;

    int SetLine(const Entity3d& l, const Space& plane, int rayFlag);
};
