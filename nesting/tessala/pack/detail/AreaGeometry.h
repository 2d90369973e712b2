// Small geometric helpers of the area, strip and remainder nesting: the
// containment test of a placed outline in a free polygon, clockwise copies,
// and a shape placed about its box corner.
#pragma once

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/Sweep.h"

namespace tsl::area_detail {

// 1 when every corner of p lies in or on the free polygon f and the two
// boundaries do not cross (p lies within f's ring). The sweep, when given,
// holds f and p; otherwise one is made for the test.
int WithinRing(NestPolygon* f, NestPolygon* p, NestSweep* sweep = nullptr);
// A copy turned clockwise (the free-area orientation).
NestPolygon* ClockwiseCopy(const NestPolygon* p);
NestPolygon* CounterClockwiseCopy(const NestPolygon* p);
// Moves every placement of every item by (dx, dy).
void MoveItems(PlacedItem* items, double dx, double dy);

}  // namespace tsl::area_detail
