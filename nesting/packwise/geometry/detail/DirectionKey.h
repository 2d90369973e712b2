// The direction of a vector as a pseudo-angle that orders directions
// counterclockwise without trigonometry: the upper half-plane first, from
// just above east through north to west, then from west through south to
// east; exact east is the last direction.
#pragma once

#include <cmath>

#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise::detail {

struct DirectionKey {
  double value = 0.0;  // dx / (|dx| + |dy|), in [-1, 1]
  bool upper = false;  // dy > 1e-9
  // An exact position in the same order, for keeping entries sorted.
  double Rank() const { return upper ? 1.0 - value : 3.0 + value; }
};

inline DirectionKey MakeDirectionKey(double dx, double dy) {
  const double s = std::fabs(dx) + std::fabs(dy);
  DirectionKey k;
  k.value = s > 0.0 ? dx / s : 0.0;
  k.upper = dy > kEqualTol;
  return k;
}

// a comes before b, with the 1e-9 tolerance between values of one half.
inline bool DirectionBefore(const DirectionKey& a, const DirectionKey& b) {
  if (a.upper) return !b.upper || a.value > b.value + kEqualTol;
  return !b.upper && b.value - kEqualTol > a.value;
}

}  // namespace packwise::detail
