#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {

PlaceRunState& PlaceRun() {
    static PlaceRunState state;
    return state;
}

void PlacePartType(StockSheet*, SheetNest*) {}
void ResetPlaceState() {}
void MarkProgressBase(int32_t) {}
void InitPlacePasses() {}
void NextStockNumber() {}
void SetPlacePass(int32_t) {}
int32_t PlacePassCount() { return 1; }
void ResetPlacementGlobals() { PlaceRun() = PlaceRunState(); }
int32_t PlaceSheetSizedPart(StockSheet*, SheetNest*) { return 0; }
void PlaceLatticeAnyAngle(StockSheet*, SheetNest*) {}
NestShape* MakeItemShape(PartType*) { return nullptr; }
NestShape* MakeMirroredShape(PartType*) { return nullptr; }

}  // namespace tsl
