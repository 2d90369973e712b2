// Arc2d: angles, boxes, distances, the three-point arc and transforms.
#include "lib/geometry/Arc2d.h"

#include <cmath>
#include <cstdio>

#include "lib/geometry/GlobalTolerance.h"
#include "platform/core/Crt.h"

namespace {
// Works on a circular arc stored as centre, radius, start angle and signed sweep, and derives end
// points, middle and box from these on demand. Box and both distances rest on ContainsAngle, which
// folds unbounded angles into one turn before testing a direction. Start and end points are set as
// angles about the current centre, so the centre has to be in place first.
constexpr double kArcPi = 3.141592653589793;
constexpr double kArcTwoPi = 6.283185307179586;
}  // namespace

Arc2d::Arc2d() : startAng_(-kArcPi), moveAng_(kArcTwoPi) {}

Arc2d::Arc2d(const Point2d& centre, double radius, double startAng, double moveAng)
    : radius_(radius), startAng_(startAng), moveAng_(moveAng) {
    loc_ = centre;
}

Arc2d::Arc2d(const Point2d& p1, const Point2d& p2, const Point2d& p3) : Arc2d() {
    const double x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y(), x3 = p3.x(), y3 = p3.y();
    // Twice the area of the triangle, so coincident points stop here as well as collinear ones,
    // before the division by d below.
    if (std::fabs((y1 - y2) * (x1 - x3) - (x1 - x2) * (y1 - y3)) < GlobalCoordToleranceSq) return;
    // The centre is solved relative to the first point: with the drawing's
    // absolute coordinates the squares cancel, and a short arc far from the
    // origin lost its centre by micrometres.
    const double u2 = x2 - x1, v2 = y2 - y1, u3 = x3 - x1, v3 = y3 - y1;
    const double b2 = u2 * u2 + v2 * v2, b3 = u3 * u3 + v3 * v3;
    const double d = 2.0 * (u2 * v3 - v2 * u3);
    // The point equally far from all three: (1,0), (0,1), (-1,0) give b2 = 2, b3 = 4, d = 4,
    // offset (-1,0), hence centre (0,0) and radius 1.
    const double ux = (v3 * b2 - v2 * b3) / d, uy = (u2 * b3 - u3 * b2) / d;
    const double cx = x1 + ux, cy = y1 + uy;
    radius_ = std::hypot(ux, uy);
    auto angleOf = [&](double x, double y) {
        double a = std::atan2(y - cy, x - cx);
        if (a < 0.0) a += kArcTwoPi;
        return a;
    };
    // The comparison needs all angles in one range from 0 to a full turn: 350, 10 and 60 degrees
    // are not monotonic and a3 < a1, so the sweep is 60 + 360 - 350 = 70.
    const double a1 = angleOf(x1, y1), a2 = angleOf(x2, y2), a3 = angleOf(x3, y3);
    // The middle point decides the sense: monotonic angles sweep straight
    // through, otherwise the arc crosses angle 0.
    if (Sign(a3 - a2) == Sign(a2 - a1))
        moveAng_ = a3 - a1;
    else if (a3 > a1)
        moveAng_ = a3 - kArcTwoPi - a1;
    else
        moveAng_ = a3 + kArcTwoPi - a1;
    loc_ = Point2d(cx, cy);
    startAng_ = a1;
}

Point2d Arc2d::StartPoint() const {
    return {loc_.x() + radius_ * std::cos(startAng_), loc_.y() + radius_ * std::sin(startAng_)};
}

Point2d Arc2d::EndPoint() const {
    const double a = startAng_ + moveAng_;
    return {loc_.x() + radius_ * std::cos(a), loc_.y() + radius_ * std::sin(a)};
}

Point2d Arc2d::MidPoint() const {
    const double m = startAng_ + moveAng_ / 2.0;
    return {loc_.x() + radius_ * std::cos(m), loc_.y() + radius_ * std::sin(m)};
}

int Arc2d::ContainsAngle(double a) const {
    double lo = std::fmin(startAng_, startAng_ + moveAng_);
    double hi = std::fmax(startAng_, startAng_ + moveAng_);
    auto fold = [](double& v) {
        while (v < -kArcPi) v += kArcTwoPi;
        while (v > kArcPi) v -= kArcTwoPi;
    };
    fold(lo);
    fold(hi);
    double hi2 = hi;
    // A sweep across pi folds hi below lo, and hi2 undoes that: start 2.356 and sweep 1.571 give
    // hi = -2.356, hi2 = 3.927, so a = -3 becomes 3.283 and is accepted.
    if (hi < lo) hi2 += kArcTwoPi;
    // Both tests strict: an angle written as -pi/2 at the very end of a
    // sweep past pi is not carried over the wrap.
    if (a < hi && a + kArcTwoPi < hi2) a += kArcTwoPi;
    return (lo <= a && a <= hi2) ? 1 : 0;
}

