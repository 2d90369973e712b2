// The union of two touching polygons from the collecting relation test: the
// two ring copies with their contact vertices are walked from contact to
// contact into outline polygons. UnionPolygons checks the result by area and
// falls back to the contour merge.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// The union outline of two touching polygons (652 "F1" when they do not
// just touch). mode 1 returns only the outline; otherwise further pieces
// become kind-3 regions in `regions` by area.
NestPolygon* UnionPolygons(int mode, NestPolygon* p, NestPolygon* q, NestRegion** regions);
// The outline polygons of the last collecting test that ended touching.
// type 0 plain, 1 in found order each simplified, 2 by descending area (the
// first simplified finely), 3 as 0 keeping small pieces. Consumes the kept
// contacts; 652 "P1" when there are none.
NestPolygon* SweepResultPolygon(int type);
NestPolygon* JoinAtSingleContact(int type);
// Moves v from the contact h toward t until it lies on the same sides of the
// lines h->q1 and h->q2 as t (at most dist); else onto t.
void NudgeVertex(PolyVertex* v, const PolyVertex* t, const PolyVertex* h, const PolyVertex* q1,
                 const PolyVertex* q2, double dist);
// Descending area of the region's first polygon; ties (0.0001) keep order.
NestRegion* InsertRegionByArea(NestRegion* list, NestRegion* region);

}  // namespace tsl
