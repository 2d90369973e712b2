// The placements of one group-packing rectangle: multi-part shapes split
// into single-part items, a representative's copies handed to the real
// members of its group, items sorted and pushed toward the sheet's origin
// corner against the envelope of what is placed and against each other,
// and the single part placed at the best of a few trial positions when no
// group does better.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Ascending min x (within 0.0001), then min y of each item's first outline.
void SortPlacedItems(PlacedItem** list);
// Every placement of the list moves by one common offset, down or left.
void SlideGroupIntoCorner(PlacedItem* items, NestPolygon* envelope);
// Each placement moves by its own offset (x then y, or y then x).
void CompactPlacements(PlacedItem* items, NestPolygon* envelope, const NestBox& rect);
// One single-part item per placed part; the old items are freed.
void SplitPlacedShapes(PlacedItem** list);
// The items of the representative (the only entry of the sheet's part
// list) become items of the group's members, booked on them.
void AssignGroupPlacements(PartRef* parts, PlacedItem** list, int32_t count);
// The best single placement of one of the candidates in the rectangle;
// replaces *list (its copies given back) when one is found.
void PlaceSingleBest(PartRef* candidates, const NestBox& rect, PlacedItem** list, NestPolygon* envelope,
                     PartRef* allParts);

// The outline of an item's member at one of the item's placements.
NestPolygon* PlacedItemOutline(const PlacedItem* item, const NestPlacement* placement);
// Gives an item's copies back to its part type (once per placement).
void ReturnItemQuantity(const PlacedItem* item);

}  // namespace tsl
