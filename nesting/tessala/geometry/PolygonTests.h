// The geometric questions the engine asks of points, edges and polygons,
// answered with its fixed tolerances: side and position tests, extremes,
// the convex hull, the narrowest box, reaches within a band, and the
// intersections of lines, circles and arcs that the contour merge collects.
//
// Points are PolyVertex or ArcVertex records (anything with x and y). Two
// points coincide by SamePointLoose; a point lies on the line through two
// others when its squared distance from it is below 1e-8.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/Utilities.h"

namespace tsl {

// ---- Side and position tests ------------------------------------------------------

// (Inline, with the turn test: the sweeps' hottest questions.)
inline int IsDegenerateTripleXY(double ax, double ay, double bx, double by, double cx, double cy) {
    if (SamePointLooseXY(ax, ay, bx, by) || SamePointLooseXY(ax, ay, cx, cy) || SamePointLooseXY(bx, by, cx, cy))
        return 1;
    if (SquaredLineDistanceXY(ax, ay, bx, by, cx, cy) < 1e-8) return 1;
    if (SquaredLineDistanceXY(bx, by, ax, ay, cx, cy) < 1e-8) return 1;
    if (SquaredLineDistanceXY(cx, cy, ax, ay, bx, by) < 1e-8) return 1;
    return 0;
}
template <class A, class B, class C>
int IsDegenerateTriple(const A& a, const B& b, const C& c) {
    return IsDegenerateTripleXY(a.x, a.y, b.x, b.y, c.x, c.y);
}
// 0 degenerate; -1 when c lies left of a->b, 1 right.
inline int TurnDirectionXY(double ax, double ay, double bx, double by, double cx, double cy) {
    if (IsDegenerateTripleXY(ax, ay, bx, by, cx, cy)) return 0;
    const double v = (cy - ay) * (bx - ax) - (by - ay) * (cx - ax);
    return v > 0 ? -1 : 1;
}
template <class A, class B, class C>
int TurnDirection(const A& a, const B& b, const C& c) {
    return TurnDirectionXY(a.x, a.y, b.x, b.y, c.x, c.y);
}
int IsReflexVertex(const PolyVertex* v);
// A new vertex at the foot of p on the line a-b; the caller frees it.
PolyVertex* FootOfPerpendicular(const PolyVertex* p, const PolyVertex* a, const PolyVertex* b);
void FootXY(double px, double py, double ax, double ay, double bx, double by, double* fx, double* fy);

// Position of p against the segment a->b.
enum SegmentPosition : int {
    kBeforeStart = 1,
    kBeyondEnd = 2,
    kAtStart = 3,
    kAtEnd = 4,
    kOnSegment = 5,
};
// A segment without extent in the compared coordinate: 652 "T12".
int ClassifyPointSegmentXY(double px, double py, double ax, double ay, double bx, double by);
template <class P, class A, class B>
int ClassifyPointSegment(const P& p, const A& a, const B& b) {
    return ClassifyPointSegmentXY(p.x, p.y, a.x, a.y, b.x, b.y);
}
int PointOnSegmentXY(double px, double py, double ax, double ay, double bx, double by);
template <class P, class A, class B>
int PointOnSegment(const P& p, const A& a, const B& b) {
    return PointOnSegmentXY(p.x, p.y, a.x, a.y, b.x, b.y);
}
int SegmentOverlapsEdge(const NestPolygon* polygon, double sx, double sy, double ex, double ey);

// ---- Extremes and derived shapes -----------------------------------------------

PolyVertex* FindLowestVertex(const NestPolygon* polygon);
PolyVertex* FindLeftmostVertex(const NestPolygon* polygon);
PolyVertex* FindRightmostVertex(const NestPolygon* polygon);
NestPolygon* ConvexHullPolygon(const NestPolygon* polygon);
int FillsHullBeyond(const NestPolygon* polygon, double ratio);
void NarrowestBox(const NestPolygon* polygon, NestBox* box);
double MaxXInBand(const NestPolygon* polygon, double a, double b);
int RisesAboveInBand(const NestPolygon* polygon, double a, double b, double h);
// The line of an edge node at x (652 "W2" without x extent) / at y ("W3").
double YAtX(const SweepEdge* edge, double x);
double XAtY(const SweepEdge* edge, double y);
double YAtXOf(const PolyVertex* from, const PolyVertex* to, double x);
double XAtYOf(const PolyVertex* from, const PolyVertex* to, double y);

// ---- Intersections ----------------------------------------------------------------------

// Lines p1->p2 and q1->q2 (infinite); 0 when parallel.
int LineIntersectionXY(double p1x, double p1y, double p2x, double p2y, double q1x, double q1y,
                       double q2x, double q2y, double* x, double* y);
// Edge 1 is e1 -> e1->next, edge 2 e2 -> e2->next.
int LineIntersection(ArcVertex* out, const ArcVertex* e1, const ArcVertex* e2);
// Circles given as centre and radius (sign ignored): 0, 1, 2 or 4 (same circle).
int CircleIntersection(ArcVertex* out1, ArcVertex* out2, double c1x, double c1y, double r1,
                       double c2x, double c2y, double r2);
int LineCircleIntersection(ArcVertex* out1, ArcVertex* out2, const ArcVertex* edge, double cx,
                           double cy, double r);
void LineLineIntersections(const ArcVertex* e1, const ArcVertex* e2, ArcVertex** list);
void LineArcIntersections(const ArcVertex* line, const ArcVertex* arc, ArcVertex** list);
void ArcArcIntersections(const ArcVertex* a1, const ArcVertex* a2, ArcVertex** list);

}  // namespace tsl
