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

// The same free area where it is to be kept as a free-area list, which
// holds outer boundaries only: a box that free cells surround on every side
// would come back as a ring of its own, dropped from the list, and the
// parts under it would then be nested over. Each such box reaches instead
// back to the sheet's start edge: down to its bottom in direction 1 (the
// sheet filled along y), to its left side in direction 2 (along x). The
// caller's boxes are clipped as above and otherwise left as they are.
NestPolygon* BoxFreeAreaWithoutIslands(const NestBox* sheet, BoxNode* boxes, int32_t direction);

}  // namespace tsl
