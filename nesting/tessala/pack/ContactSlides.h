// Contact slides of polygon lists and placed items: how far a group of
// polygons (or of placed items, or the items against the clamp zones) can
// slide toward -x or -y before it touches what is there, and a two-way
// compaction toward the low corner. Nothing is moved for good: every
// operation reports distances and puts polygons and items back.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/Sweep.h"

namespace tsl {

// 1 when P and Q overlap; touching set when they only touch.
int32_t TouchOrOverlap(NestPolygon* p, NestPolygon* q, int* touching);
// F1 blocks M1 and M2, F2 blocks M1 only (F2, M1 may be empty). A limit
// below -0.0001 means none. 1 when some shift was free.
int ListSlideDistanceX(NestPolygon* f1, NestPolygon* f2, NestPolygon* m1, NestPolygon* m2, double* d, double limit,
                       int stopAtContact);
int ListSlideDistanceY(NestPolygon* f1, NestPolygon* f2, NestPolygon* m1, NestPolygon* m2, double* d, double limit,
                       int stopAtContact);
int ItemSlideDistanceX(PlacedItem* fixed, PlacedItem* moving, double* d, double limit);
int ItemSlideDistanceY(PlacedItem* fixed, PlacedItem* moving, double* d, double limit);
// The box a clamp at (x, y) blocks on the current sheet; 0 when none.
int ClampZoneBox(const NestPlacement* clamp, bool last, NestBox* box);
int ClampSlideDistanceX(PlacedItem* moving, double* d, double limit);
int ClampSlideDistanceY(PlacedItem* moving, double* d, double limit);
int CompactItemsXY(PlacedItem* fixed, PlacedItem* moving, double* dx, double* dy, double limitX, double limitY);

// The clamped sheet edge (1 low x, 2 high x, 3 high y, 4 low y) from the
// start corner.
int32_t ClampEdge();
// What the parts' outlines keep off a clamp beyond the half gap they carry
// already: half the spacing where they are the cut outlines (grid nesting),
// none where they are widened by half the gap.
double ClampClearance();
// How far the clamps reach into the nesting frame from the clamped edge,
// clearance included (0 when the border on that side keeps parts off them).
double ClampBandDepth();

}  // namespace tsl
