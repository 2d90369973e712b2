// Free-rectangle lists of grid mode: subtracting one list of rectangles
// from another, and the boxes of placed blocks or clamp zones from a list.
// A list is ordered by min x when ActiveDirection is 2, by min y otherwise.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

void InsertRectCopy(BoxNode** list, const NestBox* box);
// Afterwards no rectangle of *freeList overlaps an obstacle by more than
// 0.0001; the obstacles are not changed.
void SubtractRects(BoxNode** freeList, const BoxNode* obstacles);
// The box of every run of items, grown by the diagonal part gap.
void ClipRectsByItems(BoxNode** freeList, PlacedItem* items);
void ClipRectsByClamps(BoxNode** freeList);

}  // namespace tsl
