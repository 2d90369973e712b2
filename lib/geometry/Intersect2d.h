// Intersect2d: the flange-plane twin of Intersect3d, with the same result
// codes: the reference entity against points, lines and circles, always on
// the reference's whole carrier.
#pragma once

#include "lib/geometry/Entity2d.h"

class Intersect2d {
public:
    explicit Intersect2d(const Entity2d* reference = nullptr) : reference_(reference) {}
    ~Intersect2d() = default;
    Intersect2d(const Intersect2d&) = delete;
    Intersect2d& operator=(const Intersect2d&) = delete;

    void SetReference(const Entity2d* reference) {
        reference_ = reference;
        count_ = -3;
    }
    const Entity2d* Reference() const { return reference_; }
    const Entity2d* Other() const { return other_; }
    int Count() const { return count_; }
    const Point2d* Points() const { return points_; }
    int SetResult(int code, const Point2d* first, const Point2d* second);

    int With(const Entity2d* entity);
    int WithPoint(const Point2d& p);
    int WithLine(const Point2d& a, const Point2d& b);
    // The circle about q through s (the sweep only shapes the temporary arc).
    int WithArc(const Point2d& s, const Point2d& q, double angle);
    int LocalPoint(Point2d* out, int index) const;

private:
    int LineAgainstCircle(Space2d* circleFrame, const Point2d& a, const Vector2d& direction, double r);

    const Entity2d* reference_;
    const Entity2d* other_ = nullptr;
    int count_ = -3;
    Point2d points_[2];
};
