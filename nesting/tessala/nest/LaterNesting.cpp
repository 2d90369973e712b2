// Nesting modes that place nothing yet (see LaterNesting.h).
#include "nesting/tessala/nest/LaterNesting.h"

namespace tsl {

int GeneralPlacementBuilt() { return 0; }

void GroupPackSheet(PartRef*, StockSheet*, SheetNest*) {}
void FillSheetWithPartList(PartRef*, StockSheet*, SheetNest*) {}
void NestPartListOnSheet(PartRef*, StockSheet*, SheetNest*, int32_t, int32_t, NestPolygon**) {}
void NestFillerParts(PartRef*, StockSheet*, SheetNest*) {}

void NestIntoRegions(NestRegion** regions, SheetNest*) {
    FreeRegionList(*regions);
    *regions = nullptr;
}

void NestRegionList(NestRegion** regions, SheetNest*, NestPolygon**) {
    FreeRegionList(*regions);
    *regions = nullptr;
}

void PreNestPartHoles() {}
void NestIntoItemHoles(int32_t, PlacedItem*, NestRegion**) {}
int NestIrregularStock(IrStock*, PartRef*) { return 0; }
void FillSheetRemnant(StockSheet*, SheetNest*, int32_t) {}
void FillIrStockRemnant(IrStock*, SheetNest*) {}

}  // namespace tsl
