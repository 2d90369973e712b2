// Picking measures of 3D entities: the nearest key point and the distance
// of a pixel's model point from an entity as a view shows it.
#include <algorithm>
#include <cmath>

#include "lib/geometry/Entity3d.h"

namespace {

double PlaneGap(const Point3d& a, const Point3d& b, const Space* s) {
    return s ? s->PlaneDistance(a, b, Space::XY_PLANE) : Distance3d(a, b);
}

}  // namespace

int Entity3d::NearestKeyPoint(const Point3d& p, const Space* s, int withCentre, int withMiddle,
                              double* distance) const {
    const int type = Type();
    if (type == DONE) return 0;
    int best = 1;
    double bestD = PlaneGap(p, start_, s);
    auto consider = [&](int number, const Point3d& q) {
        const double d = PlaneGap(p, q, s);
        if (d < bestD) {
            best = number;
            bestD = d;
        }
    };
    if (type == LINE) {
        if (withMiddle) consider(3, PointAt(0.5));
        consider(4, *EndPoint());
    } else if (IsArc(type)) {
        if (withCentre) consider(2, centre_);
        if (withMiddle) consider(3, PointAt(0.5));
        consider(4, *EndPoint());
    }
    if (distance) *distance = bestD;
    return best;
}
