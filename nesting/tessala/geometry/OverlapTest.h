// The sweep-free relation test of two polygons: every edge of each against
// the edges of the other near it, and vertices and edge midpoints tested for
// lying inside the other polygon. Both operands are read as counter-clockwise
// regions (a clockwise one is reversed for the test and back afterwards).
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// 1 overlap, 2 touching only, 0 apart (0 when either is missing).
int PolygonOverlapState(NestPolygon* a, NestPolygon* b);
// Segments p->p.next and q->q.next: 0 apart, 2 an end of one on the other,
// 1 crossing.
int SegmentRelation(const PolyVertex* p, const PolyVertex* q);

}  // namespace tsl
