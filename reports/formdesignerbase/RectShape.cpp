#include "reports/formdesignerbase/RectShape.h"

#include <cstdlib>

#include "reports/formdesignerbase/detail/Paint.h"

namespace fdb {

int CRectShape::CheckEditPoint(CPoint p, CPoint& handle) {
    CPoint h[8];
    RectHandles(m_rect, h);
    for (const CPoint& q : h) {
        if (std::abs(p.x - q.x) <= 15 && std::abs(p.y - q.y) <= 15) {
            handle = q;
            return 1;
        }
    }
    return 0;
}

int CRectShape::PointHitTest(CPoint p) {
    return p.x >= m_rect.left && p.x <= m_rect.right && p.y >= m_rect.top && p.y <= m_rect.bottom;
}

void CRectShape::DrawHandles(win::CDC* dc, int mode) {
    if (mode != 0 || m_state != 1) return;
    CPoint h[8];
    RectHandles(m_rect, h);
    for (const CPoint& q : h) detail::DrawHandle(dc, q);
}

}  // namespace fdb
