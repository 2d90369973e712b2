// Nesting modes that place nothing yet (see LaterNesting.h).
#include "nesting/tessala/nest/LaterNesting.h"

namespace tsl {

void GroupPackSheet(PartRef*, StockSheet*, SheetNest*) {}
void NestFillerParts(PartRef*, StockSheet*, SheetNest*) {}
void FillSheetRemnant(StockSheet*, SheetNest*, int32_t) {}
void FillIrStockRemnant(IrStock*, SheetNest*) {}

}  // namespace tsl
