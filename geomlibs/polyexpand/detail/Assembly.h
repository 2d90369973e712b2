// The joined lines back to one simple counterclockwise polygon: cut-off
// pieces that cross the outline rejoin it, all lines are cut at their
// crossings, the outer boundary is walked with exact point keys, and
// collinear points, tiny notches and tiny bevels go.
#pragma once

#include "geomlibs/polyexpand/detail/CornerJoins.h"
#include "nesting/packwise/geometry/QXPolygon.h"

namespace polyexpand::detail {

// Throws std::runtime_error when a walk cannot go on (no junction at or
// after the point reached); `result` may then hold the points walked. A
// floor ring, when given, joins the lines after the cut-off pieces: the
// outline then holds the ring too.
void AssembleOutline(JoinedLines& joined, packwise::CQXPolygon& result, const packwise::CQXPolygon* floor = nullptr);

}  // namespace polyexpand::detail
