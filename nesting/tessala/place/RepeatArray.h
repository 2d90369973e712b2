// The arithmetic of repeat arrays: a block's placements from its first one,
// the extent of an array of up to four blocks, and the sizing of the best
// array's whole-sheet counts to the quantity left (trimmed where the strip
// it frees takes more copies).
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/place/PlaceState.h"

namespace tsl {

// Turns the one-placement list into the placements of a block: first line,
// further full lines, then the partial line (a line of length 0 adds nothing).
void ExpandPlacementGrid(NestPlacement* list, int32_t rows, int32_t columns, int32_t partialRows,
                         int32_t partialColumns, double pitchX, double pitchY);
void ShiftPlacementsX(NestPlacement* list, double dx);
void ShiftPlacementsY(NestPlacement* list, double dy);
// Extent of the best array's blocks with these counts, from the sheet's zero
// point (the array origin included): width = maxX, height = maxY.
void RepeatArrayExtent(const ArrayCounts& counts, NestBox* box);
// Records a two-member shape as the best candidate (takes the outline).
void SetBestPattern(NestPolygon* outline, const NestPlacement* p1, const NestPlacement* p2,
                    const NestBox* box);

// The best array's counts cut to the quantity q (extra quantity e), or
// trimmed when the sheet cannot hold q.
void SizeRepeatArray(int32_t q, int32_t e, ArrayCounts* counts);
// 1 when a part type other than the one placed, with copies left, fits one
// of the two strips beside an array of extent E.
int StripHoldsOtherPart(const NestBox* extent);

}  // namespace tsl
