// The primitives of the contour merge: arc quantities from a bulge, the
// tests whether a point lies on an edge, the splitting of straight and arc
// edges at intersection points, the direction comparison of two edges at a
// common point with its two fall-back walks, and the containment test of two
// contours by ray counting.
//
// An edge is the ArcVertex that starts it (its `next` ends it); it is an arc
// when its absolute bulge is at least 0.0001, with included angle
// 4*atan(bulge), positive counter-clockwise.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Merge work fields carried by every ArcVertex (copied with it).
inline int32_t& IntersectionId(ArcVertex* v) { return v->mark; }
inline int32_t IntersectionId(const ArcVertex* v) { return v->mark; }
inline int32_t& VisitedFlag(ArcVertex* v) { return v->mergeWork[0]; }
inline int32_t& UsedMark(ArcVertex* v) { return v->mergeWork[1]; }

// ---- Arc quantities -------------------------------------------------------------

// A new vertex at the centre of the arc leaving v, its radius in `bulge`.
ArcVertex* GetArcCenter(const ArcVertex* v);
// Centre and radius of the arc from v to w with v's bulge (exact construction).
void ArcCircle(const ArcVertex* v, const ArcVertex* w, double* cx, double* cy, double* r);
double ArcRadius(const ArcVertex* v, const ArcVertex* w);
// The chord-normal construction: an offset whose square is not above 0.001
// is taken as 0.
void ArcCenterFromEnds(const ArcVertex* v, const ArcVertex* w, double* cx, double* cy, double* r);
double EdgeLength(const ArcVertex* v, const ArcVertex* w);

// ---- Point tests --------------------------------------------------------------------

int IsPointOnSegment(const ArcVertex* p, const ArcVertex* v);
int IsPointOnArc(const ArcVertex* p, const ArcVertex* v);

// ---- Splitting edges ----------------------------------------------------------------

// Appends p to the intersection list (linked through next) unless a listed
// point lies within 0.000199 of it, in which case p is freed.
void AddIntersectionPoint(ArcVertex* p, ArcVertex** list);
void FreeIntersectionList(ArcVertex* list);
void InsertPointOnLine(ArcVertex* p, NestContour* contour, ArcVertex* v);
void InsertPointOnArc(ArcVertex* p, NestContour* contour, ArcVertex* v);
double SubArcBulgeBefore(const ArcVertex* p, const ArcVertex* v);
double SubArcBulgeAfter(const ArcVertex* p, const ArcVertex* v);
void InsertIntersectionPoints(NestContour* a, NestContour* b, const ArcVertex* list);
// A one-vertex circle becomes two half-circle arcs.
void CircleToArcs(NestContour* contour);

// ---- Directions ----------------------------------------------------------------------

// Unit direction in which the edge leaving v starts / the edge arriving at v
// ends. A zero-length straight edge gives (0, 0).
void EdgeStartTangent(double* dx, double* dy, const ArcVertex* v);
void EdgeEndTangent(double* dx, double* dy, const ArcVertex* v);
// 1 left turn, 2 right turn, 0 straight on, -1 undecided (see the .cpp).
int CompareEdgeDirections(const ArcVertex* x, const ArcVertex* y, int kind);
// A three-vertex copy around the first vertex from v whose edge is not short,
// moved so that vertex lies at v. Returns the contour; *middle is the copy of
// that vertex, *start the original.
NestContour* LocalEdgeCopy(const NestContour* contour, ArcVertex* v, double limit, ArcVertex** middle,
                           ArcVertex** start);
// Settles the relative side (1 left, 2 right) of two edges leaving one point
// together by walking both rings on; 0 when they never part.
void ResolveParallelStart(const ArcVertex* k, int32_t kCount, const ArcVertex* l, int32_t lCount,
                          int* r);

// ---- Containment --------------------------------------------------------------------

// 1 when x lies inside y, -1 when y lies inside x, 0 otherwise.
int ContourContainment(const NestContour* x, const NestContour* y);

}  // namespace tsl
