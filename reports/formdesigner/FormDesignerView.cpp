/*
 * Shows the report's pages stacked on a grey desk, turns mouse and key input into work on their
 * shapes, and prints them. The report and the selection list belong to the engine, so the report
 * must exist before the view is created. A press in OnLButtonDown starts the armed tool, or picks
 * editing or moving; OnMouseMove feeds drags to that tool, and OnLButtonUp finishes it and returns
 * to kSelect. Two frames are in use: the whole view, where y goes below 0 down the stack, and the
 * current page, where y rises from the lower edge.
 */
#include "reports/formdesigner/FormDesignerView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/win/Help.h"
#include "platform/win/Print.h"
#include "platform/win/System.h"
#include "reports/formdesigner/FormDesignerApp.h"
#include "reports/formdesigner/MainFrm.h"
#include "reports/formdesigner/PropertyDialogs.h"
#include "reports/formdesigner/Resource.h"
#include "reports/formdesigner/SetupDialogs.h"
#include "reports/formdesigner/Strings.h"
#include "reports/formdesignerbase/CtrlIDMgr.h"
#include "reports/formdesignerbase/FDCmdExecuter.h"
#include "reports/formdesignerbase/FDConfigIOTool.h"
#include "reports/formdesignerbase/FDCtrlFactory.h"
#include "reports/formdesignerbase/FDDrawTool.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Group.h"
#include "reports/formdesignerbase/LayeroutTool.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/PageSet.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"
#include "reports/formdesignerbase/ReportController.h"
#include "reports/formdesignerbase/Shape.h"

