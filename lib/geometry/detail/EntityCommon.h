// What the 3D and flange-plane entities (Entity3d, Entity2d) share: the
// arc type of a sweep, the sweep between two angles, how two pairs of ends
// meet, the numbered key points and the labels of the dump.
#pragma once

#include <cmath>

#include "lib/geometry/EntityTypes.h"
#include "lib/geometry/ToleranceSet.h"

namespace geometry_detail {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;

// The arc type of a sweep of this magnitude: a full turn less the angle
// tolerance or more is a circle, a half turn within it ARC_EP.
inline int ArcTypeOfSweep(double sweep) {
    const ToleranceSet& t = CurrentToleranceSet();
    if (sweep > kTwoPi - t.Angle()) return EntityTypes::CIRCLE;
    if (t.EqualAngle(sweep, kPi)) return EntityTypes::ARC_EP;
    if (sweep < kPi) return EntityTypes::ARC_LP;
    return EntityTypes::ARC_GP;
}

// The counterclockwise sweep from angle a1 to angle a2, both in [0, 2 pi);
// ends that meet within the angle tolerance (also across 0) make a full turn.
inline double SweepBetween(double a1, double a2) {
    const ToleranceSet& t = CurrentToleranceSet();
    if (t.EqualAngle(a1, a2) || t.EqualAngle(std::fabs(a1 - a2), kTwoPi)) return kTwoPi;
    if (a2 > a1) return a2 - a1;
    return a2 - a1 + kTwoPi;
}

// How the ends (start, end) meet (otherStart, otherEnd) by near(a, b):
// 1 the starts (-1 the ends too), 2 the ends, 3 start on the other's end (-2
// reversed, both pairs), 4 end on the other's start, 0 none.
template <class Point, class Near>
int EndMatchCode(const Point* start, const Point* end, const Point* otherStart, const Point* otherEnd, Near near) {
    if (near(start, otherStart)) return near(end, otherEnd) ? -1 : 1;
    if (near(end, otherEnd)) return 2;
    if (near(start, otherEnd)) return near(end, otherStart) ? -2 : 3;
    if (near(end, otherStart)) return 4;
    return 0;
}

// Key point 1 the start, 2 the centre (as stored), 3 middle(), 4 *end() (the
// origin when null); any other number the origin.
template <class Point, class Middle, class End>
Point NumberedPoint(int number, const Point& start, const Point& centre, Middle middle, End end) {
    switch (number) {
    case 1:
        return start;
    case 2:
        return centre;
    case 3:
        return middle();
    case 4: {
        const Point* e = end();
        return e ? *e : Point();
    }
    default:
        return {};
    }
}

// The dump's first line by type code.
inline constexpr const char* kTypeLabels[] = {"DONE         ", "POINT:       ", "LINE:        ", "ARC LPI:     ",
                                              "ARC GPI:     ", "ARC EPI:     ", "CIRCLE:      "};

}  // namespace geometry_detail
