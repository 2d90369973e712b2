// Outline helpers of the group packing: the start of a polygon's longest
// edge, used to lay outlines along the x axis, and the filling of shallow
// notches that keeps a common outline of several part types simple.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Longer by more than 0.0001 wins; within that, the lower midpoint, then
// the one further left.
PolyVertex* LongestEdgeOf(const NestPolygon* polygon);
// While 11 or more vertices remain, the reflex vertex of least turn goes
// when its turn (the cross product of its edges) is below 5 % of the
// polygon's area; then the redundant vertices. Changes the polygon in place.
int FillShallowNotches(NestPolygon* polygon);

}  // namespace tsl
