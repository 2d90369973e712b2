/*
 * Turns a part into array patterns by reading pitches off no-fit polygons. These polygons are
 * built once at angle zero and merely rotated for each candidate angle. Rays through the rotated
 * polygon give the closest step along one axis, then the step along the other axis that clears the
 * neighbouring columns or rows. For pairs the offset of the half-turned copy must be settled
 * first, since it fixes where the two no-fit polygons are united. The resulting grids carry the
 * pitches together with the box by which the placer positions them.
 */
#include "nesting/packwise/engine/PatternBuilder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/packwise/engine/GridSettings.h"
#include "nesting/packwise/geometry/ConvexHull.h"
#include "nesting/packwise/geometry/NoFit.h"
#include "nesting/packwise/geometry/Offsetting.h"
#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/RayIntervals.h"
#include "nesting/packwise/geometry/Simplification.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

namespace {

// A scan never runs longer than this many lines, whatever the polygon.
constexpr long kMaxScan = 100000;

void SortAndMerge(std::vector<CDoublePair>& v) {
  std::stable_sort(v.begin(), v.end(), [](const CDoublePair& a, const CDoublePair& b) {
    if (a.first < b.first - kEqualTol) return true;
    if (std::fabs(a.first - b.first) <= kEqualTol) return a.second < b.second - kEqualTol;
    return false;
  });
  MergeIntervals(v);
}

CQXPolygon Turned(const CQXPolygon& p, double angle) {
  CQXPolygon r = p;
  r.Rotate(CQXPoint(0, 0), angle);
  return r;
}

CQXPolygon HalfTurned(const CQXPolygon& p) {
  CQXPolygon r = p;
  // Exact cosine and sine are passed instead of an angle, since the sine of a floating-point pi is
  // not quite zero and would tilt the copy slightly.
  r.RotateCosSin(CQXPoint(0, 0), -1.0, 0.0);
  return r;
}

CQXPoint TurnedPoint(const CQXPoint& p, double angle) {
  CQXPoint q = p;
  q.RotateAbout(CQXPoint(0, 0), angle);
  return q;
}

bool HasAngleNear(const std::set<double>& angles, double a) {
  auto it = angles.lower_bound(a - kEqualTol);
  return it != angles.end() && *it < a + kEqualTol;
}

// The box v of a part (box b) with its half-turned copy at o.
CQXRectangle PairBox(const CQXRectangle& b, const CQXPoint& o) {
  // A half turn about the origin takes (x, y) to (-x, -y), so the copy's corners are o minus the
  // corners of b. With b from (1, 2) to (5, 4) and o at (10, 6) they are (9, 4) and (5, 2), and
  // the result runs from (1, 2) to (9, 4).
  CQXRectangle v = b;
  v.Extend(o.x - b.minX, o.y - b.minY);
  v.Extend(o.x - b.maxX, o.y - b.maxY);
  return v;
}

// The pair polygon: the pair's no-fit polygon united with the single one
// moved by the pair offset.
CQXPolygon PairPolygon(CQXPolygon N2, CQXPolygon single, const CQXPoint& q) {
  SimplifyPolygon(1e-9, N2, true);
  SimplifyPolygon(1e-9, single, true);
  single.Translate(q);
  CQXPolygon PP;
  UnionOfTwo(N2, single, PP);
  SimplifyPolygon(0, PP, true);
  return PP;
}

}  // namespace

// Packs tightly along one axis first, then along the other, which gives up to two pitch pairs. A 2
// by 1 rectangle has a no-fit polygon from (-2, -1) to (2, 1): the ray to the right gives 2, the
// column through the origin is blocked up to 1, and the pitch is (2, 1).
void SinglePitches(const CQXPolygon& R, CQXGoodObjList<CDoublePair>& list) {
  const double px0 = R.RayDistance(CQXPoint(0, 0), 1, 0);
  const double py0 = R.RayDistance(CQXPoint(0, 0), 0, 1);
  // A polygon that does not surround the origin gives no pitch.
  if (px0 <= kEqualTol || py0 <= kEqualTol) return;
  CQXRectangle bb;
  R.GetBoundingBox(bb);
  std::vector<CDoublePair> V, H;
  // The scan starts at the first column to the right of the polygon's left side: minX -5 and px0 2
  // give k = -2, at x = -4. Column 0 is scanned in any case.
  long k = std::min(0L, static_cast<long>(std::floor(bb.minX / px0)) + 1);
  for (long n = 0; (k == 0 || bb.maxX > k * px0) && n < kMaxScan; ++k, ++n)
    RayInsideIntervals(R, CQXPoint(k * px0, 0), 0, 1, V);
  k = std::min(0L, static_cast<long>(std::floor(bb.minY / py0)) + 1);
  for (long n = 0; (k == 0 || bb.maxY > k * py0) && n < kMaxScan; ++k, ++n)
    RayInsideIntervals(R, CQXPoint(0, k * py0), 1, 0, H);
  SortAndMerge(V);
  SortAndMerge(H);
  if (!V.empty()) list.Add(CDoublePair(px0, V.front().second));
  if (!H.empty()) list.Add(CDoublePair(H.front().second, py0));
}

