// CMainWindow: the importer's frame: menu 2000, accelerator table 100,
// tool bar 128, the ImportWindow with its prompt line, and the routing of
// every command, from the menu, the tool bar or an accelerator, to
// ImportCommand once.
#pragma once

#include <memory>

#include "apps/import/ui/ImportWindow.h"
#include "lib/window/ChildAppWindow.h"
#include "lib/window/DialogWindow.h"
#include "platform/win/AfxFrame.h"

namespace importer_ui {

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

    void ImportCommand(const CommandEvent& e);
    // A drawing named on the command line, imported as its extension says
    // (IGES, DXF or CADL) with the stored settings; another name gets the
    // invalid-name box.
    void ImportGivenFile(const std::string& path);
    void UpdateMenus();
    BOOL OnCommand(win::WPARAM wParam, win::LPARAM lParam) override;
    int Resize(ResizeEvent e) override;
    void UpdateCommandUI(win::CCmdUI* ui);
    void OnInitMenuPopup(win::CMenu* popup, UINT index, BOOL sysMenu);
    // Saves an unsaved drawing to its default file without a question and
    // closes; a failed save keeps the program open.
    void OnClose();
    // The script's end: asks before an unsaved or modified drawing goes: false when the user
    // cancelled (the program stays open).
    bool QueryClose();

    ImportWindow* MainView() const { return mainWindow_.get(); }
    win::CToolBar& ToolBar() { return toolbar_; }
    int CommandRuns() const { return commandRuns_; }
    bool MenuEnabled(unsigned id) const;
    bool MenuChecked(unsigned id) const;

    static int groupPatterns;

private:
    std::unique_ptr<ImportWindow> mainWindow_;
    win::CToolBar toolbar_;
    int commandRuns_ = 0;
    int busy_ = 0;         // commands running (their boxes pump messages)
    bool closing_ = false; // a close is saving or reporting

    DECLARE_MESSAGE_MAP()
};

}  // namespace importer_ui
