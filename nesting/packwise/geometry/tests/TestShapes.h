// Small shapes and comparisons shared by the geometry tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "nesting/packwise/geometry/QXLineArc.h"
#include "nesting/packwise/geometry/QXPolygon.h"

namespace packwise::test {

inline CQXPolygon Box(double x0, double y0, double x1, double y1) {
  return CQXPolygon{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

inline std::vector<CQXLineArc> Segments(const CQXPolygon& p) {
  std::vector<CQXLineArc> s;
  for (int i = 0; i < p.Count(); ++i) s.emplace_back(p[i], p.GetPoint(i + 1), 0.0, 0);
  return s;
}

inline std::string Describe(const CQXPolygon& p) {
  std::string s;
  for (const CQXPoint& v : p) s += "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ") ";
  return s;
}

// Same vertices in the same cyclic order (any start), within tol.
inline bool SameRing(const CQXPolygon& a, const CQXPolygon& b, double tol = 1e-6) {
  if (a.size() != b.size()) return false;
  const int n = a.Count();
  for (int s = 0; s < n; ++s) {
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) ok = a[i].DistanceTo(b.GetPoint(i + s)) < tol;
    if (ok) return true;
  }
  return n == 0;
}

// The polygon with collinear vertices (within tol of the line through their
// neighbours) dropped: extra vertices on edges do not change a shape.
inline CQXPolygon Corners(const CQXPolygon& p, double tol = 1e-7) {
  CQXPolygon out = p;
  bool changed = true;
  while (changed && out.size() > 3) {
    changed = false;
    for (int i = 0; i < out.Count(); ++i) {
      const CQXPoint& a = out.GetPoint(i + out.Count() - 1);
      const CQXPoint& b = out[i];
      const CQXPoint& c = out.GetPoint(i + 1);
      const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      if (std::fabs(cross) <= tol * (a.DistanceTo(c) + 1e-12) || a.DistanceTo(b) < tol) {
        out.erase(out.begin() + i);
        changed = true;
        break;
      }
    }
  }
  return out;
}

}  // namespace packwise::test
