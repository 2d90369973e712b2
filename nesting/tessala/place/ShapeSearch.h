// The search over every candidate shape at every trial angle for the best
// repeat array of the part type; the winner stays in the best-array record.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

void FindBestShapePlacement(PartType* pt, StockSheet* sheet);

}  // namespace tsl
