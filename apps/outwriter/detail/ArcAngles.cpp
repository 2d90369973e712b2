/*
 * Computes an arc's start angle in radians, its end angle in degrees and whether it closes to a
 * full circle, measured in a given space.
 */
#include "apps/outwriter/detail/ArcAngles.h"

#include <cmath>

#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/Vector2d.h"

namespace outwriter::detail {

ArcAngles ArcAnglesIn(const imp::Space& space, const Arc3d& arc, double angleTolerance) {
    Vector3d sv = space.VectorToLocal(arc.StartVect());
    sv.Normalize();
    double a0 = std::fabs(Angle2d(Vector2d(sv.x(), sv.y()), Vector2d(1, 0)));
    // The absolute angle covers only half a turn; a negative y means the other half, so (0, -1)
    // gives 270 degrees, not 90.
    if (sv.y() < 0.0) a0 = kTurn - a0;
    double e = (a0 + arc.Angle()) * kDegrees;
    // From 270 degrees a sweep of 180 reaches 450, which becomes 90.
    if (e > 360.0) e -= 360.0;
    const bool circle = NearlyEqual(std::fmod(a0, kTurn), std::fmod(e / kDegrees, kTurn), angleTolerance) != 0;
    return {a0, e, circle};
}

}  // namespace outwriter::detail
