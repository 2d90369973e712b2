/*
 * Finds where a ray runs inside a polygon by collecting boundary crossings in a map ordered by ray
 * parameter and pairing each entry with the exit after it. Near-equal crossings are reconciled as
 * they are added, so the pairing can simply walk the map. Merging is a separate step that expects
 * its list sorted by start.
 */
#include "nesting/packwise/geometry/RayIntervals.h"

#include <algorithm>
#include <cmath>

#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

void AddCrossing(CrossingSet& set, double t, bool entering) {
  auto it = set.lower_bound(t - kEqualTol);
  if (it != set.end() && it->first <= t + kEqualTol) {
    if (it->second != entering) set.erase(it);
    return;
  }
  set.emplace(t, entering);
}

void RayInsideIntervals(const CQXPolygon& polygon, const CQXPoint& p, double a, double b,
                        std::vector<CDoublePair>& intervals) {
  CrossingSet set;
  const int n = polygon.Count();
  for (int f = 0; f < n; ++f) {
    const CQXPoint& vf = polygon[f];
    const CQXPoint& vg = polygon.GetPoint(f + 1);
    const int hf = SideOfPointToRay(p, a, b, vf);
    const int hg = SideOfPointToRay(p, a, b, vg);
    // An edge wholly on one side, or along the ray, adds nothing. Where the outline crosses at a
    // vertex on the ray, both edges report the same flag and one is dropped; where it only
    // touches, the flags differ and cancel.
    if (hf == hg) continue;
    // The crossing as a point of the edge (the cross products' ratio stays
    // within the edge even for an edge nearly along the ray), then its ray
    // parameter.
    const double cf = a * (vf.y - p.y) - b * (vf.x - p.x);
    const double cg = a * (vg.y - p.y) - b * (vg.x - p.x);
    const double len2 = a * a + b * b;
    if (cf == cg || !(len2 > 0.0)) continue;
    const double u = std::clamp(cf / (cf - cg), 0.0, 1.0);
    const double t = ((vf.x + u * (vg.x - vf.x) - p.x) * a + (vf.y + u * (vg.y - vf.y) - p.y) * b) / len2;
    // The flag relies on a counterclockwise polygon; the other direction would swap entering and
    // leaving.
    if (t > kEqualTol && std::isfinite(t)) AddCrossing(set, t, hf - hg > 0);
  }
  // A first crossing that leaves means the ray began inside. From the centre of a square of side 2
  // along (1, 0) the only crossing is at 1, giving the interval (0, 1).
  if (!set.empty() && !set.begin()->second) set.emplace(0.0, true);
  double start = 0.0;
  for (const auto& [t, entering] : set) {
    if (entering)
      start = t;
    else
      intervals.emplace_back(start, t);
  }
}

void MergeIntervals(std::vector<CDoublePair>& intervals) {
  std::vector<CDoublePair> out;
  out.reserve(intervals.size());
  for (size_t i = 0; i < intervals.size();) {
    CDoublePair cur = intervals[i];
    double v = cur.second;
    size_t j = i + 1;
    while (j < intervals.size() && intervals[j].first < v + kEqualTol) {
      // The maximum matters when an interval lies inside the current one. (0,2), (1,5), (5,6),
      // (8,9) become (0,6), (8,9).
      v = std::max(v, intervals[j].second);
      ++j;
    }
    cur.second = v;
    out.push_back(cur);
    i = j;
  }
  intervals.swap(out);
}

}  // namespace packwise
