// The general path of the sheet nesting (several part types on a
// rectangular sheet) run two ways on one snapshot of the quantities: A, the
// general placement of the main list followed by the strips, fillers and
// leftover nesting; B, the general placement of the main list together with
// the filler list, then the same filler and leftover steps for what is left.
// The better sheet (placed part area, then used length along the nesting
// direction, then used box) is kept, so a sheet is never worse than road A.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

void NestGeneralPath(StockSheet* sheet, SheetNest* nest);

// The road (1 A, 2 B) whose placements run now: the two share the sheet's
// search time, 15 % for A and the rest for B; 0 ends the sharing.
void SplitSheetSearchTime(int road);
// Around road A's fillers and leftover nesting: under a time limit they end
// with the share of the sheet's time road A's placement has, so that road B
// keeps the rest (a road A with nothing for its placement would otherwise
// fill until the run's time is spent).
void BoundRoadFill(StockSheet* sheet, bool on);
// Set around the long-part pass ahead of a sheet's placement: a tenth of
// the time.
void MarkLongPartPass(int on);

}  // namespace tsl