namespace fdes {
using namespace win;
using fdb::CShape;

IMPLEMENT_DYNCREATE(CFormDesignerView, CScrollView)

BEGIN_MESSAGE_MAP(CFormDesignerView, CScrollView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
ON_WM_CONTEXTMENU()
ON_WM_KEYDOWN()
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
ON_COMMAND(ID_FILE_PAGE_SETUP, OnFilePageSetup)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
ON_COMMAND(ID_EDIT_CUT, OnEditCut)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_COMMAND(ID_EDIT_DELETE, OnEditDelete)
ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditRedo)
ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
ON_COMMAND(ID_EDIT_FONT, OnEditFont)
ON_COMMAND(ID_DRAW_FRONT, OnDrawFront)
ON_COMMAND(ID_DRAW_BACK, OnDrawBack)
ON_COMMAND(ID_DRAW_REDRAW, OnDrawRedraw)
ON_COMMAND_RANGE(ID_ALIGN_LEFT, ID_ALIGN_BOTTOM, OnAlign)
ON_COMMAND(ID_GROUP, OnGroup)
ON_COMMAND(ID_UNGROUP, OnUngroup)
ON_COMMAND(ID_VIEW_GRID, OnViewGrid)
ON_UPDATE_COMMAND_UI(ID_VIEW_GRID, OnUpdateViewGrid)
ON_COMMAND(ID_INSERT_HEADER, OnInsertHeader)
ON_COMMAND(ID_INSERT_FOOTER, OnInsertFooter)
ON_COMMAND(ID_MOVE_STEP, OnMoveStep)
ON_COMMAND(ID_HELP_HELP, OnHelpHelp)
ON_COMMAND(ID_HELP_MANUAL, OnHelpManual)
// Last: the specific commands inside the range match first.
ON_COMMAND_RANGE(ID_DRAW_RECTANGLE, ID_DRAW_TABLE, OnDrawKind)
ON_UPDATE_COMMAND_UI_RANGE(ID_DRAW_RECTANGLE, ID_DRAW_TABLE, OnUpdateDrawKind)
END_MESSAGE_MAP()

CShape*& HoveredControl() {
    // One shared pointer that owns nothing: OnMouseMove sets it, OnLButtonDown uses it up, and
    // deleting shapes clears it.
    static CShape* hovered = nullptr;
    return hovered;
}

namespace {
// This is the engine's own list and not a copy. Handlers change it in place, and it can hold
// groups as well as single shapes.
auto& Selection() { return fdb::CReportController::InqSelectedPatternList(); }
fdb::CFormDesigner* Doc() { return fdb::CFormDesigner::Instance(); }
// Inches become hundredths of an inch, the print unit, before the conversion: 8.5 gives 850. The
// cast drops any fraction.
int ToView(float inches) { return fdb::CFDDrawTool::CordConvert_PrintToView(static_cast<int>(inches * 100)); }

// The work view's DC for a block (the current page's origin); null without one.
struct PageDC {
    PageDC() : dc(fdb::CReportController::GetDC_WorkView()) {}
    // Gives the DC back on early returns too. Keep the object a plain local: a copied PageDC would
    // release the same DC twice.
    ~PageDC() {
        if (dc) fdb::CReportController::ReleaseDC_WorkView(dc);
    }
    CDC* dc;
};

}  // namespace

CFormDesignerView::CFormDesignerView() = default;
CFormDesignerView::~CFormDesignerView() { ClearHistory(); }

// Null when the parent frame is missing or of another type, so callers check it.
CMainFrame* CFormDesignerView::Frame() const { return dynamic_cast<CMainFrame*>(GetParentFrame()); }
fdb::CPageSet* CFormDesignerView::Pages() const { return Doc() ? Doc()->InqPageSet() : nullptr; }
fdb::CPage* CFormDesignerView::Current() const { return Pages() ? Pages()->InqCurrentPage() : nullptr; }
// Worked out afresh in view units on each call, so a changed paper size counts at once, while the
// gaps and scroll sizes wait for Relayout. Zero without a document.
int CFormDesignerView::PaperWidth() const { return Doc() ? ToView(Doc()->InqPapeWidth()) : 0; }
int CFormDesignerView::PaperHeight() const { return Doc() ? ToView(Doc()->InqPapeHeight()) : 0; }

void CFormDesignerView::Pane(int pane, const std::string& text) {
    if (CMainFrame* f = Frame()) f->SetPaneText(pane, text);
}

std::string CFormDesignerView::SizeText(const CShape* s) const {
    // A longer text is cut to fit the buffer. The LoadText temporaries live until the snprintf
    // call has finished.
    char text[128];
    std::snprintf(text, sizeof text, "%s=%d, %s=%d", LoadText(IDS_WIDTH).c_str(), s->GetWidth(),
                  LoadText(IDS_HEIGHT).c_str(), s->GetHeight());
    return text;
}

// ---------------------------------------------------------------- creation and layout
int CFormDesignerView::OnCreate(LPCREATESTRUCT cs) {
    if (CScrollView::OnCreate(cs) == -1) return -1;
    fdb::CPageSet* pages = Pages();
    // -1 makes the framework give up the window. The page set comes from the engine's document,
    // which the application creates before this view.
    if (!pages) return -1;
    pages->SetGridLineSize(CSize(15, 15));
    // The arrow keys start with a step of one grid cell.
    m_step = 15;
    // PageDC gets its DC through this registration; OnDestroy takes it back.
    fdb::CReportController::SetWorkView(this);
    const UINT cursors[7] = {0, IDC_CURSOR_DRAW, IDC_CURSOR_170, IDC_CURSOR_169, IDC_CURSOR_MOVE, IDC_CURSOR_172,
                             IDC_CURSOR_173};
    // The slots are the codes SetCursorCode takes: 0 is the system arrow, 1 to 6 come from the
    // table, whose first entry is only a filler.
    m_cursors[0] = ::win::LoadCursor(nullptr, IDC_ARROW);
    for (int i = 1; i < 7; ++i) m_cursors[i] = ::win::LoadCursor(nullptr, MAKEINTRESOURCE(cursors[i]));
    fdb::CFDConfigIOTool settings;
    // The default font is kept between runs in this file; OnDestroy writes it.
    settings.LoadFromFile("FDSysInfo.dat");
    pages->SetDefaultFont(settings.InqFont());
    m_firstPage = pages->InqPage(0);
    Relayout();
    return 0;
}

void CFormDesignerView::OnDestroy() {
    if (fdb::CPageSet* pages = Pages()) {
        fdb::CFDConfigIOTool settings;
        settings.SetFont(pages->InqDefaultFont());
        settings.SaveToFile("FDSysInfo.dat");
    }
    // If another view has registered itself since, its registration must stay.
    if (fdb::CReportController::InqWorkView() == this) fdb::CReportController::SetWorkView(nullptr);
    CScrollView::OnDestroy();
}

void CFormDesignerView::OnInitialUpdate() {
    CScrollView::OnInitialUpdate();
    Relayout();
}

void CFormDesignerView::Relayout() {
    fdb::CPageSet* pages = Pages();
    if (!pages) return;
    // The full-screen client area in view units (hundredths of an inch).
    const int sw = std::abs(MulDiv(GetSystemMetrics(SM_CXFULLSCREEN), 100, 96));
    const int sh = std::abs(MulDiv(GetSystemMetrics(SM_CYFULLSCREEN), 100, 96));
    const int w = PaperWidth(), h = PaperHeight();
    // A screen narrower than the paper leaves a fixed gap of 50; otherwise the paper is centred.
    // On 1920 pixels sw is 2000, so paper 800 wide gets gaps of 600 and a total width of 2000.
    m_leftGap = sw < w ? 50 : (sw - w) / 2;
    m_topGap = sh < h ? 50 : (sh - h) / 2;
    m_totalW = w + 2 * m_leftGap;
    // One gap above the first page and one below each page: with h 1100, a gap of 12 and two pages
    // this is 12 + 1112 * 2 = 2236.
    m_totalH = m_topGap + (h + m_topGap) * pages->InqPageCount();
    SetScrollSizes(MM_LOENGLISH, CSize(m_totalW, m_totalH));
    // The page set is told the same measures, so they have to be passed on whenever the layout
    // changes.
    pages->SetBound(m_totalW, m_totalH);
    pages->SetTopLen(m_topGap);
    pages->SetLeftLen(m_leftGap);
}

void CFormDesignerView::OnDraw(CDC* dc) {
    fdb::CPageSet* pages = Pages();
    if (!pages || !dc) return;
    const HDC h = dc->GetSafeHdc();
    HBRUSH grey = CreateSolidBrush(0x808080);
    HPEN greyPen = CreatePen(PS_SOLID, 0, 0x808080);
    HGDIOBJ oldBrush = SelectObject(h, grey), oldPen = SelectObject(h, greyPen);
    const int step = PaperHeight() + m_topGap;
    // The loop runs one past the last page because n pages have n + 1 grey bands. With a step of
    // 1112 and a gap of 12, band 1 covers y -1112 to -1124.
    for (int i = 0; i <= pages->InqPageCount(); ++i)
        ::win::Rectangle(h, 0, -i * step, m_totalW, -m_topGap - i * step);
    ::win::Rectangle(h, 0, -m_topGap, m_leftGap, m_topGap - m_totalH);
    ::win::Rectangle(h, m_totalW - m_leftGap, -m_topGap, m_totalW, m_topGap - m_totalH);
    // The old objects go back first, since a brush or pen must not be deleted while it is selected
    // into a DC.
    SelectObject(h, oldBrush);
    SelectObject(h, oldPen);
    DeleteObject(grey);
    DeleteObject(greyPen);
    // Each page on white paper, then its controls and grid.
    HGDIOBJ white = SelectObject(h, GetStockObject(WHITE_BRUSH));
    // Whatever the page set changes in the DC is undone after it has drawn.
    const int saved = SaveDC(h);
    pages->Draw(dc, 0);
    RestoreDC(h, saved);
    SelectObject(h, white);
}

CPoint CFormDesignerView::ToViewFrame(CPoint client) {
    CClientDC dc(this);
    // OnPrepareDC adds the mapping mode and the scroll position; without it the point would not
    // follow scrolling.
    OnPrepareDC(&dc);
    POINT p{client.x, client.y};
    dc.DPtoLP(&p, 1);
    return CPoint(p);
}

CPoint CFormDesignerView::ClientToPage(CPoint client) {
    PageDC dc;
    // Without a work view DC the point comes back unconverted.
    if (!dc.dc) return client;
    POINT p{client.x, client.y};
    dc.dc->DPtoLP(&p, 1);
    return CPoint(p);
}

CPoint CFormDesignerView::PageToClient(CPoint page) {
    PageDC dc;
    if (!dc.dc) return page;
    POINT p{page.x, page.y};
    dc.dc->LPtoDP(&p, 1);
    return CPoint(p);
}

// ---------------------------------------------------------------- painting helpers
void CFormDesignerView::PaintWhite(const std::vector<CShape*>& shapes) {
    // Wipes shapes by drawing them in white where they stand now, so it must run before they move
    // or are released. A redraw then has to repair what they overlapped.
    fdb::CPage* page = Current();
    PageDC dc;
    if (page && dc.dc) page->PaintSpecifyCtrls(dc.dc, &shapes, 0xFFFFFF);
}

void CFormDesignerView::RedrawCurrentPage() {
    fdb::CPage* page = Current();
    PageDC dc;
    if (page && dc.dc) page->RedrawAllPattern(dc.dc, 0);
    // The drawing above shows at once; this asks for a full repaint as well, and FALSE leaves out
    // erasing the background.
    Invalidate(FALSE);
}

void CFormDesignerView::RedrawPageSet() {
    PageDC dc;
    if (Pages() && dc.dc) Pages()->RedrawAllPattern(dc.dc);
    Invalidate(FALSE);
}

void CFormDesignerView::ClearSelection(fdb::CPage* page, int pageIndex) {
    auto& sel = Selection();
    if (page && !sel.empty()) {
        CClientDC dc(this);
        OnPrepareDC(&dc);
        SetMapMode(dc.GetSafeHdc(), MM_LOENGLISH);
        // Puts y 0 on the page's lower edge with y rising. For page 0, with paper 1100 high and a
        // gap of 12, y 1112 is the top of the view and y 0 lies 1112 below it, where the paper
        // ends.
        SetWindowOrgEx(dc.GetSafeHdc(), -m_leftGap, (pageIndex + 1) * (PaperHeight() + m_topGap), nullptr);
        page->PaintSpecifyCtrls(&dc, &sel, 0xFFFFFF);
    }
    // Without a page nothing is painted, but states and list are still cleared together, so no
    // shape stays marked while off the list.
    for (CShape* s : sel) s->SetState(0);
    sel.clear();
    Pane(3, "");
}

// ---------------------------------------------------------------- mouse
void CFormDesignerView::SwitchPageUnder(CPoint v) {
    fdb::CPageSet* pages = Pages();
    if (!pages) return;
    const int w = PaperWidth(), h = PaperHeight();
    if (v.x < m_leftGap || v.x > m_leftGap + w) return;
    // y is negative below the top of the view, so its size is the depth. With paper 1100 high and
    // a gap of 12, y -1200 gives d 1188 and index 1. The grey band under a page counts with that
    // page.
    const int d = std::abs(v.y) - m_topGap;
    if (d < 0) return;
    const int index = d / (h + m_topGap);
    if (index >= pages->InqPageCount()) return;
    fdb::CPage* old = Current();
    // The selection belongs to the page being left, so it is wiped and emptied before the switch.
    // That page is also redrawn while still current, because PageDC follows the current page.
    if (old && old->InqPageIndex() != index) {
        ClearSelection(old, old->InqPageIndex());
        PageDC dc;
        if (dc.dc) old->RedrawAllPattern(dc.dc, 0);
    }
    pages->SetCurrentPage(pages->InqPage(index));
    char text[64];
    std::snprintf(text, sizeof text, "%s %d/%d", "Current Page", index + 1, pages->InqPageCount());
    Pane(4, text);
}

CPoint CFormDesignerView::HoldOnPaper(CPoint p) const {
    const int w = PaperWidth(), h = PaperHeight();
    // A point off the paper lands 15 inside the edge it crossed: x -4 becomes 15, and on paper 800
    // wide x 810 becomes 785. A point exactly on an edge stays.
    if (p.x < 0) p.x = 15;
    if (p.x > w) p.x = w - 15;
    if (p.y < 0) p.y = 15;
    if (p.y > h) p.y = h - 15;
    return p;
}

bool CFormDesignerView::MoveAllowed(CPoint to) const {
    const auto& sel = Selection();
    const bool onSelected = std::any_of(sel.begin(), sel.end(), [&](CShape* s) { return s->PointHitTest(m_press); });
    if (!onSelected) return false;
    // Each rectangle is shifted by the whole distance from the press point. One shape leaving the
    // paper refuses the move for all of them, which keeps their spacing.
    const int dx = to.x - m_press.x, dy = to.y - m_press.y, w = PaperWidth(), h = PaperHeight();
    for (CShape* s : sel) {
        CRect r = s->InqRect();
        r.OffsetRect(dx, dy);
        if (r.left < 0 || r.right > w || r.top < 0 || r.bottom > h) return false;
    }
    return true;
}

int CFormDesignerView::RunTool(int message, void* data) {
    // m_mode picks the tool and m_kind the shape type, so both must be set before drag and release
    // messages come. kSelect runs nothing and gives 0.
    switch (m_mode) {
        case kCreate: return fdb::CFDDrawTool::CreatePattern(m_kind, message, data, 1);
        case kEdit: return fdb::CFDDrawTool::EditPattern(m_kind, message, data, 1);
        case kMove: return fdb::CFDDrawTool::MovePattern(m_kind, message, data, 1);
        default: return 0;
    }
}

void CFormDesignerView::SetCursorCode(int code) {
    // An unknown code, or a cursor that did not load, leaves the present cursor.
    if (code >= 0 && code < 7 && m_cursors[code]) ::win::SetCursor(m_cursors[code]);
}

void CFormDesignerView::OnLButtonDown(UINT flags, CPoint point) {
    // Must come first: ClientToPage below converts into the frame of the current page.
    SwitchPageUnder(ToViewFrame(point));
    fdb::CPage* page = Current();
    if (!page) return;
    CPoint p = ClientToPage(point);
    const bool inside = p.x > 0 && p.x < PaperWidth() && p.y > 0 && p.y < PaperHeight();
    // With a tool armed, a press off the paper only disarms it. In kSelect such a press goes on
    // and can clear the selection.
    if (!inside && m_mode != kSelect) {
        m_mode = kSelect;
        return;
    }
    p = fdb::CLayeroutTool::AlignGridLine(p);
    if (m_mode == kCreate) {
        // Capture keeps the moves and the release coming here when the pointer leaves the window;
        // OnLButtonUp lets it go.
        SetCapture();
        SetCursorCode(1);
        m_press = p;
        // 1 means pressed and 2 dragged; OnLButtonUp reads it to know whether m_lastDrag belongs
        // to this drag.
        m_drag = 1;
        m_lastEvent = fdb::kMsgButtonDown;
        fdb::CFDDrawTool::CreatePattern(m_kind, fdb::kMsgButtonDown, &p, 1);
        return;
    }
    const bool shift = (flags & MK_SHIFT) != 0;
    auto& sel = Selection();
    // A press on a shape already selected starts a tool at once: editing when it hits one of the
    // shape's edit points, moving otherwise.
    for (CShape* s : sel) {
        if (!s->PointHitTest(p)) continue;
        m_press = p;
        m_drag = 1;
        m_lastEvent = fdb::kMsgButtonDown;
        CPoint handle;
        if (s->CheckEditPoint(p, handle)) {
            SetCursorCode(s->InqCursorState(0, fdb::PackCursorPoint(handle)));
            m_mode = kEdit;
            m_kind = s->InqType();
            // The edit tool's button-down takes two points, the handle first, where the other tool
            // calls pass a single point.
            CPoint data[2] = {handle, p};
            fdb::CFDDrawTool::EditPattern(m_kind, fdb::kMsgButtonDown, data, 1);
            SetCapture();
            SetCursorCode(1);
            // Remembered so that OnLButtonUp copies this shape alone.
            m_edited = s;
        } else {
            m_mode = kMove;
            m_kind = s->InqType();
            fdb::CFDDrawTool::MovePattern(m_kind, fdb::kMsgButtonDown, &p, 1);
            SetCapture();
            SetCursorCode(4);
        }
        return;
    }
    // Shift adds to the selection; a plain press replaces it, and on empty paper just clears it.
    if (!shift && !sel.empty()) ClearSelection(page, page->InqPageIndex());
    // Relies on the shape OnMouseMove last found under the pointer instead of testing again.
    if (CShape* hovered = HoveredControl()) {
        CShape* chosen = hovered;
        if (hovered->GetGroupID() < 0) {
            hovered->SetState(1);
        } else {
            const int g = hovered->GetGroupID();
            page->SelectGroupByID(g);
            // A member selects its group as a whole. The group number is used as an index into the
            // page's group list, so it is checked first; if it does not fit, the shape itself is
            // taken.
            if (g < static_cast<int>(page->InqGroupList().size())) chosen = page->InqGroupList()[g];
        }
        // A second member of a selected group leads to the same group, which must not be listed
        // twice.
        if (std::find(sel.begin(), sel.end(), chosen) == sel.end()) sel.push_back(chosen);
        Pane(3, shift ? "" : SizeText(hovered));
        HoveredControl() = nullptr;
    }
    RedrawCurrentPage();
}

void CFormDesignerView::OnMouseMove(UINT flags, CPoint point) {
    if (!Current()) return;
    CPoint p = ClientToPage(point);
    const bool leftOnly = (flags & MK_LBUTTON) && !(flags & (MK_RBUTTON | MK_MBUTTON));
    const int w = PaperWidth(), h = PaperHeight();
    // An armed tool with no button held skips this block and only gets its cursor from the last
    // line.
    if (leftOnly || m_mode == kSelect) {
        // The pane shows hundredths of an inch from the page's lower left corner, and is blank on
        // or beyond the paper's edge.
        const int px = fdb::CFDDrawTool::CordConvert_ViewToPrint(p.x), py = fdb::CFDDrawTool::CordConvert_ViewToPrint(p.y);
        const int pw = static_cast<int>(Doc()->InqPapeWidth() * 100), ph = static_cast<int>(Doc()->InqPapeHeight() * 100);
        char text[64] = "";
        if (px > 0 && px < pw && py > 0 && py < ph) std::snprintf(text, sizeof text, "x=%d, y=%d", px, py);
        Pane(2, text);
        if (m_mode == kSelect) {
            // Selected shapes are tried first, so their edit points win over other shapes at the
            // same spot.
            for (CShape* s : Selection()) {
                if (!s->PointHitTest(p)) continue;
                CPoint handle;
                SetCursorCode(s->CheckEditPoint(p, handle) ? s->InqCursorState(0, fdb::PackCursorPoint(handle)) : 4);
                return;
            }
            if (CShape* under = Pages()->PointInWhichPattern(0, p)) {
                HoveredControl() = under;
                SetCursorCode(4);
            } else {
                HoveredControl() = nullptr;
                SetCursorCode(0);
            }
            return;
        }
        // Grid first, limits second: it is the snapped point that has to stay on the paper.
        p = fdb::CLayeroutTool::AlignGridLine(p);
        if (m_mode == kCreate || m_mode == kEdit) p = HoldOnPaper(p);
        // Drawing and resizing are pulled back onto the paper above, while a move that would leave
        // it is skipped, so m_lastDrag keeps the last allowed point.
        if (m_mode == kMove && !MoveAllowed(p)) return;
        m_lastDrag = p;
        m_drag = 2;
        m_lastEvent = fdb::kMsgDrag;
        RunTool(fdb::kMsgDrag, &p);
        return;
    }
    SetCursorCode(p.x > 0 && p.x < w && p.y > 0 && p.y < h ? 1 : 0);
}

void CFormDesignerView::OnLButtonUp(UINT flags, CPoint point) {
    // In kSelect the press has already done the work, and there is no tool to finish.
    if (m_mode == kSelect) return;
    fdb::CPage* page = Current();
    if (!page) return;
    CPoint p = fdb::CLayeroutTool::AlignGridLine(ClientToPage(point));
    if (m_mode == kCreate || m_mode == kEdit) p = HoldOnPaper(p);
    // A refused release ends the move at the last allowed drag point or, if no drag was accepted,
    // at the press point, which is a move by nothing.
    if (m_mode == kMove && !MoveAllowed(p)) p = m_drag == 2 ? m_lastDrag : m_press;
    // Copies of what the change may leave on screen, painted white after.
    fdb::CFDCtrlFactory factory;
    std::vector<CShape*> copies;
    if (m_mode == kEdit) {
        if (m_edited) copies.push_back(factory.Create(m_edited));
    } else {
        for (CShape* s : Selection()) copies.push_back(factory.Create(s));
    }
    // The count and the copies are both taken before the tool runs, since it may change the shapes
    // and the list.
    const std::size_t before = page->InqPatternList().size();
    const int result = RunTool(fdb::kMsgButtonUp, &p);
    m_lastEvent = fdb::kMsgButtonUp;
    auto& sel = Selection();
    if (result != -1) {
        Pane(3, sel.size() == 1 ? SizeText(sel.front()) : "");
    } else if (flags & MK_SHIFT) {
        for (auto it = sel.begin(); it != sel.end(); ++it)
            if ((*it)->PointHitTest(p)) {
                (*it)->SetState(0);
                // Erasing ends the use of this iterator, so the loop has to stop here.
                sel.erase(it);
                break;
            }
    }
    // A new control on the page is a creation the user can undo.
    if (m_mode == kCreate && page->InqPatternList().size() == before + 1 && sel.size() == 1 &&
        sel.front() == page->InqPatternList().back()) {
        auto* cmd = new fdb::_FD_CMD;
        // The type is kCmdCreateLine plus the shape kind, except that data and bitmap shapes have
        // fixed offsets: a bitmap records kCmdCreateLine + 4.
        cmd->type = fdb::kCmdCreateLine + (m_kind == fdb::kShapeData     ? 3
                                           : m_kind == fdb::kShapeBitmap ? 4
                                                                         : m_kind);
        cmd->shapes.push_back(sel.front());
        Record(cmd);
    }
    ReleaseCapture();
    SetCursorCode(0);
    // White first and the redraw second, or the wipe would cut holes in the fresh picture.
    PaintWhite(copies);
    RedrawPageSet();
    m_drag = 0;
    // A tool serves for one press and release; drawing another shape means arming it again.
    m_mode = kSelect;
    m_edited = nullptr;
    for (CShape* c : copies) {
        if (!c) continue;
        // The id is given back while the copy still exists to be asked for it.
        fdb::CCtrlIDMgr::Free(c->InqCtrlID());
        if (c->InqType() == fdb::kShapeGroup)
            static_cast<fdb::CGroup*>(c)->Release(0);
        else
            c->Release();
    }
}

void CFormDesignerView::OnLButtonDblClk(UINT, CPoint point) {
    if (!Pages()) return;
    // Windows sends a button-down before the double click, so the page under the pointer is
    // already current here.
    if (CShape* s = Pages()->PointInWhichPattern(0, ClientToPage(point))) OpenPropertyDialog(s);
}

void CFormDesignerView::OnContextMenu(CWnd*, CPoint point) {
    CMenu menu;
    if (!menu.LoadMenu(IDR_CONTEXT_MENU)) return;
    // The point is in screen coordinates, as TrackPopupMenu wants. The frame is the owner, so the
    // chosen command goes to it first.
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, GetParentFrame());
}

