// Pair trials of two outlines and the candidate pairs of two copies of one
// part. A trial puts the second outline beside the first in a start
// position, lets it settle against the first by slides and keeps the
// position whose common box is smallest; the candidate generators lay a
// part at its candidate angles (or on each of its edges, back to back with
// its half-turned twin) and collect the offsets of the second copy as keyed
// points (key 0 same orientation, 1 half-turned) for the pair search.
//
// Sweeps: `xSweep` serves slides along x (loaded in mode 1), `ySweep`
// slides along y (mode 2); both hold `first` as operand 1 and `second` as
// operand 2.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/geometry/Utilities.h"

namespace tsl {

// The engine's pair coordinate arrays: the two outlines of the best pair
// found so far (1-based, closing point repeated).
struct PairArrays {
    CoordArrays first, second;
    int32_t count = 0;   // elements of `first` (corners + 1)
    int32_t count2 = 0;  // elements of `second`
};
PairArrays& PairWork();

using PairTrialFn = void (*)(NestSweep* xSweep, NestSweep* ySweep, NestPolygon* first, NestPolygon* second,
                             NestBox firstBox, NestBox secondBox, double offset, NestBox* bestBox,
                             int* improved, double* bestArea);
void PairTrialYLeft(NestSweep*, NestSweep*, NestPolygon*, NestPolygon*, NestBox, NestBox, double, NestBox*, int*,
                    double*);
void PairTrialYRight(NestSweep*, NestSweep*, NestPolygon*, NestPolygon*, NestBox, NestBox, double, NestBox*, int*,
                     double*);
void PairTrialYCentre(NestSweep*, NestSweep*, NestPolygon*, NestPolygon*, NestBox, NestBox, double, NestBox*,
                      int*, double*);
void PairTrialXBottom(NestSweep*, NestSweep*, NestPolygon*, NestPolygon*, NestBox, NestBox, double, NestBox*,
                      int*, double*);
void PairTrialXTop(NestSweep*, NestSweep*, NestPolygon*, NestPolygon*, NestBox, NestBox, double, NestBox*, int*,
                   double*);
void PairTrialXCentre(NestSweep*, NestSweep*, NestPolygon*, NestPolygon*, NestBox, NestBox, double, NestBox*,
                      int*, double*);
void SettleYFirst(NestSweep* xSweep, NestSweep* ySweep, NestPolygon* first, NestPolygon* second);
void SettleXFirst(NestSweep* xSweep, NestSweep* ySweep, NestPolygon* first, NestPolygon* second);
void RecordBetterPair(NestPolygon* first, NestPolygon* second, NestBox* bestBox, int* improved, double* bestArea);
int SameBoxX(const NestBox* a, const NestBox* b);
int IsShapeType1Or2(const PartType* pt);

// Candidate offsets of a second copy of `part`'s outline.
void PairCopiesByEdgeAngles(NestSweep* xSweep, NestSweep* ySweep, NestPolygon* first, NestPolygon* second,
                            PartType* part, int32_t n);
void PairCopiesInterlock(NestSweep* xSweep, NestSweep* ySweep, NestPolygon* first, NestPolygon* second,
                         const PartType* part, int32_t n);
void RotatePoint(double* x, double* y, double angle);
// A lower bound of the shift along +y (+x when `alongX`) from where `upper`
// lies at which it comes to rest on `lower` when slid down (left) from far
// away: the largest difference of lower's topmost and upper's lowest
// crossing over 64 lines x = const across the two boxes (0 when no line
// meets both). Stacks whose bound is no better than a choice already made
// go unslid.
double StackPitchBound(const CoordArrays& lower, const CoordArrays& upper, int32_t n, bool alongX);

}  // namespace tsl
