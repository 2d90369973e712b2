// Intersect3d: the intersection of one 3D entity, the reference, with
// points, lines and arcs, always against the reference's whole carrier (the
// infinite line, the full circle). Each question overwrites the result: a
// count code and up to two points.
//   -3 nothing computed      -2 inside the reference circle
//   -1 no contact (outside, parallel, apart, or the reference inside)
//    0 no intersection (skew, out of plane, a type not handled)
//    1 one point (a touching contact fills both)   2 two points   3 coincident
#pragma once

#include "lib/geometry/Entity3d.h"

class Intersect3d {
public:
    explicit Intersect3d(const Entity3d* reference = nullptr) : reference_(reference) {}
    ~Intersect3d() = default;
    Intersect3d(const Intersect3d&) = delete;
    Intersect3d& operator=(const Intersect3d&) = delete;

    void SetReference(const Entity3d* reference) {
        reference_ = reference;
        count_ = -3;
    }
    const Entity3d* Reference() const { return reference_; }
    const Entity3d* Other() const { return other_; }
    int Count() const { return count_; }
    const Point3d* Points() const { return points_; }
    int SetResult(int code, const Point3d* first, const Point3d* second);

    int With(const Entity3d* entity);
    int WithPoint(const Point3d& p);
    int WithLine(const Point3d& a, const Point3d& b);
    // The circle about q through s with the axis v (any length).
    int WithArc(const Point3d& s, const Point3d& q, const Vector3d& v);
    // Tangent points of the reference arc or circle (its full circle): where
    // lines through p touch it (2 outside, 1 on it, 0 inside), and the two
    // points whose tangent is parallel to a direction (0 when the direction
    // is along the axis). -3 for any other reference. Results as With.
    int TangentsFromPoint(const Point3d& p);
    int TangentsAlong(const Vector3d& direction);
    // Result point 1 or 2 in the reference's local frame; 0 without a reference.
    int LocalPoint(Point3d* out, int index) const;

private:
    int LineAgainstCircle(Space* circleFrame, const Point3d& a, const Vector3d& direction, double r);

    const Entity3d* reference_;
    const Entity3d* other_ = nullptr;
    int count_ = -3;
    Point3d points_[2];
};
