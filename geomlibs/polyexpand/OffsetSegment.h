// One input segment of PolyExpand: a line or arc of the grid nester's
// geometry (chord plus quarter angle, type always 1) and the distance by
// which it moves outward (to its right once the outline runs
// counterclockwise; a negative distance moves it inward).
#pragma once

#include "nesting/packwise/geometry/QXLineArc.h"

namespace polyexpand {

struct OffsetSegment : packwise::CQXLineArc {
  double offset = 0.0;

  OffsetSegment() = default;
  OffsetSegment(const packwise::CQXLineArc& s, double o) : packwise::CQXLineArc(s), offset(o) {}
  OffsetSegment(const packwise::CQXPoint& a, const packwise::CQXPoint& b, double o)
      : packwise::CQXLineArc(a, b, 0.0, 1), offset(o) {}
};

}  // namespace polyexpand
