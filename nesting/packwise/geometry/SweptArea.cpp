/*
 * Both sweeps gather directed lines: the polygon's edges at the start, its edges at the end, and
 * the paths of the vertices that bound the movement sideways. Finish then cuts these lines at
 * their crossings, traces the outer boundary into out and simplifies it. Only the outer boundary
 * is kept, so edges inside the swept area need no removal beforehand. An empty polygon returns
 * early and leaves out as it was.
 */
#include "nesting/packwise/geometry/SweptArea.h"

#include <vector>

#include "nesting/packwise/geometry/ArcFlattening.h"
#include "nesting/packwise/geometry/LineArrangement.h"
#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/Simplification.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

namespace {

CQXPolygon Moved(const CQXPolygon& p, const CQXPoint& by) {
  CQXPolygon m = p;
  m.Translate(by);
  return m;
}

void Finish(std::vector<CQXLine>& lines, CQXPolygon& out, double smoothRate) {
  // Noding comes first because the trace changes lines only at their start points, so a crossing
  // has to be a start point.
  NodeLines(lines);
  TraceOuterBoundary(lines, out);
  SimplifyToLimit(out, smoothRate);
}

}  // namespace

void SweptAlongLine(const CQXPolygon& polygon, const CQXPoint& S, const CQXPoint& T, CQXPolygon& out,
                    double smoothRate) {
  if (polygon.empty()) return;
  std::vector<CQXLine> lines;
  Moved(polygon, S).AppendEdgeLines(lines);
  Moved(polygon, T).AppendEdgeLines(lines);
  int imax = 0, imin = 0;
  // With the base S-T fixed, the area measures how far a vertex lies sideways of the movement.
  // Ties within the tolerance keep the first index: for a box (0,0), (2,0), (2,2), (0,2) moved
  // along x, vertices 0 and 2 are picked.
  double smax = TriangleArea(S, T, polygon[0]), smin = smax;
  for (int i = 1; i < polygon.Count(); ++i) {
    const double s = TriangleArea(S, T, polygon[i]);
    if (s > smax + kEqualTol) {
      smax = s;
      imax = i;
    } else if (s < smin - kEqualTol) {
      smin = s;
      imin = i;
    }
  }
  lines.emplace_back(polygon[imin].Add(S), polygon[imin].Add(T));
  lines.emplace_back(polygon[imax].Add(T), polygon[imax].Add(S));
  // A concave outline has more vertices on the envelope than the two
  // extremes: every vertex that stands out sideways from both its
  // neighbours bounds the swept area along its own path (a pocket that the
  // movement does not fill). Both directions go in; the trace takes the
  // one that runs along the outer boundary.
  const int n = polygon.Count();
  for (int i = 0; i < n && S.IsNotEqual(T); ++i) {
    if (i == imin || i == imax) continue;
    const double s = TriangleArea(S, T, polygon[i]);
    const double sp = TriangleArea(S, T, polygon.GetPoint(i + n - 1));
    const double sn = TriangleArea(S, T, polygon.GetPoint(i + 1));
    // The tolerance lets ties count, so both ends of an edge parallel to the movement qualify.
    const bool high = s + kEqualTol >= sp && s + kEqualTol >= sn;
    const bool low = s - kEqualTol <= sp && s - kEqualTol <= sn;
    if (!high && !low) continue;
    lines.emplace_back(polygon[i].Add(S), polygon[i].Add(T));
    lines.emplace_back(polygon[i].Add(T), polygon[i].Add(S));
  }
  Finish(lines, out, smoothRate);
}

void SweptAlongArc(const CQXPolygon& polygon, const CQXPoint& S, const CQXPoint& T, double q, CQXPolygon& out,
                   double arcAccuracy, double smoothRate) {
  if (polygon.empty()) return;
  const CQXPolygon A = Moved(polygon, S);
  CQXPolygon B = polygon;
  // The turn is about the local origin, so it must precede the move to T. With q = 0.25 it is -1.
  B.Rotate(CQXPoint(0.0, 0.0), -4.0 * q);
  B.Translate(T);
  std::vector<CQXLine> lines;
  A.AppendEdgeLines(lines);
  B.AppendEdgeLines(lines);
  const CQXPoint O = CQXLineArc(S, T, q, 1).Centre();
  int imax = 0, imin = 0;
  double dmax = A[0].DistanceTo(O), dmin = dmax;
  for (int i = 1; i < A.Count(); ++i) {
    const double d = A[i].DistanceTo(O);
    if (d > dmax) {
      dmax = d;
      imax = i;
    }
    if (d < dmin) {
      dmin = d;
      imin = i;
    }
  }
  // The sign of q gives the sense of the turn; swapping the ends and negating q reverses an arc,
  // so the outer and inner arcs run opposite ways.
  if (q > 0.0) {
    ArcToLines(CQXLineArc(B[imax], A[imax], -q, 1), arcAccuracy, lines);
    ArcToLines(CQXLineArc(A[imin], B[imin], q, 1), arcAccuracy, lines);
  } else {
    ArcToLines(CQXLineArc(A[imax], B[imax], q, 1), arcAccuracy, lines);
    ArcToLines(CQXLineArc(B[imin], A[imin], -q, 1), arcAccuracy, lines);
  }
  Finish(lines, out, smoothRate);
}

}  // namespace packwise
