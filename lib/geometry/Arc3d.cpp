// End point, reversal, point test and equality of 3D arcs.
#include "lib/geometry/Arc3d.h"

#include <cmath>

#include "lib/geometry/DebugFile.h"
#include "lib/geometry/GlobalTolerance.h"

namespace {

// One whole turn, as the sweep-side correction of IsPointOn uses it.
constexpr double kFullTurn = 6.283185307179586;

}  // namespace

// Answers questions about an arc in space by moving them into its plane, where the centre is the
// origin and the start vector gives the x axis, so an angle comes straight from atan2. The frame
// is rebuilt from the current fields on each call, so a changed normal or start vector takes
// effect at once.
Arc3d::Arc3d() = default;

Arc3d::Arc3d(const Point3d& centre, const Vector3d& normal, const Vector3d& startVect, double radius, double angle)
    : normal_(normal), startVect_(startVect), radius_(radius), angle_(angle) {
    loc = centre;
}

void Arc3d::Set(const Point3d& centre, const Vector3d& normal, const Vector3d& startVect, double radius, double angle) {
    loc = centre;
    normal_ = normal;
    startVect_ = startVect;
    radius_ = radius;
    angle_ = angle;
}

Point3d Arc3d::EndPoint() const {
    return Frame().ToWorld(Point2d(radius_ * std::cos(angle_), radius_ * std::sin(angle_)));
}

void Arc3d::Reverse() {
    // EndPoint depends on the normal, so it must be read before the normal is negated. The angle
    // keeps its sign, as the flipped axis already turns the sweep back.
    startVect_ = EndPoint() - loc;
    normal_ = -normal_;
}

double Arc3d::PointAngle(const Point3d& p) const {
    const PlaneFrame3d frame = Frame();
    const Point2d q = frame.ToLocal(p);
    const Point2d s = frame.ToLocal(loc + startVect_);
    // Rounding could otherwise give the start point a tiny negative angle, which IsPointOn would
    // turn into nearly a full turn and reject.
    if (q == s) return 0.0;
    return std::atan2(q.y(), q.x());
}

int Arc3d::IsPointOn(const Point3d& p, double tol) const {
    if (!Frame().Contains(p)) return 0;
    if (!NearlyEqual(Distance3d(loc, p), radius_, tol)) return 0;
    double a = PointAngle(p);
    // Brings the angle to the side of the sweep: with angle_ = 4.712, a point at -2 becomes 4.283
    // and is on the arc.
    if (angle_ >= 0.0 && a < 0.0) a += kFullTurn;
    if (angle_ < 0.0 && a > 0.0) a -= kFullTurn;
    return std::fabs(a) <= std::fabs(angle_) ? 1 : 0;
}

bool Arc3d::operator==(const Arc3d& other) const {
    return NearlyEqual(radius_, other.radius_, GlobalCoordTolerance) &&
           NearlyEqual(std::fabs(angle_), std::fabs(other.angle_), GlobalAngleTolerance) && loc == other.loc &&
           startVect_ == other.startVect_ && normal_ == other.normal_;
}

void Arc3d::Print() const {
    DebugPrintf(" Arc3d.    Normal:  ");
    normal_.Print();
    DebugPrintf(" StartVect:   ");
    startVect_.Print();
    DebugPrintf(" Radius: %lf   Angle: %lf\n", radius_, angle_);
}
