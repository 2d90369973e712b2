// CrossingElem: a line or arc with the crossings found against another
// line or a circle, over the geometry list's intersection. The annotation
// outlines use it to put the back of an arrowhead on a dimension arc.
#pragma once

#include <vector>

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/importgeom/ImpElement.h"

namespace imp {

class CrossingElem {
public:
    // The line through a and b.
    CrossingElem(const Point3d& a, const Point3d& b);
    ~CrossingElem() = default;

    // The crossings of this element's carrier with the line through c and
    // d; the number found.
    int Cross(const Point3d& c, const Point3d& d);
    // The crossings of this element's carrier with the circle about centre
    // through the point, in the plane with normal (0, 0, 1).
    int CrossCircle(const Point3d& centre, const Point3d& onCircle);
    int Count() const { return static_cast<int>(crossings_.size()); }
    // The first crossing (the origin when there is none).
    Point3d FirstCrossing() const { return crossings_.empty() ? Point3d() : crossings_.front(); }
    const std::vector<Point3d>& Crossings() const { return crossings_; }

    // Makes the element an arc about the centre from the start point with
    // the given normal; its end comes with SetArcEnd (until then a full
    // turn). The crossings are cleared.
    void SetArc(const Point3d& start, const Vector3d& normal, const Point3d& centre);
    // Sets the end and thereby the sweep about the normal, counter-clockwise;
    // a full turn when the end is the start.
    void SetArcEnd(const Point3d& end);
    bool IsArc() const { return arc_; }
    // The arc's axis (unit normal times sweep) and start point.
    Vector3d Normal() const { return axis_; }
    Point3d Start() const { return start_; }
    Point3d Centre() const { return centre_; }
    // 1 or more when the point lies on the element, 0 or less otherwise.
    int PointOn(const Point3d& p) const;

private:
    int Collect(ImpIntersect& x);

    bool arc_ = false;
    Point3d start_, end_, centre_;
    Vector3d unitNormal_{0, 0, 1};
    Vector3d axis_;
    std::vector<Point3d> crossings_;
};

}  // namespace imp
