// Outline thinning for the gaps of a repeat array: gaps are cut to a few
// vertices before parts are nested into them, and large cell outlines lose
// their shallow notches before the array outline is built from them.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// The union of two contour lists (copies; the inputs stay): every outer
// piece and the holes the union encloses. When the merge gives nothing and
// `fallback` is 1, the envelope union of the two copies instead. The caller
// owns the result.
NestContour* UnionContourLists(const NestContour* a, const NestContour* b, int fallback);
// Takes out, one at a time, the reflex vertex of least turn whose chord
// crosses no other edge, until at most n vertices are left or none
// qualifies.
void ReducePolygonToCount(NestPolygon* polygon, int32_t n);
// While 101 or more vertices remain: the reflex vertex of least turn goes
// when its turn is below 5 % of the smallest part area; ends when none goes.
void DropFlatVertices(NestPolygon* polygon);

}  // namespace tsl
