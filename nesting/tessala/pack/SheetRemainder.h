// The band of a sheet still free beyond the used extent, filled by blocks:
// two copies of one part type, one copy each of two part types, or a single
// part, each built to span the band across its full depth and pressed into
// the free area one after another. What is left beside the blocks is cut
// into corner regions and nested, or the whole free area goes to the final
// free-area nesting (NestIntoLeftover of SheetNesting.h).
//
// All of it works on the state of the sheet being nested: Engine().freeArea
// (clockwise, in the sheet's nesting frame 0..usableX x 0..usableY), the
// fill start point SheetState().fillStart, UsedExtent() and the quantities.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Fills the band from the fill start point to the sheet's far edges with
// the part types of `parts` (priorities honoured: a more important part
// type with quantity left ends the pass); items go to `nest`, the parts are
// booked, the free area, the fill start point and the used extent follow.
// Ends with the corner regions or NestIntoLeftover (not while a sub-area
// of a sheet is nested: AreaNesting().subAreaRun).
void FillSheetRemainder(PartRef* parts, StockSheet* sheet, SheetNest* nest);

// A new pair block of a and b (a == b: two copies of one part type) that
// fits w x l in the active direction; none when nothing fits. set 0 uses
// the single shapes (slots 0 and 1), set 1 the alternate ones.
NestShape* BuildPairBlock(PartType* a, PartType* b, double w, double l, int set);
// Copies of the block from *corner on while the quantities and the band
// hold them; the corner follows.
void PlacePairBlocks(NestShape* block, PointNode* corner, StockSheet* sheet, SheetNest* nest);
// Presses one placed item into the free area and cuts it out (five tries;
// when all fail the item's parts are given back and 0 is returned, nothing
// is cut). dx, dy: the shifts applied. 1 when the item stays.
int SlideItemIntoFreeArea(PlacedItem* item, StockSheet* sheet, double* dx, double* dy, NestRegion** regions,
                          int order, int areaFlag);

}  // namespace tsl
