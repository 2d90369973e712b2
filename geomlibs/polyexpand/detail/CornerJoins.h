// Every edge of the flattened outline moved outward by its own distance,
// and the corners joined again: convex corners rounded about the vertex (or
// mitred when the gap is tiny), reflex corners trimmed where the moved edges
// cross, with the cut-off tails kept aside for the assembly to judge.
#pragma once

#include <cstdint>
#include <vector>

#include "geomlibs/polyexpand/OffsetSegment.h"
#include "nesting/packwise/geometry/QXLine.h"

namespace polyexpand::detail {

// A piece of a moved edge cut off at a reflex corner, with the indices of
// the segments before and after that corner.
struct TaggedLine {
  packwise::CQXLine line;
  int32_t before = 0;
  int32_t after = 0;
};

struct JoinedLines {
  std::vector<packwise::CQXLine> lines;  // one moved line per segment first, then the joins
  std::vector<TaggedLine> side;
};

// lineType +1 rounds a corner between two distances with the smaller one,
// -1 with the larger one.
JoinedLines OffsetEdges(std::vector<OffsetSegment> outline, double accuracy, int32_t lineType);

}  // namespace polyexpand::detail
