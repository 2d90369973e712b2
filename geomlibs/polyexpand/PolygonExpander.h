// The process-wide state of PolyExpand and the computation behind
// GetExpandedPolygon: chaining and flattening, edge offsetting with corner
// joins, and the assembly of the grown outline.
#pragma once

#include <cstdint>
#include <vector>

#include "geomlibs/polyexpand/OffsetSegment.h"
#include "nesting/packwise/geometry/QXPolygon.h"

namespace polyexpand {

class PolygonExpander {
 public:
  std::vector<OffsetSegment> segments;
  double connectTolerance = 0.005;
  double arcAccuracy = 0.005;
  packwise::CQXPolygon result;
  bool computed = false;
  int32_t lastError = 0;
  int32_t lineType = 1;

  // Created on first use, lives until the process ends.
  static PolygonExpander& Instance();

  // Replaces `result` when the chaining succeeds; sets lastError (0, 1 or
  // 2). Throws on a failure inside the computation (a trace that cannot go
  // on); the export turns that into -1.
  void Compute();
};

}  // namespace polyexpand
