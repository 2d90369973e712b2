// Segment-ring geometry of the part-bridge programs: the nearest segment and
// end point to a point, whether a point is outside a closed loop (by ray
// crossings), and an arc drawn as chords in a view window.
#pragma once
#include <memory>
#include <vector>

#include "lib/geometry/Loop2d.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Rect2d.h"
#include "lib/geometry/Seg2d.h"
#include "lib/geometry/Vector2d.h"
#include "lib/viewkit/Seg2dRing.h"

#include "lib/window/ViewWindow.h"

namespace partbridge {

enum class Which { Lines = 0, Arcs = 1, Both = 2 };

// 1-based position of the closest segment (ties keep the earlier), 0 when
// none qualifies. No distance limit.
int NearestSegment(viewkit::Seg2dRing& ring, const Point2d& p, Which which);
// The closest start or end point; (0, 0) for an empty ring.
Point2d NearestEndPoint(viewkit::Seg2dRing& ring, const Point2d& p);

using SegList = std::vector<std::unique_ptr<Seg2d>>;
SegList LoopSegments(const Loop2d& loop);

// Crossings of the ray from p along d with the closed chain of segments; -1
// when p lies on it. A ray through a vertex is counted along a turned ray,
// from a fixed set; -1 too when every one of them meets a vertex.
int RayCrossings(const SegList& loop, const Point2d& p, const Vector2d& d);
// 1 outside, 0 inside, -1 on the loop.
int PointOutsideLoop(const SegList& loop, const Point2d& p);
int PointOutsideLoop(const Loop2d& loop, const Point2d& p);

// Crossings (0, 1 or 2) of a segment with the line p + t d; t of each.
int IntersectSegLine(const Seg2d& s, const Point2d& p, const Vector2d& d, double t[2]);

// The chord points of an arc as drawn in a world window at `pixelsPerUnit`
// pixels per world unit (the scale as it is, not rounded): empty when
// nothing is drawn, else the start point and one point per chord.
std::vector<Point2d> ArcChordPoints(const Rect2d& world, double pixelsPerUnit, const Point2d& centre, double start,
                                    double sweep, double radius);
void DrawArc2d(ViewWindow& w, const Point2d& centre, double start, double sweep, double radius);

// One segment with the window's current pen (on the printer while a print
// page is open): a line from start to end, an arc by DrawArc2d.
void PrintSeg2d(ViewWindow& w, const Seg2d& s);
// Every segment of the ring in order; 0 as soon as Esc is pressed, else 1.
int PrintSegRing(ViewWindow& w, viewkit::Seg2dRing& ring);
// The world window around the ring's non-degenerate segments (their ends,
// and the mid points of arcs), grown 1.25 times about its centre; the view
// widens it to its own aspect. Nothing for an empty ring.
bool FitViewToRing(ViewWindow& w, viewkit::Seg2dRing& ring);
// The rectangle FitViewToRing sets, before the view's widening; false when
// no segment counts.
bool RingFitRect(viewkit::Seg2dRing& ring, Rect2d& out);

}  // namespace partbridge
