/*
 * Implements the point and rectangle values of the turret library. Comparisons, distance, resizing
 * and growing are handed to planemath, while moving, rotating and zooming are worked out here.
 * Rectangles go out as planemath::Edges through EdgesOf, and changed ones come back through Set.
 * Rotate alone depends on state outside its object: one cached sine and cosine shared by all
 * points.
 */
#include "tooling/turretlayout/StnGeometry.h"

#include <cmath>

#include "tooling/planemath/PlaneMath.h"

namespace turret {
namespace {

// Both libraries define these tolerances; the build stops if one is changed without the other.
static_assert(kPointTolerance == planemath::kPointTolerance && kRectTolerance == planemath::kRectTolerance);
// The shared arithmetic takes the anchor by value.
static_assert(int{GravCenter} == planemath::Center && int{GravTopMiddle} == planemath::TopMiddle &&
              int{GravTopLeft} == planemath::TopLeft && int{GravTopRight} == planemath::TopRight &&
              int{GravBottomMiddle} == planemath::BottomMiddle && int{GravBottomLeft} == planemath::BottomLeft &&
              int{GravBottomRight} == planemath::BottomRight && int{GravRightMiddle} == planemath::RightMiddle &&
              int{GravLeftMiddle} == planemath::LeftMiddle);

struct RotateCache {
    // Starts far from any real angle, so the first Rotate computes its own sine and cosine.
    double angle = 1e10;
    double sin = 0;
    double cos = 1;
    long misses = 0;
};
RotateCache g_rotate;
constexpr double kDistTol = 1e-15;
constexpr float kUnset = 1e10f;

// Edges is filled by position, so the order left, bottom, right, top must be kept.
planemath::Edges EdgesOf(const StnRect& r) { return {r.Left(), r.Bottom(), r.Right(), r.Top()}; }

}  // namespace

void ResetRotateCache() { g_rotate = RotateCache(); }
long RotateCacheMisses() { return g_rotate.misses; }

bool StnPoint::operator==(const StnPoint& p) const { return planemath::PointEqual(*this, p); }
bool StnPoint::operator!=(const StnPoint& p) const { return planemath::PointUnequal(*this, p); }
bool StnPoint::operator<(const StnPoint& p) const { return planemath::PointLess(*this, p); }
bool StnPoint::operator>(const StnPoint& p) const { return p < *this; }
float StnPoint::Dist(const StnPoint& p) const { return planemath::Dist(*this, p); }

void StnPoint::Rotate(const StnPoint& centre, double angle) {
    // The tolerance is so tight that in practice only a repeat of the same angle hits. Written as
    // a negated "less than", the test also recomputes when either angle is not a number.
    if (!(std::fabs(g_rotate.angle - angle) < kDistTol)) {
        g_rotate.angle = angle;
        g_rotate.sin = std::sin(angle);
        g_rotate.cos = std::cos(angle);
        ++g_rotate.misses;
    }
    // Both offsets are taken before x is overwritten, since the new y needs the old x.
    const double dx = x - centre.x;
    const double dy = y - centre.y;
    x = static_cast<float>(centre.x + dx * g_rotate.cos - dy * g_rotate.sin);
    y = static_cast<float>(centre.y + dx * g_rotate.sin + dy * g_rotate.cos);
}

void StnRect::Set(float left, float bottom, float right, float top) {
    m_left = left;
    m_bottom = bottom;
    m_right = right;
    m_top = top;
}

void StnRect::Size(float* width, float* height) const {
    if (width) *width = Width();
    if (height) *height = Height();
}

void StnRect::Size(float w, float h, GravType g) {
    // The anchor passes as a plain integer, which is why the asserts above pin each GravType
    // value.
    const planemath::Edges e = planemath::Resized(EdgesOf(*this), w, h, g);
    Set(e.left, e.bottom, e.right, e.top);
}

void StnRect::Grow(float f) {
    const planemath::Edges e = planemath::Grown(EdgesOf(*this), f);
    Set(e.left, e.bottom, e.right, e.top);
}

// Here < and > test whether one rectangle lies within the other. They are no ordering: two
// separate rectangles answer 0 both ways, so they cannot serve as a sort key.
int StnRect::operator<(const StnRect& o) const { return planemath::Inside(EdgesOf(*this), EdgesOf(o)) ? 1 : 0; }
int StnRect::operator>(const StnRect& o) const { return planemath::StrictlyHolds(EdgesOf(*this), EdgesOf(o)) ? 1 : 0; }
int StnRect::operator&(const StnRect& o) const { return planemath::Overlap(EdgesOf(*this), EdgesOf(o)) ? 1 : 0; }
int StnRect::operator==(const StnRect& o) const { return planemath::RectEqual(EdgesOf(*this), EdgesOf(o)) ? 1 : 0; }
int StnRect::operator!=(const StnRect& o) const { return planemath::RectUnequal(EdgesOf(*this), EdgesOf(o)) ? 1 : 0; }
int StnRect::contain(const StnPoint& p) const { return planemath::Contains(EdgesOf(*this), p) ? 1 : 0; }

StnPoint StnRect::Center() const { return {(m_left + m_right) * 0.5f, (m_top + m_bottom) * 0.5f}; }

// Shifts all edges by the distance between the centres, so width and height are kept apart from
// float rounding.
void StnRect::CenterMoveTo(const StnPoint& p) {
    const StnPoint c = Center();
    OffsetHVRect(p.x - c.x, p.y - c.y);
}

void StnRect::OffsetHVRect(float dx, float dy) {
    m_left += dx;
    m_right += dx;
    m_bottom += dy;
    m_top += dy;
}

void StnRect::Bounds(float* left, float* bottom, float* right, float* top) const {
    if (left) *left = m_left;
    if (bottom) *bottom = m_bottom;
    if (right) *right = m_right;
    if (top) *top = m_top;
}

void StnRect::ZoomOutRect(const StnRect& ref) {
    // The negated form also turns away an edge that is not a number.
    if (!(std::fabs(m_left) <= kUnset && std::fabs(m_bottom) <= kUnset && std::fabs(m_right) <= kUnset &&
          std::fabs(m_top) <= kUnset))
        return;
    // A zero extent has no inverse zoom.
    if (m_right == m_left || m_top == m_bottom) return;
    // On one axis, with this 2..4 and ref 0..8, sx is 8 / 2 = 4, left is 0 - 2 * 4 = -8 and right
    // is -8 + 8 * 4 = 24. Check: ref maps onto this by 2 + x / 4, which takes -8 to 0 and 24 to 8,
    // the edges of ref.
    const float sx = (ref.m_right - ref.m_left) / (m_right - m_left);
    const float sy = (ref.m_top - ref.m_bottom) / (m_top - m_bottom);
    const float left = ref.m_left - (m_left - ref.m_left) * sx;
    const float bottom = ref.m_bottom - (m_bottom - ref.m_bottom) * sy;
    // Members are written only now, because the scales and offsets above need the old edges.
    m_left = left;
    m_bottom = bottom;
    m_right = left + (ref.m_right - ref.m_left) * sx;
    m_top = bottom + (ref.m_top - ref.m_bottom) * sy;
}

}  // namespace turret
