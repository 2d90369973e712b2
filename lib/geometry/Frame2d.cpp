// Mapping of points, vectors and frames into a 2D frame.
#include "lib/geometry/Frame2d.h"

Frame2d::Frame2d(const Point2d& origin, const Vector2d& direction) : origin_(origin), direction_(Unit2d(direction)) {}

Point2d Frame2d::SetOrigin(const Point2d& p) {
    origin_ = p;
    return origin_;
}

Vector2d Frame2d::SetDirection(const Vector2d& d) {
    direction_ = Unit2d(d);
    return direction_;
}

Vector2d Frame2d::ToLocalVector(const Vector2d& v) const {
    const double dx = direction_.x();
    const double dy = direction_.y();
    return {dx * v.x() + dy * v.y(), -dy * v.x() + dx * v.y()};
}

Point2d Frame2d::ToLocal(const Point2d& p) const {
    const double dx = direction_.x();
    const double dy = direction_.y();
    return {dx * p.x() + dy * p.y() - origin_.x(), -dy * p.x() + dx * p.y() - origin_.y()};
}

Frame2d Frame2d::ToLocalFrame(const Frame2d& g) const {
    return Frame2d(ToLocal(g.origin_), ToLocalVector(g.direction_));
}

Frame2d Frame2d::Inverse() const {
    // ToLocal is p -> R^T p - O, so its inverse is q -> R q + R O: the turned
    // back direction with the origin -R O. Negating the origin alone undid the
    // turn but not the shift, except for an origin at (0, 0).
    const double dx = direction_.x();
    const double dy = direction_.y();
    const Point2d turnedOrigin(dx * origin_.x() - dy * origin_.y(), dy * origin_.x() + dx * origin_.y());
    return Frame2d(-turnedOrigin, Vector2d(dx, -dy));
}
