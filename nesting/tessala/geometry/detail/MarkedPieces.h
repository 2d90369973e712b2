// The loops of a vertex-reduced outline: reduction in mode 2 may keep
// several loops of one outline and separates them with a marker point.
#pragma once

#include <cmath>
#include <cstdint>

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"

namespace tsl::geo_detail {

// Hands each loop of points 1..n of at least four points that is clockwise
// and not small to keep, with its redundant vertices removed; the other
// loops are freed.
template <class Keep>
void ForEachMarkedPiece(const CoordArrays& a, int32_t n, Keep keep) {
    CoordArrays run;
    int32_t k = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const bool marker = std::fabs(a.x[i] - kLoopMarker) < 1e-6 && std::fabs(a.y[i] - kLoopMarker) < 1e-6;
        if (!marker) {
            run.Ensure(k + 2);
            ++k;
            run.x[k] = a.x[i];
            run.y[k] = a.y[i];
            if (i < n) continue;
        }
        if (k >= 4) {
            NestPolygon* piece = ArraysToPolygon(run, k);  // the closing point is not taken
            if (IsSmallPolygon(piece) || !IsPolygonClockwise(piece)) {
                FreePolygonList(piece);
            } else {
                RemoveRedundantVertices(piece);
                keep(piece);
            }
        }
        k = 0;
    }
}

}  // namespace tsl::geo_detail
