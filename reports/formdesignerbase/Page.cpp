#include "reports/formdesignerbase/Page.h"

#include <algorithm>

#include "platform/win/AfxGdi.h"
#include "platform/win/Gdi.h"
#include "reports/formdesignerbase/CtrlIDMgr.h"
#include "reports/formdesignerbase/FDCmdExecuter.h"
#include "reports/formdesignerbase/FDDrawTool.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Group.h"
#include "reports/formdesignerbase/PageSet.h"
#include "reports/formdesignerbase/ReportController.h"

namespace fdb {
namespace {
bool Take(ShapeList& list, CShape* s) {
    auto it = std::find(list.begin(), list.end(), s);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}
int View(float inches) { return CFDDrawTool::CordConvert_PrintToView(static_cast<int>(inches * 100)); }
}  // namespace

CPage::CPage() = default;

CPage::~CPage() { RemoveControlList(nullptr); }

int CPage::AddPatternToTail(CShape* s) {
    if (!s) return 0;
    m_shapes.push_back(s);
    m_dirty = 1;
    return 1;
}

void CPage::SetPatternToFront(CShape* s) {
    if (std::find(m_front.begin(), m_front.end(), s) != m_front.end()) return;
    if (Take(m_back, s) || Take(m_shapes, s)) {
        m_front.push_back(s);
        m_dirty = 1;
    }
}

void CPage::SetPatternToBack(CShape* s) {
    if (std::find(m_back.begin(), m_back.end(), s) != m_back.end()) return;
    if (Take(m_front, s) || Take(m_shapes, s)) {
        m_back.push_back(s);
        m_dirty = 1;
    }
}

void CPage::RemoveControlList(const ShapeList* shapes) {
    if (!shapes) {
        auto& selection = CReportController::InqSelectedPatternList();
        for (ShapeList* list : {&m_back, &m_shapes, &m_front}) {
            for (CShape* s : *list) {
                selection.erase(std::remove(selection.begin(), selection.end(), s), selection.end());
                // Released for good with the page: the id is free again.
                CCtrlIDMgr::Free(s->InqCtrlID());
                s->Release();
            }
            list->clear();
        }
        for (CGroup* g : m_groups) {
            selection.erase(std::remove(selection.begin(), selection.end(), g), selection.end());
            CCtrlIDMgr::Free(g->InqCtrlID());
            g->Release(1);
        }
        m_groups.clear();
        return;
    }
    for (CShape* s : *shapes) {
        if (Take(m_front, s) || Take(m_shapes, s) || Take(m_back, s)) m_dirty = 1;
    }
}

CShape* CPage::PointInWhichPattern(CPoint p) {
    for (ShapeList* list : {&m_front, &m_shapes, &m_back})
        for (CShape* s : *list)
            if (s->PointHitTest(p)) return s;
    for (CGroup* g : m_groups)
        if (g->PointHitTest(p)) return g;
    return nullptr;
}

int CPage::IsExistPicControl() const {
    for (const ShapeList* list : {&m_front, &m_shapes, &m_back})
        for (CShape* s : *list)
            if (s->InqType() == kShapePicture) return 1;
    return 0;
}

void CPage::SetPageIndex(int i) {
    m_index = i;
    m_header.SetPageIndex(i);
    m_footer.SetPageIndex(i);
}

void CPage::SetPageHeader(const CPageHeader* h) {
    if (!h) return;
    m_header.CopyContent(*h);
    m_dirty = 1;
}
void CPage::SetPageFooter(const CPageFooter* f) {
    if (!f) return;
    m_footer.CopyContent(*f);
    m_dirty = 1;
}

CPoint CPage::InqViewOrigin() const {
    CFormDesigner* doc = CFormDesigner::Instance();
    CPageSet* set = doc ? doc->InqPageSet() : nullptr;
    const int top = set ? set->InqTopLen() : 0, left = set ? set->InqLeftLen() : 0;
    const int height = doc ? View(doc->InqPapeHeight()) : 0;
    return CPoint(-left, (top + height) * (m_index + 1));
}

void CPage::Draw(win::CDC* dc, int mode) {
    if (mode != 0 || !dc) return;
    // The paper in this page's place: each page of the set has its own origin.
    const CPoint o = InqViewOrigin();
    win::SetWindowOrgEx(dc->GetSafeHdc(), o.x, o.y, nullptr);
    DrawLayout(dc);
    RedrawAllPattern(dc, 0);
}

void CPage::RedrawAllPattern(win::CDC* dc, int mode) {
    if (!dc) return;
    if (mode == 0 || mode == 1) {
        const CPoint o = InqViewOrigin();
        win::SetWindowOrgEx(dc->GetSafeHdc(), o.x, o.y, nullptr);
    }
    Draw_JustMainBody(dc, mode);
    if (mode != 0) return;
    CFormDesigner* doc = CFormDesigner::Instance();
    const bool grid = doc && doc->InqPageSet()->IsViewGridLine();
    Draw_GridLine(dc, grid ? 0xC0C0C0 : 0xFFFFFF);
    for (ShapeList* list : {&m_back, &m_shapes, &m_front})
        for (CShape* s : *list) s->Draw(dc, 0);
    if (doc && doc->InqPageSet()->InqCurrentPage() == this)
        for (CShape* s : CReportController::InqSelectedPatternList()) s->Draw(dc, 0);
    for (CGroup* g : m_groups) g->Draw(dc, 0);
}

void CPage::Draw_JustMainBody(win::CDC* dc, int mode) {
    CFormDesigner* doc = CFormDesigner::Instance();
    if (!dc || !doc) return;
    const win::HDC h = dc->GetSafeHdc();
    if (mode == 0) {
        const int w = View(doc->InqPapeWidth()), ht = View(doc->InqPapeHeight());
        const int l = View(doc->InqMarginsLeft()), r = w - View(doc->InqMarginsRight());
        const int b = View(doc->InqMarginsBottom()), t = ht - View(doc->InqMarginsTop());
        win::HPEN pen = win::CreatePen(0, 0, 0xC0C0C0);
        win::HGDIOBJ old = win::SelectObject(h, pen);
        const auto mark = [h](int x, int y, int dx, int dy) {
            win::MoveToEx(h, x, y, nullptr);
            win::LineTo(h, x + dx, y);
            win::MoveToEx(h, x, y, nullptr);
            win::LineTo(h, x, y + dy);
        };
        mark(l, b, -30, -30);
        mark(r, b, 30, -30);
        mark(r, t, 30, 30);
        mark(l, t, -30, 30);
        win::SelectObject(h, old);
        win::DeleteObject(pen);
        // The outline only: the marks and the page drawn before stay.
        win::HGDIOBJ oldBrush = win::SelectObject(h, win::GetStockObject(win::NULL_BRUSH));
        DrawLayout(dc);
        win::SelectObject(h, oldBrush);
    }
    m_header.Draw(dc, mode);
    m_footer.Draw(dc, mode);
}

CSize CPage::Draw_GridLine(win::CDC* dc, COLORREF colour) {
    CFormDesigner* doc = CFormDesigner::Instance();
    if (!doc) return CSize(0, 0);
    const CSize g = doc->InqPageSet()->InqGridLineSize();
    const int ox = View(doc->InqMarginsLeft()), oy = View(doc->InqMarginsBottom());
    const int w = View(doc->InqPapeWidth()) - ox - View(doc->InqMarginsRight());
    const int h = View(doc->InqPapeHeight()) - oy - View(doc->InqMarginsTop());
    const win::HDC hdc = dc ? dc->GetSafeHdc() : nullptr;
    win::HPEN pen = hdc ? win::CreatePen(0, 0, colour) : nullptr;
    win::HGDIOBJ old = hdc ? win::SelectObject(hdc, pen) : nullptr;
    CSize count(0, 0);
    if (g.cx >= 1 && h >= 0) {
        for (int x = 0; x <= w; x += g.cx) {
            if (hdc) {
                win::MoveToEx(hdc, ox + x, oy, nullptr);
                win::LineTo(hdc, ox + x, oy + h);
            }
            ++count.cx;
        }
    }
    if (g.cy >= 1 && w >= 0) {
        for (int y = h; y >= 0; y -= g.cy) {
            if (hdc) {
                win::MoveToEx(hdc, ox, oy + y, nullptr);
                win::LineTo(hdc, ox + w, oy + y);
            }
            ++count.cy;
        }
    }
    if (hdc) {
        win::SelectObject(hdc, old);
        win::DeleteObject(pen);
    }
    return count;
}

void CPage::DrawLayout(win::CDC* dc) {
    CFormDesigner* doc = CFormDesigner::Instance();
    if (!dc || !doc) return;
    win::Rectangle(dc->GetSafeHdc(), 0, 0, View(doc->InqPapeWidth()), View(doc->InqPapeHeight()));
}

void CPage::ProcessAllCtrlBeforePrint(win::CDC* dc, int) {
    win::SIZE ext{0, 0};
    if (dc) win::GetWindowExtEx(dc->GetSafeHdc(), &ext);
    for (ShapeList* list : {&m_back, &m_shapes, &m_front})
        for (CShape* s : *list) s->AdjustSizeForPrint(CSize(ext));
}

void CPage::CoordConvert_PrintToView() {
    for (ShapeList* list : {&m_back, &m_shapes, &m_front})
        for (CShape* s : *list) CFDDrawTool::CordConvert_PrintToView(*s);
    for (CGroup* g : m_groups) CFDDrawTool::CordConvert_PrintToView(*g);
}

CGroup* CPage::AddGroupPattern() {
    auto& selection = CReportController::InqSelectedPatternList();
    m_dirty = 1;
    CGroup* keep = nullptr;
    for (CShape* s : selection)
        if (s->InqType() == kShapeGroup) {
            auto* g = static_cast<CGroup*>(s);
            if (!keep || g->InqGroupIndex() < keep->InqGroupIndex()) keep = g;
        }
    if (!keep) {
        auto* g = new CGroup(static_cast<int>(m_groups.size()));
        m_groups.push_back(g);
        return g;
    }
    // Groups in the selection merge into the one of the smallest index.
    ShapeList loose;
    std::vector<CGroup*> merged;
    for (CShape* s : selection) {
        if (s->InqType() != kShapeGroup)
            loose.push_back(s);
        else if (s != keep)
            merged.push_back(static_cast<CGroup*>(s));
    }
    for (CGroup* g : merged) {
        RemoveGroupFromList(g->InqGroupIndex());
        keep->FetchShapeList(*g);
        g->Release();
    }
    for (CShape* s : loose) {
        s->SetState(0);
        keep->AddMember(s);
    }
    keep->SetGroupIndex(keep->InqGroupIndex());
    keep->ResetRect();
    selection.clear();
    keep->SetState(1);
    selection.push_back(keep);
    return keep;
}

int CPage::DeleteGroupByID(int index) {
    if (index < 0 || index >= static_cast<int>(m_groups.size())) return 0;
    CGroup* g = m_groups[index];
    for (ShapeList* list : {&m_back, &m_shapes, &m_front}) {
        for (auto it = list->begin(); it != list->end();) {
            if ((*it)->GetGroupID() == index) {
                CCtrlIDMgr::Free((*it)->InqCtrlID());
                (*it)->Release();
                it = list->erase(it);
            } else {
                ++it;
            }
        }
    }
    g->InqMembers().clear();
    RemoveGroupFromList(index);
    CCtrlIDMgr::Free(g->InqCtrlID());
    g->Release();
    m_dirty = 1;
    return 1;
}

void CPage::PasteGroup(CGroup* g) {
    if (!g) return;
    g->SetGroupIndex(static_cast<int>(m_groups.size()));
    for (CShape* s : g->InqMembers()) {
        MoveByPasteAnchor(*s);
        s->SetGroupID(g->InqGroupIndex());
        m_shapes.push_back(s);
    }
    m_groups.push_back(g);
    m_dirty = 1;
}

void CPage::AddGroupToGroupListTail(CGroup* g) {
    if (!g) return;
    g->SetGroupIndex(static_cast<int>(m_groups.size()));
    m_groups.push_back(g);
}

void CPage::CollectShapeToGroup() {
    for (ShapeList* list : {&m_front, &m_shapes, &m_back}) {
        for (CShape* s : *list) {
            const int id = s->GetGroupID();
            if (id < 0) continue;
            if (id < static_cast<int>(m_groups.size()))
                m_groups[id]->AddMember(s);
            else
                s->SetGroupID(-1);
        }
    }
}

void CPage::Renumber() {
    for (std::size_t i = 0; i < m_groups.size(); ++i) m_groups[i]->SetGroupIndex(static_cast<int>(i));
}

void CPage::RemoveGroupFromList(int index) {
    if (index < 0 || index >= static_cast<int>(m_groups.size())) return;
    m_groups.erase(m_groups.begin() + index);
    Renumber();
}

int CPage::UnGroupByID(int index) {
    if (index < 0 || index >= static_cast<int>(m_groups.size())) return 0;
    CGroup* g = m_groups[index];
    auto& selection = CReportController::InqSelectedPatternList();
    selection.erase(std::remove(selection.begin(), selection.end(), g), selection.end());
    for (CShape* s : g->InqMembers()) s->SetGroupID(-1);
    g->InqMembers().clear();
    RemoveGroupFromList(index);
    g->Release();
    m_dirty = 1;
    return 1;
}

void CPage::SelectAll() {
    auto& selection = CReportController::InqSelectedPatternList();
    for (CShape* s : selection) s->SetState(0);
    selection.clear();
    for (ShapeList* list : {&m_back, &m_shapes, &m_front})
        for (CShape* s : *list)
            if (s->GetGroupID() < 0) {
                s->SetState(1);
                selection.push_back(s);
            }
    for (CGroup* g : m_groups) {
        g->SetState(1);
        selection.push_back(g);
    }
}

}  // namespace fdb
