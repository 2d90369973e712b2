// Tolerant equality, distances and the debug print of 3D points.
#include "lib/geometry/Point3d.h"

#include <cmath>

#include "lib/geometry/DebugFile.h"
#include "lib/geometry/GlobalTolerance.h"

// Compares 3D points coordinate by coordinate within a tolerance, prints them for debugging and
// scales them into a caller's buffer. The comparison is per axis, so it does not bound the
// straight distance by the tolerance itself.
bool Point3d::operator==(const Point3d& p) const {
    return std::fabs(x_ - p.x_) < GlobalCoordTolerance && std::fabs(y_ - p.y_) < GlobalCoordTolerance &&
           std::fabs(z_ - p.z_) < GlobalCoordTolerance;
}

bool Point3d::operator!=(const Point3d& p) const {
    return std::fabs(x_ - p.x_) >= GlobalCoordTolerance || std::fabs(y_ - p.y_) >= GlobalCoordTolerance ||
           std::fabs(z_ - p.z_) >= GlobalCoordTolerance;
}

void Point3d::Print() const { DebugPrintf(" X  %lf   Y  %lf   Z  %lf\n", x_, y_, z_); }

// A null result is ignored; result may be &p, since the product is complete before it is assigned.
void Point3d::Scaled(const Point3d& p, double s, Point3d* result) {
    if (result) *result = p * s;
}

