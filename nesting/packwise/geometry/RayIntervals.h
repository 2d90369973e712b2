// Stretches of a ray inside a polygon, from its boundary crossings (each
// entering or leaving, double crossings at touched vertices cancelled), and
// the merging of sorted interval lists. Array patterns ask these along lines
// through a part.
#pragma once

#include <map>
#include <vector>

#include "nesting/packwise/geometry/QXPolygon.h"

namespace packwise {

// A pair of doubles: an interval (start, end) of a ray parameter, a pitch
// pair.
struct CDoublePair {
  double first = 0.0;
  double second = 0.0;
  CDoublePair() = default;
  CDoublePair(double a, double b) : first(a), second(b) {}
};

// Ray parameter -> entering. Keys are exact doubles; AddCrossing applies the
// 1e-9 cancelling rule.
using CrossingSet = std::map<double, bool>;

// A crossing within 1e-9 of one already there cancels it when their flags
// differ (the ray only touches the boundary) and is dropped when they agree.
void AddCrossing(CrossingSet& set, double t, bool entering);

// Appends the inside intervals of p + t(a, b), t > 0, in increasing t. A
// ray along an edge counts as inside.
void RayInsideIntervals(const CQXPolygon& polygon, const CQXPoint& p, double a, double b,
                        std::vector<CDoublePair>& intervals);

// Merges overlapping and touching (within 1e-9) intervals of a list sorted
// by start, in place.
void MergeIntervals(std::vector<CDoublePair>& intervals);

}  // namespace packwise
