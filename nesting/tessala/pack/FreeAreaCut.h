// The free area of the sheet being nested after a shape is placed: the
// placed outline is cut out of it (by the union sweep of the touching
// outlines, or by the contour merge), the piece that still reaches the
// sheet's far corner stays the free area, cut-off pieces become leftover
// regions for later nesting, and the shape's holes take parts.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

struct NestSweep;

// Placed at `placement`; regions: in/out list of leftover regions (kind 3)
// and of what the hole nesting collects. The sweep mode needs the placed
// outline to touch the free area: 652 "P3" otherwise.
void CutShapeFromFreeArea(StockSheet* sheet, NestShape* shape, const NestPlacement* placement,
                          NestRegion** regions);
// How the outline `placed` stands to the polygon `area` (the free area,
// unlinked from its list), asked of a loaded sweep as the cut needs it:
// 1 overlap, 2 touching (its contacts kept), 0 apart. A touch the sweep in
// y order misses is asked again in x order.
int RelationToFreeArea(NestSweep* sweep, NestPolygon* area, NestPolygon* placed);
// The free area becomes the first polygon of *list with a vertex at the
// sheet's far corner (unlinked from the list); none: no free area, the list
// as it was.
void TakeFreeAreaPiece(const StockSheet* sheet, NestPolygon** list);
// Every polygon of the list (consumed) that is not too small to use becomes
// a kind-3 region, inserted by area; the small ones are freed.
void AddLeftoverRegions(NestPolygon* polygons, NestRegion** regions);
// Drops vertices that lie within `tolerance` of the segment joining their
// neighbours (nothing for a tolerance of 0.0001 or less); the area is
// recomputed. *polygon becomes none when fewer than three vertices or no
// area are left.
void ReducePolygon(NestPolygon** polygon, double tolerance);

}  // namespace tsl
