// The gaps of a repeat array: holes enclosed between neighbouring copies
// and pockets between the array and its extent box, filled with parts of
// the whole run (holes first, then pockets). Also the outline thinning the
// gaps need: gaps are cut to a few vertices before parts are nested into
// them, and large outlines lose their shallow notches.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

struct ArrayCounts;

// Blocks 1 and 2 of the counts are used (a block without rows or columns
// loses both, as do its partial lines: the counts change). block1/block2:
// the blocks' placed items (either may be null); extent: the array's box.
// New items (owner = block 1's item number, inHole for enclosed gaps) go to
// the front of *out.
void FillArrayGaps(ArrayCounts* counts, PlacedItem* block1, PlacedItem* block2, const NestBox* extent,
                   PlacedItem** out);

// Drops from the list every item one of whose member outlines overlaps an
// outline of the list `outlines` (touching is allowed); its copies are
// given back to their part types.
void DropItemsOnOutlines(PlacedItem** items, const NestPolygon* outlines);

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
