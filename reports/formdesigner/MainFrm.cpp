/*
 * Builds the designer's main window with its docked tool bars and status bar, and handles what
 * concerns the frame rather than the report. Size messages end up in the status bar, while close
 * and look messages are passed on to the window's own close handling and to the application.
 * Closing asks the user first and hands any saving to the active view. A closing flag links the
 * two ways to close, and three support flags, set from the report type, decide which drawing
 * commands are enabled.
 */
#include "reports/formdesigner/MainFrm.h"

#include <cstdio>

#include "platform/win/AfxToolbarCustomize.h"
#include "platform/win/AfxVisualManager.h"
#include "reports/formdesigner/FormDesignerApp.h"
#include "reports/formdesigner/Resource.h"
#include "reports/formdesigner/Strings.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"
#include "reports/formdesignerbase/ReportController.h"

namespace fdes {
using namespace win;

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_CONTEXTMENU()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_FD_CTRL_SIZE, OnCtrlSize)
ON_MESSAGE(WM_FD_CLOSE, OnHostClose)
ON_MESSAGE(WM_FD_LOOK, OnHostLook)
ON_COMMAND(ID_VIEW_DRAW_BAR, OnViewDrawBar)
ON_COMMAND(ID_VIEW_EDIT_BAR, OnViewEditBar)
ON_COMMAND(ID_VIEW_LAYOUT_BAR, OnViewLayoutBar)
ON_COMMAND(ID_VIEW_WINDOW_BAR, OnViewWindowBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_DRAW_BAR, OnUpdateViewDrawBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_EDIT_BAR, OnUpdateViewEditBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_LAYOUT_BAR, OnUpdateViewLayoutBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_WINDOW_BAR, OnUpdateViewWindowBar)
ON_COMMAND(ID_VIEW_CUSTOMIZE, OnViewCustomize)
ON_UPDATE_COMMAND_UI(ID_DRAW_PICTURE, OnUpdatePicture)
ON_UPDATE_COMMAND_UI(ID_DRAW_TABLE, OnUpdateTable)
ON_UPDATE_COMMAND_UI(ID_DRAW_DATA, OnUpdateData)
ON_COMMAND(ID_PAGE_SETTING, OnNothing)
ON_COMMAND(ID_ADD_PAGE, OnNothing)
ON_COMMAND_RANGE(ID_WINDOW_FIRST, ID_WINDOW_LAST, OnNothingRange)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
    // The base class must create the frame before bars can be made its children. Returning -1 here
    // or below makes the window's creation fail.
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (HICON icon = LoadIcon(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME))) SetIcon(icon, FALSE);
    CBCGPVisualManager::SetDefaultManager(nullptr);
    CToolBar::SetAltCustomization(TRUE);
    // Personalised menus open with these and what the user has chosen since.
    SetBasicMenuCommands({ID_VIEW_TOOLBARS, ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_APP_EXIT, ID_EDIT_CUT,
                          ID_APP_ABOUT, ID_VIEW_TOOLBAR, ID_VIEW_CUSTOMIZE});
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    // Layout, standard, edit and draw bars, each with its own child id.
    struct Bar {
        CToolBar* bar;
        UINT resource;
        UINT title;
        CRect border;
    } bars[] = {{&m_wndLayoutBar, IDR_LAYOUT, IDS_BAR_LAYOUT, CRect(0, 0, 0, 0)},
                {&m_wndToolBar, IDR_MAINFRAME, IDS_BAR_STANDARD, CRect(1, 1, 1, 1)},
                {&m_wndEditBar, IDR_EDIT, IDS_BAR_EDIT, CRect(0, 0, 0, 0)},
                {&m_wndDrawBar, IDR_DRAW, IDS_BAR_DRAW, CRect(0, 0, 0, 0)}};
    // The ids run on from this base in table order: layout gets +10, standard +11, edit +12 and
    // draw +13.
    UINT child = AFX_IDW_TOOLBAR + 10;
    for (Bar& b : bars) {
        if (!b.bar->CreateEx(this, TBSTYLE_FLAT, style, b.border, child++) || !b.bar->LoadToolBar(b.resource)) return -1;
        b.bar->SetWindowText(LoadText(b.title).c_str());
    }
    static const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 5)) return -1;
    const int widths[] = {100, 100, 150, 150, 100};
    // Pane 0 stretches to take up the spare width, with 100 as its starting value; the other four
    // keep their fixed widths.
    for (int i = 0; i < 5; ++i) m_wndStatusBar.SetPaneInfo(i, ID_SEPARATOR, i == 0 ? SBPS_STRETCH : SBPS_NORMAL, widths[i]);
    m_wndStatusBar.SetPaneText(1, "0.01in");
    for (int i = 2; i < 5; ++i) m_wndStatusBar.SetPaneText(i, " ");
    // Docking must be allowed on the frame first and then on each bar before DockControlBar can
    // place it. The bars dock in table order, the layout bar first.
    EnableDocking(CBRS_ALIGN_ANY);
    for (Bar& b : bars) {
        b.bar->EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(b.bar);
    }
    // All three kinds of control are allowed until SetSupportFlags is called with a report type.
    m_picture = m_table = m_data = 1;
    m_closing = 0;
    return 0;
}

