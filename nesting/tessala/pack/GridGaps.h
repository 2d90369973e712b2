// The irregular free space that grid mode's rectangular blocks leave: the
// gaps between the blocks of a zone, and the pockets of a rectangle that
// took a single copy. Both are nested by rows along their edges on the
// parts' spaced outlines, so the spacing holds against the blocks' spaced
// boxes and outlines.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// The zone's working sheet less the spaced boxes of every run of
// zoneItems (and of the items linked behind them) and the clamp zones; each
// free piece is nested, the new items pressed toward the origin and put in
// front of *zoneItems. A free piece that encloses a covered island is left
// alone (the rows see only the piece's own boundary).
void FillZoneGaps(const StockSheet* work, PlacedItem** zoneItems);

// A rectangle (in its own frame, origin at its lower left) that took one
// copy: the holes of a common-cut part and the pockets between the copy's
// spaced outline and its box, clipped to the rectangle grown by half the
// spacing, are nested by rows; the items (owner = the block's number, in a
// hole: inHole) go to result's items.
void FillRectLeftover(PartType* pt, const NestBox& rect, SheetNest* result, PlacedItem* block);

// A rectangle that took one copy of pt: the first mixed pair of pt (pair
// rows 4 to 7) that fits the rectangle, tilted where it must, replaces the
// copy; the space the pair encloses and the rest of the rectangle are
// nested by rows. Passed over: a pair whose other part could fill the area
// beyond the pair on its own with copies to spare, angles a part does not
// allow, parts with nothing left (qtyMode 1 counts the second quantity).
// 1 when the copy was replaced, else 0 (the result unchanged).
int PairBlockFill(SheetNest* result, const NestBox& rect, PartType* pt, int32_t qtyMode);

// A part type whose lead-ins join its outline is laid on its lead-in
// outlines while this lives, and put back at its end, unless it was on them
// already.
class LeadinOutlinesScope {
public:
    explicit LeadinOutlinesScope(PartType* pt);
    ~LeadinOutlinesScope();
    LeadinOutlinesScope(const LeadinOutlinesScope&) = delete;
    LeadinOutlinesScope& operator=(const LeadinOutlinesScope&) = delete;

private:
    PartType* pt_ = nullptr;
};

}  // namespace tsl
