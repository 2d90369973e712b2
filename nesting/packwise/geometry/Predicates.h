// The geometric predicates every polygon routine of the grid nester rests
// on: triangle areas, sides of points to lines and rays, intersections of
// lines and segments, and angles. Sides are +1 (left), -1 (right) or 0
// (on the line within the predicate's tolerance).
#pragma once

#include "nesting/packwise/geometry/QXLine.h"
#include "nesting/packwise/geometry/QXPoint.h"

namespace packwise {

// Positive when a, b, c turn counterclockwise.
double TriangleArea(const CQXPoint& a, const CQXPoint& b, const CQXPoint& c);

// Side of c to the line a->b, tolerance 0.0001; the cross product is divided
// by |b - a|^2 when that exceeds 1 (so long lines measure a distance-like
// value, short ones the raw product).
int SideOfPointToLine(const CQXPoint& a, const CQXPoint& b, const CQXPoint& c);

// Side of p to the ray from o with direction (u, v), tolerance 1e-9.
int SideOfPointToRay(const CQXPoint& o, double u, double v, const CQXPoint& p);

// Side of p to a line with tolerance e.
int SideOfPointToLine(const CQXLine& line, const CQXPoint& p, double e);

// Parameters of the crossing of two infinite lines (t1 on the first, t2 on
// the second). Parallel lines (|det| <= 1e-9) give false and both -1.
bool IntersectionParameters(const CQXLine& l1, const CQXLine& l2, double& t1, double& t2);

// p inside the segment's box enlarged by 0.0001 and on its line (side 0).
bool PointOnSegment(const CQXPoint& p, const CQXPoint& a, const CQXPoint& b);

// Segments meet or touch: boxes overlap with 1e-9 slack and neither has both
// ends of the other strictly on one side.
bool SegmentsIntersect(const CQXLine& l1, const CQXLine& l2);

double XOnLineAtY(const CQXPoint& a, const CQXPoint& b, double y);
double YOnLineAtX(const CQXPoint& a, const CQXPoint& b, double x);

double DegreesToRadians(double d);
// Into [0, 2pi); a result within 1e-9 of 2pi becomes 0.
double NormaliseAngle(double a);
// Direction angle of the vector a->b in [0, 2pi).
double DirectionAngle(const CQXPoint& a, const CQXPoint& b);

// Cuts line 1 to its Head and line 2 to its Tail at their crossing, so they
// meet exactly (extending or shortening either). Parallel lines have no
// crossing: both stay unchanged and the result is false.
bool TrimToIntersection(CQXLine& l1, CQXLine& l2);

}  // namespace packwise
