// Bend arithmetic.
#include "lib/geometry/Bend.h"

#include <cmath>

namespace {
constexpr double kHalfPi = 1.5707963267948966;
}

Bend::Bend(double angle, double radius, int radiusKind, double neutralAxis) {
    Set(angle, radius, radiusKind, neutralAxis);
}

void Bend::Set(double angle, double radius, int radiusKind, double neutralAxis) {
    angle_ = angle;
    radius_ = radius;
    radiusKind_ = radiusKind;
    neutralAxis_ = neutralAxis;
}

void Bend::Get(double* angle, double* radius, int* radiusKind, double* neutralAxis) const {
    if (angle) *angle = angle_;
    if (radius) *radius = radius_;
    if (radiusKind) *radiusKind = radiusKind_;
    if (neutralAxis) *neutralAxis = neutralAxis_;
}

double Bend::SetRadius(double radius, int radiusKind) {
    radiusKind_ = radiusKind;
    return radius_ = radius;
}

double Bend::InsideRadius(double t) const { return radiusKind_ == 0 ? radius_ - t : radius_; }

double Bend::Allowance(double t) const { return std::fabs(angle_) * (InsideRadius(t) + neutralAxis_ * t); }

double Bend::SetAllowance(double t, double allowance) {
    const double a = std::fabs(angle_);
    if (t <= 0.0 || a <= 0.0) return allowance;
    neutralAxis_ = (allowance / a - InsideRadius(t)) / t;
    return allowance;
}

double Bend::OutsideSetback(double t) const {
    const double a = std::fabs(angle_);
    // Up to and including a right angle the setback runs to the crossing of
    // the outer faces; beyond it that crossing runs away, so the setback is
    // held at the outside radius.
    if (a <= kHalfPi) return (InsideRadius(t) + t) * std::tan(a / 2.0);
    return InsideRadius(t) + t;
}

double Bend::Deduction(double t) const { return 2.0 * OutsideSetback(t) - Allowance(t); }

double Bend::SetDeduction(double t, double deduction) {
    SetAllowance(t, 2.0 * OutsideSetback(t) - deduction);
    return deduction;
}
