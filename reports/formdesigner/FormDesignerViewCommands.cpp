// The design view's menu, tool bar and key commands.
#include <algorithm>
#include <filesystem>

#include "platform/core/Paths.h"
#include "platform/win/AfxCommonDialogs.h"
#include "platform/win/Help.h"
#include "platform/win/System.h"
#include "reports/formdesigner/FormDesignerApp.h"
#include "reports/formdesigner/FormDesignerView.h"
#include "reports/formdesigner/MainFrm.h"
#include "reports/formdesigner/PropertyDialogs.h"
#include "reports/formdesigner/Resource.h"
#include "reports/formdesigner/SetupDialogs.h"
#include "reports/formdesigner/Strings.h"
#include "reports/formdesignerbase/CtrlIDMgr.h"
#include "reports/formdesignerbase/FDCmdExecuter.h"
#include "reports/formdesignerbase/FDConfigIOTool.h"
#include "reports/formdesignerbase/FDCtrlFactory.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Group.h"
#include "reports/formdesignerbase/LayeroutTool.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/PageSet.h"
#include "reports/formdesignerbase/PictureControl.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"
#include "reports/formdesignerbase/Rectangle.h"
#include "reports/formdesignerbase/ReportController.h"
#include "reports/formdesignerbase/TableControl.h"
#include "reports/formdesignerbase/TextLabel.h"
#include "reports/formdesignerbase/ZentrovaDataControl.h"