void PairPitches(const CQXPolygon& R, const CQXPoint& o, CQXGoodObjList<CDoublePair>& list) {
  CQXRectangle bb;
  R.GetBoundingBox(bb);
  // Moving a whole pair by d must keep both o + d and o - d out of R, because either copy can hit
  // the other pair. Hence the larger of two opposite ray distances here, and rays both ways below.
  const double px = std::max(R.RayDistance(o, 1, 0), R.RayDistance(o, -1, 0));
  const double py = std::max(R.RayDistance(o, 0, 1), R.RayDistance(o, 0, -1));
  if (px < -kEqualTol || py < -kEqualTol || px <= kEqualTol || py <= kEqualTol) return;
  std::vector<CDoublePair> V, H;
  long k = static_cast<long>(std::floor((bb.minX - o.x) / px)) + 1;
  for (long n = 0; bb.maxX - o.x > k * px && n < kMaxScan; ++k, ++n) {
    RayInsideIntervals(R, CQXPoint(o.x + k * px, o.y), 0, 1, V);
    RayInsideIntervals(R, CQXPoint(o.x + k * px, o.y), 0, -1, V);
  }
  k = static_cast<long>(std::floor((bb.minY - o.y) / py)) + 1;
  for (long n = 0; bb.maxY - o.y > k * py && n < kMaxScan; ++k, ++n) {
    RayInsideIntervals(R, CQXPoint(o.x, o.y + k * py), 1, 0, H);
    RayInsideIntervals(R, CQXPoint(o.x, o.y + k * py), -1, 0, H);
  }
  SortAndMerge(V);
  SortAndMerge(H);
  // With px 6, py 4 and a first blocked interval ending at 5 the pitch is (6, 5). The row step
  // does not drop below py, which the pair needs straight above itself.
  list.Add(CDoublePair(px, V.empty() ? py : std::max(py, V.front().second)));
  list.Add(CDoublePair(H.empty() ? px : std::max(px, H.front().second), py));
}

void PairOffset(const CQXPolygon& P, const CQXPolygon& Q, const CQXPolygon& N, double e, CQXPoint& offset) {
  std::vector<CQXPoint> pts(P.begin(), P.end());
  pts.insert(pts.end(), Q.begin(), Q.end());
  auto score = [&](const CQXPoint& c) {
    // The points of P stay at the front of pts and just the tail is overwritten for each position.
    // A hull of area 10 in a box of 20 scores 8 + 4 = 12, and lower is better.
    for (std::size_t i = 0; i < Q.size(); ++i) pts[P.size() + i] = Q[i].Add(c);
    CQXPolygon hull;
    ConvexHull(pts, hull);
    CQXRectangle box;
    hull.GetBoundingBox(box);
    return 0.8 * hull.Area() + 0.2 * box.BoxArea();
  };
  double best = -1;
  for (const CQXPoint& v : N) {
    const double s = score(v);
    if (best < 0 || s < best - kEqualTol) {
      best = s;
      offset = v;
    }
  }
  double bestEdge = -1;
  const int n = N.Count();
  for (int i = 0; i < n; ++i) {
    const CQXPoint& a = N[static_cast<std::size_t>(i)];
    const CQXPoint& b = N.GetPoint(i + 1);
    const CQXPoint c((a.x + b.x) / 2, (a.y + b.y) / 2);
    const double len = a.DistanceTo(b);
    const double s = score(c);
    // An edge midpoint wins when it is clearly better, or when it is at most about e * e worse and
    // either no edge has been taken yet or this one is longer. With e = 2 and a best of 100, a
    // first midpoint scoring 103 is taken.
    if (s < best - kEqualTol - e * e ||
        (s < best + e * e + kEqualTol && (bestEdge < -kEqualTol || bestEdge + kEqualTol < len))) {
      best = s;
      bestEdge = len;
      offset = c;
    }
  }
}

