#include "geomlibs/polyexpand/PolygonExpander.h"

#include "geomlibs/polyexpand/detail/Assembly.h"
#include "geomlibs/polyexpand/detail/Chaining.h"
#include "geomlibs/polyexpand/detail/CornerJoins.h"

namespace polyexpand {

PolygonExpander& PolygonExpander::Instance() {
  static PolygonExpander expander;
  return expander;
}

void PolygonExpander::Compute() {
  std::vector<OffsetSegment> chain;
  const int32_t code = detail::ChainSegments(segments, connectTolerance, chain);
  if (code != 0) {
    lastError = code;
    return;
  }
  packwise::OrientSegments(chain);
  std::vector<OffsetSegment> flat;
  for (const OffsetSegment& s : chain) detail::FlattenSegment(s, arcAccuracy, flat);
  detail::JoinedLines joined = detail::OffsetEdges(flat, arcAccuracy, lineType);
  detail::AssembleOutline(joined, result);
  // A success clears the code: a host that asks after a good outline must
  // not be told about the failure of an earlier one.
  lastError = 0;
}

}  // namespace polyexpand
