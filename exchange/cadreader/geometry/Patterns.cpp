#include "exchange/cadreader/geometry/Patterns.h"

#include <algorithm>
#include <cmath>

namespace pattern_space {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

// Into (-pi, pi] by whole turns.
float HalfOpenTurn(float a) {
    while (a <= -kPi) a += kTwoPi;
    while (a > kPi) a -= kTwoPi;
    return a;
}

// Both lengths non-negative, the second no longer than the first, the
// angle into [0, pi) by half turns.
void OrderAxes(float& first, float& second, float& angle) {
    first = std::fabs(first);
    second = std::fabs(second);
    if (second > first) {
        std::swap(first, second);
        angle += kPi / 2;
    }
    while (angle < 0) angle += kPi;
    while (angle >= kPi) angle -= kPi;
}

}  // namespace

void pattern_line::Normalise() {
    if (dx > 0 || (dx == 0 && dy >= 0)) return;
    start = End();
    dx = -dx;
    dy = -dy;
}

ComparablePoint2d pattern_line::MinCorner() const {
    return ComparablePoint2d(start.x + std::min(0.0f, dx), start.y + std::min(0.0f, dy));
}

ComparablePoint2d pattern_line::MaxCorner() const {
    return ComparablePoint2d(start.x + std::max(0.0f, dx), start.y + std::max(0.0f, dy));
}

void pattern_arc::Normalise() {
    if (sweep < 0) {
        start += sweep;
        sweep = -sweep;
    }
    start = HalfOpenTurn(start);
}

ComparablePoint2d pattern_arc::StartPoint() const {
    return ComparablePoint2d(centre.x + radius * std::cos(start), centre.y + radius * std::sin(start));
}

ComparablePoint2d pattern_arc::EndPoint() const {
    return ComparablePoint2d(centre.x + radius * std::cos(start + sweep), centre.y + radius * std::sin(start + sweep));
}

namespace {

// Whether some t = target + 2 pi k lies in [a, a + sweep] for k = 0..2
// (the start lies within (-pi, pi] after normalising, so two turns suffice).
bool Reaches(float a, float sweep, float target) {
    for (int k = -1; k <= 2; ++k) {
        float t = target + kTwoPi * static_cast<float>(k);
        if (t >= a && t <= a + sweep) return true;
    }
    return false;
}

// The span of an arc as a start angle within (-pi, pi] and a positive
// sweep: a clockwise arc (negative sweep, as an arc seen from below comes
// in before it is normalised) covers the same points from its end.
void PositiveSpan(float start, float sweep, float& a, float& s) {
    a = sweep < 0 ? start + sweep : start;
    s = std::fabs(sweep);
    while (a > kPi) a -= kTwoPi;
    while (a <= -kPi) a += kTwoPi;
}

}  // namespace

ComparablePoint2d pattern_arc::MinCorner() const {
    ComparablePoint2d s = StartPoint(), e = EndPoint();
    float x = std::min(s.x, e.x), y = std::min(s.y, e.y);
    float a, w;
    PositiveSpan(start, sweep, a, w);
    if (Reaches(a, w, kPi)) x = centre.x - radius;
    if (Reaches(a, w, 3 * kPi / 2)) y = centre.y - radius;
    return ComparablePoint2d(x, y);
}

ComparablePoint2d pattern_arc::MaxCorner() const {
    ComparablePoint2d s = StartPoint(), e = EndPoint();
    float x = std::max(s.x, e.x), y = std::max(s.y, e.y);
    float a, w;
    PositiveSpan(start, sweep, a, w);
    if (Reaches(a, w, 0)) x = centre.x + radius;
    if (Reaches(a, w, kPi / 2)) y = centre.y + radius;
    return ComparablePoint2d(x, y);
}

void pattern_triangle::Normalise() { angle = HalfOpenTurn(angle); }

void pattern_rectangle::Normalise() { OrderAxes(width, height, angle); }

ComparablePoint2d pattern_rectangle::MinCorner() const {
    float c = std::cos(angle), s = std::sin(angle);
    float xs[4] = {corner.x, corner.x + width * c, corner.x - height * s, corner.x + width * c - height * s};
    float ys[4] = {corner.y, corner.y + width * s, corner.y + height * c, corner.y + width * s + height * c};
    return ComparablePoint2d(*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4));
}

ComparablePoint2d pattern_rectangle::MaxCorner() const {
    float c = std::cos(angle), s = std::sin(angle);
    float xs[4] = {corner.x, corner.x + width * c, corner.x - height * s, corner.x + width * c - height * s};
    float ys[4] = {corner.y, corner.y + width * s, corner.y + height * c, corner.y + width * s + height * c};
    return ComparablePoint2d(*std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4));
}

void pattern_ellipse::Normalise() { OrderAxes(axis1, axis2, angle); }

ComparablePoint2d pattern_ellipse::MinCorner() const {
    float c = std::cos(angle), s = std::sin(angle);
    float hx = std::sqrt(axis1 * axis1 * c * c + axis2 * axis2 * s * s) / 2;
    float hy = std::sqrt(axis1 * axis1 * s * s + axis2 * axis2 * c * c) / 2;
    return ComparablePoint2d(centre.x - hx, centre.y - hy);
}

ComparablePoint2d pattern_ellipse::MaxCorner() const {
    float c = std::cos(angle), s = std::sin(angle);
    float hx = std::sqrt(axis1 * axis1 * c * c + axis2 * axis2 * s * s) / 2;
    float hy = std::sqrt(axis1 * axis1 * s * s + axis2 * axis2 * c * c) / 2;
    return ComparablePoint2d(centre.x + hx, centre.y + hy);
}

}  // namespace pattern_space
