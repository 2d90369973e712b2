/*
 * Supplies the handle geometry, hit tests and cursor choice of rectangular controls. RectHandles
 * fixes one numbering of the eight points, and the press test, the cursor code and the extend kind
 * each recompute them from the current rectangle. A handle is therefore recognised by its
 * coordinates, not by a stored index.
 */
#include "reports/formdesignerbase/RectShape.h"

#include <cstdlib>

namespace fdb {

int CRectShape::CheckEditPoint(CPoint p, CPoint& handle) {
    CPoint h[8];
    RectHandles(m_rect, h);
    // The first match in handle order wins where the tolerance squares overlap. In a box 20 wide,
    // a press at x = 8 takes the corner at 0 rather than the middle at 10.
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

// The eight handles of a rectangle and the cursor codes over them.
void RectHandles(const CRect& r, CPoint out[8]) {
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    out[0] = CPoint(r.left, r.bottom);
    out[1] = CPoint(mx, r.bottom);
    out[2] = CPoint(r.right, r.bottom);
    out[3] = CPoint(r.left, my);
    out[4] = CPoint(r.right, my);
    out[5] = CPoint(r.left, r.top);
    out[6] = CPoint(mx, r.top);
    out[7] = CPoint(r.right, r.top);
}

int RectCursorState(const CRect& r, CPoint p) {
    CPoint h[8];
    RectHandles(r, h);
    // y grows upward, so h[0] at (left, bottom) is the upper left on screen and lies on the
    // falling diagonal with h[7].
    if (p == h[0] || p == h[7]) return kCursorDiagonalDown;
    if (p == h[1] || p == h[6]) return kCursorVertical;
    if (p == h[2] || p == h[5]) return kCursorDiagonalUp;
    if (p == h[3] || p == h[4]) return kCursorHorizontal;
    return kCursorArrow;
}

int RectExtendKind(const CRect& r, CPoint handle) {
    CPoint h[8];
    RectHandles(r, h);
    if (handle == h[0] || handle == h[2] || handle == h[5] || handle == h[7]) return 2;
    if (handle == h[1] || handle == h[6]) return 1;
    if (handle == h[3] || handle == h[4]) return 0;
    return 3;
}

LONG CRectShape::InqCursorState(UINT, LONG data) { return RectCursorState(m_rect, UnpackCursorPoint(data)); }

int CRectShape::CanExtendToWhere(CPoint handle) const { return RectExtendKind(m_rect, handle); }

}  // namespace fdb