void CMainFrame::SetPaneText(int pane, const std::string& text) {
    // Text that arrives before the status bar exists, or after it is gone, is dropped; PaneText
    // likewise answers with an empty string then.
    if (m_wndStatusBar.m_hWnd) m_wndStatusBar.SetPaneText(pane, text.c_str());
}

std::string CMainFrame::PaneText(int pane) const {
    return m_wndStatusBar.m_hWnd ? std::string(m_wndStatusBar.GetPaneText(pane).GetString()) : std::string();
}

void CMainFrame::SetSupportFlags(const fdb::CReportAttr* type) {
    // Without a type all three kinds are switched off, the opposite of the state right after
    // creation.
    m_picture = type ? type->IsSupportPicture() : 0;
    m_table = type ? type->IsSupportTable() : 0;
    m_data = type ? type->IsSupportData() : 0;
}

void CMainFrame::OnClose() {
    // The flag is raised before the first question, because a message box keeps handling messages:
    // a host close arriving meanwhile would start a second round of questions. Each Cancel lowers
    // it again so that a later close works.
    m_closing = 1;
    if (AfxMessageBox(IDS_END_SESSION, MB_OKCANCEL) == IDCANCEL) {
        m_closing = 0;
        return;
    }
    fdb::CFormDesigner* doc = fdb::CFormDesigner::Instance();
    if (doc && doc->InqPageSet()->IsDirty()) {
        const int answer = AfxMessageBox(IDS_SAVE_CURRENT, MB_YESNOCANCEL);
        if (answer == IDCANCEL) {
            m_closing = 0;
            return;
        }
        // The save goes to the view as the menu's command. SendMessage waits for it to finish, so
        // the window is not closed while the save is still running.
        if (answer == IDYES)
            if (CView* view = GetActiveView()) view->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    }
    CFrameWnd::OnClose();
}

LRESULT CMainFrame::OnCtrlSize(WPARAM w, LPARAM h) {
    // A size makes sense for one selected control; with none or several the pane keeps its text.
    // Width 120 and height 40 read as the two loaded labels followed by =120 and =40. Text beyond
    // 127 characters is cut off.
    if (fdb::CReportController::InqSelectedPatternList().size() == 1) {
        char text[128];
        std::snprintf(text, sizeof text, "%s=%d, %s=%d", LoadText(IDS_WIDTH).c_str(), static_cast<int>(w),
                      LoadText(IDS_HEIGHT).c_str(), static_cast<int>(h));
        SetPaneText(3, text);
    }
    return 0;
}

LRESULT CMainFrame::OnHostClose(WPARAM, LPARAM) {
    // The close takes the same path as the user's own, questions included, unless one is already
    // under way.
    if (!m_closing) SendMessage(WM_CLOSE);
    return 0;
}

LRESULT CMainFrame::OnHostLook(WPARAM look, LPARAM) {
    CFormDesignerApp::ApplyLook(static_cast<int>(look));
    return 0;
}

