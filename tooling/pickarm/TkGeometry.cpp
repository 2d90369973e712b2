#include "tooling/pickarm/TkGeometry.h"

#include <cmath>

namespace pickarm {

bool TkPoint::operator==(const TkPoint& p) const {
    return std::fabs(x - p.x) < kPointTolerance && std::fabs(y - p.y) < kPointTolerance;
}

bool TkPoint::operator!=(const TkPoint& p) const {
    return !(std::fabs(x - p.x) < kPointTolerance) || std::fabs(y - p.y) >= kPointTolerance;
}

bool TkPoint::operator<(const TkPoint& p) const { return x < p.x || (x == p.x && y < p.y); }
bool TkPoint::operator>(const TkPoint& p) const { return p < *this; }

float TkPoint::Dist(const TkPoint& p) const {
    const float dx = x - p.x;
    const float dy = y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

TkRect::~TkRect() = default;

void TkRect::Set(float left, float bottom, float right, float top) {
    m_left = left;
    m_bottom = bottom;
    m_right = right;
    m_top = top;
}

void TkRect::Size(float* width, float* height) const {
    if (width) *width = Width();
    if (height) *height = Height();
}

void TkRect::Size(float w, float h, GravType g) {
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

void TkRect::Grow(float f) {
    const float cx = (m_left + m_right) * 0.5f;
    const float cy = (m_bottom + m_top) * 0.5f;
    m_left = cx + (m_left - cx) * f;
    m_right = cx + (m_right - cx) * f;
    m_bottom = cy + (m_bottom - cy) * f;
    m_top = cy + (m_top - cy) * f;
}

int TkRect::operator<(const TkRect& o) const {
    return o.m_left <= m_left && o.m_right >= m_right && o.m_bottom <= m_bottom && o.m_top >= m_top ? 1 : 0;
}

int TkRect::operator>(const TkRect& o) const {
    return o.m_left > m_left && o.m_right < m_right && o.m_bottom > m_bottom && o.m_top < m_top ? 1 : 0;
}

int TkRect::operator&(const TkRect& o) const {
    if (o.m_left > m_left && o.m_left > m_right) return 0;
    if (o.m_right < m_left && o.m_right < m_right) return 0;
    if (o.m_bottom > m_bottom && o.m_bottom > m_top) return 0;
    if (o.m_top < m_bottom && o.m_top < m_top) return 0;
    return 1;
}

int TkRect::operator==(const TkRect& o) const {
    return std::fabs(m_left - o.m_left) < kRectTolerance && std::fabs(m_bottom - o.m_bottom) < kRectTolerance &&
                   std::fabs(m_right - o.m_right) < kRectTolerance && std::fabs(m_top - o.m_top) < kRectTolerance
               ? 1
               : 0;
}

int TkRect::operator!=(const TkRect& o) const {
    return std::fabs(m_left - o.m_left) > kRectTolerance || std::fabs(m_bottom - o.m_bottom) > kRectTolerance ||
                   std::fabs(m_right - o.m_right) > kRectTolerance || std::fabs(m_top - o.m_top) > kRectTolerance
               ? 1
               : 0;
}

int TkRect::contain(const TkPoint& p) const {
    return m_left < p.x && p.x < m_right && m_bottom < p.y && p.y < m_top ? 1 : 0;
}

}  // namespace pickarm
