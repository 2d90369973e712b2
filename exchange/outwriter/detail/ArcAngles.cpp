#include "exchange/outwriter/detail/ArcAngles.h"

#include <cmath>

#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/Vector2d.h"

namespace outwriter::detail {

ArcAngles ArcAnglesIn(const imp::Space& space, const Arc3d& arc, double angleTolerance) {
    Vector3d sv = space.VectorToLocal(arc.StartVect());
    sv.Normalize();
    double a0 = std::fabs(Angle2d(Vector2d(sv.x(), sv.y()), Vector2d(1, 0)));
    if (sv.y() < 0.0) a0 = kTurn - a0;
    double e = (a0 + arc.Angle()) * kDegrees;
    if (e > 360.0) e -= 360.0;
    // A closed circle is told by its sweep: end angles compared across the
    // seam would make a full turn that starts just below it a sliver, and a
    // short arc a circle.
    const bool circle = std::fabs(arc.Angle()) > 2.0 * M_PI - angleTolerance;
    return {a0, e, circle};
}

}  // namespace outwriter::detail
