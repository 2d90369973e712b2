// One block (a shape, often a whole array merged into one outline) laid
// into a polygonal area: the area is turned so that one of its edges, or
// its longest chord, lies along x, the block enters from the right along
// that edge until it first lies inside, and, turned back, is pressed into
// the area's corner. Also the area test that decides whether a part type is
// worth trying in an area.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// area: a clockwise (free-area) polygon, never changed. On success (1) the
// placement of the block (about its box corner) and the area left (pieces
// by descending area; the caller owns them) are set.
int LayoutBlockInArea(const NestPolygon* area, const NestShape* block, NestPolygon** left, NestPlacement* placement);
// The same with the block centred across each edge (edges only).
int LayoutBlockCentred(const NestPolygon* area, const NestShape* block, NestPolygon** left, NestPlacement* placement);
// The vertex that starts the longest chord between two non-neighbouring
// corners and the chord's direction (SegmentAngle).
PolyVertex* LongestChordAngle(const NestPolygon* polygon, double* angle);
// 1 when the part type is worth trying in the area g beside the free area.
int CheckPartAgainstFreeArea(const PartType* pt, const PartRef* rest, NestPolygon* g);

}  // namespace tsl
