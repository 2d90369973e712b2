// Strip compaction: a strip laid out by boxes becomes a true-shape chain
// (each item touching the one before, turned by a half turn where that
// packs closer), is slid into the corner of the sheet's free area, and each
// group of touching items is slid on alone and cut out of the free area.
// The gaps become leftover regions. SlideIntoFreeArea, the slide of one
// polygon inside a free polygon toward -x and -y, serves the area blocks
// and the sheet remainder as well.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/Sweep.h"

namespace tsl {

// The sweep holds the free polygon f (clockwise, operand 1) and p (operand
// 2). order 0 picks the axis order, 1 starts with x, 2 with y. On success
// (1) p is left at its moved place, *sx, *sy hold the shifts and *left the
// free polygon less p (pieces by descending area); f is not changed. 0:
// p could not be pressed into f (p back where it was, *left none).
int SlideIntoFreeArea(NestSweep* sweep, NestPolygon* f, NestPolygon* p, double* sx, double* sy,
                      NestPolygon** left, int order, int areaFlag);

// direction 1: the strip runs along x, 2 along y. The strip's items get
// their true-shape places; items that do not fit the sheet are freed; the
// free area loses the strip; regions receives the gaps (kind 3).
void CompactStrip(StockSheet* sheet, int direction, PlacedItem** strip, NestRegion** regions, int areaFlag);

// One placed item pressed into the free area (the sheet's first free
// polygon) and cut out of it: tried where it lies, then up to five times
// nudged; when all fail the item stays where it is, 0 is returned and
// nothing is cut. dx, dy: the
// shifts applied to its placement. The piece at the sheet's far corner
// stays the free area, the others become regions.
int PressItemIntoFreeArea(PlacedItem* item, StockSheet* sheet, double* dx, double* dy, NestRegion** regions,
                          int order, int areaFlag);

}  // namespace tsl
