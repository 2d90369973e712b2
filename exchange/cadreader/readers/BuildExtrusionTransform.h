// The DXF arbitrary axis frame of an extrusion direction: object
// coordinates to world coordinates.
#pragma once

#include <memory>

#include "exchange/floatgeom/Kernel.h"

namespace cadreader {

// The identity when every component is below 1e-6.
std::unique_ptr<floatgeom::Transform3d> BuildExtrusionTransform(float nx, float ny, float nz);

// (0, 0, +-1) within 1e-6, or no direction at all (all components below
// 1e-6: the DXF default, the z axis).
bool IsAlongZ(float nx, float ny, float nz);

}  // namespace cadreader
