/*
 * Sides come from a cross product compared with an absolute tolerance, crossings from a
 * determinant. A side of 0 speaks only of the infinite line, so PointOnSegment and
 * SegmentsIntersect pair the side tests with a box test. TrimToIntersection cuts both lines at the
 * parameters that IntersectionParameters solves for. No state is kept between calls.
 */
#include "nesting/packwise/geometry/Predicates.h"

#include <algorithm>
#include <cmath>

#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

namespace {

int SignWithin(double s, double tol) {
  if (s > tol) return 1;
  if (s < -tol) return -1;
  return 0;
}

}  // namespace

double TriangleArea(const CQXPoint& a, const CQXPoint& b, const CQXPoint& c) {
  return 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

int SideOfPointToLine(const CQXPoint& a, const CQXPoint& b, const CQXPoint& c) {
  const double ux = b.x - a.x;
  const double uy = b.y - a.y;
  double s = ux * (c.y - a.y) - uy * (c.x - a.x);
  const double len2 = ux * ux + uy * uy;
  // The cross product is length times distance, so this leaves distance over length, and the
  // accepted distance grows with the line. For a = (0, 0), b = (10, 0), c = (5, 0.0005), s goes
  // from 0.005 to 0.00005 and counts as on the line.
  if (len2 > 1.0) s /= len2;
  return SignWithin(s, kOrderTol);
}

int SideOfPointToRay(const CQXPoint& o, double u, double v, const CQXPoint& p) {
  double s = u * (p.y - o.y) - v * (p.x - o.x);
  const double len2 = u * u + v * v;
  if (len2 > 1.0) s /= len2;
  return SignWithin(s, kEqualTol);
}

int SideOfPointToLine(const CQXLine& line, const CQXPoint& p, double e) {
  double s = line.dx * (p.y - line.y0) - line.dy * (p.x - line.x0);
  const double len2 = line.dx * line.dx + line.dy * line.dy;
  if (len2 > 1.0) s /= len2;
  return SignWithin(s, e);
}

bool IntersectionParameters(const CQXLine& l1, const CQXLine& l2, double& t1, double& t2) {
  const double det = l1.dx * l2.dy - l2.dx * l1.dy;
  // Written as a negation so that a NaN determinant also takes the parallel branch.
  if (!(std::fabs(det) > kEqualTol)) {
    t1 = -1.0;
    t2 = -1.0;
    return false;
  }
  // Cramer's rule on start1 + t1·d1 = start2 + t2·d2. From (0, 0) along (2, 0) and from (1, -1)
  // along (0, 4): det = 8, t1 = 0.5, t2 = 0.25, meeting at (1, 0).
  t1 = (l2.dx * (l1.y0 - l2.y0) + l2.dy * (l2.x0 - l1.x0)) / det;
  t2 = (l1.dx * (l1.y0 - l2.y0) + l1.dy * (l2.x0 - l1.x0)) / det;
  return true;
}

bool PointOnSegment(const CQXPoint& p, const CQXPoint& a, const CQXPoint& b) {
  if (p.x < std::min(a.x, b.x) - kOrderTol || p.x > std::max(a.x, b.x) + kOrderTol) return false;
  if (p.y < std::min(a.y, b.y) - kOrderTol || p.y > std::max(a.y, b.y) + kOrderTol) return false;
  return SideOfPointToLine(a, b, p) == 0;
}

bool SegmentsIntersect(const CQXLine& l1, const CQXLine& l2) {
  const double ax0 = std::min(l1.x0, l1.GetEndX()), ax1 = std::max(l1.x0, l1.GetEndX());
  const double ay0 = std::min(l1.y0, l1.GetEndY()), ay1 = std::max(l1.y0, l1.GetEndY());
  const double bx0 = std::min(l2.x0, l2.GetEndX()), bx1 = std::max(l2.x0, l2.GetEndX());
  const double by0 = std::min(l2.y0, l2.GetEndY()), by1 = std::max(l2.y0, l2.GetEndY());
  if (ax1 < bx0 - kEqualTol || bx1 < ax0 - kEqualTol) return false;
  if (ay1 < by0 - kEqualTol || by1 < ay0 - kEqualTol) return false;
  // The product is 1 only with both ends strictly on one side; an end on the line gives 0, so
  // touching counts. For collinear segments the boxes alone decide.
  if (SideOfPointToLine(l1, l2.GetStart(), kEqualTol) * SideOfPointToLine(l1, l2.GetEnd(), kEqualTol) >= 1)
    return false;
  if (SideOfPointToLine(l2, l1.GetStart(), kEqualTol) * SideOfPointToLine(l2, l1.GetEnd(), kEqualTol) >= 1)
    return false;
  return true;
}

// The caller must rule out a horizontal line, which divides by zero here.
double XOnLineAtY(const CQXPoint& a, const CQXPoint& b, double y) {
  return a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
}

double YOnLineAtX(const CQXPoint& a, const CQXPoint& b, double x) {
  return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
}

double DegreesToRadians(double d) { return d * 3.141592653589793 / 180.0; }

double NormaliseAngle(double a) {
  // floor also lifts negative angles: -pi/2 becomes 3pi/2. A tiny negative angle lands just under
  // 2pi, which the next line folds to 0.
  double r = a - kTwoPi * std::floor(a / kTwoPi);
  if (std::fabs(r - kTwoPi) < kEqualTol) r = 0.0;
  return r;
}

double DirectionAngle(const CQXPoint& a, const CQXPoint& b) {
  return NormaliseAngle(std::atan2(b.y - a.y, b.x - a.x));
}

bool TrimToIntersection(CQXLine& l1, CQXLine& l2) {
  double t1 = 0.0, t2 = 0.0;
  if (!IntersectionParameters(l1, l2, t1, t2)) return false;
  // The start of l1 and the end of l2 stay fixed. A negative t1 turns l1 around, as does t2 above
  // 1 for l2.
  l1 = l1.Head(t1);
  l2 = l2.Tail(t2);
  return true;
}

}  // namespace packwise
