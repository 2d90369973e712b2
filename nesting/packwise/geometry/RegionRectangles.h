// The free rectangles inside a polygonal region (a leftover piece, a hole):
// the region's box goes into the set as free, then everything of the box
// outside the region is cut away in narrow strips, first the notches at
// reflex corners, then the triangles between each edge and the box corner
// on its outer side.
#pragma once

#include "nesting/packwise/geometry/QXGoodObjList.h"
#include "nesting/packwise/geometry/QXPolygon.h"

namespace packwise {

// region: counterclockwise. Strips are max(0.2 x the set's minimum side,
// floor) wide; the leftover fill passes a floor of 0.2.
void RegionFreeRectangles(const CQXPolygon& region, CQXRectOverlap& set, double floor);

}  // namespace packwise
