/*
 * Works on arcs held as a chord plus q, minus a quarter of the signed sweep. Centre, radius and
 * area are derived from these two, and a q near 0 means a straight segment.
 */
#include "nesting/packwise/geometry/QXLineArc.h"

#include <algorithm>
#include <cmath>

#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

CQXLineArc CQXLineArc::FromCentre(const CQXPoint& c, double r, double a, double s, int32_t type) {
  const double sx = c.x + r * std::cos(a);
  const double sy = c.y + r * std::sin(a);
  const double ddx = r * (std::cos(a + s) - std::cos(a));
  const double ddy = r * (std::sin(a + s) - std::sin(a));
  return CQXLineArc(SnapValue(sx), SnapValue(sy), SnapValue(ddx), SnapValue(ddy), -s / 4.0, type);
}

bool CQXLineArc::IsStraight() const { return std::fabs(q) < kEqualTol; }

CQXPoint CQXLineArc::Centre() const {
  const double t = std::tan(q);
  // k equals cot(2q) / 2, so a straight segment must be ruled out first. A quarter turn from (1,
  // 0) to (0, 1) has q = -pi/8 and k = -0.5, which puts the centre at (0, 0).
  const double k = (1.0 - t * t) / t * 0.25;
  return {x0 + dx / 2.0 + k * dy, y0 + dy / 2.0 - k * dx};
}

double CQXLineArc::StartAngle() const { return DirectionAngle(Centre(), GetStart()); }

double CQXLineArc::SegmentArea() const {
  if (std::fabs(q) < kEqualTol) return 0.0;
  const double s = std::sin(-2.0 * q);
  if (s == 0.0) return 0.0;  // a full turn has no chord to measure from
  // Half the chord over the sine of half the sweep; the area takes the sign of the sweep.
  const double radius = Length() * 0.5 / s;
  return radius * radius * (-2.0 * q - std::sin(-4.0 * q) / 2.0);
}

void CQXLineArc::Reverse() {
  x0 += dx;
  y0 += dy;
  dx = -dx;
  dy = -dy;
  q = -q;
}

void OrientCounterclockwise(std::vector<CQXLineArc>& segments) { OrientSegments(segments); }

int LongestSegment(const std::vector<CQXLineArc>& segments, int first, int count) {
  int best = -1;
  double longest = 0.0;
  // count is an end index, not a length: first 2 and count 5 examine 2, 3 and 4. An empty range
  // gives -1.
  const int last = std::min<int>(count, static_cast<int>(segments.size()));
  for (int i = std::max(first, 0); i < last; ++i) {
    const double len = segments[i].Length();
    if (best < 0 || len > longest) {
      best = i;
      longest = len;
    }
  }
  return best;
}

}  // namespace packwise
