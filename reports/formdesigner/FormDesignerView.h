// The design view: every page of the report one below the other on a grey
// ground; mouse and keys become calls of the engine's drawing tool,
// selection changes and page switches; the menu commands work on the
// engine's document, its current page and the selection.
#pragma once

#include <string>
#include <vector>

#include "platform/win/Afx.h"

namespace fdb {
class CPage;
class CShape;
class CPageSet;
struct _FD_CMD;
}  // namespace fdb

namespace fdes {
class CMainFrame;

class CFormDesignerView : public win::CScrollView {
    DECLARE_DYNCREATE(CFormDesignerView)
public:
    enum Mode { kSelect = 100, kCreate = 101, kEdit = 102, kMove = 103 };
    CFormDesignerView();
    ~CFormDesignerView() override;

    void OnDraw(win::CDC* dc) override;
    void OnInitialUpdate() override;
    BOOL OnPreparePrinting(win::CPrintInfo* info) override;
    void OnBeginPrinting(win::CDC* dc, win::CPrintInfo* info) override;
    void OnPrint(win::CDC* dc, win::CPrintInfo* info) override;

    int InqMode() const { return m_mode; }
    int InqKind() const { return m_kind; }
    int InqKeyStep() const { return m_step; }
    void SetKeyStep(int step) { m_step = step; }
    int LeftGap() const { return m_leftGap; }
    int TopGap() const { return m_topGap; }
    win::CSize TotalSize() const { return win::CSize(m_totalW, m_totalH); }
    // Paper in view units.
    int PaperWidth() const;
    int PaperHeight() const;
    // The on-screen layout: gaps, scroll sizes, the page set's bounds.
    void Relayout();
    // The control's property dialog (a copy is edited as the Part's
    // designer does: the copy is painted white and the page redrawn).
    void OpenPropertyDialog(fdb::CShape* shape);
    // A point of the current page (view units) in client pixels, for
    // scripted input.
    win::CPoint PageToClient(win::CPoint p);
    win::CPoint ClientToPage(win::CPoint client);
    // Undo entries waiting and undone entries that Redo can repeat.
    std::size_t RedoCount() const { return m_redo.size(); }

    int OnCreate(win::LPCREATESTRUCT cs);
    void OnDestroy();
    BOOL OnEraseBkgnd(win::CDC*) { return TRUE; }
    void OnLButtonDown(UINT flags, win::CPoint point);
    void OnLButtonUp(UINT flags, win::CPoint point);
    void OnMouseMove(UINT flags, win::CPoint point);
    void OnLButtonDblClk(UINT flags, win::CPoint point);
    void OnContextMenu(win::CWnd* wnd, win::CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);

    // File
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void NameReport(const std::string& path);
    void OnFileSaveAs();
    void OnFilePageSetup();
    // Edit
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditDelete();
    void OnEditUndo();
    void OnEditRedo();
    void OnUpdateEditUndo(win::CCmdUI* ui);
    void OnUpdateEditRedo(win::CCmdUI* ui);
    void OnEditSelectAll();
    void OnEditFont();
    // Draw
    void OnDrawKind(UINT id);
    void OnUpdateDrawKind(win::CCmdUI* ui);
    void OnDrawFront();
    void OnDrawBack();
    void OnDrawRedraw();
    // Layout, groups, grid, header and footer, move step, help
    void OnAlign(UINT id);
    void OnGroup();
    void OnUngroup();
    void OnViewGrid();
    void OnUpdateViewGrid(win::CCmdUI* ui);
    void OnInsertHeader();
    void OnInsertFooter();
    void OnMoveStep();
    void OnHelpHelp();
    void OnHelpManual();
    DECLARE_MESSAGE_MAP()

private:
    CMainFrame* Frame() const;
    fdb::CPageSet* Pages() const;
    fdb::CPage* Current() const;
    void Pane(int pane, const std::string& text);
    std::string SizeText(const fdb::CShape* s) const;
    // Selection painted white, flags cleared, status pane 3 and the list emptied.
    void ClearSelection(fdb::CPage* page, int pageIndex);
    void PaintWhite(const std::vector<fdb::CShape*>& shapes);
    void RedrawCurrentPage();
    void RedrawPageSet();
    void SwitchPageUnder(win::CPoint viewPoint);
    win::CPoint ToViewFrame(win::CPoint client);
    win::CPoint HoldOnPaper(win::CPoint p) const;
    bool MoveAllowed(win::CPoint to) const;
    int RunTool(int message, void* data);
    void SetCursorCode(int code);
    void Execute(int type);
    // Undo records: creations and cuts go on the engine's queue; a new record
    // clears the redo list.
    void Record(fdb::_FD_CMD* cmd);
    void ClearHistory();
    bool OnPage(const fdb::CShape* s) const;
    void OpenHeaderFooter(bool header);

    int m_mode = kSelect;
    int m_kind = 0;
    int m_drag = 0;
    int m_lastEvent = 0;
    win::CPoint m_press{0, 0};
    win::CPoint m_lastDrag{0, 0};
    fdb::CShape* m_edited = nullptr;
    int m_step = 15;
    int m_leftGap = 50;
    int m_topGap = 50;
    int m_totalW = 0;
    int m_totalH = 0;
    win::HCURSOR m_cursors[7] = {};
    fdb::CPage* m_firstPage = nullptr;
    std::vector<fdb::_FD_CMD*> m_undoOrder;  // the queue's records, oldest first
    std::vector<fdb::_FD_CMD*> m_redo;
};

// The control under the mouse in select mode, taken by the next click.
fdb::CShape*& HoveredControl();

}  // namespace fdes
