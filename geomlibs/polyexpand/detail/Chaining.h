// Orders the host's segments into one closed chain (reversing those that
// run the wrong way, bridging small gaps) and flattens arcs into straight
// pieces that lie outside the material.
#pragma once

#include <cstdint>
#include <vector>

#include "geomlibs/polyexpand/OffsetSegment.h"

namespace polyexpand::detail {

// 0 with the chain, 2 for no segments, 1 when a chain end finds no segment
// end within tolerance + 0.0001. The input is left as it was.
int32_t ChainSegments(const std::vector<OffsetSegment>& segments, double tolerance, std::vector<OffsetSegment>& chain);

// Appends the segment as straight pieces carrying its offset: chords for a
// clockwise (concave) arc, tangents for a counterclockwise (convex) one.
void FlattenSegment(const OffsetSegment& segment, double accuracy, std::vector<OffsetSegment>& out);

}  // namespace polyexpand::detail
