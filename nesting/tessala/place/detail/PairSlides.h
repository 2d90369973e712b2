// The two copies of a pair while they are slid together.
#pragma once

#include <cmath>

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/SlideSweep.h"

namespace tsl::place {

// The moving pair member with its box and placement.
struct Member {
    NestPolygon* poly = nullptr;
    NestBox box;
    NestPlacement* place = nullptr;
    void Move(double dx, double dy) {
        MovePolygon(poly, dx, dy);
        OffsetBox(&box, dx, dy);
        place->x += dx;
        place->y += dy;
    }
};

// Slides the higher (further right) copy onto the other along y (x), at
// most by the distance between their lower (left) sides.
inline void SlideTogether(Member& d, Member& e, bool alongY) {
    const double dMin = alongY ? d.box.minY : d.box.minX, eMin = alongY ? e.box.minY : e.box.minX;
    const double g = std::fabs(dMin - eMin);
    Member& moving = eMin > dMin ? e : d;
    Member& fixed = eMin > dMin ? d : e;
    double s = 0;
    const int ok = alongY ? ClearanceShiftY(fixed.poly, moving.poly, &s) : ClearanceShiftX(fixed.poly, moving.poly, &s);
    if (!ok) return;
    s = std::fmin(s, g);
    if (std::fabs(s) > 0.0001) {
        if (alongY) moving.Move(0, -s);
        else moving.Move(-s, 0);
    }
}

inline void ThreeSlides(Member& d, Member& e, bool startY) {
    SlideTogether(d, e, startY);
    SlideTogether(d, e, !startY);
    SlideTogether(d, e, startY);
}

}  // namespace tsl::place
