/*
 * Converts points of a local frame to radius, angle and height and back, lays them out flat, and
 * measures how far such a point is from a point, line or arc. The current tolerance set decides
 * when a point counts as on the axis and how far below zero an angle may stay. Distances are
 * worked out in Cartesian coordinates: DistanceTo goes through ToPoint and then uses the small
 * vector helpers, with Turn deciding whether the point faces the arc's sweep.
 */
#include "lib/geometry/CylPoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lib/geometry/DebugFile.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct V {
    double x, y, z;
};
V Of(const RealTriple& p) { return {p.x(), p.y(), p.z()}; }
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Add(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V Mul(V a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Len(V a) { return std::sqrt(Dot(a, a)); }

// Angle from a to b about the unit normal n, in [0, 2 pi).
double Turn(V a, V b, V n) {
    // Both atan2 arguments carry the same factor |a||b|, so a and b need not be unit vectors, but
    // n must be. From x to -y about z gives -pi/2, returned as 3 pi/2.
    double t = std::atan2(Dot(Cross(a, b), n), Dot(a, b));
    if (t < 0) t += kTwoPi;
    return t;
}

}  // namespace

CylPoint::CylPoint(const Point3d& p) { FromPoint(p); }

CylPoint CylPoint::FromPoint(const Point3d& p) {
    const ToleranceSet& t = CurrentToleranceSet();
    z_ = p.z();
    r_ = std::sqrt(p.x() * p.x() + p.y() * p.y());
    if (t.EqualCoord(r_, 0.0)) {
        alfa_ = 0.0;
    } else {
        alfa_ = std::atan2(p.y(), p.x());
        // An angle a hair below zero is kept, or a point on the x axis could jump by a whole
        // circumference in Developed().
        if (alfa_ < -t.Angle()) alfa_ += kTwoPi;
    }
    return *this;
}

CylPoint CylPoint::Set(double r, double alfa, double z) {
    r_ = r;
    alfa_ = alfa;
    z_ = z;
    return *this;
}

Point3d CylPoint::ToPoint() const { return Point3d(r_ * std::cos(alfa_), r_ * std::sin(alfa_), z_); }
Point3d CylPoint::ToCartesian() const { return ToPoint(); }
Point3d CylPoint::Developed() const { return Point3d(r_ * alfa_, 0.0, z_); }

void CylPoint::Dump() const { DebugPrintf(" R  %lf   ALFA  %lf   Z  %lf\n", r_, alfa_, z_); }

double CylPoint::DistanceTo(const Entity3d& e) const {
    const V p = Of(ToPoint());
    const Point3d* s = e.StartPoint();
    if (!s) return std::numeric_limits<double>::max();
    const V a = Of(*s);
    const int type = e.Type();
    const Point3d* end = e.EndPoint();
    if (type == Entity3d::POINT || !end) return Len(Sub(p, a));
    const V b = Of(*end);
    if (type == Entity3d::LINE) {
        const V d = Sub(b, a);
        const double dd = Dot(d, d);
        // The clamp keeps the foot on the segment: a projection at 1.3 of its length is measured
        // from the end. A segment of no length uses its start.
        const double t = dd > 0 ? std::clamp(Dot(Sub(p, a), d) / dd, 0.0, 1.0) : 0.0;
        return Len(Sub(p, Add(a, Mul(d, t))));
    }
    const Point3d* centre = e.Center();
    const Vector3d* axis = e.Direction();
    if (!centre || !axis || axis->Length() == 0) return std::min(Len(Sub(p, a)), Len(Sub(p, b)));
    const V c = Of(*centre);
    const V n = Mul(Of(*axis), 1.0 / axis->Length());
    const V ca = Sub(a, c);
    const double radius = Len(ca);
    const V cp = Sub(p, c);
    const double h = Dot(cp, n);
    // Splits the offset into the height h over the arc's plane and the part q within it.
    const V q = Sub(cp, Mul(n, h));
    const double sweep = type == Entity3d::CIRCLE ? kTwoPi : Turn(ca, Sub(b, c), n);
    const double at = Len(q) > 0 ? Turn(ca, q, n) : 0.0;
    // Facing the sweep, the nearest point is straight out along the radius: h = 3, radius 10 and
    // an in-plane distance of 14 give hypot(3, 4) = 5. On the axis every arc point is equally far.
    if (Len(q) == 0 || at <= sweep || type == Entity3d::CIRCLE) return std::hypot(h, Len(q) - radius);
    return std::min(Len(Sub(p, a)), Len(Sub(p, b)));
}
