/*
 * Compares, measures and rotates plane points within fixed tolerances, and rounds values that lie
 * next to a thousandth.
 */
#include "nesting/packwise/geometry/QXPoint.h"

#include <cmath>

#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

bool CQXPoint::IsEqual(const CQXPoint& o) const {
  return std::fabs(x - o.x) < kEqualTol && std::fabs(y - o.y) < kEqualTol;
}

bool PointLess(const CQXPoint& a, const CQXPoint& b, double tol) {
  // With tol 0.0001, (1.00005, 0) comes before (1, 5): the x values count as equal, so y decides.
  if (b.x - tol > a.x) return true;
  if (a.x > b.x + tol) return false;
  return b.y - tol > a.y;
}

bool CQXPoint::IsLess(const CQXPoint& b) const { return PointLess(*this, b, kOrderTol); }

double CQXPoint::DistanceTo(const CQXPoint& o) const { const double dx = x - o.x;
  const double dy = y - o.y;
  return std::sqrt(dx * dx + dy * dy); }

void CQXPoint::RotateAbout(const CQXPoint& c, double angle) {
  RotateAboutCosSin(c, std::cos(angle), std::sin(angle));
}

void CQXPoint::RotateAboutCosSin(const CQXPoint& c, double cosine, double sine) {
  // Both offsets are taken before x is overwritten, since the new y still needs the old x.
  const double rx = x - c.x;
  const double ry = y - c.y;
  x = c.x + cosine * rx - sine * ry;
  y = c.y + sine * rx + cosine * ry;
}

double SnapValue(double v) {
  // 12.3000001 rounds to 12.3 at both precisions and snaps; 12.300001 keeps its last digit in b
  // and is returned as it came.
  const double a = std::floor(v * 1000.0 + 0.5) / 1000.0;
  const double b = std::floor(v * 1000000.0 + 0.5) / 1000000.0;
  return std::fabs(a - b) < kEqualTol ? a : v;
}

}  // namespace packwise
