/*
 * Measures, shifts and cuts segments held as start plus direction, so moving a start while keeping
 * the end means recomputing the direction.
 */
#include "nesting/packwise/geometry/QXLine.h"

#include <cmath>

#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

double CQXLine::Length() const { return std::sqrt(dx * dx + dy * dy); }

void CQXLine::SetStartKeepEnd(const CQXPoint& p) {
  // Read before x0 and y0 change, since the end is derived from them.
  const CQXPoint end = GetEnd();
  x0 = p.x;
  y0 = p.y;
  dx = end.x - p.x;
  dy = end.y - p.y;
}

void CQXLine::ShiftLeft(double d) {
  const double len = Length();
  if (!(len > 0.0)) return;
  x0 -= dy / len * d;
  y0 += dx / len * d;
}

bool CQXLine::IsLeftBefore(const CQXLine& other) const { return LeftEnd().IsLess(other.LeftEnd()); }

void SplitAtParameters(const CQXLine& line, const std::vector<double>& params, std::vector<CQXLine>& out) {
  if (params.empty()) {
    out.push_back(line);
    return;
  }
  // The list must ascend: {0.3, 0.3, 1} gives [0, 0.3] and [0.3, 1], without a tail.
  double last = 0.0;
  for (double t : params) {
    if (t > last + kEqualTol) {
      out.push_back(line.Piece(last, t));
      last = t;
    }
  }
  const double greatest = params.back();
  if (greatest < 0.999999999) out.push_back(line.Tail(greatest));
}

}  // namespace packwise
