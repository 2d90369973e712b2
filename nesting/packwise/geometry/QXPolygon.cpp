/*
 * Answers the area, containment, crossing and contact questions asked of a closed outline. The
 * pairwise crossing tests first turn the outlines into lists of edge lines, while the other
 * measures walk the vertices through the cyclic index. Side tests and slack values decide the
 * borderline cases, so touching usually has a defined answer of its own. Nothing here changes a
 * polygon; the results depend only on the vertices and, for signed measures, on their direction.
 */
#include "nesting/packwise/geometry/QXPolygon.h"

#include <algorithm>
#include <cmath>

#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

double CQXPolygon::Area() const {
  const int n = Count();
  if (n < 3) return 0.0;
  double s = 0.0;
  for (int i = 0; i < n; ++i) {
    const CQXPoint& a = GetPoint(i);
    const CQXPoint& b = GetPoint(i + 1);
    const CQXPoint& c = GetPoint(i + 2);
    // Shoelace sum grouped by the middle vertex: the unit square from (0,0) gives 1 + 1 + 0 + 0 =
    // 2, halved to 1.
    s += b.x * (c.y - a.y);
  }
  return 0.5 * s;
}

int CQXPolygon::Contains(const CQXPoint& p) const {
  const int n = Count();
  if (n == 0) return 0;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const CQXPoint& vi = (*this)[i];
    const CQXPoint& vj = (*this)[i == 0 ? n - 1 : i - 1];
    if (PointOnSegment(p, vi, vj)) return 1;
    const double yi = vi.y, yj = vj.y;
    // Each edge owns its lower end but not its upper one, so a ray to the right through a vertex
    // is not counted twice where the outline passes on, and horizontal edges never count.
    if ((yj > p.y && p.y >= yi) || (yj <= p.y && p.y < yi)) {
      // p.x - xi < (xj - xi)(p.y - yi) / (yj - yi), multiplied out.
      const double d = yj - yi;
      const double lhs = (p.x - vi.x) * d;
      const double rhs = (vj.x - vi.x) * (p.y - yi);
      // Both sides were multiplied by d, so a negative d turns the comparison round. The test
      // above rules out d = 0.
      if (d > 0.0 ? lhs < rhs : lhs > rhs) ++count;
    }
  }
  return count % 2 == 1 ? 2 : 0;
}

void CQXPolygon::AppendEdgeLines(std::vector<CQXLine>& lines) const {
  const int n = Count();
  lines.reserve(lines.size() + n);
  for (int i = 0; i < n; ++i) lines.emplace_back((*this)[i == 0 ? n - 1 : i - 1], (*this)[i]);
}

bool CQXPolygon::SelfIntersects() const {
  std::vector<CQXLine> edges;
  AppendEdgeLines(edges);
  const int n = Count();
  for (int i = 0; i + 2 < n; ++i) {
    for (int j = i + 2; j < n; ++j) {
      // Edge 0 ends and edge n-1 starts next to each other in the cycle: they share vertex n-1 and
      // would always meet there. A triangle therefore has no pair left to test.
      if (i == 0 && j == n - 1) continue;
      double t1 = 0.0, t2 = 0.0;
      if (!IntersectionParameters(edges[i], edges[j], t1, t2)) continue;
      if (t1 > -kEqualTol && t1 < 1.000000001 && t2 > -kEqualTol && t2 < 1.000000001) return true;
    }
  }
  return false;
}

bool CQXPolygon::EdgesCross(const CQXPolygon& other) const {
  std::vector<CQXLine> mine, theirs;
  AppendEdgeLines(mine);
  other.AppendEdgeLines(theirs);
  // Only boundaries are compared, so a polygon lying wholly inside the other gives false.
  for (const CQXLine& a : mine)
    for (const CQXLine& b : theirs)
      if (SegmentsIntersect(a, b)) return true;
  return false;
}

bool CQXPolygon::IsSupportingEdge(int k) const {
  const int n = Count();
  if (k < 0 || k > n - 1) return false;
  const CQXLine line((*this)[k], GetPoint(k + 1));
  const int next = (k + 1) % n;
  int last = 0;
  for (int i = 0; i < n; ++i) {
    if (i == k || i == next) continue;
    const int s = SideOfPointToLine(line, (*this)[i], kEqualTol);
    // last holds the latest nonzero side. Vertices on the line are passed over, and the first one
    // opposite to last ends the search.
    if (s != 0 && s * last < 0) return false;
    if (s != 0) last = s;
  }
  return true;
}

