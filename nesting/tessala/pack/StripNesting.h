// A part list onto one sheet by strips: a strip is a row of shapes along x
// (direction 1) or a column along y (direction 2) chosen by box sizes from
// the fill corner, then pressed into the sheet's free area by the strip
// compaction; the gaps it leaves are nested at once and the next strip
// starts beyond it. NestPartListOnSheet itself is declared in
// LaterNesting.h (mode 0: the filler pass on the sheet being nested, mode
// 1: area mode on a temporary sheet made for NestIntoArea).
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// The next strip for the free size w x l (none when no part type leads
// one); *direction: 1 or 2.
PlacedItem* BuildStrip(PartRef* list, double w, double l, int* direction, int areaFlag);
// Marks the part types some shape of which fits the free area at one of
// the nest's corner points.
void MarkFittingPartTypes(SheetNest* nest, PartRef* list);
// Places the strip's items end to end from the corner by their boxes.
void LayStripItems(int direction, PlacedItem* strip, double x, double y);
// Working counts of the strip trials.
void ResetWorkCounts(PartRef* list);
// 1 when the quantities still hold the strip's parts once more and it fits.
int StripRepeatable(const PlacedItem* strip, const PartRef* list, double w, double l);
// The parts of the shape (outline areas, by its kind).
double ShapePartArea(const NestShape* shape);

}  // namespace tsl