// ---------------------------------------------------------------- keys
void CFormDesignerView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    auto& sel = Selection();
    fdb::CPage* page = Current();
    if (!sel.empty() && page) {
        const int w = PaperWidth(), h = PaperHeight();
        // True if even one selected shape fails the test. The key then moves none of them, so they
        // keep their places relative to each other.
        const auto refused = [&](auto test) { return std::any_of(sel.begin(), sel.end(), test); };
        switch (key) {
            case VK_RETURN:
                if (sel.size() == 1) OpenPropertyDialog(sel.front());
                break;
            case VK_LEFT:
                // With a step of 15, a left edge at 10 would come to -5, so the key moves nothing.
                if (refused([&](CShape* s) { return s->InqRect().left - m_step < 0; })) break;
                // The wipe uses the shapes' present positions, so it has to come before the move.
                PaintWhite(sel);
                for (CShape* s : sel) s->MoveLeft(m_step);
                page->SetDirtyState();
                RedrawCurrentPage();
                break;
            case VK_RIGHT:
                if (refused([&](CShape* s) { return w < s->InqRect().right + m_step; })) break;
                PaintWhite(sel);
                for (CShape* s : sel) s->MoveRight(m_step);
                page->SetDirtyState();
                RedrawCurrentPage();
                break;
            case VK_UP:
                // y rises up the page, so the rectangle's bottom member is its upper edge.
                if (refused([&](CShape* s) { return h < s->InqRect().bottom + m_step; })) break;
                PaintWhite(sel);
                for (CShape* s : sel) s->MoveUp(m_step);
                page->SetDirtyState();
                RedrawCurrentPage();
                break;
            case VK_DOWN:
                if (refused([&](CShape* s) { return s->InqRect().top - m_step < 0; })) break;
                PaintWhite(sel);
                for (CShape* s : sel) s->MoveDown(m_step);
                page->SetDirtyState();
                RedrawCurrentPage();
                break;
            case VK_DELETE: {
                // Out of the page lists first, then released: nothing keeps a freed shape.
                PaintWhite(sel);
                // sel refers to the engine's list, so the shapes are copied out before it is
                // emptied.
                const std::vector<CShape*> chosen = sel;
                sel.clear();
                std::vector<CShape*> loose;
                std::vector<int> groups;
                for (CShape* s : chosen) {
                    if (s->InqType() == fdb::kShapeGroup)
                        groups.push_back(static_cast<fdb::CGroup*>(s)->GetGroupIndex());
                    else
                        loose.push_back(s);
                }
                page->RemoveControlList(&loose);
                for (CShape* s : loose) {
                    fdb::CCtrlIDMgr::Free(s->InqCtrlID());
                    s->Release();
                }
                // Highest index first: with groups 1 and 3 chosen, removing 1 first could shift 3
                // to another place in the list.
                std::sort(groups.rbegin(), groups.rend());
                for (int g : groups) page->DeleteGroupByID(g);
                page->SetDirtyState();
                // It may point at a shape just released.
                HoveredControl() = nullptr;
                Pane(3, "");
                RedrawCurrentPage();
                break;
            }
            default: break;
        }
    }
    // The key goes on to default handling whether or not it did something here.
    CScrollView::DefWindowProc(WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
}

