// Flat end: the last sheet of a run is trimmed so that its layout ends in a
// straight edge across the sheet; copies sticking out beyond the block of
// the sheet's main-quantity parts go back to the quantities, unless the
// remnant beyond the block would be smaller than the flat-end ratio of the
// sheet's length.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// 1 when trimming runs along y (rows with the leftover strip above).
int FlatEndAlongY(const StockSheet* stock);
void FlatEndTrim(StockSheet* stock);
double FlatEndArea(const StockSheet* stock, const SheetNest* nest);

}  // namespace tsl
