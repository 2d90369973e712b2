// CQXLine: a directed straight segment in parametric form,
// point(t) = start + t * direction, t = 0 at the start and 1 at the end.
#pragma once

#include <vector>

#include "nesting/packwise/geometry/QXPoint.h"

namespace packwise {

class CQXLine {
 public:
  double x0 = 0.0;
  double y0 = 0.0;
  double dx = 0.0;
  double dy = 0.0;

  CQXLine() = default;
  CQXLine(double px, double py, double ddx, double ddy) : x0(px), y0(py), dx(ddx), dy(ddy) {}
  CQXLine(const CQXPoint& start, const CQXPoint& end)
      : x0(start.x), y0(start.y), dx(end.x - start.x), dy(end.y - start.y) {}
  CQXLine(const CQXLine&) = default;
  CQXLine& operator=(const CQXLine&) = default;
  virtual ~CQXLine() = default;

  CQXPoint GetStart() const { return {x0, y0}; }
  CQXPoint GetEnd() const { return {x0 + dx, y0 + dy}; }
  double GetX0() const { return x0; }
  double GetY0() const { return y0; }
  double GetDX() const { return dx; }
  double GetDY() const { return dy; }
  double GetEndX() const { return x0 + dx; }
  double GetEndY() const { return y0 + dy; }

  CQXPoint PointAt(double t) const { return {x0 + t * dx, y0 + t * dy}; }
  // The part [0, t].
  CQXLine Head(double t) const { return {x0, y0, t * dx, t * dy}; }
  // The part [t, 1].
  CQXLine Tail(double t) const { return {x0 + t * dx, y0 + t * dy, (1.0 - t) * dx, (1.0 - t) * dy}; }
  // The part [a, b].
  CQXLine Piece(double a, double b) const {
    return {x0 + a * dx, y0 + a * dy, (b - a) * dx, (b - a) * dy};
  }
  double Length() const;
  // Moves the start onto p and keeps the end where it was: snaps a joint
  // exactly onto the previous segment's end.
  void SetStartKeepEnd(const CQXPoint& p);
  // Moves the line sideways by d to its left (negative d: to its right). A
  // line without length has no side and stays where it is.
  void ShiftLeft(double d);
  // The left end (the start when dx >= 0, else the end) of this line comes
  // first in the tolerant point order.
  bool IsLeftBefore(const CQXLine& other) const;
  CQXPoint LeftEnd() const { return dx >= 0.0 ? GetStart() : GetEnd(); }
};

// Cuts the line at an ascending list of parameters and appends the pieces to
// out. Parameters within 1e-9 of the previous cut, and a last cut at 1 (from
// 0.999999999 on), add no piece; an empty list appends the line itself.
void SplitAtParameters(const CQXLine& line, const std::vector<double>& params, std::vector<CQXLine>& out);

}  // namespace packwise