// ---------------------------------------------------------------- printing
BOOL CFormDesignerView::OnPreparePrinting(CPrintInfo* info) {
    // Without a page set the range is one page, for which OnPrint draws nothing.
    info->SetMaxPage(Pages() ? Pages()->InqPageCount() : 1);
    info->m_nNumPreviewPages = Pages() ? Pages()->InqPageCount() : 1;
    return DoPreparePrinting(info);
}

// The sheet is the report's page: its size, turned as the page is laid out
// (wider than high: landscape). On a sheet of another size the page would
// hang off it: its top (the header) above a shorter sheet, its right side
// past a narrower one.
void CFormDesignerView::OnBeginPrinting(CDC* dc, CPrintInfo*) {
    if (!dc || !Doc()) return;
    const float w = Doc()->InqPapeWidth(), h = Doc()->InqPapeHeight();
    DEVMODE mode;
    // dmFields names the members that are filled in; the paper size joins only when both measures
    // are above zero.
    mode.dmFields = DM_ORIENTATION;
    mode.dmOrientation = w > h ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // Upright, in tenths of a millimetre.
    const auto tenthsMm = [](float inches) { return static_cast<short>(std::lround(inches * 254.0f)); };
    if (w > 0 && h > 0) {
        mode.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
        // The size describes the upright sheet and dmOrientation turns it. A report 11 inches wide
        // and 8.5 high is landscape, with width 2159 and length 2794.
        mode.dmPaperWidth = tenthsMm(std::min(w, h));
        mode.dmPaperLength = tenthsMm(std::max(w, h));
    }
    ResetDC(dc->GetSafeHdc(), &mode);
}

