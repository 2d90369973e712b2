// Polygon simplification: drops vertices whose removal changes the area by
// less than rate x the convex hull's area, and merges pairs of corners into
// one, always towards one side (outer: the result contains the input; inner:
// it lies inside it). The rate is an argument (the grid settings' smoothing
// rate for the engine).
#pragma once

#include "nesting/packwise/geometry/LineArrangement.h"
#include "nesting/packwise/geometry/QXPolygon.h"

namespace packwise {

// No vertex limit is reached by simplifying more than this often.
inline constexpr int kSimplifyVertexLimit = 200;

// Rate below 1e-9: collinear vertices only, no rebuild. Otherwise passes
// until nothing changes, then the outline is rebuilt (noded and traced with
// the given trace options) to remove self-crossings the merges made. With
// the PolyExpand trace (no line-count check) a rebuild from fewer than 3
// lines leaves the polygon empty. Returns the rebuild's trace outcome
// (Clean when no trace ran).
TraceOutcome SimplifyPolygon(double rate, CQXPolygon& polygon, bool outer, const TraceOptions& options = {});

// SimplifyPolygon with the outer flag from `rate` on, doubling the rate
// while the polygon keeps more than 200 vertices.
void SimplifyToLimit(CQXPolygon& polygon, double rate);

}  // namespace packwise
