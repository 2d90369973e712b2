// The sheet remainder by blocks (see SheetRemainder.h).
#include "nesting/tessala/pack/SheetRemainder.h"

namespace tsl {

void FillSheetRemainder(PartRef*, StockSheet*, SheetNest*) {}
NestShape* BuildPairBlock(PartType*, PartType*, double, double, int) { return nullptr; }
void PlacePairBlocks(NestShape*, PointNode*, StockSheet*, SheetNest*) {}
int SlideItemIntoFreeArea(PlacedItem*, StockSheet*, double* dx, double* dy, NestRegion**, int, int) {
    *dx = *dy = 0;
    return 0;
}

}  // namespace tsl
