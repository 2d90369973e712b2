/*
 * Turns a polygonal region into free rectangles by covering all that lies outside it, within its
 * box, with small boxes that are subtracted. Reflex corners are first filled in one by one, each
 * leaving a triangle to cut, until no more can be filled; the edges that remain then give
 * triangles towards the box corners. Each triangle is sliced into strips, and the box of every
 * strip is what gets subtracted, so the cut covers the triangle and slightly more.
 */
#include "nesting/packwise/geometry/RegionRectangles.h"

#include <algorithm>
#include <vector>

#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

namespace {

CQXRectangle BoxOf(const CQXPolygon& q) {
  CQXRectangle b;
  q.GetBoundingBox(b);
  return b;
}

// Cuts one outside polygon away in strips across its shorter extent.
void CutAway(const CQXPolygon& W, double u, CQXRectOverlap& set) {
  CQXPoint L = W[0], Rt = W[0], Bt = W[0], Tp = W[0];
  for (const CQXPoint& p : W) {
    if (p.x < L.x - kEqualTol) L = p;
    if (p.x > Rt.x + kEqualTol) Rt = p;
    if (p.y < Bt.y - kEqualTol) Bt = p;
    if (p.y > Tp.y + kEqualTol) Tp = p;
  }
  auto firstOther = [&](const CQXPoint& a, const CQXPoint& b) {
    for (const CQXPoint& p : W)
      if (p.IsNotEqual(a) && p.IsNotEqual(b)) return p;
    return CQXPoint(0, 0);
  };
  // Strips are bounded by the strip count a width of u allows; a u that is
  // not positive would never advance.
  if (!(u > 0.0)) return;
  // Advancing along the shorter extent needs fewer strips: a triangle 1 wide and 3 high with u =
  // 0.4 is cut at x = 0.4 and 0.8, giving three strips.
  if (Rt.x - L.x <= Tp.y - Bt.y) {
    const CQXPoint M = firstOther(L, Rt);
    double x0 = L.x, ya = L.y, yb = L.y, k = L.x + u;
    while (k < Rt.x) {
      double y1, y2;
      // M is the third corner, where the broken side of the triangle bends. Past it that side runs
      // from M to Rt, before it from L to M; the other side is L to Rt throughout.
      if (M.x <= k) {
        y1 = YOnLineAtX(L, Rt, k);
        y2 = YOnLineAtX(M, Rt, k);
      } else {
        y1 = YOnLineAtX(L, M, k);
        y2 = YOnLineAtX(L, Rt, k);
      }
      CQXPolygon Q{{x0, ya}, {x0, yb}, {k, y1}, {k, y2}};
      // A corner M inside the strip may rise above both cut lines, so it joins the points or the
      // box would miss it.
      if (k - M.x > -kEqualTol && k - M.x < u + kEqualTol) Q.push_back(M);
      set.Subtract(BoxOf(Q));
      x0 = k;
      ya = y1;
      yb = y2;
      k += u;
    }
    // The last strip, usually narrower than u, closes on Rt itself.
    CQXPolygon Q{{x0, ya}, {x0, yb}, Rt};
    if (k - M.x > -kEqualTol && k - M.x < u + kEqualTol) Q.push_back(M);
    set.Subtract(BoxOf(Q));
  } else {
    const CQXPoint M = firstOther(Bt, Tp);
    double y0 = Bt.y, xa = Bt.x, xb = Bt.x, k = Bt.y + u;
    while (k < Tp.y) {
      double x1, x2;
      if (M.y <= k) {
        x1 = XOnLineAtY(Bt, Tp, k);
        x2 = XOnLineAtY(M, Tp, k);
      } else {
        x1 = XOnLineAtY(Bt, M, k);
        x2 = XOnLineAtY(Bt, Tp, k);
      }
      CQXPolygon Q{{xa, y0}, {xb, y0}, {x1, k}, {x2, k}};
      if (k - M.y > -kEqualTol && k - M.y < u + kEqualTol) Q.push_back(M);
      set.Subtract(BoxOf(Q));
      y0 = k;
      xa = x1;
      xb = x2;
      k += u;
    }
    CQXPolygon Q{{xa, y0}, {xb, y0}, Tp};
    if (k - M.y > -kEqualTol && k - M.y < u + kEqualTol) Q.push_back(M);
    set.Subtract(BoxOf(Q));
  }
}

}  // namespace

void RegionFreeRectangles(const CQXPolygon& region, CQXRectOverlap& set, double floor) {
  if (region.size() < 3) return;
  CQXPolygon R = region;
  std::vector<CQXPolygon> outside;
  // Notches: each pass removes what it cuts off, so this ends.
  for (bool removed = true; removed && R.size() > 3;) {
    removed = false;
    for (int j = 0; j < R.Count() && R.size() > 3; ++j) {
      const int n = R.Count();
      const CQXPoint p = R.GetPoint(j + n - 1), c = R[j], nx = R.GetPoint(j + 1);
      // Only a clockwise turn is a notch; convex and straight corners stay.
      if (!(TriangleArea(p, c, nx) < -kEqualTol)) continue;
      const CQXPolygon T{c, p, nx};
      bool empty = true;
      for (int i = 0; i < n && empty; ++i)
        if (i != j && R[i].IsNotEqual(p) && R[i].IsNotEqual(nx) && T.Contains(R[i]) != 0) empty = false;
      if (!empty) continue;
      outside.push_back(T);
      // The next vertex slides into place j and is passed over by ++j; a further pass comes back
      // to it.
      R.erase(R.begin() + j);
      removed = true;
    }
  }
  const CQXRectangle B = BoxOf(R);
  for (int i = 0; i < R.Count(); ++i) {
    const CQXPoint a = R[i], b = R.GetPoint(i + 1);
    // The box corner on the outer side of a counterclockwise edge: one rising to the right gets
    // maxX and minY, the lower right corner. For an edge along the box side K falls on an end, and
    // the area test below drops the empty triangle.
    const CQXPoint K(b.y <= a.y ? B.minX : B.maxX, b.x <= a.x ? B.maxY : B.minY);
    outside.push_back(CQXPolygon{a, K, b});
  }
  // A minimum side of 10 gives strips of 2; one of 0.5 would give 0.1, so a floor of 0.2 takes
  // over and limits the number of cuts.
  const double u = std::max(0.2 * set.minSide, floor);
  set.Add(B);
  for (const CQXPolygon& W : outside)
    if (W.Area() >= kEqualTol) CutAway(W, u, set);
}

}  // namespace packwise