namespace fdes {
using namespace win;
using fdb::CShape;

namespace {
// This is the engine's own list, handed out by reference, so clearing or assigning it here changes
// what the engine's commands act on.
auto& Selection() { return fdb::CReportController::InqSelectedPatternList(); }
fdb::CFormDesigner* Doc() { return fdb::CFormDesigner::Instance(); }
const char kFilter[] = "FormDesigner File (*.rep)|*.rep||";

// A copy the designer made for good: its ids go back, a group's members too.
void Discard(CShape* s) {
    // A null shape is passed over. A group gives back its members' ids first, then its own, and
    // goes through Release(0); another shape gives back one id and goes through Release(). The ids
    // are read before the release because the shape may be gone after it.
    if (!s) return;
    if (s->InqType() == fdb::kShapeGroup) {
        auto* g = static_cast<fdb::CGroup*>(s);
        for (CShape* m : g->InqMembers()) fdb::CCtrlIDMgr::Free(m->InqCtrlID());
        fdb::CCtrlIDMgr::Free(g->InqCtrlID());
        g->Release(0);
        return;
    }
    fdb::CCtrlIDMgr::Free(s->InqCtrlID());
    s->Release();
}

// A copy of a shape, a group with copies of its members.
CShape* DeepCopy(const CShape* s) {
    // The caller owns the copy and must pass it to Discard or hand it to a page or record. The
    // members are copied one at a time, so a group of three controls takes four Create calls.
    fdb::CFDCtrlFactory factory;
    CShape* c = factory.Create(s);
    if (c && s->InqType() == fdb::kShapeGroup) {
        auto* g = static_cast<fdb::CGroup*>(c);
        for (CShape* m : const_cast<fdb::CGroup*>(static_cast<const fdb::CGroup*>(s))->InqMembers())
            g->InqMembers().push_back(factory.Create(m));
    }
    return c;
}

// This relies on the engine numbering its creation commands in one unbroken run from line to
// picture. A creation type placed outside that run would get no undo, and its kept copy would not
// be released.
bool IsCreation(int type) { return type >= fdb::kCmdCreateLine && type <= fdb::kCmdCreatePicture; }

// Which records own their shapes: cut records on the undo stack keep copies
// of what was cut; creation records waiting for Redo keep a copy of the
// control that Undo took away.
void DropRecord(fdb::_FD_CMD* r, bool redo) {
    if (!r) return;
    // The other two pairings must not be discarded: a creation waiting for Undo and a cut waiting
    // for Redo both point at controls that are on the page, and releasing those would leave the
    // page with dead pointers.
    if ((!redo && r->type == fdb::kCmdCut) || (redo && IsCreation(r->type)))
        for (CShape* s : r->shapes) Discard(s);
    r->shapes.clear();
    delete r;
}

// The result -1 marks a command that draws nothing; OnDrawKind and OnUpdateDrawKind both test for
// it.
int KindOf(UINT id) {
    switch (id) {
        case ID_DRAW_LINE: return fdb::kShapeLine;
        case ID_DRAW_RECTANGLE: return fdb::kShapeRectangle;
        case ID_DRAW_TEXT: return fdb::kShapeTextLabel;
        case ID_DRAW_BMP: return fdb::kShapeBitmap;
        case ID_DRAW_DATA: return fdb::kShapeData;
        case ID_DRAW_TABLE: return fdb::kShapeTable;
        case ID_DRAW_PICTURE: return fdb::kShapePicture;
        default: return -1;
    }
}
}  // namespace

// The history helpers of the view use the same ownership rule.
void CFormDesignerView::Record(fdb::_FD_CMD* cmd) {
    // A new command starts a new branch of history, so undone records can no longer be repeated.
    // OnEditRedo moves its remaining records out of m_redo before it gets here, which is how they
    // survive.
    for (fdb::_FD_CMD* r : m_redo) DropRecord(r, true);
    m_redo.clear();
    // m_undoOrder mirrors the queue so that the oldest record can be reached here. With kDepth
    // records waiting, the next Push drops the front one, and the mirror must lose the same entry
    // or the two would drift apart.
    if (m_undoOrder.size() >= fdb::CFDCmdQueue::kDepth) {
        // The queue deletes its oldest record when full; what it owns goes first.
        fdb::_FD_CMD* oldest = m_undoOrder.front();
        // DropRecord would not do here: it also deletes the record, which the queue is about to
        // delete itself.
        if (oldest->type == fdb::kCmdCut)
            for (CShape* s : oldest->shapes) Discard(s);
        oldest->shapes.clear();
        m_undoOrder.erase(m_undoOrder.begin());
    }
    fdb::CFDCmdQueue::Instance()->Push(cmd);
    m_undoOrder.push_back(cmd);
}

// Popping takes each record off the queue, so it is deleted once. The mirror holds the same
// pointers and is merely emptied. Only shapes that the records own are released, so the page's
// controls are not touched.
void CFormDesignerView::ClearHistory() {
    fdb::CFDCmdQueue* queue = fdb::CFDCmdQueue::Instance();
    while (fdb::_FD_CMD* r = queue->Pop()) DropRecord(r, false);
    m_undoOrder.clear();
    for (fdb::_FD_CMD* r : m_redo) DropRecord(r, true);
    m_redo.clear();
}

void CFormDesignerView::Execute(int type) {
    // The command lives on the stack for this one call and carries nothing but its type; no shapes
    // are passed in. It is separate from the heap records that Record keeps for Undo.
    fdb::_FD_CMD cmd;
    cmd.type = type;
    fdb::CFDCmdExecuter executer;
    executer.Execute(&cmd);
}

// ---------------------------------------------------------------- files
void CFormDesignerView::OnFileNew() {
    CChooseReportTypeDlg dlg(this);
    if (dlg.DoModal() != IDOK) return;
    // Selection, hovered control and history all hold pointers to controls of the report that was
    // open, so they are dropped before the new layout is drawn. Cancelling the dialog leaves
    // everything as it was.
    Selection().clear();
    HoveredControl() = nullptr;
    ClearHistory();
    Relayout();
    Invalidate();
}

void CFormDesignerView::OnFileOpen() {
    CFileDialog dlg(TRUE, "rep", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kFilter, this);
    const std::string folder = FileSystemTool::CFileSystemTool::GetDesignerDir();
    // The dialog structure stores just the pointer, so the folder string must stay alive until
    // DoModal returns.
    dlg.m_ofn.lpstrInitialDir = folder.c_str();
    if (dlg.DoModal() != IDOK) return;
    const std::string path = dlg.GetPathName().GetString();
    // The question comes after a file has been chosen, so cancelling the file dialog costs the
    // user nothing. The save must run before the page set is reset, while the old contents are
    // still there.
    if (Pages()->IsDirty() && AfxMessageBox(IDS_SAVE_CURRENT, MB_YESNO) == IDYES) OnFileSave();
    Pages()->ResetPageSet();
    Selection().clear();
    HoveredControl() = nullptr;
    ClearHistory();
    if (!Doc()->LoadFromFile(path.c_str())) {
        AfxMessageBox(IDS_OPEN_FAILED, MB_OK);
        Relayout();
        Invalidate();
        return;
    }
    // The loaded coordinates are in print units, while the view draws and edits in its own. The
    // conversion has to come before the grid alignment, which works on the page set as the view
    // uses it.
    Pages()->CoordConvert_PrintToView();
    fdb::CLayeroutToolEx::AlignGridLine_Page(Pages());
    // The dirty mark is cleared last, so that nothing done while converting and aligning counts as
    // an edit by the user.
    Pages()->ResetDirty();
    CFormDesignerApp::TemplatePath() = path;
    // The flags depend on the report type, which is known only after the load; they decide whether
    // picture, table and data controls can be drawn.
    if (CMainFrame* f = Frame()) f->SetSupportFlags(fdb::CProductAttrMgr::Instance()->GetReportAttr(Doc()->InqReportType()));
    NameReport(path);
    Relayout();
    Invalidate();
}

void CFormDesignerView::OnFileSaveAs() {
    // The dialog proposes the current file's name without its folder, or default.rep for a report
    // that has no file yet.
    std::string name = FileSystemTool::CFileSystemTool::GetFileNameByPath(CFormDesignerApp::TemplatePath());
    if (name.empty()) name = "default.rep";
    CFileDialog dlg(FALSE, "rep", name.c_str(), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, kFilter, this);
    const std::string folder = FileSystemTool::CFileSystemTool::GetDesignerDir();
    dlg.m_ofn.lpstrInitialDir = folder.c_str();
    dlg.m_ofn.lpstrTitle = "Save As---FormDesigner File";
    if (dlg.DoModal() != IDOK) return;
    const std::string path = dlg.GetPathName().GetString();
    // The template path and title follow the new file only when the save succeeded; after a
    // failure the report keeps its former name.
    if (Doc()->SaveToFile(path.c_str())) {
        CFormDesignerApp::TemplatePath() = path;
        NameReport(path);
    }
}

// The report's file names it: in the title bar, and in the name its print
// is given.
void CFormDesignerView::NameReport(const std::string& path) {
    // The stem drops folder and extension: a path ending in /monthly.rep gives the title
    // "monthly".
    if (CDocument* d = GetDocument()) d->SetTitle(std::filesystem::path(path).stem().string().c_str());
    CFormDesignerApp::SetMainTitle(CFormDesignerApp::ReportTypeName(Doc()->InqReportType()));
}

void CFormDesignerView::OnFileSave() {
    const std::string& path = CFormDesignerApp::TemplatePath();
    // The error code form of is_regular_file reports a bad path as false instead of throwing, and
    // false leads to Save As.
    std::error_code ec;
    // A report without a file name, or one whose file has gone from the disk, has nothing to
    // overwrite and goes to Save As. The path is mapped for this test, while SaveToFile gets it
    // unmapped.
    if (FileSystemTool::CFileSystemTool::GetFileNameByPath(path).empty() ||
        !std::filesystem::is_regular_file(plat::MapPath(path), ec)) {
        OnFileSaveAs();
        return;
    }
    if (MessageBox(path.c_str(), "Save File", MB_YESNO) == IDYES) Doc()->SaveToFile(path.c_str());
}

void CFormDesignerView::OnFilePageSetup() {
    CPrintSetupDlg dlg(this);
    if (dlg.DoModal() != IDOK) return;
    Relayout();
    Invalidate();
}

// ---------------------------------------------------------------- editing
void CFormDesignerView::OnEditCut() {
    // This is read before the command runs, because the cut may empty the selection. Without it an
    // empty cut would record whatever the clipboard held from before.
    const bool any = !Selection().empty();
    Execute(fdb::kCmdCut);
    if (any) {
        // The clipboard keeps its shapes; the undo record keeps copies.
        auto* cmd = new fdb::_FD_CMD;
        cmd->type = fdb::kCmdCut;
        // The copies are taken from the clipboard after the cut. The record needs its own, since a
        // later cut or copy can replace the clipboard's shapes while Undo still waits.
        for (CShape* s : fdb::CClipBoardMgr::Instance()->GetCtrs()) cmd->shapes.push_back(DeepCopy(s));
        Record(cmd);
    }
    // The hovered control may be among those just cut, and the next click would otherwise take a
    // control that has left the page.
    HoveredControl() = nullptr;
    Pane(3, "");
    Invalidate(FALSE);
}

void CFormDesignerView::OnEditCopy() { Execute(fdb::kCmdCopy); }

void CFormDesignerView::OnEditPaste() {
    Execute(fdb::kCmdPaste);
    Invalidate(FALSE);
}

void CFormDesignerView::OnEditDelete() {
    // Unlike a cut, this makes no undo record here; hover and size pane are reset for the same
    // reason as there.
    Execute(fdb::kCmdDelete);
    HoveredControl() = nullptr;
    Pane(3, "");
    Invalidate(FALSE);
}

void CFormDesignerView::OnEditUndo() {
    fdb::_FD_CMD* r = fdb::CFDCmdQueue::Instance()->Pop();
    if (!r) return;
    // The mirror's last entry is the record just popped; taking it off keeps both in step for the
    // depth test in Record.
    if (!m_undoOrder.empty()) m_undoOrder.pop_back();
    fdb::CPage* page = Current();
    auto& sel = Selection();
    if (page && r->type == fdb::kCmdCut) {
        // The cut controls come back at the end of the page's list.
        for (CShape* s : r->shapes) {
            if (s->InqType() == fdb::kShapeGroup) {
                auto* g = static_cast<fdb::CGroup*>(s);
                // The group goes into the page's list first, because its index is read right after
                // and written into each member. With the order reversed the members could carry a
                // stale index.
                page->AddGroupToGroupListTail(g);
                for (CShape* m : g->InqMembers()) {
                    m->SetGroupID(g->GetGroupIndex());
                    page->AddPatternToTail(m);
                }
            } else {
                page->AddPatternToTail(s);
            }
        }
        // Groups leave the record and single controls stay. Undoing the cut of one group and one
        // label thus leaves just the label for Redo; after the cut of a lone group nothing remains
        // and the record is deleted.
        r->shapes.erase(std::remove_if(r->shapes.begin(), r->shapes.end(),
                                       [](CShape* s) { return s->InqType() == fdb::kShapeGroup; }),
                        r->shapes.end());
        // Redo cuts these very controls again (they belong to the page now).
        if (!r->shapes.empty())
            m_redo.push_back(r);
        else
            delete r;
        RedrawPageSet();
        return;
    }
    // A control that joined a group since is no longer taken away alone.
    if (page && IsCreation(r->type) && !r->shapes.empty() && OnPage(r->shapes.front()) &&
        r->shapes.front()->GetGroupID() < 0) {
        CShape* s = r->shapes.front();
        // The copy is made while the original still exists, as the original is released below. It
        // becomes the record's own shape, which DropRecord releases if Redo is not used.
        CShape* keep = DeepCopy(s);
        page->RemoveControlList(&r->shapes);
        // Selection and hover must let go of the control before Discard releases it.
        sel.erase(std::remove(sel.begin(), sel.end(), s), sel.end());
        if (HoveredControl() == s) HoveredControl() = nullptr;
        Discard(s);
        r->shapes = {keep};
        m_redo.push_back(r);
        page->SetDirtyState();
        Pane(3, "");
        RedrawPageSet();
        return;
    }
    // Anything else (or a control no longer on the page) goes without effect.
    r->shapes.clear();
    delete r;
}

void CFormDesignerView::OnEditRedo() {
    if (m_redo.empty()) return;
    fdb::_FD_CMD* r = m_redo.back();
    m_redo.pop_back();
    // Suppose B and then A were drawn last and both undone in turn, A first: Redo takes B, the
    // others wait in rest while Record clears m_redo, and A is put back afterwards for the next
    // Redo.
    std::vector<fdb::_FD_CMD*> rest;
    rest.swap(m_redo);  // a repeated record is no new command: keep the others
    fdb::CPage* page = Current();
    auto& sel = Selection();
    if (page && r->type == fdb::kCmdCut) {
        // Controls may have left the page since the undo. If even one is missing, the cut is not
        // repeated and the record is dropped.
        const bool all = std::all_of(r->shapes.begin(), r->shapes.end(), [&](CShape* s) { return OnPage(s); });
        if (all) {
            for (CShape* s : sel) s->SetState(0);
            // OnEditCut works on the selection, so the record's controls become the selection
            // first, and the old one loses its state flags. The list is copied, not moved, and the
            // cut then makes a fresh record of its own.
            sel = r->shapes;
            for (CShape* s : sel) s->SetState(1);
            OnEditCut();
        }
        // The cut has dealt with the controls, so the old record goes without releasing them.
        r->shapes.clear();
        delete r;
    } else if (page && IsCreation(r->type) && !r->shapes.empty()) {
        CShape* s = r->shapes.front();
        // The kept copy becomes the live control and belongs to the page from here on. The same
        // record returns to the undo queue pointing at it, now without owning it.
        page->AddPatternToTail(s);
        for (CShape* o : sel) o->SetState(0);
        sel = {s};
        s->SetState(1);
        r->shapes = {s};
        Record(r);
    } else {
        // With no current page the kept copy has nowhere to go and is released with its record.
        DropRecord(r, true);
    }
    m_redo = std::move(rest);
    RedrawPageSet();
}

void CFormDesignerView::OnUpdateEditUndo(CCmdUI* ui) { ui->Enable(fdb::CFDCmdQueue::Instance()->InqStackTop() != nullptr); }
void CFormDesignerView::OnUpdateEditRedo(CCmdUI* ui) { ui->Enable(!m_redo.empty()); }

void CFormDesignerView::OnEditSelectAll() {
    if (fdb::CPage* page = Current()) page->SelectAll();
    RedrawPageSet();
}

void CFormDesignerView::OnEditFont() {
    // The dialog edits a local copy, so cancelling leaves the page set's default font alone.
    LOGFONT lf = Pages()->InqDefaultFont();
    if (ChooseReportFont(this, lf)) Pages()->SetDefaultFont(lf);
}

// ---------------------------------------------------------------- drawing commands
void CFormDesignerView::OnDrawKind(UINT id) {
    const int kind = KindOf(id);
    if (kind < 0) return;
    // The command only arms the view: it sets mode and kind, and the control itself comes from the
    // later mouse input.
    m_mode = kCreate;
    m_kind = kind;
}

void CFormDesignerView::OnUpdateDrawKind(CCmdUI* ui) {
    const int kind = KindOf(ui->m_nID);
    if (kind < 0) {
        ui->Enable(TRUE);
        return;
    }
    CMainFrame* f = Frame();
    BOOL enabled = TRUE;
    // Only picture, table and data controls depend on the report type; the other kinds stay
    // enabled, as does everything when there is no frame.
    if (f && kind == fdb::kShapePicture) enabled = f->PictureEnabled();
    if (f && kind == fdb::kShapeTable) enabled = f->TableEnabled();
    if (f && kind == fdb::kShapeData) enabled = f->DataEnabled();
    ui->Enable(enabled);
    // The layer draws radio marks as check marks.
    ui->SetCheck(m_mode != kSelect && m_kind == kind);
}

void CFormDesignerView::OnDrawFront() {
    fdb::CPage* page = Current();
    if (!page) return;
    for (CShape* s : Selection()) page->SetPatternToFront(s);
}

void CFormDesignerView::OnDrawBack() {
    fdb::CPage* page = Current();
    if (!page) return;
    for (CShape* s : Selection()) page->SetPatternToBack(s);
}

void CFormDesignerView::OnDrawRedraw() {
    fdb::CPage* page = Current();
    if (!page) return;
    PaintWhite(page->InqBackPatternList());
    PaintWhite(page->InqFrontPatternList());
    PaintWhite(page->InqPatternList());
    RedrawCurrentPage();
}

void CFormDesignerView::OnAlign(UINT id) {
    auto& sel = Selection();
    fdb::CPage* page = Current();
    if (sel.empty() || !page) return;
    // The controls are painted white where they stand before the tool moves them; afterwards their
    // old places would be unknown and the old images would remain.
    PaintWhite(sel);
    fdb::CLayeroutTool tool;
    switch (id) {
        case ID_ALIGN_LEFT: tool.AlignLeft(sel); break;
        case ID_ALIGN_RIGHT: tool.AlignRight(sel); break;
        case ID_ALIGN_TOP: tool.AlignTop(sel); break;
        case ID_ALIGN_BOTTOM: tool.AlignBottom(sel); break;
        default: break;
    }
    page->SetDirtyState();
    RedrawCurrentPage();
}

void CFormDesignerView::OnGroup() {
    fdb::CPage* page = Current();
    // A group needs at least two controls. AddGroupPattern takes no list, so it finds them through
    // the engine's selection.
    if (!page || Selection().size() < 2) return;
    PaintWhite(Selection());
    page->AddGroupPattern();
    RedrawCurrentPage();
}

void CFormDesignerView::OnUngroup() {
    fdb::CPage* page = Current();
    auto& sel = Selection();
    if (!page) return;
    // One call breaks up one group, the first found in the selection; other selected groups stay
    // whole but lose their selection.
    auto it = std::find_if(sel.begin(), sel.end(), [](CShape* s) { return s->InqType() == fdb::kShapeGroup; });
    if (it == sel.end()) return;
    // The index is read before the selection is emptied, as it is the key to both the selecting
    // and the ungrouping below. The range test guards the list access.
    const int index = static_cast<fdb::CGroup*>(*it)->GetGroupIndex();
    PaintWhite(sel);
    for (CShape* s : sel) s->SetState(0);
    sel.clear();
    if (index < 0 || index >= static_cast<int>(page->InqGroupList().size())) return;
    // The members are selected through the group object, so this must come before UnGroupByID
    // takes it apart. The freed controls end up selected.
    page->InqGroupList()[index]->SelectAllShape();
    page->UnGroupByID(index);
    RedrawCurrentPage();
}

void CFormDesignerView::OnViewGrid() {
    Pages()->SetViewGridLine(!Pages()->IsViewGridLine());
    RedrawPageSet();
}

void CFormDesignerView::OnUpdateViewGrid(CCmdUI* ui) { ui->SetCheck(Pages() && Pages()->IsViewGridLine()); }

void CFormDesignerView::OpenHeaderFooter(bool header) {
    CPageNumberDlg dlg(header, this);
    if (dlg.DoModal() == IDOK) Invalidate();
}
void CFormDesignerView::OnInsertHeader() { OpenHeaderFooter(true); }
void CFormDesignerView::OnInsertFooter() { OpenHeaderFooter(false); }

void CFormDesignerView::OnMoveStep() {
    // The dialog starts from the present step, and its value is taken over only on OK.
    CMoveSpeedSetDlg dlg(m_step, this);
    if (dlg.DoModal() == IDOK) m_step = dlg.m_step;
}

void CFormDesignerView::OnHelpHelp() {
    const std::string file = FileSystemTool::CFileSystemTool::GetCurAppDir() + "/FDDHelp.chm";
    HtmlHelp(m_hWnd, file.c_str(), 0, 0);
}

void CFormDesignerView::OnHelpManual() {
    const std::string file = FileSystemTool::CFileSystemTool::GetCurAppDir() + "/Manual/FDDManual.pdf";
    HtmlHelp(m_hWnd, file.c_str(), 0, 0);
}

// ---------------------------------------------------------------- property dialogs
void CFormDesignerView::OpenPropertyDialog(CShape* s) {
    if (!s) return;
    // The dialog gets the live control, not this copy. The copy keeps the old position and size,
    // so that the old image can be wiped after the control has changed.
    CShape* copy = DeepCopy(s);
    INT_PTR result = IDCANCEL;
    switch (s->InqType()) {
        case fdb::kShapeLine: result = CLinePropertyDlg(static_cast<fdb::CLine*>(s), this).DoModal(); break;
        case fdb::kShapeRectangle: result = CRectanglePropertyDlg(static_cast<fdb::CRectangle*>(s), this).DoModal(); break;
        case fdb::kShapeTextLabel: result = CTextLabelPropertyDlg(static_cast<fdb::CTextLabel*>(s), this).DoModal(); break;
        case fdb::kShapeData:
            result = CDataControlPropertyDlg(static_cast<fdb::CZentrovaDataControl*>(s), this).DoModal();
            break;
        case fdb::kShapeTable: result = CTableControlPropertyDlg(static_cast<fdb::CTableControl*>(s), this).DoModal(); break;
        case fdb::kShapePicture: CPictureCtrlPropertyDlg(static_cast<fdb::CPictureControl*>(s), this).DoModal(); break;
        default: break;  // bitmaps and groups have no dialog
    }
    if (result == IDOK) {
        if (fdb::CPage* page = Current()) {
            CDC* dc = fdb::CReportController::GetDC_WorkView();
            if (dc) {
                // White paint over the copy removes the former outline, for instance when a
                // rectangle has been made smaller. Without a device context this step is skipped,
                // but the page is still marked dirty and redrawn.
                page->PaintSpecifyCtrls(dc, copy, 0xFFFFFF);
                fdb::CReportController::ReleaseDC_WorkView(dc);
            }
            page->SetDirtyState();
            RedrawCurrentPage();
        }
    }
    // The copy was needed for repainting alone and is discarded after OK and Cancel alike, which
    // also returns its ids.
    Discard(copy);
}

}  // namespace fdes
