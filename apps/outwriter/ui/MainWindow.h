// CMainWindow: the exporter's frame: menu 2000, accelerator table 100,
// tool bar 128, the ExportWindow with its prompt line, and the routing of
// every command, from the menu, the tool bar or an accelerator, to
// ExportCommand once.
#pragma once

#include <memory>
#include <string>

#include "apps/outwriter/ui/ExportWindow.h"
#include "lib/window/ChildAppWindow.h"
#include "lib/window/DialogWindow.h"
#include "platform/win/AfxFrame.h"

namespace outwriter_ui {

// The modal About box (dialog 600).
class AboutDialog : public DialogWindow {
public:
    AboutDialog(win::CWnd* owner, unsigned resourceId) : DialogWindow(owner, resourceId) {}
    int ControlClicked(ControlEvent e) override;
    int Closing(WinEvent e) override;
};

class CMainWindow : public ChildAppWindow {
public:
    CMainWindow();
    ~CMainWindow() override;

    // False when the kernel's record stores could not be made: the program
    // then says so and ends.
    bool Ready() const { return mainWindow_ != nullptr; }

    void ExportCommand(const CommandEvent& e);
    void UpdateExportMenus();
    // The Load CAD/CAM PART command for a part named on the command line.
    void OpenPart(const std::string& path);
    BOOL OnCommand(win::WPARAM wParam, win::LPARAM lParam) override;
    int Resize(ResizeEvent e) override;
    // The tool bar's buttons mirror their menu items.
    void UpdateCommandUI(win::CCmdUI* ui);
    void OnInitMenuPopup(win::CMenu* popup, UINT index, BOOL sysMenu);

    ExportWindow* MainView() const { return mainWindow_.get(); }
    win::CToolBar& ToolBar() { return toolbar_; }
    // The part folder this run read at start (QXZ_DEFAULT_PART_PATH).
    static const std::string& PartFolder();
    // How many times ExportCommand ran (scripts and tests count the runs).
    int CommandRuns() const { return commandRuns_; }

private:
    bool MenuEnabled(unsigned id) const;
    bool MenuChecked(unsigned id) const;
    void RunLoad(unsigned id, const std::string& part = {});

    std::unique_ptr<ExportWindow> mainWindow_;
    win::CToolBar toolbar_;
    int commandRuns_ = 0;

    DECLARE_MESSAGE_MAP()
};

}  // namespace outwriter_ui
