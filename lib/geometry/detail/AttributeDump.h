// The dump texts that the 3D and 2D attribute blocks share.
#pragma once

#include <cstdint>

#include "lib/geometry/EntityAttributes.h"

namespace geometry_detail {

// " Gbase => ID = ... Layer = ... Width = ... " and the style name, then a line end.
void DumpAttributeHead(std::int32_t id, const AttributeBlock& attributes);
// The coordinate-system name and the kind line.
void DumpPlacementKind(int coordSystem, int kind);

}  // namespace geometry_detail
