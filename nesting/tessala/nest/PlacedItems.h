// Operations on placed items and sheet nests that every nesting mode uses:
// making, copying, joining and sorting items, their boxes on the outlines
// and on the first (A) and second (B) derived outlines, moving them,
// counting their parts, and booking a placed shape's parts on the
// quantities and giving them back.
//
// An item placement turns the shape about its box minimum (the shape
// origin) and moves it; a member placement turns the part about its
// outline's first corner. PlacedItem fields: itemNo is the group number,
// searchMark1 the fixed flag, owner the owner index, strategy the pass tag.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

PlacedItem* MakePlacedItem(NestShape* shape);
void AppendPlacedItem(PlacedItem** list, PlacedItem* item);
void ReversePlacedItems(PlacedItem** list);
void PrependPlacedItems(PlacedItem** list, PlacedItem* items);
PlacedItem* DupPlacedItem(const PlacedItem* item);
PlacedItem* DupPlacedItemList(const PlacedItem* items);
void PushSheetNest(SheetNest** list, SheetNest* nest);
void JoinSheetNests(SheetNest** list, SheetNest* nests);
void MergeSheetNestInto(SheetNest* nest, SheetNest* other);
double SheetNestPartArea(const SheetNest* nest);
void StoreUsedExtent(SheetNest* nest);

// A member outline (its own, cut (A) or spaced (B)) placed by the member
// placement and then by the item placement about the shape origin.
NestPolygon* PlaceMemberInItem(const PartType* pt, const NestPolygon* outline, const NestPlacement* member,
                               const NestShape* shape, const NestPlacement* item);
void GetPlacedShapeBox(NestBox* box, const NestShape* shape, const NestPlacement* placement);
void GetPlacedShapeBoxA(NestBox* box, const NestShape* shape, const NestPlacement* placement);
void GetPlacedShapeBoxB(NestBox* box, const NestShape* shape, const NestPlacement* placement);
void GetPlacedItemsBox(const PlacedItem* items, NestBox* box);
void GetPlacedItemsBoxA(PlacedItem* items, NestBox* box);
void GetPlacedItemsBoxB(PlacedItem* items, NestBox* box);
void GetPlacedItemBox(const PlacedItem* item, NestBox* box);
void GetPlacedItemBoxA(PlacedItem* item, NestBox* box);

void SwapToAltOutlines(PartType* pt);
void SwapBackOutlines(PartType* pt);
void SwapItemToAltOutlines(PlacedItem* item);
void SwapItemBackOutlines(PlacedItem* item);

PlacedItem* EndOfItemRun(PlacedItem* item);
void InsertItemRunByX(PlacedItem** list, PlacedItem* run);
void InsertItemRunByY(PlacedItem** list, PlacedItem* run);
void SortItemRunsByX(PlacedItem** list);
void SortItemRunsByY(PlacedItem** list);
PlacedItem* LeadingRunsByX(PlacedItem* items);
PlacedItem* LeadingRunsByY(PlacedItem* items);

void MovePlacedItem(PlacedItem* items, double dx, double dy);
void MovePlacedItemX(PlacedItem* items, double dx);
void MovePlacedItemY(PlacedItem* items, double dy);

int32_t CountPlacedParts(const PlacedItem* items);
int32_t CountPartPlacements(const PlacedItem* items, const PartType* pt);

void ConsumeShapeParts(const NestShape* shape);
void ReturnShapeParts(const NestShape* shape);
void TakeFromSecondCounter(const NestShape* shape);
PlacedItem* RepeatItemsInTranslatedArea(const NestPolygon* a, const NestPolygon* b, const PlacedItem* items);

NestBox& UsedExtent();
void ExtendUsedExtentByOutlines(const SheetNest* nest);

}  // namespace tsl
