// Grid nesting of a rectangular stock: the sheet is worked in zones no
// longer than the cutting travel; each zone is filled with rectangular
// blocks (arrays of one part type laid by the placement search inside a
// free rectangle), the rest of the zone is cut into further free
// rectangles, and the clamp band is filled between the clamps. GridNestStock
// itself is declared with the other nesting modes (nest/LaterNesting.h).
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Fills the free rectangles one after the other with blocks. rects: in the
// free rectangles (taken over), out the ones left over; out: the placed
// items (emptied first); existing: items the new ones avoid; qtyMode 0 the
// quantities left, 1 the extra quantities too; limitX/Y: no rectangle is
// stretched beyond them; obstacle: the clamp items' box (may be null);
// floorX/Y: the lowest x and y a block may slide to.
void FillFreeRects(PartRef* parts, BoxNode** rects, PlacedItem** out, PlacedItem* existing, int32_t qtyMode,
                   double limitX, double limitY, const NestBox* obstacle, double floorX, double floorY);

// A copy of the rectangle grown by a tenth along the active direction,
// within the limits.
NestBox ExtendRectTenth(const NestBox& rect, double limitX, double limitY);
// 1 when the shorter side of the box takes the smallest part left.
int BoxFitsSmallestPart(const NestBox& box, int32_t qtyMode);
// The smallest minimum width of the part types with quantity left (grid
// mode: of their spaced outlines), 1e32 when none is left.
double SmallestWidthLeft(int32_t qtyMode);
int PartTypeFitsRect(const NestBox& rect, const PartType* pt);
// Bits of the rectangle's edges that lie on the current sheet's edges
// (0x1 min y, 0x10 min x, 0x100 max y, 0x1000 max x).
int32_t RectSheetEdges(const NestBox& rect, const StockSheet* sheet);
// A rectangle a part nearly fits (by up to a tenth) grows to the part.
void StretchRect(bool alongX, NestBox* rect, double limit, PartRef* parts, int32_t qtyMode);
int RectHitsItems(const NestBox& rect, PlacedItem* items);
// About how many copies of the part type the rectangle takes (single shape
// or pair, either way where it may turn, at most the quantity left): the
// progress budget of the rectangle's search.
int32_t EstimateRectCount(const NestBox& rect, const PartType* pt, int32_t qtyMode);

// At most one block in the strip rectangle, slid across the strip; a
// rectangle stretched to a part keeps clear of `placed` and of the long
// parts' items.
void PlaceStripBlock(PartRef* parts, const NestBox& strip, PlacedItem** out, int32_t qtyMode, PlacedItem* placed);
// One copy of a part type too long for the rectangle, tilted to fit it.
void PlaceOneInRect(SheetNest* result, const NestBox& rect, PartType* pt, int32_t qtyMode);
int TiltToFitRect(const NestShape* shape, const NestBox& rect, NestPlacement* placement);

// The part types that no zone of the cutting travel holds.
PartRef* PartsBeyondTravel(PartRef* parts, double width, double length);
// One rectangle per stretch of the clamp band before each clamp.
BoxNode* ClampGapRects(const StockSheet* sheet);
void FillClampGaps(const StockSheet* sheet, PartRef* parts, const BoxNode* gaps, PlacedItem** clampItems,
                   PlacedItem* existing, int32_t qtyMode);
// The band under the strips laid so far (clamps on a low or high edge
// across the strips): the strips go to the far edge, the gaps between the
// clamps they reach over are filled, and the strips come back down onto
// what was placed. Rectangles left over go to savedB (quantity mode 0).
void FillClampSide(const StockSheet* sheet, PartRef* parts, PlacedItem** zoneItems, PlacedItem** clampItems,
                   BoxNode** gapRects, double lastClamp, BoxNode** savedA, BoxNode** savedB, int32_t qtyMode);
// Presses every block of the list toward the origin against the others.
void CompactZoneItems(PlacedItem** zoneItems, PlacedItem** clampItems);

// The items of the part types too long for the cutting travel, placed
// over the whole stock before the zones.
PlacedItem*& LongPartItems();
int32_t& GridStockCounter();

}  // namespace tsl
