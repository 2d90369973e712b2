// Line3d: a 3D line segment of a start point and the vector to its end.
#pragma once

#include "lib/geometry/Seg3d.h"
#include "lib/geometry/Vector3d.h"

class Line3d : public Seg3d {
public:
    // From (0, 0, 0) to (1, 1, 1).
    Line3d();
    Line3d(const Point3d& loc, const Vector3d& vect);
    Line3d(const Line3d&) = default;
    Line3d& operator=(const Line3d&) = default;

    Point3d StartPoint() const override { return loc; }
    Point3d EndPoint() const override { return loc + vect_; }
    void Reverse() override;
    int Type() const override { return LINE_TYPE; }
    // Within tol (strict) of the segment between its ends.
    int IsPointOn(const Point3d& p, double tol) const override;

    Vector3d Vect() const { return vect_; }
    void SetVect(const Vector3d& v) { vect_ = v; }
    void SetEndPoint(const Point3d& p) { vect_ = p - loc; }

    // Tolerant Point3d and Vector3d equality: a zero Vect equals nothing.
    bool operator==(const Line3d& other) const;
    bool operator!=(const Line3d& other) const { return !(*this == other); }

    void Print() const;

private:
    Vector3d vect_;
};
