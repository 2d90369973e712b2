// The layout of the best repeat array: the counts sized to the quantity,
// one shape per block at the best angle, the copies as placed items, the
// quantities booked and the used extent raised. Also the common-cut
// alignment of an array item.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

void PlaceRepeatArray(PartType* pt, const NestPlacement* origin, SheetNest* out);
// UsedExtent() grown to reach (x, y).
void RaiseUsedExtent(double x, double y);

// The outline (O) and second outline (Q) of the four corner copies of an
// array item: first copy, top of the first column, end of the first row,
// far corner.
void ArrayCornerOutlines(const PlacedItem* item, int32_t rows, int32_t columns, int32_t partialRows,
                         int32_t partialColumns, double pitchX, double pitchY, NestPolygon* out[8]);
// Moves the item so that its corner copies keep the common-cut distances
// d1 (x) and d2 (y) by the rule `type`, and gives it the box kept clear.
void AlignArrayForCommonCut(PlacedItem* item, int32_t type, double d1, double d2, int32_t rows, int32_t columns,
                            int32_t partialRows, int32_t partialColumns, double pitchX, double pitchY);

}  // namespace tsl
