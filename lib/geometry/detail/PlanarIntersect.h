// The plane arithmetic that the 2D and 3D intersections share: a line and a
// circle, and two circles, worked in the x-y plane of a local frame (Space2d
// or Space) and given back as global points. Each sets `count` to a result
// code of Intersect2d/Intersect3d and returns it; only a contact writes the
// two result points (a touching one fills both with the same point).
#pragma once

#include <cmath>
#include <type_traits>

#include "lib/geometry/Point2d.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/ToleranceSet.h"

namespace geometry_detail {

// The point (x, y) of a frame's x-y plane.
template <class Point>
Point PlanePoint(double x, double y) {
    if constexpr (std::is_same_v<Point, Point3d>)
        return Point3d(x, y, 0.0);
    else
        return Point2d(x, y);
}

// The line through a along `direction` against the circle of radius r about
// the origin of frame: 1 touching, 2 crossing, -1 apart.
template <class Frame, class Point, class Vector>
int LineAgainstCircle(Frame* frame, const Point& a, const Vector& direction, double r, Point* points, int& count) {
    const ToleranceSet& t = CurrentToleranceSet();
    count = -1;
    frame->PushDirection(frame->VectorToLocal(direction));
    const double y = frame->ToLocal(a).y();
    if (t.EqualCoord(r, std::fabs(y))) {
        points[0] = points[1] = frame->ToGlobal(PlanePoint<Point>(0.0, y));
        count = 1;
    } else if (std::fabs(y) <= r) {
        const double x = std::sqrt(r * r - y * y);
        points[0] = frame->ToGlobal(PlanePoint<Point>(x, y));
        points[1] = frame->ToGlobal(PlanePoint<Point>(-x, y));
        count = 2;
    }
    frame->Pop();
    return count;
}

// The circle of radius r1 about the origin of frame against a circle of
// radius r2 in the same plane whose centre lies d away along `towards`:
// 3 the same circle, 1 touching, 2 crossing, -2 one inside the other (r2 the
// smaller), -1 apart or the reference inside.
template <class Frame, class Point, class Vector>
int CircleAgainstCircle(Frame* frame, double r1, double r2, double d, const Vector& towards, Point* points,
                        int& count) {
    const ToleranceSet& t = CurrentToleranceSet();
    if (t.EqualCoord(d, 0.0)) return count = t.EqualCoord(r1, r2) ? 3 : (r2 < r1 ? -2 : -1);
    const bool inside = t.EqualCoord(d + r1, r2) != 0;
    if (t.EqualCoord(d + r2, r1) || inside || t.EqualCoord(r1 + r2, d)) {
        frame->PushDirection(frame->VectorToLocal(towards));
        points[0] = points[1] = frame->ToGlobal(PlanePoint<Point>(inside ? -r1 : r1, 0.0));
        frame->Pop();
        return count = 1;
    }
    if (r1 + r2 < d) return count = -1;
    if (d + r2 < r1) return count = -2;
    if (d + r1 < r2) return count = -1;
    const double cs = (r1 * r1 + d * d - r2 * r2) / (2.0 * r1 * d);
    const double sn = std::sqrt(std::fmax(0.0, 1.0 - cs * cs));
    frame->PushDirection(frame->VectorToLocal(towards));
    points[0] = frame->ToGlobal(PlanePoint<Point>(r1 * cs, r1 * sn));
    points[1] = frame->ToGlobal(PlanePoint<Point>(r1 * cs, -r1 * sn));
    frame->Pop();
    return count = 2;
}

}  // namespace geometry_detail
