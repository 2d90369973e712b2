// The free area of a sheet rebuilt from the boxes of its placements: the
// part of the sheet's rectangle that no box covers, as rectilinear
// polygons (the outer boundary of a free region clockwise, an uncovered
// island's boundary inside it counter-clockwise). Coordinates within 0.001
// of each other are taken as one, so boxes that touch leave no sliver.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// The boxes are clipped to the sheet box in place; a box left empty by the
// clipping (wholly outside the sheet) takes no part.
NestPolygon* BoxFreeAreaPolygons(const NestBox* sheet, BoxNode* boxes);

}  // namespace tsl
