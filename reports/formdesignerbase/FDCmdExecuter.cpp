/*
 * Carries out editing commands on the current page and the shared selection, and holds the
 * clipboard and the bounded command history. Execute picks a handler by command type; the handlers
 * change the page's lists, the selection and the shapes' states together. A cut moves the shapes
 * themselves to the clipboard, while copy and paste make new ones, so the clipboard and the page
 * own separate shapes. An id goes back to the pool when its shape is released for good. Execute
 * records nothing: pushing a command on the queue is left to the caller.
 */
#include "reports/formdesignerbase/FDCmdExecuter.h"

#include <algorithm>

#include "reports/formdesignerbase/BmpControl.h"
#include "reports/formdesignerbase/CtrlIDMgr.h"
#include "reports/formdesignerbase/FDCtrlFactory.h"
#include "reports/formdesignerbase/FDDrawTool.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Group.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/ReportController.h"
#include "reports/formdesignerbase/detail/Drawing.h"

namespace fdb {
namespace {
// While no source is set, bitmap creation falls back on detail::PickPictureFile.
CFDCmdExecuter::BitmapSource& Source() {
    static CFDCmdExecuter::BitmapSource source = nullptr;
    return source;
}
CPage* Current() {
    CFormDesigner* doc = CFormDesigner::Instance();
    return doc ? doc->InqPageSet()->InqCurrentPage() : nullptr;
}
// The shape's two corners (a line's end points).
void Corners(const CShape& s, CPoint& p, CPoint& q) {
    if (s.InqType() == kShapeLine) {
        p = static_cast<const CLine&>(s).InqStartPt();
        q = static_cast<const CLine&>(s).InqEndPt();
    } else {
        const CRect r = s.InqRect();
        p = CPoint(r.left, r.top);
        q = CPoint(r.right, r.bottom);
    }
}
void NewAnchor(CShape& s) {
    CPoint p, q;
    Corners(s, p, q);
    PasteAnchor* a = PasteAnchor::Create(p, q);
    s.SetPasteAnchor(a);
    PasteAnchor::ReleaseRef(a);  // the shape holds the one reference
}
// Only takes the shape off the page's list; it stays alive, and the caller still has to hand it on
// or release it.
void TakeOut(CPage& page, CShape* s) {
    const ShapeList one{s};
    page.RemoveControlList(&one);
}
// The states are reset while the list still names the shapes; clearing it first would leave them
// marked as selected.
void ClearSelection() {
    auto& sel = CReportController::InqSelectedPatternList();
    for (CShape* s : sel) s->SetState(0);
    sel.clear();
}
// Gives back the ids of a shape and, for a group, of its members. Each id is read before Release,
// since the shape may be gone afterwards, and the member list is emptied so the group no longer
// points at released members.
void ReleaseForGood(CShape* s) {
    if (s->InqType() == kShapeGroup) {
        auto* g = static_cast<CGroup*>(s);
        for (CShape* m : g->InqMembers()) {
            CCtrlIDMgr::Free(m->InqCtrlID());
            m->Release();
        }
        g->InqMembers().clear();
    }
    CCtrlIDMgr::Free(s->InqCtrlID());
    s->Release();
}
}  // namespace

void CFDCmdExecuter::SetBitmapSource(BitmapSource source) { Source() = source; }

void MoveByPasteAnchor(CShape& s) {
    PasteAnchor* a = s.InqPasteAnchor();
    if (!a) return;
    CFormDesigner* doc = CFormDesigner::Instance();
    // The paper width is in inches, 8.5 when there is no document; times 100 it is converted to
    // the view units the anchor uses.
    const int w = CFDDrawTool::CordConvert_PrintToView(static_cast<int>((doc ? doc->InqPapeWidth() : 8.5f) * 100));
    // Down means a smaller y here. The anchor steps only if both directions have room, and y >= 16
    // keeps it at 1 or more; otherwise it stays put and the shape is still moved to it.
    if (a->x + 15 < w && a->y >= 16) {
        a->x += 15;
        a->y -= 15;
    }
    CPoint p, q;
    Corners(s, p, q);
    // The anchor is matched with the largest x and smallest y of the corners. A shape with corners
    // (100, 500) and (200, 400) and an anchor stepped to (215, 385) moves by 15 and -15.
    const int dx = a->x - std::max(p.x, q.x), dy = a->y - std::min(p.y, q.y);
    if (s.InqType() == kShapeGroup) {
        // Only the frame: the members follow their own anchors.
        CRect r = s.InqRect();
        r.OffsetRect(dx, dy);
        s.SetRect(r);
    } else {
        MoveShapeBy(s, dx, dy);
    }
}

int CFDCmdExecuter::Execute(_FD_CMD* cmd) {
    if (!cmd) return 0;
    switch (cmd->type) {
        case kCmdCut: return Execute_Cut(cmd);
        case kCmdCopy: return Execute_Copy(cmd);
        case kCmdPaste: return Execute_Paster(cmd);
        case kCmdDelete: return Execute_Del(cmd);
        case kCmdMove: return Execute_Move(cmd);
        default: break;
    }
    // Create and edit commands are recognised by range, so a type between the two ends counts even
    // without a name of its own.
    if (cmd->type >= kCmdCreateLine && cmd->type <= kCmdCreatePicture) return Execute_Create(cmd);
    if (cmd->type >= kCmdEditLine && cmd->type <= kCmdEditPicture) return Execute_Edit(cmd);
    return 0;
}

int CFDCmdExecuter::Execute_Create(_FD_CMD* cmd) {
    CPage* page = Current();
    if (!page) return 0;
    // The order must follow the create command numbers: kCmdCreateBitmap is 104, and 104 - 100
    // picks index 4, kShapeBitmap. A new create command needs its kind at the matching place.
    static const int kinds[] = {kShapeLine, kShapeRectangle, kShapeTextLabel, kShapeData,
                                kShapeBitmap, kShapeTable, kShapePicture};
    const int kind = kinds[cmd->type - kCmdCreateLine];
    std::vector<unsigned char> dib;
    if (kind == kShapeBitmap) {
        // The picture is fetched and checked before the shape is made, so a cancelled or malformed
        // one returns 0 with page and selection unchanged.
        const bool picked = Source() ? Source()(dib) : detail::PickPictureFile(dib);
        if (!picked || !CBmpControl::CheckPackedDib(dib)) return 0;
    }
    CFDCtrlFactory factory;
    CShape* s = factory.Create(kind);
    const CPoint a(cmd->x1, cmd->y1), b(cmd->x2, cmd->y2);
    if (kind == kShapeLine)
        static_cast<CLine*>(s)->SetPt(a, b);
    else
        s->SetRect(a, b);
    if (kind == kShapeBitmap) static_cast<CBmpControl*>(s)->SetPackedDib(std::move(dib));
    page->AddPatternToTail(s);
    ClearSelection();
    s->SetState(1);
    CReportController::InqSelectedPatternList().push_back(s);
    // Tells the caller which shape was made; a record passed in with other shapes loses them here.
    cmd->shapes = {s};
    return 1;
}

// Changes only the first shape of the record, to absolute coordinates rather than by an offset.
// Both the command and the shape must be of the line kind before the cast to CLine; otherwise the
// points set a rectangle.
int CFDCmdExecuter::Execute_Edit(_FD_CMD* cmd) {
    if (cmd->shapes.empty() || !cmd->shapes.front()) return 0;
    CShape* s = cmd->shapes.front();
    const CPoint a(cmd->x1, cmd->y1), b(cmd->x2, cmd->y2);
    if (cmd->type == kCmdEditLine && s->InqType() == kShapeLine)
        static_cast<CLine*>(s)->SetPt(a, b);
    else
        s->SetRect(a, b);
    s->SetState(1);
    if (CPage* page = Current()) page->SetDirtyState();
    return 1;
}

// Moves what is selected now, not the shapes named in the record. A zero move succeeds without
// marking the page as changed.
int CFDCmdExecuter::Execute_Move(_FD_CMD* cmd) {
    if (cmd->dx == 0 && cmd->dy == 0) return 1;
    for (CShape* s : CReportController::InqSelectedPatternList()) MoveShapeBy(*s, cmd->dx, cmd->dy);
    if (CPage* page = Current()) page->SetDirtyState();
    return 1;
}

int CFDCmdExecuter::Execute_Del(_FD_CMD*) {
    auto& sel = CReportController::InqSelectedPatternList();
    CPage* page = Current();
    if (sel.empty() || !page) return 1;
    // Out of the page lists first, then released, so no list holds a freed shape.
    const ShapeList chosen = sel;
    sel.clear();
    // Groups are deleted by the page through their index, while loose shapes are released here, so
    // the selection is split first.
    std::vector<int> groups;
    ShapeList loose;
    for (CShape* s : chosen) {
        if (s->InqType() == kShapeGroup)
            groups.push_back(static_cast<CGroup*>(s)->InqGroupIndex());
        else
            loose.push_back(s);
    }
    page->RemoveControlList(&loose);
    for (CShape* s : loose) {
        CCtrlIDMgr::Free(s->InqCtrlID());
        s->Release();
    }
    std::sort(groups.rbegin(), groups.rend());  // later groups first keeps the indices valid
    for (int g : groups) page->DeleteGroupByID(g);
    page->SetDirtyState();
    return 1;
}

// Moves the selected shapes to the clipboard without copying them. Their ids stay in use, because
// the shapes live on; the clipboard frees them when it lets the shapes go.
int CFDCmdExecuter::Execute_Cut(_FD_CMD*) {
    CPage* page = Current();
    auto& sel = CReportController::InqSelectedPatternList();
    if (!page || sel.empty()) return 1;
    const ShapeList chosen = sel;
    for (CShape* s : chosen) {
        if (s->InqType() != kShapeGroup) continue;
        auto* g = static_cast<CGroup*>(s);
        // Members leave the page one by one along with their group, each with an anchor of its own
        // for a later paste.
        for (CShape* m : g->InqMembers()) {
            NewAnchor(*m);
            TakeOut(*page, m);
        }
        page->RemoveGroupFromList(g->InqGroupIndex());
    }
    for (CShape* s : chosen) {
        NewAnchor(*s);
        TakeOut(*page, s);
        s->SetState(0);
    }
    // The selection is emptied before the clipboard takes over, so it doesn't keep pointers to
    // shapes the clipboard may later release.
    sel.clear();
    CClipBoardMgr::Instance()->SetCtrls(chosen);
    page->SetDirtyState();
    return 1;
}

// The originals stay on the page and selected; the clipboard gets new shapes with state 0. Group
// members are copied here one by one, since the new group has to hold its own.
int CFDCmdExecuter::Execute_Copy(_FD_CMD*) {
    auto& sel = CReportController::InqSelectedPatternList();
    if (sel.empty()) return 1;
    CFDCtrlFactory factory;
    ShapeList copies;
    for (CShape* s : sel) {
        CShape* c = factory.Create(s);
        if (!c) continue;
        if (s->InqType() == kShapeGroup) {
            auto* g = static_cast<CGroup*>(c);
            for (CShape* m : static_cast<CGroup*>(s)->InqMembers()) {
                CShape* mc = factory.Create(m);
                NewAnchor(*mc);
                g->InqMembers().push_back(mc);
            }
        }
        NewAnchor(*c);
        c->SetState(0);
        copies.push_back(c);
    }
    CClipBoardMgr::Instance()->SetCtrls(copies);
    return 1;
}

// Places new copies, so the clipboard keeps its shapes and the same content can be pasted again.
// The pasted shapes replace the selection. With no page it returns 1 and does nothing.
int CFDCmdExecuter::Execute_Paster(_FD_CMD*) {
    CPage* page = Current();
    if (!page) return 1;
    ClearSelection();
    CFDCtrlFactory factory;
    auto& sel = CReportController::InqSelectedPatternList();
    for (CShape* src : CClipBoardMgr::Instance()->GetCtrs()) {
        CShape* c = factory.Create(src);
        if (!c) continue;
        if (src->InqType() == kShapeGroup) {
            auto* g = static_cast<CGroup*>(c);
            for (CShape* m : static_cast<CGroup*>(src)->InqMembers()) g->InqMembers().push_back(factory.Create(m));
            MoveByPasteAnchor(*g);
            page->PasteGroup(g);
        } else {
            MoveByPasteAnchor(*c);
            page->AddPatternToTail(c);
        }
        c->SetState(1);
        sel.push_back(c);
    }
    return 1;
}

namespace {
CClipBoardMgr*& Clip() {
    static CClipBoardMgr* clip = nullptr;
    return clip;
}
CFDCmdQueue*& Queue() {
    static CFDCmdQueue* queue = nullptr;
    return queue;
}
}  // namespace

// Made on first use; after Release the next call makes a new, empty clipboard, so callers
// shouldn't keep the pointer across a Release.
CClipBoardMgr* CClipBoardMgr::Instance() {
    if (!Clip()) Clip() = new CClipBoardMgr;
    return Clip();
}
void CClipBoardMgr::Release() {
    delete Clip();
    Clip() = nullptr;
}
CClipBoardMgr::~CClipBoardMgr() { AutoTearOff(); }
void CClipBoardMgr::AutoTearOff() {
    for (CShape* s : m_shapes) ReleaseForGood(s);
    m_shapes.clear();
}
// The list passed in must not be the one GetCtrs returns, because AutoTearOff empties that before
// the assignment. From here on the clipboard owns the shapes.
void CClipBoardMgr::SetCtrls(const std::vector<CShape*>& shapes) {
    AutoTearOff();
    m_shapes = shapes;
}

CFDCmdQueue* CFDCmdQueue::Instance() {
    if (!Queue()) Queue() = new CFDCmdQueue;
    return Queue();
}
void CFDCmdQueue::Release() {
    delete Queue();
    Queue() = nullptr;
}
// Deletes the remaining records but not the shapes they name.
CFDCmdQueue::~CFDCmdQueue() {
    for (_FD_CMD* c : m_records) delete c;
}
int CFDCmdQueue::Push(_FD_CMD* cmd) {
    // With a depth of 10, the eleventh push drops the oldest record and keeps the other nine in
    // order.
    if (m_records.size() >= kDepth) {
        // The shapes a record names belong to a page or the clipboard: only
        // the record goes.
        delete m_records.front();
        m_records.erase(m_records.begin());
    }
    m_records.push_back(cmd);
    return 1;
}
// The caller owns the returned record and must delete it; null means the history is empty.
// InqStackTop leaves the record with the queue.
_FD_CMD* CFDCmdQueue::Pop() {
    if (m_records.empty()) return nullptr;
    _FD_CMD* c = m_records.back();
    m_records.pop_back();
    return c;
}
_FD_CMD* CFDCmdQueue::InqStackTop() { return m_records.empty() ? nullptr : m_records.back(); }

}  // namespace fdb
