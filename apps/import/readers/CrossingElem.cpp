/*
 * Finds crossings by giving the stored line or arc to a fresh intersection as its first element,
 * adding the caller's line or circle as the second, and keeping the points found. SetArc turns a
 * line element into a full turn; SetArcEnd must follow it, because it measures the sweep from the
 * stored start, centre and unit normal.
 */
#include "apps/import/readers/CrossingElem.h"

#include <cmath>
#include <numbers>

namespace imp {

CrossingElem::CrossingElem(const Point3d& a, const Point3d& b) : start_(a), end_(b) {}

int CrossingElem::Collect(ImpIntersect& x) {
    crossings_.clear();
    // Crossings of the carriers (the whole line, the whole circle); the raw
    // count says how many points were found.
    const int n = x.RawCode();
    // At most two points are copied, so the returned count can be lower than the raw one.
    for (int i = 0; i < n && i < 2; ++i) crossings_.push_back(x.Points()[i]);
    return Count();
}

int CrossingElem::Cross(const Point3d& c, const Point3d& d) {
    ImpIntersect x;
    if (arc_)
        x.SetFirstArc(start_, axis_, centre_);
    else
        x.SetFirstLine(start_, end_);
    x.WithLine(c, d);
    return Collect(x);
}

int CrossingElem::CrossCircle(const Point3d& centre, const Point3d& onCircle) {
    ImpIntersect x;
    if (arc_)
        x.SetFirstArc(start_, axis_, centre_);
    else
        x.SetFirstLine(start_, end_);
    x.WithArc(onCircle, Vector3d(0, 0, 2 * std::numbers::pi), centre);
    return Collect(x);
}

void CrossingElem::SetArc(const Point3d& start, const Vector3d& normal, const Point3d& centre) {
    arc_ = true;
    start_ = start;
    centre_ = centre;
    const double l = normal.Length();
    unitNormal_ = l > 0 ? normal * (1.0 / l) : Vector3d(0, 0, 1);
    axis_ = unitNormal_ * (2 * std::numbers::pi);
    crossings_.clear();
}

void CrossingElem::SetArcEnd(const Point3d& end) {
    end_ = end;
    const Vector3d a = start_ - centre_, b = end - centre_;
    double sweep = std::atan2(Dot3d(Cross3d(a, b), unitNormal_), Dot3d(a, b));
    // atan2 gives -pi to pi: a quarter turn clockwise, -pi/2, becomes 3pi/2, and an end equal to
    // the start becomes a full turn.
    if (sweep <= 1e-12) sweep += 2 * std::numbers::pi;
    axis_ = unitNormal_ * sweep;
    crossings_.clear();
}

int CrossingElem::PointOn(const Point3d& p) const {
    ImpElement e;
    if (arc_)
        e.SetArc(start_, axis_, centre_);
    else
        e.SetLine(start_, end_);
    return e.Place(p);
}

}  // namespace imp
