// The repeat-array trial of one pattern (a candidate turned to one trial
// angle): the densest rectangular array of it that the sheet holds, in the
// column-first and the row-first order, judged against the best array so
// far; and the comparisons and acceptance tests it uses.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/place/PlaceState.h"

namespace tsl {

// 1 when this call recorded a new best array. boxes[k] is member k's box
// (kind 0: one, 2: two, 8: four).
int TryShapeArray(PartType* pt, const StockSheet* sheet, int32_t kind, const NestPolygon* outline,
                  const NestBox* patBox, const NestBox* boxes, int rightAngle);

// A trial array of TryShapeArray's figures.
struct TrialArray {
    int32_t kind = 0;
    NestBox patBox;
    NestBox boxes[4];
    double extentX = 0, extentY = 0;
    int32_t cols[4] = {}, rows[4] = {};
    double dx[4] = {}, dy[4] = {};
    int32_t total = 0;
    double pitchX = 0, pitchY = 0;
};

// Trials measured on one sheet are kept and reused when a later trial has
// the same inputs; this lets them go (the nest control's passes per sheet).
void ForgetMeasuredTrials();
int IsRightAngleTurn(const PartType* pt, const PlaceCandidate* c, double angle);
// The trial's extents and total once cut to the quantity left; the record
// is left as it was.
void FitArrayToQuantity(const PartType* pt, TrialArray* t, ArrayCounts* counts);
int IsBetterArray(int32_t kind, int32_t total, double areaPerPart, double extentX, double extentY,
                  const NestBox* patBox);
// Acceptance in the strip re-nest variant; may cut the trial to the quantity.
int AcceptStripArray(const PartType* pt, const StockSheet* sheet, TrialArray* t, double* areaPerPart, int pass,
                     int bonus);

}  // namespace tsl
