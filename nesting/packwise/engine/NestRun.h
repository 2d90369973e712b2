// A nest run: preparation of the parts (extra rotation candidates from
// hull edges, the box at every angle, the array patterns), then the sheet
// loop that fills every sheet with the placer, squeezes the last one towards
// the start corner and records and repeats the layouts.
#pragma once

#include <cstdint>

#include "nesting/packwise/engine/NestManager.h"
#include "nesting/packwise/geometry/QXGoodObjList.h"

namespace packwise {

// Angle sets, angle boxes and patterns of every part.
void Prepare(CQXNestData& data);
// The whole run: caches emptied, Prepare, the sheet loop. -1, or 205 when
// this run recorded no sheet.
int32_t StartNest(CQXNestData& data);
// The free rectangles of an irregular stock's material inside the box.
void IrregularFreeRectangles(const CQXIrStock& stock, const CQXRectangle& box, CQXRectOverlap& set);

}  // namespace packwise
