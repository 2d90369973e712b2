// FetchFrame: PartFetch's main frame: the menu (3020 for a Designer system,
// else 3022 with its Help popup), accelerators 3021, tool bar 104, the part
// window with its prompt line, and the command dispatcher every command
// goes through once, from the menu, the tool bar or an accelerator.
#pragma once
#include <memory>
#include <string>

#include "apps/partfetch/ui/FetchView.h"
#include "lib/window/ChildAppWindow.h"
#include "lib/window/DialogWindow.h"
#include "platform/win/AfxFrame.h"

namespace partfetch_ui {

class FetchAboutDialog : public DialogWindow {
public:
    FetchAboutDialog(win::CWnd* owner, unsigned resourceId) : DialogWindow(owner, resourceId) {}
    int ControlClicked(ControlEvent e) override;
    int Closing(WinEvent e) override;
};

class FetchFrame : public ChildAppWindow {
public:
    // startPath: the part to open in place of the hand-over (empty: the
    // part named by CURRENTF.ILE, else the file dialog).
    explicit FetchFrame(const std::string& startPath = {});
    ~FetchFrame() override;

    // False when the record stores could not be made.
    bool Ready() const { return view_ != nullptr; }
    FetchView* View() const { return view_.get(); }
    unsigned MenuId() const { return menuId_; }

    void Dispatch(unsigned id);
    void UpdateMenus();
    bool MenuEnabled(unsigned id) const;
    bool MenuChecked(unsigned id) const;
    BOOL OnCommand(win::WPARAM wParam, win::LPARAM lParam) override;
    int Resize(ResizeEvent e) override;
    void OnInitMenuPopup(win::CMenu* popup, UINT index, BOOL sysMenu);
    void UpdateCommandUI(win::CCmdUI* ui);
    void OnDestroy();
    win::CToolBar& ToolBar() { return toolbar_; }

private:
    win::CToolBar toolbar_;
    std::unique_ptr<FetchView> view_;
    unsigned menuId_ = 0;
    DECLARE_MESSAGE_MAP()
};

}  // namespace partfetch_ui