bool CQXPolygon::IsSameCyclic(const CQXPolygon& other) const {
  const int n = Count();
  if (n <= 2 || other.Count() != n) return false;
  // s is where vertex 0 of this polygon sits in the other. For A B C against C A B it is 1, and
  // both lists are then walked forwards, so a reversed copy does not match.
  int s = -1;
  for (int i = 0; i < n; ++i) {
    if (other[i].IsEqual((*this)[0])) {
      s = i;
      break;
    }
  }
  if (s < 0) return false;
  for (int j = 1; j < n; ++j)
    if (!other[(s + j) % n].IsEqual((*this)[j])) return false;
  return true;
}

bool CQXPolygon::IsLessThan(const CQXPolygon& other) const {
  if (Count() != other.Count()) return Count() < other.Count();
  for (int i = 0; i < Count(); ++i) {
    const CQXPoint& a = (*this)[i];
    const CQXPoint& b = other[i];
    if (std::fabs(a.x - b.x) + std::fabs(a.y - b.y) > kContactTol) return a.IsLess(b);
  }
  return false;
}

double CQXPolygon::RayDistance(const CQXPoint& p, double a, double b) const {
  double result = -1.0;
  const int n = Count();
  const double len2 = a * a + b * b;
  if (!(len2 > 0.0)) return result;
  auto take = [&](double t) {
    // A start point on the boundary gives t near 0 and is not a hit. The initial -1 means nothing
    // found yet, so the first hit replaces it and later ones only lower it. t counts lengths of
    // (a, b): for direction (2, 0) an edge 4 away gives 2.
    if (t > kEqualTol && std::isfinite(t)) result = result < -kEqualTol ? std::fabs(t) : std::min(result, std::fabs(t));
  };
  for (int g = 0; g < n; ++g) {
    const CQXPoint& vg = (*this)[g];
    const CQXPoint& vh = GetPoint(g + 1);
    const int sg = SideOfPointToRay(p, a, b, vg);
    const int sh = SideOfPointToRay(p, a, b, vh);
    if (sg != 0 && sg * sh >= 1) continue;
    // The ray meets the edge at a point of the edge: where it crosses, or,
    // for an edge along the ray (both ends on it within the tolerance), at
    // the edge's nearer end. Intersecting the edge's line instead divides
    // by a rounding-size number for such edges and lands off the edge.
    const double cg = a * (vg.y - p.y) - b * (vg.x - p.x);
    const double ch = a * (vh.y - p.y) - b * (vh.x - p.x);
    auto along = [&](const CQXPoint& q) { return ((q.x - p.x) * a + (q.y - p.y) * b) / len2; };
    if ((sg == 0 && sh == 0) || cg == ch) {
      take(along(vg));
      take(along(vh));
      continue;
    }
    // The cross products change linearly along the edge, so cg = 3 and ch = -1 put the crossing at
    // u = 0.75. The clamp keeps rounding from leaving the edge.
    const double u = std::clamp(cg / (cg - ch), 0.0, 1.0);
    take(along(CQXPoint(vg.x + u * (vh.x - vg.x), vg.y + u * (vh.y - vg.y))));
  }
  return result;
}

double CQXPolygon::NearestEdgeLineDistance(const CQXPoint& p) const {
  const int n = Count();
  double best = -1.0;
  for (int i = 0; i < n; ++i) {
    const CQXPoint& a = (*this)[i];
    const CQXPoint& b = GetPoint(i + 1);
    const double len = a.DistanceTo(b);
    if (!(len > 0.0)) continue;  // a repeated vertex has no line
    // Area over base is half the height, which the factor 2 at the end makes up for. The distance
    // is to the edge's whole line, so the foot may lie beyond its ends.
    const double d = std::fabs(TriangleArea(p, a, b)) / len;
    if (best < 0.0 || d < best) best = d;
  }
  return best < 0.0 ? 0.0 : 2.0 * best;
}

bool CQXPolygon::IsVertexEdgeContact(int a, const CQXPolygon& B, int b) const {
  double nx = 0.0, ny = 0.0;
  B.EdgeNormal(b, nx, ny);
  const int n = Count();
  const CQXPoint& va = GetPoint(a);
  const CQXPoint& vc = GetPoint(a + n - 1);
  const CQXPoint& vd = GetPoint(a + 1);
  // Neither neighbour of the vertex may reach behind B's edge, judged along its outward normal,
  // and the vertex itself must not be reflex. The slack admits edges that lie flat against B's
  // edge.
  return (vd.x - va.x) * nx + (vd.y - va.y) * ny > -kContactTol &&
         (vc.x - va.x) * nx + (vc.y - va.y) * ny > -kContactTol && TriangleArea(vc, va, vd) > -kContactTol;
}

CQXPolygon ToPolygon(const CQXRectangle& box) {
  return CQXPolygon{{box.minX, box.minY}, {box.maxX, box.minY}, {box.maxX, box.maxY}, {box.minX, box.maxY}};
}

}  // namespace packwise
