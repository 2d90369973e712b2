// Outward and inward offsets of a counterclockwise polygon: every edge line
// moves sideways, the corners are repaired, and the noded lines are traced
// (one outline outward, any number of loops inward). Parts keep their gap
// through the expansion; cavities shrink.
#pragma once

#include <vector>

#include "nesting/packwise/geometry/QXPolygon.h"

namespace packwise {

// The polygon becomes its outward offset by x: corners whose gap is below
// arcAccuracy are mitred, wider ones rounded (flattened outside the true
// arc), then the outline is simplified to at most 200 vertices from
// smoothRate on. x below 1e-9 changes nothing.
void ExpandPolygon(double x, CQXPolygon& polygon, double arcAccuracy, double smoothRate);

// The loops of the inward offset by x replace the list. A loop larger than
// the polygon (a remnant of the wrong side) stays in the list with no
// points. |x| < 0.0001 gives the polygon itself; other x below 0.00015 give
// nothing.
void ShrinkPolygon(double x, const CQXPolygon& polygon, std::vector<CQXPolygon>& loops);

}  // namespace packwise
