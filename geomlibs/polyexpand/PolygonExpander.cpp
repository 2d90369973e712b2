#include "geomlibs/polyexpand/PolygonExpander.h"

#include <algorithm>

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
  // With unequal offsets the step lines and trims at short edges between
  // them can cut notches deep into the grown outline. The outline grown by
  // the smallest offset alone lies within what every offset asks for, so
  // tracing its lines with the others fills such notches up to it.
  double smallest = 0.0, largest = 0.0;
  for (std::size_t i = 0; i < flat.size(); ++i) {
    smallest = i == 0 ? flat[i].offset : std::min(smallest, flat[i].offset);
    largest = i == 0 ? flat[i].offset : std::max(largest, flat[i].offset);
  }
  if (largest > smallest && smallest > 0.0) {
    std::vector<OffsetSegment> even = flat;
    for (OffsetSegment& s : even) s.offset = smallest;
    detail::JoinedLines lines = detail::OffsetEdges(even, arcAccuracy, lineType);
    packwise::CQXPolygon floor;
    detail::AssembleOutline(lines, floor);
    detail::AssembleOutline(joined, result, &floor);
  } else {
    detail::AssembleOutline(joined, result);
  }
  // A success clears the code: a host that asks after a good outline must
  // not be told about the failure of an earlier one.
  lastError = 0;
}

}  // namespace polyexpand
