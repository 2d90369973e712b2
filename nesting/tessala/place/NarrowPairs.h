// Pairs for a sheet too short for two rows of the part: two copies turned
// by half a turn against each other, set diagonally and slid together, each
// tried as a repeat array.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

void TryNarrowSheetPairs(PartType* pt, StockSheet* sheet);

}  // namespace tsl
