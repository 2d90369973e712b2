// Convex hull of a point set by quickhull over a list of hull-edge records.
// The fallback outline wherever an exact outline cannot be built, and the
// reference area of the simplification.
#pragma once

#include <vector>

#include "nesting/packwise/geometry/QXPolygon.h"

namespace packwise {

// Replaces the polygon's points by the hull, normalised counterclockwise and
// without collinear vertices (points within 1e-9 of a hull edge are not
// vertices). Fewer than 3 points leave the polygon untouched.
void ConvexHull(const std::vector<CQXPoint>& points, CQXPolygon& polygon);

}  // namespace packwise
