#include "tooling/turretlayout/StnGeometry.h"

#include <cmath>

namespace turret {
namespace {

struct RotateCache {
    double angle = 1e10;
    double sin = 0;
    double cos = 1;
    long misses = 0;
};
RotateCache g_rotate;
constexpr double kDistTol = 1e-15;
constexpr float kUnset = 1e10f;

}  // namespace

void ResetRotateCache() { g_rotate = RotateCache(); }
long RotateCacheMisses() { return g_rotate.misses; }

bool StnPoint::operator==(const StnPoint& p) const {
    return std::fabs(x - p.x) < kPointTolerance && std::fabs(y - p.y) < kPointTolerance;
}
bool StnPoint::operator!=(const StnPoint& p) const {
    return !(std::fabs(x - p.x) < kPointTolerance) || std::fabs(y - p.y) >= kPointTolerance;
}
bool StnPoint::operator<(const StnPoint& p) const { return x < p.x || (x == p.x && y < p.y); }
bool StnPoint::operator>(const StnPoint& p) const { return p < *this; }

float StnPoint::Dist(const StnPoint& p) const {
    const float dx = x - p.x;
    const float dy = y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

void StnPoint::Rotate(const StnPoint& centre, double angle) {
    if (!(std::fabs(g_rotate.angle - angle) < kDistTol)) {
        g_rotate.angle = angle;
        g_rotate.sin = std::sin(angle);
        g_rotate.cos = std::cos(angle);
        ++g_rotate.misses;
    }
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
    const float dw = w - Width();
    const float dh = h - Height();
    const float hw = dw * 0.5f;
    const float hh = dh * 0.5f;
    switch (g) {
    case GravCenter: m_left -= hw; m_right += hw; m_bottom -= hh; m_top += hh; break;
    case GravTopMiddle: m_left -= hw; m_right += hw; m_bottom -= dh; break;
    case GravTopLeft: m_right += dw; m_bottom -= dh; break;
    case GravTopRight: m_left -= dw; m_bottom -= dh; break;
    case GravBottomMiddle: m_left -= hw; m_right += hw; m_top += dh; break;
    case GravBottomLeft: m_right += dw; m_top += dh; break;
    case GravBottomRight: m_left -= dw; m_top += dh; break;
    case GravRightMiddle: m_left -= dw; m_bottom -= hh; m_top += hh; break;
    case GravLeftMiddle: m_right += dw; m_bottom -= hh; m_top += hh; break;
    default: break;
    }
}

void StnRect::Grow(float f) {
    const float cx = (m_left + m_right) * 0.5f;
    const float cy = (m_bottom + m_top) * 0.5f;
    m_left = cx + (m_left - cx) * f;
    m_right = cx + (m_right - cx) * f;
    m_bottom = cy + (m_bottom - cy) * f;
    m_top = cy + (m_top - cy) * f;
}

int StnRect::operator<(const StnRect& o) const {
    return o.m_left <= m_left && o.m_right >= m_right && o.m_bottom <= m_bottom && o.m_top >= m_top ? 1 : 0;
}
int StnRect::operator>(const StnRect& o) const {
    return o.m_left > m_left && o.m_right < m_right && o.m_bottom > m_bottom && o.m_top < m_top ? 1 : 0;
}
int StnRect::operator&(const StnRect& o) const {
    if (o.m_left > m_left && o.m_left > m_right) return 0;
    if (o.m_right < m_left && o.m_right < m_right) return 0;
    if (o.m_bottom > m_bottom && o.m_bottom > m_top) return 0;
    if (o.m_top < m_bottom && o.m_top < m_top) return 0;
    return 1;
}
int StnRect::operator==(const StnRect& o) const {
    return std::fabs(m_left - o.m_left) < kRectTolerance && std::fabs(m_bottom - o.m_bottom) < kRectTolerance &&
                   std::fabs(m_right - o.m_right) < kRectTolerance && std::fabs(m_top - o.m_top) < kRectTolerance
               ? 1
               : 0;
}
int StnRect::operator!=(const StnRect& o) const {
    return std::fabs(m_left - o.m_left) > kRectTolerance || std::fabs(m_bottom - o.m_bottom) > kRectTolerance ||
                   std::fabs(m_right - o.m_right) > kRectTolerance || std::fabs(m_top - o.m_top) > kRectTolerance
               ? 1
               : 0;
}
int StnRect::contain(const StnPoint& p) const {
    return m_left < p.x && p.x < m_right && m_bottom < p.y && p.y < m_top ? 1 : 0;
}

StnPoint StnRect::Center() const { return {(m_left + m_right) * 0.5f, (m_top + m_bottom) * 0.5f}; }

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
    if (!(std::fabs(m_left) <= kUnset && std::fabs(m_bottom) <= kUnset && std::fabs(m_right) <= kUnset &&
          std::fabs(m_top) <= kUnset))
        return;
    // A zero extent has no inverse zoom.
    if (m_right == m_left || m_top == m_bottom) return;
    const float sx = (ref.m_right - ref.m_left) / (m_right - m_left);
    const float sy = (ref.m_top - ref.m_bottom) / (m_top - m_bottom);
    const float left = ref.m_left - (m_left - ref.m_left) * sx;
    const float bottom = ref.m_bottom - (m_bottom - ref.m_bottom) * sy;
    m_left = left;
    m_bottom = bottom;
    m_right = left + (ref.m_right - ref.m_left) * sx;
    m_top = bottom + (ref.m_top - ref.m_bottom) * sy;
}

}  // namespace turret
