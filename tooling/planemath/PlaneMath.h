// The point and rectangle arithmetic of the tooling libraries' plane values.
// Each library keeps its own exported point and rectangle classes (their
// names and layouts are what hosts link against); their members call these.
// Rectangles are y up, held as left, bottom, right, top and never
// normalised; all values are single precision.
#pragma once

#include <cmath>

namespace planemath {

// Points are equal within this.
inline constexpr float kPointTolerance = 1e-6f;
// Rectangle edges are equal within this.
inline constexpr float kRectTolerance = 0.001f;

// A point type P has public float members x and y.
template <class P>
bool PointEqual(const P& a, const P& b) {
    return std::fabs(a.x - b.x) < kPointTolerance && std::fabs(a.y - b.y) < kPointTolerance;
}

// Not simply !PointEqual: a NaN y counts as neither equal nor unequal.
template <class P>
bool PointUnequal(const P& a, const P& b) {
    return !(std::fabs(a.x - b.x) < kPointTolerance) || std::fabs(a.y - b.y) >= kPointTolerance;
}

// Lexicographic: by x, then y.
template <class P>
bool PointLess(const P& a, const P& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// Euclidean distance in single precision.
template <class P>
float Dist(const P& a, const P& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

struct Edges {
    float left = 0;
    float bottom = 0;
    float right = 0;
    float top = 0;
};

// The anchors, by the value both libraries' GravType enums give them.
enum Anchor {
    Center = 0,
    TopMiddle = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomMiddle = 4,
    BottomLeft = 5,
    BottomRight = 6,
    RightMiddle = 7,
    LeftMiddle = 8
};

// Resized to w by h keeping the anchor fixed; any other anchor value
// changes nothing.
inline Edges Resized(Edges e, float w, float h, int anchor) {
    const float dw = w - (e.right - e.left);
    const float dh = h - (e.top - e.bottom);
    const float hw = dw * 0.5f;
    const float hh = dh * 0.5f;
    switch (anchor) {
    case Center: e.left -= hw; e.right += hw; e.bottom -= hh; e.top += hh; break;
    case TopMiddle: e.left -= hw; e.right += hw; e.bottom -= dh; break;
    case TopLeft: e.right += dw; e.bottom -= dh; break;
    case TopRight: e.left -= dw; e.bottom -= dh; break;
    case BottomMiddle: e.left -= hw; e.right += hw; e.top += dh; break;
    case BottomLeft: e.right += dw; e.top += dh; break;
    case BottomRight: e.left -= dw; e.top += dh; break;
    case RightMiddle: e.left -= dw; e.bottom -= hh; e.top += hh; break;
    case LeftMiddle: e.right += dw; e.bottom -= hh; e.top += hh; break;
    default: break;
    }
    return e;
}

// Scaled about the centre by f.
inline Edges Grown(Edges e, float f) {
    const float cx = (e.left + e.right) * 0.5f;
    const float cy = (e.bottom + e.top) * 0.5f;
    return {cx + (e.left - cx) * f, cy + (e.bottom - cy) * f, cx + (e.right - cx) * f, cy + (e.top - cy) * f};
}

// a inside o, edges included.
inline bool Inside(const Edges& a, const Edges& o) {
    return o.left <= a.left && o.right >= a.right && o.bottom <= a.bottom && o.top >= a.top;
}

// o strictly inside a.
inline bool StrictlyHolds(const Edges& a, const Edges& o) {
    return o.left > a.left && o.right < a.right && o.bottom > a.bottom && o.top < a.top;
}

// Overlap, touching edges included; either rectangle may be unnormalised.
inline bool Overlap(const Edges& a, const Edges& o) {
    if (o.left > a.left && o.left > a.right) return false;
    if (o.right < a.left && o.right < a.right) return false;
    if (o.bottom > a.bottom && o.bottom > a.top) return false;
    if (o.top < a.bottom && o.top < a.top) return false;
    return true;
}

inline bool RectEqual(const Edges& a, const Edges& o) {
    return std::fabs(a.left - o.left) < kRectTolerance && std::fabs(a.bottom - o.bottom) < kRectTolerance &&
           std::fabs(a.right - o.right) < kRectTolerance && std::fabs(a.top - o.top) < kRectTolerance;
}

// Some edge off by more than the tolerance (one off by exactly it is
// neither equal nor unequal).
inline bool RectUnequal(const Edges& a, const Edges& o) {
    return std::fabs(a.left - o.left) > kRectTolerance || std::fabs(a.bottom - o.bottom) > kRectTolerance ||
           std::fabs(a.right - o.right) > kRectTolerance || std::fabs(a.top - o.top) > kRectTolerance;
}

// Strictly inside; a point on an edge is outside.
template <class P>
bool Contains(const Edges& e, const P& p) {
    return e.left < p.x && p.x < e.right && e.bottom < p.y && p.y < e.top;
}

}  // namespace planemath
