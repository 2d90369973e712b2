/*
 * Builds the program's frame with menu, toolbar and import window, and turns commands into calls
 * on that window. OnCommand passes known, enabled commands to ImportCommand, whichever way they
 * came. The menu itself is the record of what is enabled and checked: UpdateMenus sets it by
 * whether there is a drawing, and the toolbar copies it. busy_ and closing_ make OnClose refuse
 * while a command, an import or an earlier close is still running.
 */
#include "apps/import/ui/MainWindow.h"

#include <cctype>
#include <filesystem>

#include "apps/import/core/ImportStrings.h"
#include "apps/import/ui/ImportIds.h"
#include "lib/viewkit/WorkArea.h"
#include "platform/win/Dialog.h"
#include "platform/win/Menu.h"
#include "platform/win/Window.h"
#include "lib/viewkit/MenuState.h"

namespace importer_ui {
namespace {

// OnCommand handles just these ids. A new command needs an entry here as well as a case in
// ImportCommand, or it goes to the base class.
const unsigned kCommands[] = {kCmdSave,   kCmdSaveAs, kCmdLoad,   kCmdGroupPatterns, kCmdImportIges, kCmdImportDxf,
                              kCmdImportCadl, kCmdInch, kCmdMetric, kCmdStop,      kCmd2d,        kCmd3d,
                              kCmdLayers, kCmdInquire, kCmdUnselect, kCmdBlocks,   kCmdDelete,    kCmdUndo,
                              kCmdIsometric, kCmdFront, kCmdTop,  kCmdRight,       kCmdReverse,   kCmdZoomBox,
                              kCmdZoomAll, kCmdZoomIn, kCmdZoomOut, kCmdPan,       kCmdPrint,     kCmdAbout};
// Enabled only with a drawing.
const unsigned kDrawingCommands[] = {kCmdStop,  kCmdSaveAs, kCmdReverse, kCmdIsometric, kCmdFront,  kCmdTop,  kCmdRight,
                                     kCmdZoomAll, kCmdZoomIn, kCmdZoomOut, kCmdInquire, kCmdDelete, kCmdBlocks,
                                     kCmdUndo,  kCmdPan,    kCmdLayers,  kCmdUnselect,  kCmdZoomBox, kCmdPrint};

bool IsCommand(unsigned id) {
    for (unsigned c : kCommands)
        if (c == id) return true;
    return false;
}

}  // namespace

// Static, so the setting belongs to the program and not to one window; it starts switched on.
int CMainWindow::groupPatterns = 1;

// There are no command entries because OnCommand deals with the commands itself. The update
// entries only pass on the menu's state through UpdateCommandUI.
BEGIN_MESSAGE_MAP(CMainWindow, ChildAppWindow)
ON_WM_INITMENUPOPUP()
ON_WM_CLOSE()
ON_UPDATE_COMMAND_UI(kCmdImportIges, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdImportDxf, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdImportCadl, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdLoad, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdSaveAs, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdInch, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdMetric, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmd2d, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmd3d, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdLayers, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdInquire, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdPrint, UpdateCommandUI)
END_MESSAGE_MAP()

int AboutDialog::ControlClicked(ControlEvent) {
    Close(1);
    return 1;
}

// Closes with 0 only while no result is set, so the 1 from ControlClicked is not overwritten.
int AboutDialog::Closing(WinEvent) {
    if (Result() == kRunning) Close(0);
    return 1;
}

CMainWindow::CMainWindow() : ChildAppWindow(nullptr, win::WS_OVERLAPPEDWINDOW | win::FWS_ADDTOTITLE, 2) {
    if (win::HMENU menu = win::LoadMenu(nullptr, win::MAKEINTRESOURCE(kMenu))) win::SetMenu(Handle(), menu);
    if (win::HICON icon = win::LoadIcon(nullptr, win::MAKEINTRESOURCE(kIcon))) SetIcon(icon, TRUE);
    LoadAccelTable(win::MAKEINTRESOURCE(kAccelerators));
    // Otherwise the framework would gray menu items that have no handler in the message map, which
    // is so for most commands here; UpdateMenus sets their state instead.
    m_bAutoMenuEnable = FALSE;
    // Both the toolbar and the frame must allow docking before the bar is docked. If the toolbar
    // cannot be created or loaded, the program goes on without docking it.
    if (toolbar_.CreateEx(this, win::TBSTYLE_FLAT,
                          win::WS_CHILD | win::WS_VISIBLE | win::CBRS_TOP | win::CBRS_GRIPPER | win::CBRS_TOOLTIPS |
                              win::CBRS_FLYBY | win::CBRS_SIZE_DYNAMIC) &&
        toolbar_.LoadToolBar(kToolbar)) {
        toolbar_.SetWindowText("Tool Bar");
        toolbar_.EnableDocking(win::CBRS_ALIGN_ANY);
        EnableDocking(win::CBRS_ALIGN_ANY);
        DockControlBar(&toolbar_);
    }
    viewkit::SetWorkArea(*this);
    mainWindow_ = std::make_unique<ImportWindow>(this, 4);
    mainWindow_->Layout();
    if (win::HMENU m = win::GetMenu(Handle())) win::CheckMenuItem(m, kCmd3d, win::MF_BYCOMMAND | win::MF_CHECKED);
    mainWindow_->SetUnits(mainWindow_->Units());
    UpdateMenus();
    mainWindow_->Show(0);
    Show(0);
}

// The import window goes first, while the frame it was given is still whole.
CMainWindow::~CMainWindow() { mainWindow_.reset(); }

bool CMainWindow::MenuEnabled(unsigned id) const { return viewkit::MenuItemEnabled(Handle(), id); }

bool CMainWindow::MenuChecked(unsigned id) const { return viewkit::MenuItemChecked(Handle(), id); }

void CMainWindow::UpdateCommandUI(win::CCmdUI* ui) {
    ui->Enable(MenuEnabled(ui->m_nID) ? TRUE : FALSE);
    ui->SetCheck(MenuChecked(ui->m_nID) ? 1 : 0);
}

void CMainWindow::OnInitMenuPopup(win::CMenu*, UINT, BOOL) {
    if (win::HMENU m = win::GetMenu(Handle()))
        win::CheckMenuItem(m, kCmdGroupPatterns, win::MF_BYCOMMAND | (groupPatterns ? win::MF_CHECKED : win::MF_UNCHECKED));
}

// The order matters: the menu items are set first, because the toolbar loop reads its states back
// from the menu. An id of 0 is a separator and is skipped. This also clears the prompt, so a
// command that shows one must not call it afterwards.
void CMainWindow::UpdateMenus() {
    win::HMENU m = win::GetMenu(Handle());
    if (m && mainWindow_) {
        const UINT state = mainWindow_->HasGeometry() ? win::MF_ENABLED : win::MF_GRAYED;
        for (unsigned id : kDrawingCommands) win::EnableMenuItem(m, id, win::MF_BYCOMMAND | state);
    }
    if (mainWindow_) mainWindow_->ClearPrompt();
    if (m) win::DrawMenuBar(Handle());
    for (int i = 0; i < toolbar_.GetCount(); ++i) {
        const UINT id = toolbar_.GetItemID(i);
        if (id) toolbar_.SetButtonState(id, MenuEnabled(id), MenuChecked(id));
    }
}

// Sizing can happen in the constructor before the import window exists, hence the test.
int CMainWindow::Resize(ResizeEvent e) {
    if (mainWindow_) mainWindow_->Layout();
    return ChildAppWindow::Resize(e);
}

BOOL CMainWindow::OnCommand(win::WPARAM wParam, win::LPARAM lParam) {
    const unsigned id = win::LOWORD(wParam);
    if (IsCommand(id)) {
        // One run per command, whichever way it came; a grayed item's
        // accelerator does nothing.
        if (MenuEnabled(id)) ImportCommand(CommandEvent(win::HIWORD(wParam), id));
        return TRUE;
    }
    return ChildAppWindow::OnCommand(wParam, lParam);
}

bool CMainWindow::QueryClose() { return !mainWindow_ || mainWindow_->QueryClose(); }

void CMainWindow::OnClose() {
    // Close requests come from the title bar and from family members, these
    // at any time: while a command or one of its boxes is running, or while
    // an earlier close is still saving or reporting, the frame must outlive
    // the request, so it is refused and the program stays open.
    if (closing_ || busy_ > 0 || !win::IsWindowEnabled(Handle())) return;
    // Saving may show boxes whose message loops deliver another close request; the flag turns it
    // away. It is reset before the base class closes the window, so no member is touched after
    // that.
    closing_ = true;
    const bool saved = !mainWindow_ || mainWindow_->SaveAndClose();
    closing_ = false;
    if (!saved) return;
    ChildAppWindow::OnClose();
}

// Picks the reader by the extension in any case: "PART.IGES" becomes ".iges" and gives type 0,
// while an unknown or absent extension gives -1 and an error box. The type numbers are the same as
// in ImportCommand. The cast to unsigned char is needed because tolower is undefined for negative
// values.
void CMainWindow::ImportGivenFile(const std::string& path) {
    if (!mainWindow_) return;
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const int type = ext == ".igs" || ext == ".iges" ? 0 : ext == ".dxf" ? 1 : ext == ".cdl" || ext == ".cadl" ? 2 : -1;
    if (type < 0) {
        win::MessageBox(Handle(), importer::ImportText(importer::kStrInvalidName).c_str(), "Error!",
                        win::MB_OK | win::MB_ICONSTOP);
        return;
    }
    ++busy_;
    mainWindow_->ImportGivenFile(type, path);
    --busy_;
    UpdateMenus();
}

void CMainWindow::ImportCommand(const CommandEvent& e) {
    if (!mainWindow_) return;
    ++commandRuns_;
    // A count and not a flag, since a command's message loop can start another command. Done
    // lowers it however the function is left.
    ++busy_;
    struct Done {
        int& busy;
        ~Done() { --busy; }
    } done{busy_};
    ImportWindow& w = *mainWindow_;
    const unsigned id = e.Id();
    // Set before the command runs, so that whatever it calls already finds the new mode.
    w.SetMode(id);
    // The menu is looked up at each use: a command's dialog runs a message
    // loop, and a menu handle held across it may be gone.
    auto check = [&](unsigned item, bool on) {
        if (win::HMENU m = win::GetMenu(Handle()))
            win::CheckMenuItem(m, item, win::MF_BYCOMMAND | (on ? win::MF_CHECKED : win::MF_UNCHECKED));
    };
    switch (id) {
    case kCmdSave: w.SaveDrawing(0); break;
    case kCmdSaveAs: w.SaveDrawing(1); break;
    case kCmdLoad:
        w.LoadWireframe();
        UpdateMenus();
        if (w.ZoomShown()) w.ZoomView()->Repaint();
        break;
    case kCmdGroupPatterns:
        groupPatterns = !groupPatterns;
        check(kCmdGroupPatterns, groupPatterns != 0);
        break;
    case kCmdImportIges:
    case kCmdImportDxf:
    case kCmdImportCadl:
        // Stop is among the commands grayed without a drawing, yet it must work during a first
        // import. UpdateMenus afterwards puts it back to what the drawing calls for.
        if (win::HMENU m = win::GetMenu(Handle())) win::EnableMenuItem(m, kCmdStop, win::MF_BYCOMMAND | win::MF_ENABLED);
        w.ImportDrawing(id == kCmdImportIges ? 0 : id == kCmdImportDxf ? 1 : 2);
        UpdateMenus();
        if (w.ZoomShown()) w.ZoomView()->Repaint();
        break;
    case kCmdInch: w.SetUnits(0); break;
    case kCmdMetric: w.SetUnits(1); break;
    case kCmd2d:
    case kCmd3d: {
        // Remembered first, so the zoom window is hidden across the change of type and comes back
        // only if it was shown.
        const bool shown = w.ZoomShown() != 0;
        if (shown) w.ToggleZoomWindow(false);
        w.SetFileType(id == kCmd2d ? 1 : 0);
        if (shown) w.ToggleZoomWindow(true);
        break;
    }
    case kCmdLayers: w.ShowLayers(); break;
    case kCmdInquire: w.ShowPrompt(kStrSelectInquire); break;
    case kCmdUnselect:
        w.Unselect();
        UpdateMenus();
        break;
    case kCmdBlocks: w.ShowBlocks(); break;
    case kCmdDelete:
        // Marks deletion as armed. UpdateMenus is not called here, as it would clear the prompt.
        check(kCmdDelete, true);
        w.ShowPrompt(kStrSelectDelete);
        break;
    case kCmdUndo: w.UndoDeletion(); break;
    case kCmdIsometric:
    case kCmdFront:
    case kCmdTop:
    case kCmdRight:
    case kCmdReverse: w.SetStandardView(id); break;
    case kCmdZoomBox: w.ToggleZoomWindow(!w.ZoomShown()); break;
    case kCmdZoomAll: w.ZoomAll(); break;
    case kCmdZoomIn:
    case kCmdZoomOut:
        if (id == kCmdZoomIn) w.ZoomIn();
        else w.ZoomOut();
        if (w.zoomBoxAutoShow) check(kCmdZoomBox, true);
        break;
    case kCmdPan: w.ShowPrompt(kStrPan); break;
    case kCmdPrint: w.PrintView(); break;
    case kCmdAbout: {
        AboutDialog about(this, kAboutDialog);
        about.Execute(0);
        break;
    }
    default: break;
    }
    // The mark stays only while deletion is armed.
    if (id != kCmdDelete) check(kCmdDelete, false);
}

}  // namespace importer_ui
