// The free area left on a nested sheet or irregular stock: the pieces of
// the sheet (or of the stock's free polygons) that no placed part covers,
// clockwise, by descending area; pieces not larger than the smallest part
// are dropped.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Every placed member outline of the nest.
NestPolygon* PlacedOutlines(const SheetNest* nest, bool unitePerPlacement);
NestPolygon* FreeAreaOfSheetNest(const StockSheet* sheet, const SheetNest* nest, bool wholeList, bool flatEnd);
NestPolygon* FreeAreaOfIrStockNest(const IrStock* stock, const SheetNest* nest);

}  // namespace tsl
