// R12 DXF text of a collection and its dimensions.
#pragma once

#include "exchange/drawport/DrawPort.h"

#include <string>

namespace drawport::detail {

// The whole drawing as text; ellipses and rectangles as closed polylines
// (R12 has no ellipse). Triangles have no drawn form and are left out.
std::string WriteR12(const CPatternCollection& patterns, const CDimCollection* dims);

}  // namespace drawport::detail
