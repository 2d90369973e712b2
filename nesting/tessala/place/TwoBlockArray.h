// The layout of the best array in group packing: blocks 1 and 2 only, each
// laid as one item sized to the quantity, the pitches first tightened by
// sliding copies together and the array's gaps filled afterwards (both only
// under the least-area-per-part ranking). Also the acceptance rule of array
// trials on a group-packing rectangle.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Lays the best array of the placement search out at origin into out
// (items in front), books the quantities and raises the used extent.
void PlaceTwoBlockArray(PartType* pt, const NestPlacement* origin, SheetNest* out);
// May lower the best pitches: copies of the unit slid toward -x / -y
// against their neighbours, each slide limited to half the pitch.
void TightenArrayPitches(PartType* pt, int32_t rows1, int32_t rows2, int32_t columns1, int32_t columns2);

// The figures of a trial array as the group-packing acceptance reads and
// trims them.
struct GroupTrial {
    int32_t blockKind = 0;  // 0, 2 (8 only when it needs no cutting down)
    double pitchX = 0, pitchY = 0;
    NestBox patBox, box1, box2;
    double dx1 = 0, dy1 = 0, dx2 = 0, dy2 = 0;
    // In and out:
    double xExtent = 0, yExtent = 0;
    int32_t total = 0;
    int32_t cols1 = 0, rows1 = 0, cols2 = 0, rows2 = 0;
    double areaPerPart = 0;
};

// 1 when the trial beats the best array recorded so far. The rated area
// per part counts a strip beside a rectangle side on the real sheet edge,
// too narrow for any part, as used; a trial holding more than is left is
// first cut to its best sub-array. pass: 0 column-first, 1 row-first.
int AcceptGroupPackArray(const PartType* pt, const StockSheet* sheet, GroupTrial* t, int pass, int rightAngle);

// The group packer's state of the current rectangle that the search reads.
struct GroupRectState {
    int32_t fillDirection = 1;  // 1 rows, 2 columns, 3 free
    int32_t atSheetRight = 0, atSheetTop = 0;
};
GroupRectState& GroupRect();

}  // namespace tsl
