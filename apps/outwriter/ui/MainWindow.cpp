/*
 * Builds the frame with its menu, tool bar and drawing window, and turns commands into calls on
 * that window. OnCommand accepts the ids of one table, drops those whose menu item is grayed and
 * passes the rest to ExportCommand. The menu holds the enabled and checked states, and the tool
 * bar copies them from there. Loads share RunLoad, which also carries out an export the user asked
 * for before the old drawing goes.
 */
#include "apps/outwriter/ui/MainWindow.h"

#include "exchange/outwriter/ExportDriver.h"
#include "exchange/outwriter/TextPartLoader.h"
#include "apps/outwriter/ui/OutWriterIds.h"
#include "lib/geometry/DebugFile.h"
#include "lib/viewkit/WorkArea.h"
#include "platform/core/Profile.h"
#include "platform/win/Menu.h"
#include "platform/win/Window.h"
#include "lib/viewkit/MenuState.h"

namespace outwriter_ui {
namespace {

// Read from the profile once, in the CMainWindow constructor, and empty until then.
std::string g_partFolder;

// An id that is not in this table goes to the base class and never reaches ExportCommand, so a new
// command needs an entry here as well as a case there.
const unsigned kCommands[] = {kCmdLoadDrawing, kCmdLoadPart, kCmdExport, kCmdInch,   kCmdMetric,
                              kCmdStop,        kCmdIsometric, kCmdFront, kCmdTop,    kCmdRight,
                              kCmdReverse,     kCmdZoomAll,   kCmdZoomIn, kCmdZoomOut, kCmdPan,
                              kCmdAbout,       kCmdDump};
// Enabled only with a drawing.
const unsigned kDrawingCommands[] = {kCmdExport, kCmdInch,    kCmdMetric,  kCmdStop,   kCmdReverse,
                                     kCmdIsometric, kCmdFront, kCmdTop,    kCmdRight,  kCmdZoomAll,
                                     kCmdZoomIn, kCmdZoomOut,  kCmdDump,   kCmdPan};

bool IsCommand(unsigned id) {
    for (unsigned c : kCommands)
        if (c == id) return true;
    return false;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMainWindow, ChildAppWindow)
ON_WM_INITMENUPOPUP()
ON_UPDATE_COMMAND_UI(kCmdZoomAll, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdZoomIn, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdLoadDrawing, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdExport, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdInch, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdMetric, UpdateCommandUI)
ON_UPDATE_COMMAND_UI(kCmdLoadPart, UpdateCommandUI)
END_MESSAGE_MAP()

int AboutDialog::ControlClicked(ControlEvent) {
    Close(1);
    return 1;
}

int AboutDialog::Closing(WinEvent) {
    // Closes with 0 only while no result is set, so the 1 from a clicked control is not
    // overwritten.
    if (Result() == kRunning) Close(0);
    return 1;
}

const std::string& CMainWindow::PartFolder() { return g_partFolder; }

CMainWindow::CMainWindow() : ChildAppWindow(nullptr, win::WS_OVERLAPPEDWINDOW | win::FWS_ADDTOTITLE, 2) {
    // Debug output is on only for the start: the ExportWindow constructor below turns it off again
    // unless IMPDEBUG asks for it.
    EnableDebugOutput();
    // When this fails, mainWindow_ stays null and the frame is not shown. The null tests in the
    // other methods cover that state.
    if (!outwriter::EnsureRecordStores()) return;
    if (win::HMENU menu = win::LoadMenu(nullptr, win::MAKEINTRESOURCE(kMenu))) win::SetMenu(Handle(), menu);
    if (win::HICON icon = win::LoadIcon(nullptr, win::MAKEINTRESOURCE(kIcon))) SetIcon(icon, TRUE);
    LoadAccelTable(win::MAKEINTRESOURCE(kAccelerators));
    // MFC would otherwise gray menu items that have no handler in the message map. The commands
    // here are taken in OnCommand, without such entries.
    m_bAutoMenuEnable = FALSE;
    if (toolbar_.CreateEx(this, win::TBSTYLE_FLAT,
                          win::WS_CHILD | win::WS_VISIBLE | win::CBRS_TOP | win::CBRS_TOOLTIPS | win::CBRS_FLYBY |
                              win::CBRS_SIZE_DYNAMIC) &&
        toolbar_.LoadToolBar(kToolbar)) {
        toolbar_.SetWindowText("Tool Bar");
        toolbar_.EnableDocking(win::CBRS_ALIGN_ANY);
        EnableDocking(win::CBRS_ALIGN_ANY);
        DockControlBar(&toolbar_);
    }
    viewkit::SetWorkArea(*this);
    outwriter::UseExporterTolerances();
    // Made after the menu is attached, because its constructor already checks the inch or metric
    // item there.
    mainWindow_ = std::make_unique<ExportWindow>(this, 4);
    mainWindow_->Layout();
    // The part folder is only read: writing the key would redirect every
    // other program that reads it, also after a crash of this one.
    g_partFolder = win::GetProfileString("Morvalen", "QXZ_DEFAULT_PART_PATH", "");
    UpdateExportMenus();
    mainWindow_->Show(0);
    Show(0);
}

// The drawing window is destroyed here, ahead of the frame's other members and its base class,
// since it holds a pointer to this frame.
CMainWindow::~CMainWindow() { mainWindow_.reset(); }

bool CMainWindow::MenuEnabled(unsigned id) const { return viewkit::MenuItemEnabled(Handle(), id); }

bool CMainWindow::MenuChecked(unsigned id) const { return viewkit::MenuItemChecked(Handle(), id); }

void CMainWindow::UpdateCommandUI(win::CCmdUI* ui) {
    // The states come from the menu, so a button and its menu item agree.
    ui->Enable(MenuEnabled(ui->m_nID) ? TRUE : FALSE);
    ui->SetCheck(MenuChecked(ui->m_nID) ? 1 : 0);
}

void CMainWindow::OnInitMenuPopup(win::CMenu*, UINT, BOOL) {
    // The states UpdateExportMenus set are the ones shown.
}

void CMainWindow::UpdateExportMenus() {
    win::HMENU m = win::GetMenu(Handle());
    if (m && mainWindow_) {
        // A drawing without elements counts as none, so its commands stay gray.
        const UINT state = mainWindow_->HasGeometry() ? win::MF_ENABLED : win::MF_GRAYED;
        for (unsigned id : kDrawingCommands) win::EnableMenuItem(m, id, win::MF_BYCOMMAND | state);
        win::EnableMenuItem(m, kCmdLoadDrawing, win::MF_BYCOMMAND | win::MF_ENABLED);
        win::EnableMenuItem(m, kCmdLoadPart, win::MF_BYCOMMAND | win::MF_ENABLED);
    }
    if (mainWindow_) mainWindow_->ClearPrompt();
    if (m) win::DrawMenuBar(Handle());
    // The tool bar comes last because it reads the menu states set above. Separators have the id 0
    // and are skipped.
    for (int i = 0; i < toolbar_.GetCount(); ++i) {
        const UINT id = toolbar_.GetItemID(i);
        if (id) toolbar_.SetButtonState(id, MenuEnabled(id), MenuChecked(id));
    }
}

int CMainWindow::Resize(ResizeEvent e) {
    // A resize can arrive before the constructor has made the drawing window.
    if (mainWindow_) mainWindow_->Layout();
    return ChildAppWindow::Resize(e);
}

BOOL CMainWindow::OnCommand(win::WPARAM wParam, win::LPARAM lParam) {
    const unsigned id = win::LOWORD(wParam);
    if (IsCommand(id)) {
        // One run per command, whichever way it came (menu, tool bar,
        // accelerator); a grayed item's accelerator does nothing.
        if (MenuEnabled(id)) ExportCommand(CommandEvent(win::HIWORD(wParam), id));
        // A known id counts as handled even when its item is gray, so the base class does not act
        // on it either.
        return TRUE;
    }
    return ChildAppWindow::OnCommand(wParam, lParam);
}

void CMainWindow::OpenPart(const std::string& path) { RunLoad(kCmdLoadPart, path); }

// Needs mainWindow_ to exist. The part path is used only by the part load; an empty one makes the
// user choose.
void CMainWindow::RunLoad(unsigned id, const std::string& part) {
    ExportWindow& w = *mainWindow_;
    win::HMENU m = win::GetMenu(Handle());
    const unsigned other = id == kCmdLoadDrawing ? kCmdLoadPart : kCmdLoadDrawing;
    if (id == kCmdLoadDrawing) {
        ExportWindow::SetCurrentViewCode(101);
        if (m) win::EnableMenuItem(m, kCmdStop, win::MF_BYCOMMAND | win::MF_ENABLED);
    }
    // The other load is grayed while this one runs, so it cannot be started from inside it;
    // OnCommand refuses gray ids from the tool bar and accelerators too.
    if (m) win::EnableMenuItem(m, other, win::MF_BYCOMMAND | win::MF_GRAYED);
    if (id == kCmdLoadDrawing)
        w.LoadDrawingFile();
    else
        w.LoadCamPart(part);
    // A Yes to "was not exported" kept the old drawing and asks for its
    // export. A drawing kept because the file's choice was cancelled (or
    // one already exported) is not exported again unasked.
    if (w.TakeExportFirst() && w.Drawing()) w.ExportDrawing();
    if (m) win::EnableMenuItem(m, other, win::MF_BYCOMMAND | win::MF_ENABLED);
    // Sets the Stop item enabled above, and the other drawing commands, by whether there is a
    // drawing now.
    UpdateExportMenus();
}

void CMainWindow::ExportCommand(const CommandEvent& e) {
    if (!mainWindow_) return;
    ++commandRuns_;
    ExportWindow& w = *mainWindow_;
    const unsigned id = e.Id();
    // Set before the command runs, because the mouse methods read the mode. Any other command
    // thereby also ends panning.
    w.SetMode(id);
    switch (id) {
    case kCmdLoadDrawing:
    case kCmdLoadPart: RunLoad(id); break;
    case kCmdExport:
        w.ExportDrawing();
        // The export leaves the drawing in place; this refreshes the menu and tool bar and clears
        // the prompt.
        UpdateExportMenus();
        break;
    // Units change only the flag and the check marks. The geometry is not converted; the writers
    // get the flag at the next export.
    case kCmdInch: w.SetMetric(0); break;
    case kCmdMetric: w.SetMetric(1); break;
    case kCmdIsometric:
    case kCmdFront:
    case kCmdTop:
    case kCmdRight:
    case kCmdReverse: w.SetStandardView(id); break;
    case kCmdZoomAll: w.ZoomAll(); break;
    case kCmdZoomIn: w.ZoomIn(); break;
    case kCmdZoomOut: w.ZoomOut(); break;
    // Panning needs no call of its own: the mode set above makes the next drag move the view.
    case kCmdPan: w.ShowPrompt(kStrPan); break;
    case kCmdAbout: {
        AboutDialog about(this, kAboutDialog);
        about.Execute(0);
        break;
    }
    case kCmdDump: w.DumpDrawing(); break;
    default: break;
    }
}

}  // namespace outwriter_ui
