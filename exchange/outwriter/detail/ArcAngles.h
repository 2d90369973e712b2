// Start and end angle of an arc in a plane frame, as the DXF and CADL
// writers put them into their files.
#pragma once

#include "lib/geometry/Arc3d.h"
#include "lib/importgeom/Space.h"

namespace outwriter::detail {

// The writers' own turn and degree factor: the angles of the files they
// have always written depend on them.
inline constexpr double kTurn = 6.283185253783088;
inline constexpr double kDegrees = 57.29578;

struct ArcAngles {
    double start;       // radians, in the frame's x-y plane
    double endDegrees;  // start plus sweep, less 360 when above it
    bool circle;        // the sweep a full turn within the tolerance
};

ArcAngles ArcAnglesIn(const imp::Space& space, const Arc3d& arc, double angleTolerance);

}  // namespace outwriter::detail
