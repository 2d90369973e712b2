#include "nesting/packwise/geometry/ConvexHull.h"

#include <cmath>
#include <cstddef>
#include <list>

#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

namespace {

// One directed hull edge a -> b and the points strictly to its right.
struct HullEdge {
  CQXPoint a, b;
  std::vector<CQXPoint> outside;
  CQXPoint farthest;
  double least = 0.0;

  // Takes p when it lies right of a -> b; keeps the most negative area.
  void Offer(const CQXPoint& p, double s) {
    if (s < least - kEqualTol) {
      least = s;
      farthest = p;
    }
    outside.push_back(p);
  }
};

}  // namespace

void ConvexHull(const std::vector<CQXPoint>& points, CQXPolygon& polygon) {
  if (points.size() < 3) return;
  CQXPoint L = points[0], R = points[0];
  for (std::size_t i = 1; i < points.size(); ++i) {
    const CQXPoint& p = points[i];
    if (p.x < L.x - kEqualTol)
      L = p;
    else if (p.x > R.x + kEqualTol)
      R = p;
  }
  if (L.IsEqual(R)) {
    for (std::size_t i = 1; i < points.size(); ++i) {
      const CQXPoint& p = points[i];
      if (p.y < L.y - kEqualTol)
        L = p;
      else if (p.y > R.y + kEqualTol)
        R = p;
    }
  }

  std::list<HullEdge> edges;
  edges.push_back(HullEdge{L, R, {}, {}, 0.0});
  edges.push_back(HullEdge{R, L, {}, {}, 0.0});
  for (const CQXPoint& p : points) {
    for (HullEdge& e : edges) {
      const double s = TriangleArea(p, e.a, e.b);
      if (s < -kEqualTol) {
        e.Offer(p, s);
        break;
      }
    }
  }

  // Every split drops at least the farthest point from the outside sets, so
  // the walk ends.
  for (auto it = edges.begin(); it != edges.end();) {
    if (it->outside.empty()) {
      ++it;
      continue;
    }
    const CQXPoint a = it->a, b = it->b, f = it->farthest;
    HullEdge first{a, f, {}, {}, 0.0};
    HullEdge second{f, b, {}, {}, 0.0};
    for (const CQXPoint& p : it->outside) {
      const double u = TriangleArea(p, a, f);
      if (u < -kEqualTol) {
        first.Offer(p, u);
        continue;
      }
      const double v = TriangleArea(p, f, b);
      if (v < -kEqualTol) second.Offer(p, v);
    }
    it = edges.erase(it);
    it = edges.insert(it, std::move(second));
    it = edges.insert(it, std::move(first));
  }

  polygon.clear();
  for (const HullEdge& e : edges) polygon.push_back(e.a);
  // Points tied for farthest from an edge can all lie on one hull edge; the
  // one taken as a split point would stay as a collinear vertex.
  for (bool removed = polygon.size() > 3; removed && polygon.size() > 3;) {
    removed = false;
    for (int i = 0; i < polygon.Count() && polygon.size() > 3; ++i) {
      const CQXPoint& prev = polygon.GetPoint(i + polygon.Count() - 1);
      if (std::fabs(TriangleArea(prev, polygon[i], polygon.GetPoint(i + 1))) < kEqualTol) {
        polygon.erase(polygon.begin() + i);
        removed = true;
        --i;
      }
    }
  }
  polygon.Normalise();
}

}  // namespace packwise
