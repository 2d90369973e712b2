// Small geometric services of the sheet nesting: how far a placed shape can
// slide toward -x or -y past placed items or inside the free area, whether
// two placed shapes overlap, the extreme-vertex enclosure test, the small
// contour test, and ordered box lists.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Distances are non-negative amounts toward -x (-y); 1 on success.
int LeftGapToPolygon(NestPolygon* fixed, NestPolygon* moving, double* d);
int DownGapToPolygon(NestPolygon* fixed, NestPolygon* moving, double* d);
void LeftGapToItems(const PlacedItem* items, NestPolygon* moving, const NestBox* box, double* gap);
void DownGapToItems(const PlacedItem* items, NestPolygon* moving, const NestBox* box, double* gap);
int SlideLeftPastItems(const PlacedItem* items, const NestShape* shape, const NestPlacement* at, double limit,
                       double bound, double* gap);
int SlideDownPastItems(const PlacedItem* items, const NestShape* shape, const NestPlacement* at, double limit,
                       double bound, double* gap);
void SlideItemToCorner(const PlacedItem* items, PlacedItem* item, double gapX, double gapY, double* maxX,
                       double* maxY);
int SlideLeftInLeftover(const NestShape* shape, const NestPlacement* at, double* d);
int SlideDownInLeftover(const NestShape* shape, const NestPlacement* at, double* d);
NestPlacement PlacementAtPoint(const NestShape* shape, double x, double y);
int ShapesOverlap(const NestShape* a, const NestPlacement* pa, const NestShape* b, const NestPlacement* pb);
// The shape's outline placed about its box minimum.
NestPolygon* PlacedShapeOutline(const NestShape* shape, const NestPlacement* at);

int ExtremesNotEnclosed(const NestPolygon* a, const NestPolygon* b);
int IsSmallContour(const NestContour* contour);

void AppendBoxNode(BoxNode** list, BoxNode* node);
BoxNode* CopyBoxList(const BoxNode* list);
void InsertBoxByX(BoxNode** list, BoxNode* node);
void InsertBoxByY(BoxNode** list, BoxNode* node);
void UnlinkPointNode(PointNode** list, PointNode* node);
uint32_t BitMask(int32_t n);

}  // namespace tsl
