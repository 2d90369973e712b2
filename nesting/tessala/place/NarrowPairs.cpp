// Narrow-sheet pairs (see NarrowPairs.h).
#include "nesting/tessala/place/NarrowPairs.h"

namespace tsl {

void TryNarrowSheetPairs(PartType*, StockSheet*) {}

}  // namespace tsl
