/*
 * Moves, measures and orients a chain of points. Rotate passes through the virtual cosine and sine
 * form, so an override of that form governs both. Edge queries wrap from the last point to the
 * first. Normalise decides whether to reverse the chain from the turn at a single extreme vertex,
 * not from an area.
 */
#include "nesting/packwise/geometry/QXPath.h"

#include <algorithm>
#include <cmath>

#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

void CQXPath::RotateCosSin(const CQXPoint& centre, double cosine, double sine) {
  if (std::fabs(cosine) < kEqualTol) cosine = 0.0;
  if (std::fabs(sine) < kEqualTol) sine = 0.0;
  for (CQXPoint& p : *this) p.RotateAboutCosSin(centre, cosine, sine);
}

void CQXPath::Rotate(const CQXPoint& centre, double angle) {
  RotateCosSin(centre, std::cos(angle), std::sin(angle));
}

void CQXPath::Translate(const CQXPoint& v) {
  for (CQXPoint& p : *this) p.Offset(v);
}

void CQXPath::Reverse() { std::reverse(begin(), end()); }

double CQXPath::EdgeAngle(int i) const { return DirectionAngle(GetPoint(i), GetPoint(i + 1)); }

double CQXPath::InEdgeAngle(int i) const {
  const int n = Count();
  const int prev = i == 0 ? n - 1 : i - 1;
  return DirectionAngle(GetPoint(prev), GetPoint(i));
}

void CQXPath::EdgeNormal(int i, double& nx, double& ny) const {
  const CQXPoint& a = GetPoint(i);
  const CQXPoint& b = GetPoint(i + 1);
  nx = b.y - a.y;
  ny = a.x - b.x;
}

void CQXPath::GetBoundingBox(CQXRectangle& box) const {
  box.Clear();
  for (const CQXPoint& p : *this) box.Extend(p.x, p.y);
}

double CQXPath::Diameter() const {
  double best = 0.0;
  for (size_t i = 0; i < size(); ++i)
    for (size_t j = i + 1; j < size(); ++j) best = std::max(best, (*this)[i].DistanceTo((*this)[j]));
  return best;
}

bool CQXPath::Close() {
  // The cheap end-point test first: the trace calls this after every step.
  if (size() <= 2) return false;
  // The negated comparison makes a NaN distance refuse to close as well.
  if (!(back().DistanceTo(front()) < kOrderTol)) return false;
  CQXRectangle box;
  GetBoundingBox(box);
  // A path that has only run out and back along a horizontal or vertical line has a box of no area
  // and stays open.
  if (box.Width() * box.Height() <= kOrderTol) return false;
  pop_back();
  closed = true;
  return true;
}

bool CQXPath::IsCounterclockwise() const {
  if (empty()) return true;
  int m = 0;
  // The leftmost vertex, the lower one on near ties, is a convex corner of a simple outline, so
  // its turn gives the direction of the whole.
  for (int i = 1; i < Count(); ++i)
    if ((*this)[i].IsLess((*this)[m])) m = i;
  const double out = EdgeAngle(m);
  const double in = InEdgeAngle(m);
  // f is the turn plus pi, wrapped into [0, 2pi). At the lower left corner of a counterclockwise
  // square in = 3pi/2 and out = 0, so c = -0.25 and f = 3pi/2, above pi: a left turn.
  const double c = (out - in + 3.141592653589793) / 6.283185307179586;
  const double f = (c - std::floor(c)) * 6.283185307179586;
  if (std::fabs(f - 6.283185307179586) >= kEqualTol && f > 3.141592652589793) return true;
  // Only a spike (the path turning straight back at the extreme vertex)
  // leaves the turn undecided; the direction test then settles it. Applied
  // to any right turn it called clockwise paths counterclockwise.
  const bool spike = f < kEqualTol || std::fabs(f - 6.283185307179586) < kEqualTol;
  return spike && out < 5.497787143782138 && in > 3.9269908169872414;
}

void CQXPath::Normalise() {
  closed = true;
  if (size() < 2) return;
  if (!IsCounterclockwise()) Reverse();
}

}  // namespace packwise
