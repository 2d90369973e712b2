#include "reports/formdesignerbase/Group.h"

#include <algorithm>

#include "platform/win/AfxGdi.h"
#include "platform/win/Gdi.h"
#include "reports/formdesignerbase/ReportController.h"

namespace fdb {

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

void CGroup::AddMember(CShape* s) {
    if (!s || std::find(m_members.begin(), m_members.end(), s) != m_members.end()) return;
    s->SetGroupID(m_index);
    m_members.push_back(s);
}

void CGroup::ResetRect() {
    if (m_members.empty()) return;
    CRect r = m_members.front()->InqInvalidateRect();
    r.DeflateRect(6, 6);
    for (CShape* s : m_members) {
        CRect m = s->InqInvalidateRect();
        m.DeflateRect(6, 6);
        r.left = std::min(r.left, m.left);
        r.top = std::min(r.top, m.top);
        r.right = std::max(r.right, m.right);
        r.bottom = std::max(r.bottom, m.bottom);
    }
    m_rect = r;
}

// The members' own boxes, grown by 6 as each shape grows its own.
CRect CGroup::InqInvalidateRect() {
    CRect r = m_rect;
    for (CShape* s : m_members) {
        const CRect m = s->InqInvalidateRect();
        r.left = std::min(r.left, m.left);
        r.top = std::min(r.top, m.top);
        r.right = std::max(r.right, m.right);
        r.bottom = std::max(r.bottom, m.bottom);
    }
    r.InflateRect(6, 6);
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

int CGroup::PointHitTest(CPoint p) {
    return p.x >= m_rect.left && p.x <= m_rect.right && p.y >= m_rect.top && p.y <= m_rect.bottom;
}

void CGroup::Draw(win::CDC* dc, int mode) {
    if (!dc || mode != 0 || m_state != 1) return;
    // A selected group shows its box dotted.
    const win::HDC h = dc->GetSafeHdc();
    win::HPEN pen = win::CreatePen(2, 0, 0);
    win::HGDIOBJ oldPen = win::SelectObject(h, pen);
    win::HGDIOBJ oldBrush = win::SelectObject(h, win::GetStockObject(win::NULL_BRUSH));
    win::Rectangle(h, m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    win::SelectObject(h, oldBrush);
    win::SelectObject(h, oldPen);
    win::DeleteObject(pen);
}

}  // namespace fdb
