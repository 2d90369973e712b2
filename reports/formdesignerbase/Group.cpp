/*
 * Binds shapes into a group that holds plain pointers to them, while each member carries the
 * group's index as its group id. Code that changes the index or the membership has to keep the two
 * in step. The group's own rectangle is a stored frame: ResetRect recomputes it from the members,
 * and the move methods shift it along with them.
 */
#include "reports/formdesignerbase/Group.h"

#include <algorithm>

#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/ReportController.h"

namespace fdb {

// Takes over the shared selection list: its shapes are deselected and become members, and the list
// is left holding just this group. The loop must run before the clear, which would otherwise lose
// them.
CGroup::CGroup(int index) : CShape(kShapeGroup), m_index(index) {
    auto& selection = CReportController::InqSelectedPatternList();
    for (CShape* s : selection) {
        s->SetState(0);
        s->SetGroupID(index);
        m_members.push_back(s);
    }
    ResetRect();
    selection.clear();
    m_state = 1;
    selection.push_back(this);
}

void CGroup::SetGroupIndex(int i) {
    m_index = i;
    for (CShape* s : m_members) s->SetGroupID(i);
}

// Null and duplicates are ignored. The frame is not updated, so ResetRect has to follow once the
// members are in.
void CGroup::AddMember(CShape* s) {
    if (!s || std::find(m_members.begin(), m_members.end(), s) != m_members.end()) return;
    s->SetGroupID(m_index);
    m_members.push_back(s);
}

void CGroup::ResetRect() {
    if (m_members.empty()) {
        // An empty group keeps the marker box the designer knows.
        m_rect = CRect(2000, 2000, 0, 0);
        return;
    }
    // Starting from a real member keeps the origin out of the box: x ranges 10 to 50 and 30 to 80
    // give 10 to 80, not 0 to 80.
    CRect r = m_members.front()->GetBoundRect();
    for (CShape* s : m_members) {
        const CRect m = s->GetBoundRect();
        r.left = std::min(r.left, m.left);
        r.top = std::min(r.top, m.top);
        r.right = std::max(r.right, m.right);
        r.bottom = std::max(r.bottom, m.bottom);
    }
    m_rect = r;
}

// The members' own boxes, grown by 6 as each shape grows its own.
CRect CGroup::InqInvalidateRect() {
    if (m_members.empty()) {
        CRect r = m_rect;
        // The empty marker box has its left beyond its right, so it is put in order first: (2000,
        // 2000, 0, 0) becomes (0, 0, 2000, 2000), then grows to (-6, -6, 2006, 2006).
        r.NormalizeRect();
        r.InflateRect(6, 6);
        return r;
    }
    CRect r = m_members.front()->InqInvalidateRect();
    for (CShape* s : m_members) {
        const CRect m = s->InqInvalidateRect();
        r.left = std::min(r.left, m.left);
        r.top = std::min(r.top, m.top);
        r.right = std::max(r.right, m.right);
        r.bottom = std::max(r.bottom, m.bottom);
    }
    return r;
}

void CGroup::MoveLeft(int d) {
    CShape::MoveLeft(d);
    for (CShape* s : m_members) s->MoveLeft(d);
}
void CGroup::MoveRight(int d) {
    CShape::MoveRight(d);
    for (CShape* s : m_members) s->MoveRight(d);
}
void CGroup::MoveUp(int d) {
    CShape::MoveUp(d);
    for (CShape* s : m_members) s->MoveUp(d);
}
void CGroup::MoveDown(int d) {
    CShape::MoveDown(d);
    for (CShape* s : m_members) s->MoveDown(d);
}

// A group is hit only through a member; a point in the gaps of its frame misses.
int CGroup::PointHitTest(CPoint p) {
    for (CShape* s : m_members)
        if (s->PointHitTest(p)) return 1;
    return 0;
}

void CGroup::FetchShapeList(CGroup& other) {
    for (CShape* s : other.m_members) AddMember(s);
    other.m_members.clear();
}

// Unlike MoveLeft and its siblings, this path does not stop lines at the paper's edges, so the
// members keep their spacing.
void CGroup::ExecuteMoveGroup(int dx, int dy) {
    for (CShape* s : m_members) MoveShapeBy(*s, dx, dy);
    m_rect.OffsetRect(dx, dy);
}

// A line is moved by its end points, since shifting only its rectangle would leave them behind. A
// group calls back through ExecuteMoveGroup, so nested groups move too.
void MoveShapeBy(CShape& s, int dx, int dy) {
    if (s.InqType() == kShapeLine) {
        auto& l = static_cast<CLine&>(s);
        CPoint a = l.InqStartPt(), b = l.InqEndPt();
        a.Offset(dx, dy);
        b.Offset(dx, dy);
        l.SetPt(a, b);
    } else if (s.InqType() == kShapeGroup) {
        static_cast<CGroup&>(s).ExecuteMoveGroup(dx, dy);
    } else {
        CRect r = s.InqRect();
        r.OffsetRect(dx, dy);
        s.SetRect(r);
    }
}

void CGroup::Release() {
    for (CShape* s : m_members) s->SetGroupID(-1);
    m_members.clear();
    delete this;
}

// When keep is not 0 the members also retain their group ids, whereas Release() sets them to -1.
void CGroup::Release(int keep) {
    if (keep == 0)
        for (CShape* s : m_members) s->Release();
    m_members.clear();
    delete this;
}

int CGroup::OffSetGroupID(int d) {
    m_index += d;
    for (CShape* s : m_members) s->SetGroupID(s->GetGroupID() + d);
    return 1;
}

void CGroup::SelectAllShape() {
    auto& sel = CReportController::InqSelectedPatternList();
    for (CShape* s : m_members) {
        s->SetState(1);
        if (std::find(sel.begin(), sel.end(), s) == sel.end()) sel.push_back(s);
    }
}

}  // namespace fdb
