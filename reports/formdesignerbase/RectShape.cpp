#include "reports/formdesignerbase/RectShape.h"

#include <cstdlib>

#include "reports/formdesignerbase/detail/Paint.h"

namespace fdb {
namespace {
void Handles(const CRect& r, CPoint out[8]) {
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    // The order a press looks them up in.
    out[0] = CPoint(r.left, r.bottom);
    out[1] = CPoint(mx, r.bottom);
    out[2] = CPoint(r.right, r.bottom);
    out[3] = CPoint(r.left, my);
    out[4] = CPoint(r.right, my);
    out[5] = CPoint(r.left, r.top);
    out[6] = CPoint(mx, r.top);
    out[7] = CPoint(r.right, r.top);
}
}  // namespace

int CRectShape::CheckEditPoint(CPoint p, CPoint& handle) {
    CPoint h[8];
    Handles(m_rect, h);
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
    Handles(m_rect, h);
    for (const CPoint& q : h) detail::DrawHandle(dc, q);
}

}  // namespace fdb
