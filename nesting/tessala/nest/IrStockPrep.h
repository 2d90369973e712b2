// Irregular-stock preparation: every hole of an irregular stock that lies
// in a free area is cut out of it together with a channel 0.02 wide to the
// nearest point of the free area's boundary, so that each free area stays
// one simple clockwise polygon; long free areas are then simplified.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

void PrepareIrStocks();
void PrepareIrStockPolygons(IrStock* stock);

}  // namespace tsl
