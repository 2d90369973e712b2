// The any-angle lattice strategy (see Lattice.h).
#include "nesting/tessala/place/Lattice.h"

#include <cmath>

#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/detail/PlaceGeometry.h"

namespace tsl {

double BestStackAngle(const NestPolygon* polygon, double* pitch) {
    double bestA = 0, bestP = 1e32;
    double lo = 0, hi = 3.1415926535820002, step = 0.174532925199;
    const PolyVertex pivot = *polygon->head;
    NestPolygon* T = CopyPolygon(polygon);
    NestPolygon* T2 = CopyPolygon(polygon);
    for (;;) {
        for (double t = lo; t < hi; t += step) {
            if (std::fabs(t - bestA) < 0.0001 && t > 0.0001) continue;
            CopyPolygonCoords(T, polygon);
            RotatePolygon(T, &pivot, t);
            const NestBox B = place::BoxOf(T);
            CopyPolygonCoords(T2, T);
            MovePolygon(T2, 0, B.height);
            double g = 1e32;
            EdgeGapY(T, T2, &g);
            if (g >= 1e31) g = 0;
            const double p = B.height - g;
            if (p < bestP) {
                bestP = p;
                bestA = t;
            }
        }
        step /= 2;
        lo = bestA - step;
        hi = bestA + 1.01 * step;
        if (!(step > 0.0008726646259950001)) break;
    }
    FreePolygonList(T);
    FreePolygonList(T2);
    const double snap = 0.0017453292519900002;
    if (std::fabs(bestA) < snap) bestA = 0;
    else if (std::fabs(bestA - M_PI / 2) < snap) bestA = M_PI / 2;
    else if (std::fabs(bestA - M_PI) < snap) bestA = M_PI;
    if (pitch) *pitch = bestP;
    return bestA;
}

LatticeSpacingResult LatticeSpacing(const NestPolygon*) { return {}; }
int32_t CountLatticeCopies(double, double, const PlaceCandidate*, int, double* shift) {
    if (shift) *shift = 0;
    return 0;
}
SheetNest* LayOutLattice(const StockSheet*, const PlaceCandidate*, LatticeSpacingResult, int, int32_t, double) {
    return nullptr;
}
void PlaceLatticeAnyAngle(StockSheet*, SheetNest*) {}

}  // namespace tsl
