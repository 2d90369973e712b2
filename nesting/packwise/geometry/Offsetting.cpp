#include "nesting/packwise/geometry/Offsetting.h"

#include <algorithm>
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

// Even-odd inside test without tolerance: a vertex of the outline must lie
// inside its growth, not within a key's width of its edges.
bool StrictlyInside(const CQXPolygon& poly, const CQXPoint& p) {
  bool in = false;
  for (int i = 0, n = poly.Count(); i < n; ++i) {
    const CQXPoint& a = poly[i];
    const CQXPoint& b = poly.GetPoint(i + 1);
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
  }
  return in;
}

// Distance from p to the ring's nearest edge.
double RingDistance(const CQXPolygon& ring, const CQXPoint& p) {
  double best = 1e300;
  for (int i = 0, n = ring.Count(); i < n; ++i) {
    const CQXPoint& a = ring[i];
    const CQXPoint& b = ring.GetPoint(i + 1);
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
  }
  return best;
}

// A growth by x holds what it grew from: a simple ring around every
// vertex, none nearer to it than x.
bool HoldsOutline(const CQXPolygon& grown, const CQXPolygon& outline, double x) {
  if (grown.Count() < 3 || grown.Area() < outline.Area() || grown.SelfIntersects()) return false;
  for (const CQXPoint& v : outline)
    if (!StrictlyInside(grown, v) || RingDistance(grown, v) < x * (1 - 1e-6)) return false;
  return true;
}

// Turn at vertex i: below pi for a left turn, above pi for a right turn.
double Turn(const CQXPolygon& p, int i) { return NormaliseAngle(p.EdgeAngle(i) - p.InEdgeAngle(i)); }

}  // namespace

namespace {

// The shifted edge lines of a growth by x with their corner joins, noded.
std::vector<CQXLine> GrowthLines(double x, const CQXPolygon& work, double arcAccuracy) {
  const int n = work.Count();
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
      // A chord between the shifted ends comes within x·cos(b/2) of the
      // vertex, far inside x at a sharp corner of a small growth; the
      // mitre (up to twice x out) or, sharper, a square cap x beyond both
      // ends keeps x everywhere. Nearly straight corners keep the chord.
      const double li = std::hypot(lines[i].dx, lines[i].dy), lc = std::hypot(lines[c].dx, lines[c].dy);
      if (b > 3.141592654589793 || b < 1e-6 || !(li > 0) || !(lc > 0)) {
        extra.emplace_back(from, to);
      } else if (b <= 2.0943951023931953) {
        if (!TrimToIntersection(lines[i], lines[c])) extra.emplace_back(from, to);
      } else {
        const CQXPoint e1(from.x + x * lines[i].dx / li, from.y + x * lines[i].dy / li);
        const CQXPoint e2(to.x - x * lines[c].dx / lc, to.y - x * lines[c].dy / lc);
        extra.emplace_back(from, e1);
        extra.emplace_back(e1, e2);
        extra.emplace_back(e2, to);
      }
    } else if (arcAccuracy > g) {
      // A reversal has parallel lines and no mitre point: join them straight.
      if (!TrimToIntersection(lines[i], lines[c])) extra.emplace_back(from, to);
    } else {
      ArcToLines(CQXLineArc(from, to, -b / 4.0, 1), arcAccuracy, extra);
    }
  }
  lines.insert(lines.end(), extra.begin(), extra.end());
  NodeLines(lines);
  return lines;
}

// The outer boundary of the lines; traced again with exact point keys when
// the tolerant keys merge what must stay apart (see below).
CQXPolygon TraceGrowth(const std::vector<CQXLine>& lines, const CQXPolygon& work, double x) {
  CQXPolygon traced;
  TraceOuterBoundary(lines, traced);
  if (!HoldsOutline(traced, work, x)) {
    CQXPolygon exact;
    if (TraceOuter(lines, exact, kPolyExpandTrace) == TraceOutcome::Clean && HoldsOutline(exact, work, x))
      traced = exact;
  }
  return traced;
}

// Below this a growth is also worked at a larger scale (see below).
constexpr double kScaledGrowth = 0.01;

}  // namespace

void ExpandPolygon(double x, CQXPolygon& polygon, double arcAccuracy, double smoothRate) {
  if (!(x >= kEqualTol)) return;
  const CQXPolygon work = WithoutRepeats(polygon);
  if (work.Count() < 2) return;
  // Small growths put the shifted lines' ends closer together than the
  // tracer's point keys and its closing tolerance, which then merge them
  // and cut across the outline or inside the distance. The tracer keyed
  // exactly mends most; what it cannot (a ring closed early at a tip) is
  // grown at a scale where the tolerances are small against x, and scaled
  // back: growth commutes with scaling when the accuracy scales too.
  CQXPolygon traced = TraceGrowth(GrowthLines(x, work, arcAccuracy), work, x);
  if (!HoldsOutline(traced, work, x) && x < kScaledGrowth) {
    const double k = kScaledGrowth / x;
    const CQXPoint o = work[0];
    CQXPolygon big;
    for (const CQXPoint& v : work) big.emplace_back((v.x - o.x) * k, (v.y - o.y) * k);
    CQXPolygon grown = TraceGrowth(GrowthLines(x * k, big, arcAccuracy * k), big, x * k);
    for (CQXPoint& v : grown) v = CQXPoint(v.x / k + o.x, v.y / k + o.y);
    if (HoldsOutline(grown, work, x)) traced = grown;
  }
  polygon = traced;
  SimplifyToLimit(polygon, smoothRate);
  // The smoothing traces too: a smoothed ring that no longer holds the
  // outline gives way to the traced one.
  if (!HoldsOutline(polygon, work, x) && HoldsOutline(traced, work, x)) polygon = traced;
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
