// Circular parts laid out directly in staggered rows (two sets of rows, the
// second offset by half a pitch), as many as the sheet takes or as the
// quantity asks, as one placed item with one placement per circle; looser
// row spacings are tried when the densest layout holds more than is wanted.
// The gaps among the circles are then offered to the other part types.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// The first part type of PlaceRun().sheetPartList is the circle. The sheet
// record is not changed (its sizes are worked on a copy).
void PlaceCircles(StockSheet* sheet, SheetNest* result);
// Circles of a layout: each of the first full rows of a set counts its
// full count, every later row the other count; counts below 1 add nothing.
int32_t CircleTotal(int32_t rows1, int32_t fullRows1, int32_t rows2, int32_t fullRows2, int32_t full1,
                    int32_t full2, int32_t other1, int32_t other2);
// Nests the other part types into the free space among the result's items;
// 0 when result is null.
int FillCircleGaps(SheetNest* result);

}  // namespace tsl