Rect2d Arc2d::Box() const {
    Rect2d r;
    r.SetFromPoints(StartPoint(), EndPoint());
    const struct {
        double angle, dx, dy;
    } extremes[] = {{-kArcPi / 2, 0.0, -1.0}, {0.0, 1.0, 0.0}, {kArcPi / 2, 0.0, 1.0}, {kArcPi, -1.0, 0.0}};
    for (const auto& e : extremes) {
        // The ends alone miss the bulge: from 45 to 135 degrees at radius 10 both lie 7.07 above
        // the centre, the extreme at pi/2 lies 10 above.
        if (!ContainsAngle(e.angle)) continue;
        const Point2d p(loc_.x() + e.dx * radius_, loc_.y() + e.dy * radius_);
        Rect2d q;
        q.Set(p, p);
        ExtendRect2d(r, q);
    }
    return r;
}

double Arc2d::DistanceSquared(const Point2d& p) const {
    const double a = std::atan2(p.y() - loc_.y(), p.x() - loc_.x());
    // Within the swept sector the nearest point lies on the ray through p, elsewhere it is an end;
    // Distance has to choose the same way.
    if (ContainsAngle(a)) {
        const double d = Distance2d(p, loc_) - radius_;
        return d * d;
    }
    const double ds = DistanceSquared2d(p, StartPoint());
    const double de = DistanceSquared2d(p, EndPoint());
    return ds < de ? ds : de;
}

double Arc2d::Distance(const Point2d& p) const {
    const double a = std::atan2(p.y() - loc_.y(), p.x() - loc_.x());
    if (ContainsAngle(a)) return std::fabs(Distance2d(p, loc_) - radius_);
    const double ds = Distance2d(p, StartPoint());
    const double de = Distance2d(p, EndPoint());
    return ds < de ? ds : de;
}

void Arc2d::Reverse() {
    startAng_ += moveAng_;
    moveAng_ = -moveAng_;
}

void Arc2d::Transform(const Matrix3d& m) {
    // Taken before the centre and radius change, since StartPoint reads both; SetStartPoint later
    // measures it from the new centre.
    const Point2d start = m.TransformPoint2d(StartPoint());
    loc_ = m.TransformPoint2d(loc_);
    const double det = m.Get(0, 0) * m.Get(1, 1) - m.Get(0, 1) * m.Get(1, 0);
    // Exact for rotations, mirrors and uniform scales; a non-uniform scale
    // has no circular image, and the arc keeps the mean scale.
    radius_ *= std::sqrt(std::fabs(det));
    if (det < 0.0) moveAng_ = -moveAng_;
    SetStartPoint(start);
}

void Arc2d::SetStartPoint(const Point2d& p) { startAng_ = std::atan2(p.y() - loc_.y(), p.x() - loc_.x()); }

void Arc2d::SetEndPoint(const Point2d& p) {
    double a = std::atan2(p.y() - loc_.y(), p.x() - loc_.x());
    // Whole turns are added only along the present sense: start 1.571, positive sweep and a new
    // end at angle 0 give a = 6.283 and sweep 4.712.
    if (moveAng_ > 0.0) {
        while (a < startAng_) a += kArcTwoPi;
    } else {
        while (a > startAng_) a -= kArcTwoPi;
    }
    moveAng_ = a - startAng_;
}

double Arc2d::Length() const { return radius_ * std::fabs(moveAng_); }

void Arc2d::SetLength(double l) {
    if (radius_ == 0.0) return;
    moveAng_ = (moveAng_ < 0.0 ? -l : l) / radius_;
}

double Arc2d::Sagitta() const {
    const double s = (1.0 - std::cos(moveAng_ / 2.0)) * radius_;
    return moveAng_ < 0.0 ? -s : s;
}

void Arc2d::Print() const {
    std::FILE* f = std::fopen("debug.txt", "a+");
    if (!f) return;
    plat::FPrintfC(f, "Arc2d loc=%lf,%lf, radius=%lf, startAng=%lf, moveAng=%lf\n", loc_.x(), loc_.y(), radius_,
                   startAng_, moveAng_);
    std::fclose(f);
}
