// A part stores a full circle as two half arcs; before a drawing is written
// every such pair becomes one full circle again (with the
// export library's fixed tolerances).
#pragma once

#include <memory>

#include "exchange/cadwriter/ExportGeom.h"

namespace cadwriter {

// The merged copy, or null when no pair merged (the list then stays the
// one to write, order and all). Two consecutive arcs (lines and points read
// between them come first) merge when their centres, normals and radii are
// equal, each sweeps half a turn and they start at opposite points.
std::unique_ptr<GeomList> MergeHalfCircles(GeomList& list, float lengthTolerance, float angleTolerance);

}  // namespace cadwriter
