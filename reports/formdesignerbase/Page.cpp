/*
 * Keeps the shapes of one report page in three lists, back, normal and front, and its groups in a
 * fourth. Grouped shapes stay in the page lists and point to their group by its index, so a
 * group's index has to equal its position in the group list; removing a group therefore renumbers
 * the rest. Several methods also work on the selection shared through CReportController, which
 * holds plain pointers to the same shapes.
 */
#include "reports/formdesignerbase/Page.h"

#include <algorithm>

#include "reports/formdesignerbase/CtrlIDMgr.h"
#include "reports/formdesignerbase/FDCmdExecuter.h"
#include "reports/formdesignerbase/FDDrawTool.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Group.h"
#include "reports/formdesignerbase/PageSet.h"
#include "reports/formdesignerbase/ReportController.h"

namespace fdb {
namespace {
// Unlinks s without releasing it and tells whether it was there. Chained with ||, the calls stop
// at the first list that held the shape.
bool Take(ShapeList& list, CShape* s) {
    auto it = std::find(list.begin(), list.end(), s);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}
// Fractions of a hundredth are cut off before conversion: 8.125 becomes 812.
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

// Moves the shape between lists, so it stays in one of them. A shape that is not on this page is
// ignored.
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

// Null clears the page for good: ids are freed, and shapes and groups released. With a list, the
// shapes are merely unlinked; they stay alive with their ids, and the caller has to look after
// them.
void CPage::RemoveControlList(const ShapeList* shapes) {
    if (!shapes) {
        auto& selection = CReportController::InqSelectedPatternList();
        for (ShapeList* list : {&m_back, &m_shapes, &m_front}) {
            for (CShape* s : *list) {
                // Taken out of the shared selection before the release, which would otherwise
                // leave a dangling pointer there.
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

// Searches the front list first and the back list last. Groups come after the shapes, so a hit on
// a member returns the member and not its group.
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

// With index 0, top 50, left 30 and a paper height of 1100 in view units the result is (-30,1150);
// index 1 gives (-30,2300).
CPoint CPage::InqViewOrigin() const {
    CFormDesigner* doc = CFormDesigner::Instance();
    CPageSet* set = doc ? doc->InqPageSet() : nullptr;
    const int top = set ? set->InqTopLen() : 0, left = set ? set->InqLeftLen() : 0;
    const int height = doc ? View(doc->InqPapeHeight()) : 0;
    return CPoint(-left, (top + height) * (m_index + 1));
}

void CPage::CoordConvert_PrintToView() {
    for (ShapeList* list : {&m_back, &m_shapes, &m_front})
        for (CShape* s : *list) CFDDrawTool::CordConvert_PrintToView(*s);
    for (CGroup* g : m_groups) CFDDrawTool::CordConvert_PrintToView(*g);
}

// Without a group in the selection this adds an empty group and returns it; adding members is left
// to the caller. Otherwise the selected groups and loose shapes are merged into one existing
// group, which becomes the whole selection.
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
        // The index is read afresh for each group, because every removal renumbers. Merging 2 and
        // 3 into 1 removes index 2 first; the former 3 is then 2 as well.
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
            // Finds the members by their group id, so this must run before the renumbering below
            // gives the index to the next group.
            if ((*it)->GetGroupID() == index) {
                CCtrlIDMgr::Free((*it)->InqCtrlID());
                (*it)->Release();
                it = list->erase(it);
            } else {
                ++it;
            }
        }
    }
    // These shapes have just been released, so the group must not hold on to them when it is
    // released itself.
    g->InqMembers().clear();
    RemoveGroupFromList(index);
    CCtrlIDMgr::Free(g->InqCtrlID());
    g->Release();
    m_dirty = 1;
    return 1;
}

void CPage::PasteGroup(CGroup* g) {
    if (!g) return;
    // The next free position becomes the index, and it must be set before the members copy it as
    // their group id.
    g->SetGroupIndex(static_cast<int>(m_groups.size()));
    for (CShape* s : g->InqMembers()) {
        MoveByPasteAnchor(*s);
        s->SetGroupID(g->InqGroupIndex());
        m_shapes.push_back(s);
    }
    m_groups.push_back(g);
    m_dirty = 1;
}

// Unlike PasteGroup, this leaves the members and the dirty state alone.
void CPage::AddGroupToGroupListTail(CGroup* g) {
    if (!g) return;
    g->SetGroupIndex(static_cast<int>(m_groups.size()));
    m_groups.push_back(g);
}

// Rebuilds the groups' member lists from the ids stored in the shapes, so the groups must be in
// place already. With two groups, id 1 joins the second, while id 5 is reset to -1.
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
    // Cleared before the renumbering, or these shapes would seem to belong to the group that moves
    // up into this index. The shapes themselves stay on the page.
    for (CShape* s : g->InqMembers()) s->SetGroupID(-1);
    g->InqMembers().clear();
    RemoveGroupFromList(index);
    g->Release();
    m_dirty = 1;
    return 1;
}

// Grouped shapes are passed over and represented by their group, so a command on the selection
// does not meet them twice.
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

void CPage::SelectGroupByID(int index) {
    // Sets the state alone; the shared selection list is not changed.
    if (index >= 0 && index < static_cast<int>(m_groups.size())) m_groups[index]->SetState(1);
}

}  // namespace fdb
