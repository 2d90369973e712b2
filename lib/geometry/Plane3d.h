// Plane3d: a plane of an origin and a unit normal, with distance, side and
// projection of points.
#pragma once

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"

class Plane3d {
public:
    Plane3d() = default;
    // The normal is normalised.
    Plane3d(const Point3d& origin, const Vector3d& normal);

    // Copy to the pointers that are not null.
    void Get(Point3d* origin, Vector3d* normal) const;
    void Set(const Point3d& origin, const Vector3d& normal);
    Point3d Origin() const { return origin_; }
    Vector3d Normal() const { return normal_; }
    Point3d SetOrigin(const Point3d& p);
    // Stores the unit normal; returns the argument as given.
    Vector3d SetNormal(const Vector3d& n);

    double Distance(const Point3d& p) const;
    // The foot of p on the plane.
    Point3d Project(const Point3d& p) const;
    // Exact, without tolerance: 1 when p lies on the side away from which the
    // normal points, -1 on the normal's side, 0 on the plane.
    int Side(const Point3d& p) const;

protected:
    Point3d origin_;
    Vector3d normal_{0.0, 0.0, 1.0};
};
