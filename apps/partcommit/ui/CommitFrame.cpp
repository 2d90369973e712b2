/*
 * Builds the program's main window and carries an export run through it. The constructor sets
 * ready_ as its last step, after the record stores exist, so a caller has to test Ready() before
 * RunExport(). RunExport() holds its view in view_, where Resize() can reach it while the run
 * pumps messages. OnDestroy() raises the closing flag that the view tests once its dialog has
 * ended.
 */
#include "apps/partcommit/ui/CommitFrame.h"

#include "exchange/outwriter/TextPartLoader.h"
#include "apps/partbridge/CommitText.h"
#include "lib/viewkit/WorkArea.h"
#include "lib/window/AppFamily.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace partcommit_ui {

BEGIN_MESSAGE_MAP(CommitFrame, ChildAppWindow)
ON_WM_DESTROY()
END_MESSAGE_MAP()

int CommitAboutDialog::ControlClicked(ControlEvent) {
    Close(1);
    return 1;
}

int CommitAboutDialog::Closing(WinEvent) {
    // A result already set by ControlClicked, 1, is kept; 0 is filled in just for a dialog that is
    // still running.
    if (Result() == kRunning) Close(0);
    return 1;
}

CommitFrame::CommitFrame() : ChildAppWindow(nullptr, win::WS_OVERLAPPEDWINDOW | win::FWS_ADDTOTITLE, 2) {
    CommitView::SetClosing(false);
    if (win::HMENU menu = win::LoadMenu(nullptr, win::MAKEINTRESOURCE(kMenu))) win::SetMenu(Handle(), menu);
    if (win::HICON icon = win::LoadIcon(nullptr, win::MAKEINTRESOURCE(kIcon))) SetIcon(icon, FALSE);
    LoadAccelTable(win::MAKEINTRESOURCE(kMenu));
    Show(0);
    if (!outwriter::EnsureRecordStores()) return;
    SetCaption(partbridge::CommitText(partbridge::kTxtTitle));
    MarkAppFamilyFrame(Handle(), kAppFamilyPartCommit);
    viewkit::SetWorkArea(*this);
    ready_ = true;
}

CommitFrame::~CommitFrame() { view_.reset(); }

int CommitFrame::RunExport(const std::string& target) {
    view_ = std::make_unique<CommitView>(this);
    const int message = view_->Run(target);
    // Resets view_ to null before returning, which is why Resize() tests it.
    view_.reset();
    return message;
}

void CommitFrame::OnDestroy() {
    CommitView::SetClosing(true);
    UnmarkAppFamilyFrame(Handle(), kAppFamilyPartCommit);
    win::PostQuitMessage(0);
}

int CommitFrame::Resize(ResizeEvent e) {
    if (view_) view_->Relayout();
    return ChildAppWindow::Resize(e);
}

BOOL CommitFrame::OnCommand(win::WPARAM wParam, win::LPARAM lParam) {
    if (win::LOWORD(wParam) == kCmdAbout) {
        CommitAboutDialog about(this, kAboutDialog);
        about.Execute(0);
        return TRUE;
    }
    return ChildAppWindow::OnCommand(wParam, lParam);
}

}  // namespace partcommit_ui
