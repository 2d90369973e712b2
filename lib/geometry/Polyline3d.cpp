// Polyline3d: placed points appended to the owned chain.
#include "lib/geometry/Polyline3d.h"

Polyline3d::Polyline3d(int kind) : points_(std::make_unique<Point3dList>()), kind_(kind) {}

void Polyline3d::AddPoint(double x, double y, double z, double s, const Transform3d& t) {
    const Point3d p = t.TransformPoint(Point3d(x, y, z)) * s;
    points_->Append(&p);
    ++count_;
}
