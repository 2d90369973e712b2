// Arc3d: a 3D arc of a centre (the location), a normal (the sweep axis), a
// start vector from the centre (its length is the radius), a radius and a
// signed sweep angle, counter-clockwise about the normal for a positive angle.
// Nothing ties the radius to the start vector or makes the normal unit.
#pragma once

#include "lib/geometry/PlaneFrame3d.h"
#include "lib/geometry/Seg3d.h"
#include "lib/geometry/Vector3d.h"

class Arc3d : public Seg3d {
public:
    // Centre (0, 0, 0), normal (0, 0, 1), start vector (1, 0, 0), radius 0, angle 0.
    Arc3d();
    Arc3d(const Point3d& centre, const Vector3d& normal, const Vector3d& startVect, double radius, double angle);
    Arc3d(const Arc3d&) = default;
    Arc3d& operator=(const Arc3d&) = default;

    void Set(const Point3d& centre, const Vector3d& normal, const Vector3d& startVect, double radius, double angle);

    Point3d StartPoint() const override { return loc + startVect_; }
    Point3d EndPoint() const override;
    // Starts at the old end point and sweeps back about the negated normal.
    void Reverse() override;
    int Type() const override { return ARC_TYPE; }
    int IsPointOn(const Point3d& p, double tol) const override;

    Vector3d Normal() const { return normal_; }
    Vector3d SetNormal(const Vector3d& v) { return normal_ = v; }
    Vector3d StartVect() const { return startVect_; }
    Vector3d SetStartVect(const Vector3d& v) { return startVect_ = v; }
    double Radius() const { return radius_; }
    void SetRadius(double r) { radius_ = r; }
    double Angle() const { return angle_; }
    void SetAngle(double a) { angle_ = a; }

    // The angle of p about the centre from the start vector, in (-pi, pi];
    // exactly 0 at the start point.
    double PointAngle(const Point3d& p) const;
    // The plane frame of the arc: x along the start vector.
    PlaneFrame3d Frame() const { return PlaneFrame3d(loc, normal_, startVect_); }

    bool operator==(const Arc3d& other) const;
    bool operator!=(const Arc3d& other) const { return !(*this == other); }

    // Normal, start vector, radius and angle to the debug file (not the centre).
    void Print() const;

private:
    Vector3d normal_{0.0, 0.0, 1.0};
    Vector3d startVect_{1.0, 0.0, 0.0};
    double radius_ = 0.0;
    double angle_ = 0.0;
};
