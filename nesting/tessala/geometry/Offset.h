// Polygon offset: every edge moved outwards (counter-clockwise polygon) or
// inwards (clockwise polygon) by a distance, neighbouring moved edges joined
// at a mitre point or, at sharp corners, cut off by a bevel, notches that
// the offset would fill anyway bridged first, and the loops that the moved
// edges form at concave corners removed.
//
// The work is done on 1-based coordinate arrays closed by a repetition of
// the first point; results hold at most kVertexLimit points.
#pragma once

#include <cstdint>
#include <string>

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/Utilities.h"

namespace tsl {

// d above 0.0001: the polygon is replaced by its offset (old one freed),
// cleaned and its area computed. A failed shrink leaves it unchanged.
void ExpandPolygon(NestPolygon** polygon, double d);
// Offsets a copy 2, 3 or 4 times by d/i, keeping every step inside or on the
// input; the first that completes replaces the polygon, none: it is freed
// and the slot cleared.
void ExpandPolygonInSteps(NestPolygon** polygon, double d);
// 1 on success (arrays hold the first loop of the result), 0 when a shrink
// failed; an expansion failing three times is fatal error 602 with the name.
int OffsetArrays(const std::string& name, CoordArrays& a, int32_t* n, double d);
// 0 on success, 1 on failure. kind 1 expands, 2 shrinks.
int OffsetCore(const std::string& name, CoordArrays& a, int32_t* n, double d, int kind);
void UnitNormal(double angle, double* c, double* s);
void RemoveCollinearPoints(CoordArrays& a, int32_t* n);
double ArraysSignedArea(CoordArrays& a, int32_t n);
int BridgeConvexCorners(CoordArrays& a, int32_t* n, double d);
int BridgeToEdges(CoordArrays& a, int32_t* n, double d);
// Removes the self-intersection loops; above kVertexLimit points: 652 "SB".
void RemoveLoops(CoordArrays& a, int32_t* n, int kind);
// The same, testing every pair of segments for a crossing instead of the
// pairs whose boxes meet and every piece left for the next one instead of
// those starting near (the reference of the pruned searches).
void RemoveLoopsByAllPairs(CoordArrays& a, int32_t* n, int kind);
// The lines through (p1, p2) and (q1, q2); 0 when parallel, and with the
// check flag also when the point is not on both segments.
int LineIntersectionChecked(double p1x, double p1y, double p2x, double p2y, double q1x, double q1y,
                            double q2x, double q2y, XY* out, int check);

}  // namespace tsl
