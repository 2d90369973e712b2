/*
 * Keeps a line as two end points in any order, with the base rectangle derived from them. SetPt is
 * the one place here that writes the points, and it refreshes the rectangle in the same call, so
 * the moves go through it. Hit tests and the cursor choice work from the points, because the
 * rectangle does not show the line's direction.
 */
#include "reports/formdesignerbase/Line.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "reports/formdesignerbase/FDDrawTool.h"
#include "reports/formdesignerbase/FormDesigner.h"

namespace fdb {

CLine::CLine() : CShape(kShapeLine) {}

void CLine::SetPt(CPoint start, CPoint end) {
    m_start = start;
    m_end = end;
    SetRect(start, end);
}

CRect CLine::InqInvalidateRect() {
    CRect r = NormalRect(m_start, m_end);
    r.InflateRect(6, 6);
    return r;
}
namespace {
// The paper in view units, for the clamps of the moves.
CSize PaperView() {
    // Without a document the paper counts as 8.5 by 11 inches, which gives 1020 by 1320 view
    // units.
    CFormDesigner* doc = CFormDesigner::Instance();
    const float w = doc ? doc->InqPapeWidth() : 8.5f, h = doc ? doc->InqPapeHeight() : 11.0f;
    return CSize(CFDDrawTool::CordConvert_PrintToView(static_cast<int>(w * 100)),
                 CFDDrawTool::CordConvert_PrintToView(static_cast<int>(h * 100)));
}
}  // namespace

// Lines stop at the paper's edges.
void CLine::MoveLeft(int d) {
    // Each end is clamped on its own: ends at x 5 and 50 moved left by 20 land on 0 and 30.
    SetPt(CPoint(std::max(0, m_start.x - d), m_start.y), CPoint(std::max(0, m_end.x - d), m_end.y));
}
void CLine::MoveRight(int d) {
    const int w = PaperView().cx;
    SetPt(CPoint(std::min(w, m_start.x + d), m_start.y), CPoint(std::min(w, m_end.x + d), m_end.y));
}
void CLine::MoveUp(int d) {
    const int h = PaperView().cy;
    SetPt(CPoint(m_start.x, std::min(h, m_start.y + d)), CPoint(m_end.x, std::min(h, m_end.y + d)));
}
void CLine::MoveDown(int d) {
    SetPt(CPoint(m_start.x, std::max(0, m_start.y - d)), CPoint(m_end.x, std::max(0, m_end.y - d)));
}

int CLine::CheckEditPoint(CPoint p, CPoint& handle) {
    // The start point is tried first and wins where both handles overlap. The box is half open:
    // for a handle at x 100, 85 hits and 115 misses. On a miss, handle is left untouched.
    for (CPoint h : {m_start, m_end}) {
        if (p.x >= h.x - 15 && p.x < h.x + 15 && p.y >= h.y - 15 && p.y < h.y + 15) {
            handle = h;
            return 1;
        }
    }
    return 0;
}

// Inside the box grown by 15 and within 15 of the line, measured
// vertically; a vertical line by its distance to the segment.
int CLine::PointHitTest(CPoint p) {
    CRect box = NormalRect(m_start, m_end);
    box.InflateRect(15, 15);
    if (p.x < box.left || p.x >= box.right || p.y < box.top || p.y >= box.bottom) return 0;
    // Handled apart because the slope below would divide by zero; a line of zero length also ends
    // up here.
    if (m_end.x == m_start.x) {
        const int lo = std::min(m_start.y, m_end.y), hi = std::max(m_start.y, m_end.y);
        const double dy = p.y < lo ? lo - p.y : (p.y > hi ? p.y - hi : 0);
        const double dx = std::abs(p.x - m_start.x);
        return std::sqrt(dx * dx + dy * dy) <= 15.0 ? 1 : 0;
    }
    const double slope = static_cast<double>(m_end.y - m_start.y) / (m_end.x - m_start.x);
    // For a line from (0, 0) to (100, 100) the height at x 50 is 50, so y 64 hits and y 66 misses.
    return std::abs(p.y - (m_end.y - slope * (m_end.x - p.x))) <= 15.0 ? 1 : 0;
}

void CLine::Release() { delete this; }

LONG CLine::InqCursorState(UINT, LONG) {
    // a is the left end, whichever way the line was drawn. With y pointing up, a.y >= b.y means it
    // falls to the right; a level line counts as falling.
    const CPoint& a = m_start.x <= m_end.x ? m_start : m_end;
    const CPoint& b = m_start.x <= m_end.x ? m_end : m_start;
    return a.y >= b.y ? kCursorDiagonalDown : kCursorDiagonalUp;
}

}  // namespace fdb
