/*
 * Builds PartFetch's main window and routes its commands. The constructor prepares the record
 * stores, menu, accelerators and tool bar, then makes the view and loads a part into it. Command
 * messages arrive in OnCommand, which checks the menu item's state and hands the id to Dispatch,
 * and that calls the view. The menu's gray and check flags are the shared state: UpdateMenus sets
 * the gray ones from the view and copies both kinds to the tool bar, and MenuEnabled and
 * MenuChecked read them back.
 */
#include "apps/partfetch/ui/FetchFrame.h"

#include "exchange/outwriter/TextPartLoader.h"
#include "apps/partbridge/PartStore.h"
#include "apps/partfetch/ui/FetchIds.h"
#include "lib/viewkit/WorkArea.h"
#include "lib/window/AppFamily.h"
#include "lib/window/MessBox.h"
#include "lib/window/ResString.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "lib/viewkit/MenuState.h"

namespace partfetch_ui {
namespace {

constexpr int kFamilyMember = 6;

// The ids OnCommand keeps for itself. A new case in Dispatch needs its id here too, or OnCommand
// passes the message to ChildAppWindow instead.
const unsigned kCommands[] = {kCmdOpen, kCmdPrint,  kCmdZoomAll, kCmdZoomIn,  kCmdZoomOut,
                              kCmdPan,  kCmdToggle, kCmdAbout,   kCmdVersion};
// Enabled only while a part is shown.
const unsigned kPartCommands[] = {kCmdPrint, kCmdZoomIn, kCmdZoomOut, kCmdZoomAll, kCmdToggle, kCmdPan};

bool IsCommand(unsigned id) {
    for (unsigned c : kCommands)
        if (c == id) return true;
    return false;
}

std::string Text(int id) { return ResString(static_cast<std::uint32_t>(id), 400).Text(); }

}  // namespace

BEGIN_MESSAGE_MAP(FetchFrame, ChildAppWindow)
ON_WM_INITMENUPOPUP()
ON_WM_DESTROY()
ON_UPDATE_COMMAND_UI(kCmdOpen, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdToggle, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdZoomIn, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdZoomAll, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdPrint, UpdateCommandUI)
END_MESSAGE_MAP()

int FetchAboutDialog::ControlClicked(ControlEvent) {
    Close(1);
    return 1;
}

int FetchAboutDialog::Closing(WinEvent) {
    // A dialog still marked as running gets result 0; a result already set, such as the 1 from
    // ControlClicked, is kept.
    if (Result() == kRunning) Close(0);
    return 1;
}

FetchFrame::FetchFrame(const std::string& startPath)
    : ChildAppWindow(nullptr, win::WS_OVERLAPPEDWINDOW | win::FWS_ADDTOTITLE, 2) {
    // Leaving here keeps view_ null, which is how Ready() reports the failure.
    if (!outwriter::EnsureRecordStores()) return;
    const std::string current = startPath.empty() ? partbridge::CurrentPartPath() : startPath;
    SetCaption(Text(kStrTitle).c_str());
    menuId_ = partbridge::ReadSysType() ? kMenuDesigner : kMenuStandard;
    if (win::HMENU menu = win::LoadMenu(nullptr, win::MAKEINTRESOURCE(menuId_))) win::SetMenu(Handle(), menu);
    if (win::HICON icon = win::LoadIcon(nullptr, win::MAKEINTRESOURCE(kIcon))) {
        SetIcon(icon, TRUE);
        SetIcon(icon, FALSE);
    }
    LoadAccelTable(win::MAKEINTRESOURCE(kAccelerators));
    // MFC would otherwise gray menu items that have no ON_COMMAND entry, and these commands are
    // handled in OnCommand instead.
    m_bAutoMenuEnable = FALSE;
    if (toolbar_.CreateEx(this, win::TBSTYLE_FLAT,
                          win::WS_CHILD | win::WS_VISIBLE | win::CBRS_TOP | win::CBRS_GRIPPER | win::CBRS_TOOLTIPS |
                              win::CBRS_FLYBY) &&
        toolbar_.LoadToolBar(kToolbar)) {
        toolbar_.SetWindowText("Tool Bar");
        // Both the bar and the frame must allow docking before DockControlBar is called.
        toolbar_.EnableDocking(win::CBRS_ALIGN_ANY);
        EnableDocking(win::CBRS_ALIGN_ANY);
        DockControlBar(&toolbar_);
    }
    viewkit::SetWorkArea(*this);
    // Until this line view_ is null, so Resize, UpdateMenus and Dispatch test it first.
    view_ = std::make_unique<FetchView>(this);
    Show(0);
    view_->Relayout();
    UpdateMenus();
    view_->LoadPart(current, !startPath.empty());
    UpdateMenus();
    // The part's name comes back with the next Open.
    SetCaption(Text(kStrTitle).c_str());
}

FetchFrame::~FetchFrame() { view_.reset(); }

void FetchFrame::OnDestroy() {
    UnmarkAppFamilyFrame(Handle(), kFamilyMember);
    win::PostQuitMessage(0);
}

// Example: no menu has an item for 3901, so it counts as enabled, while 57664 under menu 3020 has
// no item either and counts as disabled.
bool FetchFrame::MenuEnabled(unsigned id) const {
    win::HMENU m = win::GetMenu(Handle());
    if (!m) return true;
    const UINT s = win::GetMenuState(m, id, win::MF_BYCOMMAND);
    // Commands without a menu item (the version box, About under 3020)
    // are reached by their accelerators or not at all.
    if (s == viewkit::kNoMenuItem) return id == kCmdVersion;
    return !(s & (win::MF_GRAYED | win::MF_DISABLED));
}

bool FetchFrame::MenuChecked(unsigned id) const { return viewkit::MenuItemChecked(Handle(), id); }

void FetchFrame::UpdateCommandUI(win::CCmdUI* ui) {
    ui->Enable(MenuEnabled(ui->m_nID) ? TRUE : FALSE);
    ui->SetCheck(MenuChecked(ui->m_nID) ? 1 : 0);
}

void FetchFrame::OnInitMenuPopup(win::CMenu*, UINT, BOOL) { UpdateMenus(); }

void FetchFrame::UpdateMenus() {
    win::HMENU m = win::GetMenu(Handle());
    if (m && view_) {
        const UINT state = view_->HasSegments() ? win::MF_ENABLED : (win::MF_GRAYED | win::MF_DISABLED);
        for (unsigned id : kPartCommands) win::EnableMenuItem(m, id, win::MF_BYCOMMAND | state);
        // The Zoom menu holds part commands only: with none of them
        // available its title is gray like Pan and Toggle Line Type beside it.
        int at = 0;
        // A popup title has no command id, so it is found by comparing submenu handles and grayed
        // by position. In both menus Zoom is entry 2, after Toggle Line Type and File.
        if (win::HMENU zoom = win::FindMenuItem(m, kCmdZoomAll, &at))
            for (int i = 0; i < win::GetMenuItemCount(m); ++i)
                if (win::GetSubMenu(m, i) == zoom) win::EnableMenuItem(m, static_cast<UINT>(i), win::MF_BYPOSITION | state);
        win::EnableMenuItem(m, kCmdOpen, win::MF_BYCOMMAND | win::MF_ENABLED);
        // Windows does not repaint the bar by itself when a top-level item changes state.
        win::DrawMenuBar(Handle());
    }
    // Runs after the menu changes because the buttons copy the menu's flags. Id 0 is a separator.
    for (int i = 0; i < toolbar_.GetCount(); ++i) {
        const UINT id = toolbar_.GetItemID(i);
        if (id) toolbar_.SetButtonState(id, MenuEnabled(id), MenuChecked(id));
    }
}

int FetchFrame::Resize(ResizeEvent e) {
    if (view_) view_->Relayout();
    return ChildAppWindow::Resize(e);
}

BOOL FetchFrame::OnCommand(win::WPARAM wParam, win::LPARAM lParam) {
    const unsigned id = win::LOWORD(wParam);
    if (IsCommand(id)) {
        // A grayed item's accelerator does nothing.
        if (MenuEnabled(id)) Dispatch(id);
        return TRUE;
    }
    return ChildAppWindow::OnCommand(wParam, lParam);
}

// Does not test MenuEnabled; OnCommand does that before calling. About and the version box return
// early and so leave the view's current command and toggle flag alone.
void FetchFrame::Dispatch(unsigned id) {
    if (!view_) return;
    if (id == kCmdAbout) {
        FetchAboutDialog about(this, kAboutDialog);
        about.Execute(0);
        return;
    }
    if (id == kCmdVersion) {
        MessBox("", Text(kStrRelease).c_str(), this).Show();
        return;
    }
    FetchView& v = *view_;
    v.SetCommand(id);
    v.SetToggleFlag(0);
    switch (id) {
    case kCmdOpen:
        v.LoadPart("");
        // A load can change HasSegments, which decides whether the part commands are enabled.
        UpdateMenus();
        break;
    case kCmdPrint: v.Print(); break;
    case kCmdZoomAll: v.ZoomAll(); break;
    case kCmdZoomIn: v.ZoomIn(); break;
    case kCmdZoomOut: v.ZoomOut(); break;
    case kCmdPan: v.Pan(); break;
    case kCmdToggle: v.Toggle(); break;
    default: break;
    }
}

}  // namespace partfetch_ui
