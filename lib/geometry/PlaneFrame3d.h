// PlaneFrame3d: a Plane3d with a unit x axis, giving the plane a 2D
// coordinate system (y axis = Normal x XAxis, derived, not stored).
#pragma once

#include "lib/geometry/Matrix4d.h"
#include "lib/geometry/Plane3d.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Vector2d.h"

class PlaneFrame3d : public Plane3d {
public:
    PlaneFrame3d() = default;
    // Normal and x axis are normalised, not made perpendicular: callers pass
    // perpendicular vectors.
    PlaneFrame3d(const Point3d& origin, const Vector3d& normal, const Vector3d& xAxis);

    // A new frame with origin p1, x axis towards p2 and the normal of the
    // turn p1 -> p2 -> p3.
    static PlaneFrame3d SetFromPoints(const Point3d& p1, const Point3d& p2, const Point3d& p3);

    // Copy to the pointers that are not null.
    void Get(Point3d* origin, Vector3d* normal, Vector3d* xAxis) const;
    void Set(const Point3d& origin, const Vector3d& normal, const Vector3d& xAxis);
    Vector3d XAxis() const { return xAxis_; }
    Vector3d SetXAxis(const Vector3d& x);

    Point3d ToWorld(const Point2d& q) const;
    Vector3d ToWorldVector(const Vector2d& v) const;
    Point2d ToLocal(const Point3d& p) const;
    Vector2d ToLocalVector(const Vector3d& v) const;
    Point2d ProjectToLocal(const Point3d& p) const;
    // 1 when the direction from the origin to p is perpendicular to the normal
    // (GlobalCoordTolerance on the cosine, not a distance) or p is the origin.
    int Contains(const Point3d& p) const;

    void Move(const Vector3d& v);
    // Moves the frame within its plane: afterwards its local point a lies where
    // the old local point b lay, and its local direction u points along the old
    // local direction w. The normal does not change.
    void Move2d(const Point2d& a, const Vector2d& u, const Point2d& b, const Vector2d& w);
    // Through a column-form Matrix4d.
    void Transform(const Matrix4d& m);

private:
    Vector3d xAxis_{1.0, 0.0, 0.0};
};
