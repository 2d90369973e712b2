// CommitFrame: PartCommit's frame (menu 128 with its About item, F1) and
// the one pass of the program: the export window made, run and deleted,
// then the frame closed.
#pragma once
#include <memory>
#include <string>

#include "apps/partcommit/ui/CommitView.h"
#include "lib/window/ChildAppWindow.h"
#include "lib/window/DialogWindow.h"

namespace partcommit_ui {

inline constexpr unsigned kCmdAbout = 57664;
inline constexpr unsigned kMenu = 128;
inline constexpr unsigned kIcon = 1000;
inline constexpr unsigned kAboutDialog = 600;

class CommitAboutDialog : public DialogWindow {
public:
    CommitAboutDialog(win::CWnd* owner, unsigned resourceId) : DialogWindow(owner, resourceId) {}
    int ControlClicked(ControlEvent e) override;
    int Closing(WinEvent e) override;
};

class CommitFrame : public ChildAppWindow {
public:
    CommitFrame();
    ~CommitFrame() override;

    bool Ready() const { return ready_; }
    // The export run in a new CommitView, deleted when it ends. The message
    // shown when it failed, else 0.
    int RunExport(const std::string& target = {});
    CommitView* View() const { return view_.get(); }

    BOOL OnCommand(win::WPARAM wParam, win::LPARAM lParam) override;
    int Resize(ResizeEvent e) override;
    void OnDestroy();

private:
    std::unique_ptr<CommitView> view_;
    bool ready_ = false;
    DECLARE_MESSAGE_MAP()
};

}  // namespace partcommit_ui
