// Slide distances computed directly on flat coordinate arrays: how far one
// polygon can move toward -x (or -y) before it runs into another. Every
// vertex of each polygon is cast along the motion against the edges of the
// other (edges found through a bucket grid over the coordinate across the
// motion), and every contact found is judged on the spot: a vertex meeting
// the inside of an edge that faces the motion blocks it; two vertices that
// meet block it when the two corners, moved on by a little, overlap.
//
// Tolerances: an edge whose ends lie within 0.0001 across the motion runs
// along it (it is never hit and, at a corner, counts as exactly parallel to
// the motion); vertices within 1e-7 across the motion meet; a contact up to
// 0.0001 behind the start counts as a contact at the start.
#pragma once

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/Utilities.h"

namespace tsl::geo_detail {

struct DirectSlide {
    // A vertex of one lies inside the other, 0.0001 or more from its
    // boundary: the two overlap where they stand.
    bool overlapping = false;
    // Some contact at the start or ahead.
    bool anyContact = false;
    // The least distance (0 or more) after which the move makes the two
    // overlap; HUGE_VAL when nothing blocks.
    double blocking = 0;
    // When nothing blocks within the limit: the farthest contact ahead of
    // the start and within it, 0 when none (contacts past a blocking are
    // not looked for).
    double lastContact = 0;
};

// `moving` goes toward -x (alongX) or -y toward `fixed`; contacts beyond
// `limit` are left out of lastContact.
DirectSlide SlideAgainst(const NestPolygon* fixed, const NestPolygon* moving, bool alongX, double limit);

// The old slide contract on top of it: the distance `moving` goes toward -x
// (-y) until it is blocked; when nothing blocks within the limit, the
// farthest contact within it (0 when none); 0 when the two overlap.
double SlideToContactDirect(const NestPolygon* fixed, const NestPolygon* moving, bool alongX, double limit);

// SlideDistanceX/Y: when the ranges of a and b across the slide overlap by
// 0.0001 or more, the one lying further toward +x (+y) slides toward the
// other as far as SlideToContactDirect says, at most until the two low
// sides are level; the signed offset of b (b moving toward -x is positive).
// When the ranges do not overlap, the offset of b's low side from a's.
double SlideDistanceDirect(const NestPolygon* a, const NestPolygon* b, bool alongX);
// The same for two outlines of `corners` corners given as coordinate arrays
// (elements 1..corners).
double SlideDistanceArrays(const CoordArrays& a, const CoordArrays& b, int32_t corners, bool alongX);

}  // namespace tsl::geo_detail
