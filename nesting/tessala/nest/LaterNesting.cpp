// Nesting modes that place nothing yet (see LaterNesting.h).
#include "nesting/tessala/nest/LaterNesting.h"

namespace tsl {

int GeneralPlacementBuilt() { return 0; }

void GridNestStock(PartRef*, StockSheet*, SheetNest*) {}
void GroupPackSheet(PartRef*, StockSheet*, SheetNest*) {}
void FillSheetWithPartList(PartRef*, StockSheet*, SheetNest*) {}

}  // namespace tsl
