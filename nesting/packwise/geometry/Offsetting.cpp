#include "nesting/packwise/geometry/Offsetting.h"

#include <cmath>

#include "nesting/packwise/geometry/ArcFlattening.h"
#include "nesting/packwise/geometry/LineArrangement.h"
#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/Simplification.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

namespace {

// A repeated vertex has no edge direction to shift along; offsets work on
// the polygon without them.
CQXPolygon WithoutRepeats(const CQXPolygon& polygon) {
  CQXPolygon out;
  for (const CQXPoint& p : polygon)
    if (out.empty() || p.IsNotEqual(out.back())) out.push_back(p);
  while (out.size() > 1 && out.back().IsEqual(out.front())) out.pop_back();
  return out;
}

// Turn at vertex i: below pi for a left turn, above pi for a right turn.
double Turn(const CQXPolygon& p, int i) { return NormaliseAngle(p.EdgeAngle(i) - p.InEdgeAngle(i)); }

}  // namespace

void ExpandPolygon(double x, CQXPolygon& polygon, double arcAccuracy, double smoothRate) {
  if (!(x >= kEqualTol)) return;
  const CQXPolygon work = WithoutRepeats(polygon);
  const int n = work.Count();
  if (n < 2) return;
  std::vector<CQXLine> lines;
  work.AppendEdgeLines(lines);
  for (CQXLine& l : lines) l.ShiftLeft(-x);
  std::vector<CQXLine> extra;
  for (int i = 0; i < n; ++i) {
    const int c = (i + 1) % n;
    const double b = Turn(work, i);
    if (!(b < 3.141592654589793 || b > kTwoPi - kContactTol)) continue;
    const CQXPoint from = lines[i].GetEnd();
    const CQXPoint to = lines[c].GetStart();
    const double g = from.DistanceTo(to);
    if (g < kContactTol) {
      extra.emplace_back(from, to);
    } else if (arcAccuracy > g) {
      // A reversal has parallel lines and no mitre point: join them straight.
      if (!TrimToIntersection(lines[i], lines[c])) extra.emplace_back(from, to);
    } else {
      ArcToLines(CQXLineArc(from, to, -b / 4.0, 1), arcAccuracy, extra);
    }
  }
  lines.insert(lines.end(), extra.begin(), extra.end());
  NodeLines(lines);
  TraceOuterBoundary(lines, polygon);
  SimplifyToLimit(polygon, smoothRate);
}

void ShrinkPolygon(double x, const CQXPolygon& polygon, std::vector<CQXPolygon>& loops) {
  loops.clear();
  if (polygon.size() < 3) return;
  if (std::fabs(x) < kOrderTol) {
    loops.push_back(polygon);
    return;
  }
  const double a0 = polygon.Area();
  if (!(x >= kContactTol)) return;
  const CQXPolygon work = WithoutRepeats(polygon);
  const int n = work.Count();
  if (n < 3) return;
  std::vector<CQXLine> lines;
  work.AppendEdgeLines(lines);
  for (CQXLine& l : lines) l.ShiftLeft(x);
  for (int i = 0; i < n; ++i) {
    if (Turn(work, i) > 3.141592652589793) TrimToIntersection(lines[i], lines[(i + 1) % n]);
  }
  NodeLines(lines);
  ExtractLoops(lines, loops, true);
  for (CQXPolygon& loop : loops)
    if (loop.Area() > a0) loop.clear();
}

}  // namespace packwise
