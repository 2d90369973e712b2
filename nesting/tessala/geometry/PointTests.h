// Point and contour tests: is a point inside a polygon (by the angle sum,
// boundary included, or by its nearest boundary feature), do all corners of
// one polygon lie in another, does a chord between two corners run inside,
// a circle contour as straight edges, contour length, arcs and crossings,
// and the reversal of an outline held in coordinate arrays.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/Utilities.h"

namespace tsl {

// 1 inside or on the boundary, else 0 (0 when either is absent).
int PointInPolygon(const NestPolygon* polygon, const PolyVertex* point);
int PointInPolygonXY(const NestPolygon* polygon, double x, double y);
// Every vertex of b passes PointInPolygon against a (1 for an empty b).
int ContainsAllVertices(const NestPolygon* a, const NestPolygon* b);
// Strictly inside the counter-clockwise polygon, decided by the nearest
// edge or corner. A point on the boundary is not inside.
int PointInsidePolygon(const NestPolygon* polygon, double x, double y);
int ChordInside(const NestPolygon* polygon, const PolyVertex* a, const PolyVertex* b);
// Replaces a one-vertex circle (radius >= 0) by straight edges, with a level
// edge at the bottom. flag 1 counter-clockwise, 0 clockwise.
void CircleToChords(NestContour* contour, int flag);
int ContourHasArc(const NestContour* contour);
double ContourLength(const NestContour* contour);
// Two straight edges of the contour cross (pumps the worker's messages).
int ContourSelfIntersects(const NestContour* contour);
// The same answer by testing every pair of straight edges (a reference for tests).
int ContourSelfIntersectsByAllPairs(const NestContour* contour);
// Reverses the closed outline held in elements 1..n (element n closes it).
void ReverseArrays(CoordArrays& a, int32_t n);

}  // namespace tsl
