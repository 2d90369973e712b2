// The slanted lattice of a part of any angle: copies stacked in columns at
// the angle at which they stack most closely, neighbouring columns pushed
// together with an offset along the column.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// The angle in [0, pi) at which copies stacked in y have the least pitch.
double BestStackAngle(const NestPolygon* polygon, double* pitch);
struct LatticeSpacingResult {
    double angle = 0, pitch = 0, columnPitch = 0, offset = 0;
};
LatticeSpacingResult LatticeSpacing(const NestPolygon* polygon);
// Copies of the candidate's members the lattice fits on a W x L sheet
// (direction 2 columns along y, 1 rows along x), and the start shift.
int32_t CountLatticeCopies(double W, double L, const PlaceCandidate* c, int direction, double* shift);
SheetNest* LayOutLattice(const StockSheet* sheet, const PlaceCandidate* c, LatticeSpacingResult s,
                         int direction, int32_t count, double shift);

}  // namespace tsl
