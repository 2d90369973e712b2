// R12 DXF text of a collection and its dimensions.
#pragma once

#include "exchange/drawport/DrawPort.h"

#include <string>

namespace drawport::detail {

// The whole drawing as text; ellipses, rectangles and triangles as closed
// polylines (R12 has no ellipse). A triangle's two reals are its base,
// centred on the reference point, and its height, turned by its angle.
// Arc angles are written in [0, 360); an arc of a full turn is a CIRCLE.
std::string WriteR12(const CPatternCollection& patterns, const CDimCollection* dims);

}  // namespace drawport::detail