void CFormDesignerView::OnPrint(CDC* dc, CPrintInfo* info) {
    fdb::CPageSet* pages = Pages();
    if (!pages || !dc) return;
    // Print pages count from 1, the page set from 0.
    fdb::CPage* page = pages->InqPage(static_cast<int>(info->m_nCurPage) - 1);
    if (!page) return;
    const HDC h = dc->GetSafeHdc();
    SetMapMode(h, MM_LOENGLISH);
    // Puts y 0 at the bottom of the drawing area with y rising, as in the page's frame on screen.
    SetWindowOrgEx(h, 0, std::abs(info->m_rectDraw.Height()), nullptr);
    // The page is edited in view units; it prints in print units, from
    // copies. The preview shows what prints.
    page->Draw_JustMainBody(dc, 2);
    fdb::CFDCtrlFactory factory;
    // Back, main, front: later shapes are drawn over earlier ones.
    for (auto* list : {&page->InqBackPatternList(), &page->InqPatternList(), &page->InqFrontPatternList()})
        for (CShape* s : *list) {
            CShape* c = factory.Create(s);
            if (!c) continue;
            // 0 is the unselected state, so the print does not depend on what is selected.
            c->SetState(0);
            // Converts in place, which is why it gets the copy and not the page's own shape.
            fdb::CFDDrawTool::CordConvert_ViewToPrint(*c);
            c->Draw(dc, 2);
            fdb::CCtrlIDMgr::Free(c->InqCtrlID());
            c->Release();
        }
}

bool CFormDesignerView::OnPage(const CShape* s) const {
    fdb::CPage* page = Current();
    if (!page) return false;
    // s is compared by address and not dereferenced, and only the current page's three lists are
    // searched.
    for (auto* list : {&page->InqBackPatternList(), &page->InqPatternList(), &page->InqFrontPatternList()})
        if (std::find(list->begin(), list->end(), s) != list->end()) return true;
    return false;
}

}  // namespace fdes
