#include "nesting/packwise/geometry/NoFit.h"

#include <algorithm>
#include <cmath>

#include "nesting/packwise/geometry/ConvexHull.h"
#include "nesting/packwise/geometry/LineArrangement.h"
#include "nesting/packwise/geometry/Simplification.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

namespace {

double SafeSqrt(double v) { return v > 0.0 ? std::sqrt(v) : 0.0; }

void HullOfBoth(const CQXPolygon& A, const CQXPolygon& B, CQXPolygon& out) {
  std::vector<CQXPoint> points(A.begin(), A.end());
  points.insert(points.end(), B.begin(), B.end());
  ConvexHull(points, out);
}

// Every polygon has a vertex inside or on the envelope. A polygon that meets
// the others is part of the traced outline; one lying apart from all of
// them (in a notch of another, or beside it) is not, and the trace from the
// least corner never reaches it.
bool Envelops(const CQXPolygon& out, const std::vector<const CQXPolygon*>& parts) {
  for (const CQXPolygon* p : parts)
    if (!p->empty() && out.Contains(p->front()) == 0) return false;
  return true;
}

}  // namespace

void NoFitPolygon(const CQXPolygon& A, const CQXPolygon& B, CQXPolygon& out, bool check) {
  std::vector<CQXLine> lines;
  const int na = A.Count(), nb = B.Count();
  for (int i = 0; i < na; ++i) {
    const CQXPoint& ai = A[i];
    for (int j = 0; j < nb; ++j) {
      const CQXPoint& bj = B[j];
      if (A.IsVertexEdgeContact(i, B, j)) lines.emplace_back(ai.Subtract(bj), ai.Subtract(B.GetPoint(j + 1)));
      if (B.IsVertexEdgeContact(j, A, i)) lines.emplace_back(ai.Subtract(bj), A.GetPoint(i + 1).Subtract(bj));
    }
  }
  NodeLines(lines);
  const bool clean = TraceOuterBoundary(lines, out);
  if (!check) return;
  if (clean && SafeSqrt(A.Area()) + SafeSqrt(B.Area()) - kEqualTol <= SafeSqrt(out.Area())) return;
  CQXPolygon hullA, hullB;
  ConvexHull(std::vector<CQXPoint>(A.begin(), A.end()), hullA);
  ConvexHull(std::vector<CQXPoint>(B.begin(), B.end()), hullB);
  NoFitPolygon(hullA, hullB, out, false);
}

void NoFitPair(const CQXPolygon& A1, const CQXPolygon& A2, const CQXPolygon& B1, const CQXPolygon& B2,
               CQXPolygon& out) {
  CQXPolygon P, Q;
  NoFitPolygon(A1, B2, P, true);
  NoFitPolygon(A2, B1, Q, true);
  SimplifyPolygon(1e-9, P, true);
  SimplifyPolygon(1e-9, Q, true);
  UnionOfTwo(P, Q, out);
}

void UnionOfTwo(const CQXPolygon& A, const CQXPolygon& B, CQXPolygon& out) {
  std::vector<CQXLine> lines;
  A.AppendEdgeLines(lines);
  B.AppendEdgeLines(lines);
  NodeLines(lines);
  TraceOuterBoundary(lines, out);
  SimplifyPolygon(0.0, out, true);
  CQXRectangle ba, bb, W;
  A.GetBoundingBox(ba);
  B.GetBoundingBox(bb);
  out.GetBoundingBox(W);
  CQXRectangle U = ba;
  if (bb.valid) {
    U.Extend(bb.minX, bb.minY);
    U.Extend(bb.maxX, bb.maxY);
  }
  if (std::fabs(W.BoxArea() - U.BoxArea()) <= kOrderTol && !out.SelfIntersects()) {
    if (std::max(A.Area(), B.Area()) - kEqualTol > out.Area() || !Envelops(out, {&A, &B})) HullOfBoth(A, B, out);
    return;
  }
  HullOfBoth(A, B, out);
}

void UnionOfMany(const std::vector<CQXPolygon>& list, CQXPolygon& out) {
  std::vector<CQXLine> lines;
  for (const CQXPolygon& p : list) p.AppendEdgeLines(lines);
  NodeLines(lines);
  lines.erase(std::remove_if(lines.begin(), lines.end(), [](const CQXLine& l) { return l.Length() < kOrderTol; }),
              lines.end());
  TraceOuterBoundary(lines, out);
  SimplifyPolygon(0.0, out, true);
  double m = 0.0;
  std::vector<const CQXPolygon*> parts;
  for (const CQXPolygon& p : list) {
    const double a = p.Area();
    if (a > m + kEqualTol) m = a;
    parts.push_back(&p);
  }
  // An envelope that leaves out a polygon lying apart from the others (a
  // tool hit beside the outline) would lose it: the hull takes its place.
  if (out.Area() < m - kEqualTol || !Envelops(out, parts)) {
    std::vector<CQXPoint> points;
    for (const CQXPolygon& p : list) points.insert(points.end(), p.begin(), p.end());
    ConvexHull(points, out);
  }
}

}  // namespace packwise
