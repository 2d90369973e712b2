/*
 * Implements what shapes have in common: a rectangle, identifiers, a state and a reference-counted
 * paste anchor. Copying a shape shares its anchor instead of duplicating it, so the copy
 * constructor, assignment, SetPasteAnchor and the destructor have to keep the count balanced. The
 * hit tests, cursor query and erase are neutral defaults for derived shapes to replace.
 */
#include "reports/formdesignerbase/Shape.h"

#include <algorithm>

namespace fdb {

PasteAnchor* PasteAnchor::Create(CPoint p, CPoint q) {
    auto* a = new PasteAnchor;
    // For (10, 50) and (40, 20) this gives (40, 20): the larger x and, with y growing upward, the
    // lower y.
    a->x = std::max(p.x, q.x);
    a->y = std::min(p.y, q.y);
    return a;
}
void PasteAnchor::AddRef(PasteAnchor* a) {
    if (a) ++a->useCount;
}
void PasteAnchor::ReleaseRef(PasteAnchor* a) {
    // Create starts the count at 1 for its caller, and SetPasteAnchor adds a reference of its own,
    // so the creator still has to release the first one.
    if (a && --a->useCount <= 0) delete a;
}

CRect NormalRect(CPoint a, CPoint b) {
    CRect r(a.x, a.y, b.x, b.y);
    r.NormalizeRect();
    return r;
}

CShape::CShape(int type) : m_type(type) {}

CShape::CShape(const CShape& other)
    : m_anchor(other.m_anchor), m_rect(other.m_rect), m_type(other.m_type), m_state(other.m_state),
      m_target(other.m_target), m_ctrlId(other.m_ctrlId), m_groupId(other.m_groupId) {
    PasteAnchor::AddRef(m_anchor);
}

CShape& CShape::operator=(const CShape& other) {
    if (this == &other) return *this;
    SetPasteAnchor(other.m_anchor);
    m_rect = other.m_rect;
    m_type = other.m_type;
    m_state = other.m_state;
    m_target = other.m_target;
    m_ctrlId = other.m_ctrlId;
    m_groupId = other.m_groupId;
    return *this;
}

CShape::~CShape() { PasteAnchor::ReleaseRef(m_anchor); }

void CShape::SetPasteAnchor(PasteAnchor* anchor) {
    if (anchor == m_anchor) return;
    PasteAnchor::AddRef(anchor);
    PasteAnchor::ReleaseRef(m_anchor);
    m_anchor = anchor;
}

CRect CShape::InqInvalidateRect() {
    CRect r = m_rect;
    r.NormalizeRect();
    // Growing comes after normalising, because inflating a reversed rectangle would move its edges
    // towards each other.
    r.InflateRect(6, 6);
    return r;
}
void CShape::MoveLeft(int d) { m_rect.OffsetRect(-d, 0); }
void CShape::MoveRight(int d) { m_rect.OffsetRect(d, 0); }
void CShape::MoveUp(int d) { m_rect.OffsetRect(0, d); }
void CShape::MoveDown(int d) { m_rect.OffsetRect(0, -d); }
int CShape::CheckEditPoint(CPoint, CPoint&) { return 0; }
int CShape::PointHitTest(CPoint) { return 0; }
LONG CShape::InqCursorState(UINT, LONG) { return 0; }
void CShape::EraseCtrl(win::CDC*, COLORREF) {}
void CShape::AdjustSizeForPrint(CSize) {}
LONG CShape::OnCommand(UINT wParam, LONG lParam) { return m_target ? m_target->OnCommand(wParam, lParam) : 0; }

void CShape::SetRect(CPoint a, CPoint b) { m_rect = NormalRect(a, b); }
void CShape::SetRect(const CRect& r) {
    m_rect = r;
    m_rect.NormalizeRect();
}

}  // namespace fdb
