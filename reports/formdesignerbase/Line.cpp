#include "reports/formdesignerbase/Line.h"

#include <cmath>
#include <cstdlib>

#include "reports/formdesignerbase/detail/Paint.h"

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
void CLine::MoveLeft(int d) { SetPt(CPoint(m_start.x - d, m_start.y), CPoint(m_end.x - d, m_end.y)); }
void CLine::MoveRight(int d) { SetPt(CPoint(m_start.x + d, m_start.y), CPoint(m_end.x + d, m_end.y)); }
void CLine::MoveUp(int d) { SetPt(CPoint(m_start.x, m_start.y + d), CPoint(m_end.x, m_end.y + d)); }
void CLine::MoveDown(int d) { SetPt(CPoint(m_start.x, m_start.y - d), CPoint(m_end.x, m_end.y - d)); }

int CLine::CheckEditPoint(CPoint p, CPoint& handle) {
    for (CPoint h : {m_start, m_end}) {
        if (std::abs(p.x - h.x) <= 5 && std::abs(p.y - h.y) <= 5) {
            handle = h;
            return 1;
        }
    }
    return 0;
}

// Distance to the segment (a vertical line included), within the 5-unit
// reach of the handles.
int CLine::PointHitTest(CPoint p) {
    const double ax = m_start.x, ay = m_start.y, bx = m_end.x, by = m_end.y;
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - ax) * dx + (p.y - ay) * dy) / len2 : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double cx = ax + t * dx - p.x, cy = ay + t * dy - p.y;
    return std::sqrt(cx * cx + cy * cy) <= 5.0 ? 1 : 0;
}

void CLine::Draw(win::CDC* dc, int mode) {
    if (!dc) return;
    if (mode == 0 && m_state == 1) {
        detail::DrawHandle(dc, m_start);
        detail::DrawHandle(dc, m_end);
    }
    detail::DrawLine(dc, m_start, m_end, m_thickness, m_penStyle, m_colour);
}

void CLine::Release() { delete this; }

}  // namespace fdb
