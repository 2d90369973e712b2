// The largest rectangle inside a polygon (the free area of an irregular
// stock or a leftover), found over a set of trial orientations by scanning
// the turned polygon with vertical lines and growing rectangles from the
// inside intervals of neighbouring lines. Orientations near the axes and
// rectangles that sit low or against an edge are preferred.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// The box is the rectangle in the frame of the polygon turned by *angle
// about its first vertex. allTrials 0 tries the orientation 0 only.
void LargestInnerRect(const NestPolygon* polygon, int allTrials, double* angle, NestBox* box, int preferLow);
// Ordered inserts of the scan: vertices by ascending y (before the first of
// greater y), edge nodes by ascending start x (before the first greater).
void InsertVertexByY(PolyVertex** list, PolyVertex* v);
void InsertEdgeByX(SweepEdge** list, SweepEdge* node);

}  // namespace tsl
