// The fill of the strip a repeat array leaves free on the sheet: the best
// simple array of one candidate for the strip above (or beside) the array,
// laid out as up to two blocks, one per member of the candidate.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

void PlaceInRemainingStrip(PartType* pt, NestPlacement* origin, double W, double L, SheetNest* result);
// Strip trials measured on one sheet are kept for the sheet's later trials;
// this lets them go.
void ForgetMeasuredStrips();
void ResetRemainderFillState();

}  // namespace tsl
