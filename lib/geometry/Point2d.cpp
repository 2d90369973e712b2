// Tolerant equality and distances of 2D points.
#include "lib/geometry/Point2d.h"

#include <cmath>

#include "lib/geometry/GlobalTolerance.h"

// Compares 2D points within a tolerance and measures distances between them. Equality is not
// transitive: a chain of points, each equal to the next, can end far from its start.
bool Point2d::operator==(const Point2d& p) const {
    return std::fabs(x_ - p.x_) < GlobalCoordTolerance && std::fabs(y_ - p.y_) < GlobalCoordTolerance;
}

bool Point2d::operator!=(const Point2d& p) const {
    return std::fabs(x_ - p.x_) >= GlobalCoordTolerance || std::fabs(y_ - p.y_) >= GlobalCoordTolerance;
}

double Point2d::Distance(const Point2d& a, const Point2d& b) { return Distance2d(a, b); }
double Point2d::DistanceSquared(const Point2d& a, const Point2d& b) { return DistanceSquared2d(a, b); }

double DistanceSquared2d(const Point2d& a, const Point2d& b) {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    return dx * dx + dy * dy;
}

// From (0, 0) to (3, 4) the squared form gives 25 and this one 5.
double Distance2d(const Point2d& a, const Point2d& b) { return std::sqrt(DistanceSquared2d(a, b)); }
