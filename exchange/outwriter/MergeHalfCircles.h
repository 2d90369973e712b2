// A CAD/CAM part stores a full circle as two half arcs; before a drawing is
// written every such pair is joined into one full circle again. Every
// element of the result is a chain of its own.
#pragma once

#include <memory>

#include "lib/importgeom/GeomList.h"

namespace outwriter {

// The joined list, or nullptr when nothing was joined (the list is then
// the one to write). Tolerances: coordinates for the radii, angles for the
// sweeps; centres, normals and start vectors use the kernel's tolerance.
std::unique_ptr<imp::GeomList> MergeHalfCircles(imp::GeomList& list, double coordTolerance, double angleTolerance);

}  // namespace outwriter
