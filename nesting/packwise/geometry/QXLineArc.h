// CQXLineArc: one segment of a part outline as the host gave it, straight or
// circular. An arc is kept as its chord (the inherited line) plus q, minus a
// quarter of its signed sweep (q = -sweep / 4, counterclockwise sweeps
// positive); |q| < 1e-9 counts as straight. The centre follows from the chord
// and q alone, so moving an end (SetStartKeepEnd) keeps the arc's bulge.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "nesting/packwise/geometry/QXLine.h"

namespace packwise {

class CQXLineArc : public CQXLine {
 public:
  double q = 0.0;
  // The host's element type, carried unchanged; it picks the flattening
  // mode (inside or outside the true arc).
  int32_t type = 0;

  CQXLineArc() = default;
  CQXLineArc(double px, double py, double ddx, double ddy, double pq, int32_t ptype)
      : CQXLine(px, py, ddx, ddy), q(pq), type(ptype) {}
  CQXLineArc(const CQXPoint& start, const CQXPoint& end, double pq, int32_t ptype)
      : CQXLine(start, end), q(pq), type(ptype) {}

  // The arc about centre c of radius r from angle a turning by sweep s; the
  // start point and chord are snapped to 0.001 multiples when they are
  // within rounding noise of one (cos(pi/2) becomes exactly 0).
  static CQXLineArc FromCentre(const CQXPoint& c, double r, double a, double s, int32_t type);

  double GetQ() const { return q; }
  int32_t GetType() const { return type; }
  bool IsStraight() const;
  // Only meaningful for a segment that is not straight.
  CQXPoint Centre() const;
  double StartAngle() const;
  double Sweep() const { return -4.0 * q; }
  // Signed area between chord and arc: positive for counterclockwise arcs.
  double SegmentArea() const;
  void Reverse();
};

// Signed area of an outline: the chords seen from the origin plus the arcs'
// segment areas.
template <class Segment>
double OutlineArea(const std::vector<Segment>& segments) {
  double area = 0.0;
  for (const CQXLineArc& s : segments) area += 0.5 * (s.x0 * s.GetEndY() - s.y0 * s.GetEndX()) + s.SegmentArea();
  return area;
}

// Reverses every segment and the list order when the outline's signed area
// is below -1e-9. Works for every segment type built on CQXLineArc, whose
// extra fields travel with their segments.
template <class Segment>
void OrientSegments(std::vector<Segment>& segments) {
  if (OutlineArea(segments) < -1e-9) {
    for (Segment& s : segments) s.Reverse();
    std::reverse(segments.begin(), segments.end());
  }
}

void OrientCounterclockwise(std::vector<CQXLineArc>& segments);

// Index in [first, count) of the longest chord, the first on ties; -1 for an
// empty range.
int LongestSegment(const std::vector<CQXLineArc>& segments, int first, int count);

}  // namespace packwise