void CMainFrame::OnContextMenu(CWnd* wnd, CPoint p) {
    // The tool bars' menu: which bars show, and customisation.
    for (CToolBar* bar : {&m_wndToolBar, &m_wndEditBar, &m_wndDrawBar, &m_wndLayoutBar}) {
        // The window is matched by address against the four bars, and a right click elsewhere
        // opens nothing here. The frame owns the menu, so the chosen command arrives in its
        // message map.
        if (wnd != bar) continue;
        CMenu menu;
        if (menu.LoadMenu(IDR_TOOLBAR_MENU))
            if (CMenu* popup = menu.GetSubMenu(0)) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, this);
        return;
    }
}

void CMainFrame::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
    // The placeholder entry for the tool bars is turned into a submenu just before its menu opens.
    // While the bars are being customised the menu is left as it is.
    if (popup && !m_bCustomizing) {
        for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
            // Once replaced, the entry opens a submenu and no longer reports this id, so later
            // openings pass it by and do not build it again.
            if (popup->GetMenuItemID(i) != ID_VIEW_TOOLBARS) continue;
            CMenu bars;
            if (!bars.LoadMenu(IDR_TOOLBAR_MENU)) break;
            CMenu* list = bars.GetSubMenu(0);
            // The entries are copied into a new menu because the loaded one is destroyed with the
            // local object at the end of this step. The new menu then belongs to the popup it is
            // attached to.
            HMENU items = ::win::CreatePopupMenu();
            for (int k = 0; list && k < list->GetMenuItemCount(); ++k) {
                // An id of 0 means a separator, which is added without text.
                const UINT id = list->GetMenuItemID(k);
                CString text;
                list->GetMenuString(k, text, MF_BYPOSITION);
                ::win::AppendMenu(items, id ? MF_STRING : MF_SEPARATOR, id, id ? text.GetString() : nullptr);
            }
            CString label;
            popup->GetMenuString(i, label, MF_BYPOSITION);
            popup->ModifyMenu(i, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(items), label.GetString());
            break;
        }
    }
    // The base class runs last, so its command updates see the menu with the submenu already in
    // place.
    CFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
}

void CMainFrame::ToggleBar(CToolBar& bar) {
    // FALSE asks for the change at once rather than at idle time; the layout is then recalculated
    // so the view fills or gives up the space.
    ShowControlBar(&bar, !bar.IsWindowVisible(), FALSE);
    RecalcLayout();
}
void CMainFrame::OnViewDrawBar() { ToggleBar(m_wndDrawBar); }
void CMainFrame::OnViewEditBar() { ToggleBar(m_wndEditBar); }
void CMainFrame::OnViewLayoutBar() { ToggleBar(m_wndLayoutBar); }
void CMainFrame::OnUpdateViewDrawBar(CCmdUI* ui) { ui->SetCheck(m_wndDrawBar.IsWindowVisible()); }
void CMainFrame::OnUpdateViewEditBar(CCmdUI* ui) { ui->SetCheck(m_wndEditBar.IsWindowVisible()); }
void CMainFrame::OnUpdateViewLayoutBar(CCmdUI* ui) { ui->SetCheck(m_wndLayoutBar.IsWindowVisible()); }
void CMainFrame::OnUpdateViewWindowBar(CCmdUI* ui) { ui->SetCheck(FALSE); }

void CMainFrame::OnViewCustomize() {
    // The customising dialog is modeless and outlives this call, so it is created on the heap and
    // not as a local.
    auto* dlg = new CBCGPToolbarCustomize(this, TRUE, 15);
    dlg->Create();
}

// These three handlers show the support flags, so a change made by SetSupportFlags appears at the
// next command update.
void CMainFrame::OnUpdatePicture(CCmdUI* ui) { ui->Enable(m_picture); }
void CMainFrame::OnUpdateTable(CCmdUI* ui) { ui->Enable(m_table); }
void CMainFrame::OnUpdateData(CCmdUI* ui) { ui->Enable(m_data); }

}  // namespace fdes
