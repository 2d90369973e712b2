// Areas swept by a polygon moving along a straight line, or along a circular
// arc while turning with it: the area a punching tool covers when a part's
// tool hits follow a line or an arc. The polygon is given about its local
// origin; "at S" means moved by S.
#pragma once

#include "nesting/packwise/geometry/QXPolygon.h"

namespace packwise {

void SweptAlongLine(const CQXPolygon& polygon, const CQXPoint& S, const CQXPoint& T, CQXPolygon& out,
                    double smoothRate);
// q is the arc's quarter angle (sweep -4q, q != 0); the polygon turns by
// the sweep on the way.
void SweptAlongArc(const CQXPolygon& polygon, const CQXPoint& S, const CQXPoint& T, double q, CQXPolygon& out,
                   double arcAccuracy, double smoothRate);

}  // namespace packwise
