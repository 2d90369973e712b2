#include "nesting/packwise/geometry/Simplification.h"

#include <cmath>
#include <vector>

#include "nesting/packwise/geometry/ConvexHull.h"
#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

namespace {

// The vertices as a ring that passes can shorten in O(1) while keeping the
// index arithmetic of a shrinking array: a pass walks j = 0, 1, ... while
// j < count, and a removal at an index below j (after wrapping) shifts E.
class Ring {
 public:
  explicit Ring(const CQXPolygon& p) : pts_(p.begin(), p.end()), next_(p.size()), prev_(p.size()) {
    const int n = static_cast<int>(p.size());
    for (int i = 0; i < n; ++i) {
      next_[i] = (i + 1) % n;
      prev_[i] = (i + n - 1) % n;
    }
    count_ = n;
    head_ = n > 0 ? 0 : -1;
  }
  int Count() const { return count_; }
  int Head() const { return head_; }
  int Next(int v) const { return next_[v]; }
  CQXPoint& At(int v) { return pts_[v]; }
  void Remove(int v) {
    next_[prev_[v]] = next_[v];
    prev_[next_[v]] = prev_[v];
    if (head_ == v) head_ = next_[v];
    --count_;
    if (count_ == 0) head_ = -1;
  }
  void Store(CQXPolygon& p) const {
    p.clear();
    for (int i = 0, v = head_; i < count_; ++i, v = next_[v]) p.push_back(pts_[v]);
  }

 private:
  std::vector<CQXPoint> pts_;
  std::vector<int> next_, prev_;
  int count_ = 0;
  int head_ = -1;
};

// One pass; true when it changed anything. `step` decides at vertex E and
// returns which of the next vertices went (1 for F, 2 for G, 0 for none).
template <class Step>
bool Pass(Ring& ring, Step&& step) {
  bool changed = false;
  int E = ring.Head();
  for (int j = 0; j < ring.Count() && ring.Count() >= 3; ++j) {
    const int before = ring.Count();
    const int removed = step(E);
    if (removed == 0) {
      E = ring.Next(E);
      continue;
    }
    changed = true;
    // The removed vertex had index (j + removed) mod the old count; when that
    // wrapped below j, E itself moved down one place, so the vertex at the
    // next index j + 1 is two on from E.
    const bool wrapped = j + removed >= before;
    E = ring.Next(E);
    if (wrapped) E = ring.Next(E);
  }
  return changed;
}

}  // namespace

TraceOutcome SimplifyPolygon(double rate, CQXPolygon& polygon, bool outer, const TraceOptions& options) {
  if (polygon.size() < 3) {
    // Fewer than 3 edge lines: nothing to rebuild from.
    if (!options.checkLineCount && rate >= kEqualTol) polygon.clear();
    return TraceOutcome::Clean;
  }
  Ring ring(polygon);
  if (rate < kEqualTol) {
    // Each changing pass removes a vertex, so this ends.
    while (Pass(ring, [&](int E) {
      const int F = ring.Next(E), G = ring.Next(F);
      if (std::fabs(TriangleArea(ring.At(E), ring.At(F), ring.At(G))) < kEqualTol) {
        ring.Remove(F);
        return 1;
      }
      return 0;
    })) {
    }
    ring.Store(polygon);
    return TraceOutcome::Clean;
  }

  CQXPolygon hull;
  ConvexHull(std::vector<CQXPoint>(polygon.begin(), polygon.end()), hull);
  const double h = rate * hull.Area();
  while (Pass(ring, [&](int E) {
    const int F = ring.Next(E), G = ring.Next(F), P = ring.Next(G);
    const CQXPoint &e = ring.At(E), &f = ring.At(F), &g = ring.At(G), &p = ring.At(P);
    const double a1 = TriangleArea(e, f, g);
    const double a2 = TriangleArea(f, g, p);
    // Outer: concave or straight corners go; inner: convex or straight ones.
    const double lo = outer ? -h - kEqualTol : -kEqualTol;
    const double hi = outer ? kEqualTol : h + kEqualTol;
    if (a1 > lo && a1 < hi) {
      ring.Remove(F);
      return 1;
    }
    if (a2 > lo && a2 < hi) {
      ring.Remove(G);
      return 2;
    }
    const bool bothTurn = outer ? (a1 > kEqualTol && a2 > kEqualTol) : (a1 < -kEqualTol && a2 < -kEqualTol);
    if (!bothTurn) return 0;
    double t1 = 0.0, t2 = 0.0;
    if (!IntersectionParameters(CQXLine(e, f), CQXLine(g, p), t1, t2)) return 0;
    if (!(t1 > 1.0 && t1 < 2.0 && t2 > -1.0 && t2 < 0.0)) return 0;
    const CQXPoint X = CQXLine(e, f).PointAt(t1);
    if (!(std::fabs(TriangleArea(f, X, g)) < h + kEqualTol)) return 0;
    ring.At(F) = X;
    ring.Remove(G);
    return 2;
  })) {
  }
  ring.Store(polygon);

  std::vector<CQXLine> lines;
  polygon.AppendEdgeLines(lines);
  NodeLines(lines);
  if (!options.checkLineCount && lines.size() < 3) {
    polygon.clear();
    return TraceOutcome::Clean;
  }
  return TraceOuter(lines, polygon, options);
}

void SimplifyToLimit(CQXPolygon& polygon, double rate) {
  for (;;) {
    SimplifyPolygon(rate, polygon, true);
    if (polygon.Count() <= kSimplifyVertexLimit) return;
    const double doubled = 2.0 * rate;
    if (!(doubled > rate) || !std::isfinite(doubled)) return;
    rate = doubled;
  }
}

}  // namespace packwise
