// Attributes, placement and the two reader elements.
#include "lib/importgeom/Gbase.h"

#include <cmath>
#include <numbers>

#include "lib/importgeom/ImpError.h"
#include "lib/importgeom/Space.h"

namespace imp {

Gbase::Gbase(double width, int s, int l, double scale, const Transform3d* chain) { Set(width, s, l, scale, chain); }

Gbase::Gbase(const Vector3d* scale, double width, int s, int l, const Transform3d* chain) {
    Set(scale, width, s, l, chain);
}

// The scale comes fourth here but first in the per-axis form. The chain pointer is stored as
// given, so the transform must outlive its use through this object.
void Gbase::Set(double width, int s, int l, double scale, const Transform3d* chain) {
    width_ = width;
    s_ = s;
    l_ = l;
    SetUniformScale(scale);
    chain_ = chain;
}

void Gbase::Set(const Vector3d* scale, double width, int s, int l, const Transform3d* chain) {
    width_ = width;
    s_ = s;
    l_ = l;
    SetScale(scale);
    chain_ = chain;
}

// Two negative components cancel out: (-1, -1, 1) gives 0, while (-1, 1, 1) gives 1.
int Gbase::IsMirrored() const { return scale_.x() * scale_.y() * scale_.z() <= 0.0 ? 1 : 0; }

Point3d Gbase::ScalePoint(const Point3d& p) const {
    return {p.x() * scale_.x(), p.y() * scale_.y(), p.z() * scale_.z()};
}

Vector3d Gbase::ScaleVector(const Vector3d& v) const {
    return {v.x() * scale_.x(), v.y() * scale_.y(), v.z() * scale_.z()};
}

Point3d Gbase::PointToWorld(const Point3d& p) const {
    if (!chain_) return p;
    return chain_->TransformPoint(ScalePoint(p));
}

// As the scale is left out, a world direction can differ from the difference of the world end
// points: with scale 2 and an identity chain, ends 1 apart are placed 2 apart, yet the direction
// keeps length 1.
Vector3d Gbase::VectorToWorld(const Vector3d& v) const {
    if (!chain_) return v;
    return chain_->TransformVector(v);
}

GeomBase::GeomBase(double x1, double y1, double z1, double x2, double y2, double z2)
    : first_(x1, y1, z1), second_(x2, y2, z2) {}

void GeomBase::SetFirstLast(double x1, double y1, double x2, double y2, double z) {
    first_ = Point3d(x1, y1, z);
    second_ = Point3d(x2, y2, z);
}

Vector3d GeomBase::Direction() const {
    return {second_.x() - first_.x(), second_.y() - first_.y(), second_.z() - first_.z()};
}

GeomArc::GeomArc(double cx, double cy, double x1, double y1, double x2, double y2, double z) {
    centre_ = Point3d(cx, cy, z);
    SetFirstLast(x1, y1, x2, y2, z);
}

GeomArc::GeomArc(const Point3d& centre, const Point3d& first, const Point3d& second) { Set(centre, first, second); }

void GeomArc::Set(const Point3d& centre, const Point3d& first, const Point3d& second) {
    centre_ = centre;
    first_ = first;
    second_ = second;
}

// A value outside the range also clears an earlier sweep, so SetSweep(0.0) goes back to the angle
// between the ends.
void GeomArc::SetSweep(double radians) {
    sweep_ = radians > 0.0 && radians <= 2.0 * std::numbers::pi ? radians : 0.0;
}

double GeomArc::SweepAngle() const {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    if (sweep_ > 0.0) return sweep_;
    double a0 = CheckedAtan2(first_.y() - centre_.y(), first_.x() - centre_.x());
    double a1 = CheckedAtan2(second_.y() - centre_.y(), second_.x() - centre_.x());
    if (a0 < 0.0) a0 += kTwoPi;
    if (a1 < 0.0) a1 += kTwoPi;
    const double radius = std::hypot(first_.x() - centre_.x(), first_.y() - centre_.y());
    // Dividing by the radius turns the length tolerance into an angle; a zero radius must skip the
    // division.
    const double tol = radius > 0.0 ? CoordTolerance() / radius : CoordTolerance();
    // The second test catches ends that meet across the +x axis, where one angle is near 0 and the
    // other near 2*pi.
    if (Near(a1, a0, tol) || Near(std::fabs(a0 - a1), kTwoPi, tol)) return kTwoPi;
    // A start at 3*pi/2 and an end at pi/2 give -pi, which one added turn makes pi.
    double d = a1 - a0;
    while (d < 0.0) d += kTwoPi;
    while (d >= kTwoPi) d -= kTwoPi;
    return d;
}

Vector3d GeomArc::AxisVector(int unitOnly) const {
    const double length = unitOnly ? 1.0 : SweepAngle();
    return VectorToWorld(Vector3d(0.0, 0.0, length * ChainSign(chain_)));
}

Vector3d GeomArc::StartVectorWorld() const {
    return VectorToWorld(Vector3d(first_.x() - centre_.x(), first_.y() - centre_.y(), 0.0));
}

double GeomArc::ScaledRadius() const { return ScaleLength(Distance3d(centre_, first_)); }

// The comparison is exact and ignores z. It rejects ends that have no direction from the centre,
// for which SweepAngle could find no angle.
int GeomArc::IsValid() const {
    if (first_.x() - centre_.x() == 0.0 && first_.y() - centre_.y() == 0.0) return 0;
    if (second_.x() - centre_.x() == 0.0 && second_.y() - centre_.y() == 0.0) return 0;
    return 1;
}

}  // namespace imp
