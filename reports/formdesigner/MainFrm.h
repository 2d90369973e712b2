// The designer's main window: menu, the standard, edit, draw and layout
// tool bars, a status bar of five panes, the close confirmation and the
// messages through which the host (2028, 2029) and the engine (2024) reach
// the designer.
#pragma once

#include <string>

#include "platform/win/Afx.h"

namespace fdb {
class CReportAttr;
}

namespace fdes {

class CMainFrame : public win::CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // Status pane text: 0 prompts, 1 unit, 2 mouse position, 3 control size, 4 page.
    void SetPaneText(int pane, const std::string& text);
    std::string PaneText(int pane) const;
    // Picture, Table and Data drawing commands follow the report type.
    void SetSupportFlags(const fdb::CReportAttr* type);
    int PictureEnabled() const { return m_picture; }
    int TableEnabled() const { return m_table; }
    int DataEnabled() const { return m_data; }
    int IsClosing() const { return m_closing; }

    win::CToolBar m_wndToolBar;
    win::CToolBar m_wndEditBar;
    win::CToolBar m_wndDrawBar;
    win::CToolBar m_wndLayoutBar;
    win::CStatusBar m_wndStatusBar;

    int OnCreate(win::LPCREATESTRUCT cs);
    void OnClose();
    win::LRESULT OnCtrlSize(win::WPARAM w, win::LPARAM h);
    win::LRESULT OnHostClose(win::WPARAM, win::LPARAM);
    win::LRESULT OnHostLook(win::WPARAM look, win::LPARAM);
    void OnContextMenu(win::CWnd* wnd, win::CPoint p);
    // View > Toolbars becomes the list of tool bars (menu 242) when its popup opens.
    void OnInitMenuPopup(win::CMenu* popup, UINT index, BOOL sysMenu);
    void OnViewDrawBar();
    void OnViewEditBar();
    void OnViewLayoutBar();
    void OnViewWindowBar() {}
    void OnUpdateViewDrawBar(win::CCmdUI* ui);
    void OnUpdateViewEditBar(win::CCmdUI* ui);
    void OnUpdateViewLayoutBar(win::CCmdUI* ui);
    void OnUpdateViewWindowBar(win::CCmdUI* ui);
    void OnViewCustomize();
    void OnUpdatePicture(win::CCmdUI* ui);
    void OnUpdateTable(win::CCmdUI* ui);
    void OnUpdateData(win::CCmdUI* ui);
    void OnNothing() {}
    void OnNothingRange(UINT) {}
    DECLARE_MESSAGE_MAP()

private:
    void ToggleBar(win::CToolBar& bar);
    int m_closing = 0;
    int m_picture = 1;
    int m_table = 1;
    int m_data = 1;
};

}  // namespace fdes