void BuildPatterns(const CQXPolygon& A, const std::set<double>& angles, const AngleBoxes& boxes,
                   CQXGoodObjList<CQXBaseGrid>& singles, CQXGoodObjList<CQXBaseGrid>& pairs, double gap) {
  if (A.size() < 3) return;
  CQXPolygon N1;
  NoFitPolygon(A, A, N1, true);
  SimplifyPolygon(0, N1, true);
  CQXPoint q(0, 0);
  CQXPolygon PP;
  if (angles.size() > 1) {
    const CQXPolygon A2 = HalfTurned(A);
    CQXPolygon N2;
    NoFitPolygon(A, A2, N2, true);
    PairOffset(A, A2, N2, gap, q);
    PP = PairPolygon(N2, N1, q);
  }
  for (double s : angles) {
    auto bit = boxes.find(s);
    if (bit == boxes.end()) continue;
    const CQXRectangle& b = bit->second;
    CQXGoodObjList<CDoublePair> list;
    SinglePitches(Turned(N1, s), list);
    for (const CDoublePair& p : list)
      singles.Add(CQXBaseGrid(s, b.Width(), b.Height(), p.first, p.second, b.minX, b.minY));
    // With angles 0, pi/2 and pi, pairs arise at 0 and at pi but not at pi/2, whose half turn is
    // not in the set.
    const double s2 = NormaliseAngle(s + kPi);
    if (HasAngleNear(angles, s2) && !PP.empty()) {
      const CQXPoint o = TurnedPoint(q, s);
      CQXGoodObjList<CDoublePair> list2;
      PairPitches(Turned(PP, s), o, list2);
      const CQXRectangle v = PairBox(b, o);
      for (const CDoublePair& p : list2) {
        CQXBaseGrid g(s, v.Width(), v.Height(), p.first, p.second, v.minX, v.minY);
        g.isPair = 1;
        g.pairOffset = o;
        pairs.Add(g);
      }
    }
  }
}

void BuildCommonPunchPatterns(const CQXPolygon& A, const CQXPolygon& B, const std::set<double>& angles,
                              const AngleBoxes& boxes, CQXGoodObjList<CQXBaseGrid>& singles,
                              CQXGoodObjList<CQXBaseGrid>& pairs, double gap, bool hasToolHits) {
  if (A.size() < 3 || B.size() < 3) return;
  const CQXGridSettings& set = CQXGridSettings::Instance();
  CQXPolygon r = A;
  ExpandPolygon(gap / 2, r, set.arcAccuate.value, set.polygonSmoothRate.value);
  CQXPolygon N1;
  if (!hasToolHits)
    NoFitPair(r, B, r, B, N1);
  else
    NoFitPolygon(r, r, N1, true);
  CQXPoint q(0, 0);
  CQXPolygon PP;
  if (angles.size() > 1) {
    const CQXPolygon r2 = HalfTurned(r), B2 = HalfTurned(B);
    CQXPolygon N2;
    if (!hasToolHits)
      NoFitPair(r, B, r2, B2, N2);
    else
      NoFitPolygon(r, r2, N2, true);
    // The gap is already contained in r, so no allowance is made for a worse edge midpoint.
    PairOffset(r, r2, N2, 0, q);
    PP = PairPolygon(N2, N1, q);
  }
  // With tool hits the single patterns use the ungrown A together with B, whereas PP needed the N1
  // made from r. Replacing N1 any earlier would change the pair polygon.
  if (hasToolHits) NoFitPair(A, B, A, B, N1);
  for (double s : angles) {
    auto bit = boxes.find(s);
    if (bit == boxes.end()) continue;
    const CQXRectangle& b = bit->second;
    CQXRectangle i;
    Turned(B, s).GetBoundingBox(i);
    CQXGoodObjList<CDoublePair> list;
    SinglePitches(Turned(N1, s), list);
    for (const CDoublePair& p : list) {
      CQXBaseGrid g(s, b.Width(), b.Height(), p.first, p.second, b.minX, b.minY);
      b.Margins(i, g.marginLeft, g.marginRight, g.marginBottom, g.marginTop);
      singles.Add(g);
    }
    if (HasAngleNear(angles, NormaliseAngle(s + kPi))) {
      const CQXPoint o = TurnedPoint(q, s);
      CQXGoodObjList<CDoublePair> list2;
      if (!PP.empty()) PairPitches(Turned(PP, s), o, list2);
      // A pair's margins are taken between two pair boxes, one from the part's box and one from
      // the box of B, both with the same offset.
      const CQXRectangle v = PairBox(b, o), w = PairBox(i, o);
      for (const CDoublePair& p : list2) {
        CQXBaseGrid g(s, v.Width(), v.Height(), p.first, p.second, v.minX, v.minY);
        g.isPair = 1;
        g.pairOffset = o;
        v.Margins(w, g.marginLeft, g.marginRight, g.marginBottom, g.marginTop);
        pairs.Add(g);
      }
    }
  }
}

}  // namespace packwise
