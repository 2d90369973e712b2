#include "geomlibs/polyexpand/detail/Assembly.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <utility>

#include "nesting/packwise/geometry/LineArrangement.h"
#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/Simplification.h"

namespace polyexpand::detail {

using packwise::CQXLine;

namespace {

// Both lines have the other's ends strictly on opposite sides (0.0001) and
// their boxes overlap with 0.0001 slack.
bool StrictlyCross(const CQXLine& a, const CQXLine& b) {
  const double slack = 0.0001;
  if (std::max(a.x0, a.GetEndX()) < std::min(b.x0, b.GetEndX()) - slack ||
      std::max(b.x0, b.GetEndX()) < std::min(a.x0, a.GetEndX()) - slack ||
      std::max(a.y0, a.GetEndY()) < std::min(b.y0, b.GetEndY()) - slack ||
      std::max(b.y0, b.GetEndY()) < std::min(a.y0, a.GetEndY()) - slack)
    return false;
  // Sides by the distance from the line. The plain side rule compares the
  // cross product itself for lines shorter than 1, so a short line (the
  // pieces of a small corner arc) would see a point 0.001 away as on it,
  // and a cut-off piece that does cross the corner arc would be dropped,
  // leaving a notch that reaches into the grown distance.
  auto sideOf = [&](const CQXLine& l, const packwise::CQXPoint& p) {
    const double len = std::hypot(l.dx, l.dy);
    if (len < 1e-12) return 0;
    const double d = (l.dx * (p.y - l.y0) - l.dy * (p.x - l.x0)) / len;
    return d > slack ? 1 : d < -slack ? -1 : 0;
  };
  auto opposite = [&](const CQXLine& l, const CQXLine& o) {
    const int s1 = sideOf(l, o.GetStart());
    const int s2 = sideOf(l, o.GetEnd());
    return s1 != 0 && s2 != 0 && s1 != s2;
  };
  return opposite(a, b) && opposite(b, a);
}

// Where the outer walk passes one point twice, the part between is a pocket
// walked clockwise (a hole that touches the ring): the ring would touch
// itself there, so the pocket is filled.
void FillPinchedPockets(packwise::CQXPolygon& ring) {
  // The walk repeats a junction's point exactly; most rings repeat none.
  std::set<std::pair<double, double>> seen;
  bool repeats = false;
  for (const packwise::CQXPoint& p : ring) repeats = !seen.insert({p.x, p.y}).second || repeats;
  if (!repeats) return;
  for (bool changed = true; changed;) {
    changed = false;
    const int n = ring.Count();
    for (int i = 0; i < n && !changed; ++i) {
      for (int j = i + 1; j < n && !changed; ++j) {
        if (std::fabs(ring[i].x - ring[j].x) > 1e-9 || std::fabs(ring[i].y - ring[j].y) > 1e-9) continue;
        packwise::CQXPolygon inner, outer;
        for (int k = 0; k < n; ++k) (k >= i && k < j ? inner : outer).push_back(ring[k]);
        if (inner.Area() <= 0.0) {
          ring.erase(ring.begin() + i + 1, ring.begin() + j + 1);
          changed = true;
        } else if (outer.Area() <= 0.0) {
          ring = std::move(inner);
          changed = true;
        }
      }
    }
  }
}

void Fail() { throw std::runtime_error("the outline trace cannot go on"); }

}  // namespace

void AssembleOutline(JoinedLines& joined, packwise::CQXPolygon& result, const packwise::CQXPolygon* floor) {
  std::vector<CQXLine>& L = joined.lines;
  for (const TaggedLine& t : joined.side) {
    for (size_t k = 0; k < L.size(); ++k) {
      if (static_cast<int>(k) == t.before || static_cast<int>(k) == t.after) continue;
      if (StrictlyCross(t.line, L[k])) {
        L.push_back(t.line);
        break;
      }
    }
  }
  if (floor != nullptr && floor->Count() >= 3) floor->AppendEdgeLines(L);
  packwise::NodeLines(L);
  if (L.size() >= 3 && packwise::TraceOuter(L, result, packwise::kPolyExpandTrace) == packwise::TraceOutcome::DeadEnd)
    Fail();
  if (packwise::SimplifyPolygon(1e-9, result, true, packwise::kPolyExpandTrace) == packwise::TraceOutcome::DeadEnd)
    Fail();
  FillPinchedPockets(result);
}

}  // namespace polyexpand::detail
