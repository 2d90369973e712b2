/*
 * Builds the main frame with its tool bar, status line, part model, document and file handler, and
 * runs the commands that act on them. A menu or tool-bar id goes from OnCommand to HandleCommand,
 * which counts it, records the help context, passes it to the graphics window and, when the frame
 * owns the id, calls RunFrameCommand. Commands that replace the part keep one order:
 * ConfirmDiscard, ResetPart, load, then EnableMenus, so that items and buttons match the new
 * model. ReleaseObjects nulls each pointer it deletes, because both CanClose and the destructor
 * call it.
 */
#include "apps/sheetsolver/ui/shell/MainWindow.h"

#include <algorithm>
#include <cctype>

#include "apps/sheetsolver/files/FolderPath.h"
#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/checking/CheckerImageBlock.h"
#include "apps/sheetsolver/ui/checking/PartCheckDriver.h"
#include "apps/sheetsolver/files/PartFiles.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/BendingSetupDialog.h"
#include "apps/sheetsolver/setup/ColorSetupDialog.h"
#include "apps/sheetsolver/setup/DudevuSetupDialog.h"
#include "apps/sheetsolver/setup/ExportSetupDialog.h"
#include "apps/sheetsolver/setup/UnitsSetupDialog.h"
#include "apps/sheetsolver/ui/shell/CommandTable.h"
#include "apps/sheetsolver/ui/shell/FrameMenus.h"
#include "apps/sheetsolver/ui/shell/FrameProfile.h"
#include "apps/sheetsolver/ui/shell/HelpContext.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "apps/sheetsolver/ui/windows/detail/WindowTexts.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/window/Brush.h"
#include "lib/window/PromptWind.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/core/Resources.h"
#include "platform/win/Dialog.h"
#include "platform/win/Help.h"
#include "platform/win/Menu.h"
#include "platform/win/WinResources.h"
#include "platform/win/Window.h"

namespace shell {

namespace wt = windows_detail;

namespace {

// Size of the counter array: ids 0 to 19999 have a slot, and both HandleCommand and CommandCount
// test against this bound before indexing.
constexpr unsigned kMaxCommand = 20000;

const win::DialogTemplate kAboutTemplate = [] {
    using namespace win;
    DialogTemplate d;
    d.caption = "About Plianta";
    d.cx = 160;
    d.cy = 64;
    d.items = {
        DlgControl("#1000", -1, "STATIC", SS_ICON | WS_CHILD | WS_VISIBLE, 10, 10, 20, 20),
        DlgLText("Plianta", -1, 40, 10, 110, 10),
        DlgLText("Version 4.2", -1, 40, 24, 110, 10),
        DlgDefPushButton("OK", IDOK, 55, 42, 50, 14),
    };
    return d;
}();
const win::IconTemplate kIconTemplate{};

// Registers the About box and the frame icon during static initialisation. The registrar object
// has to stay below both templates, since objects in one source file are initialised in the order
// they are defined.
struct AboutRegistrar {
    AboutRegistrar() {
        win::RegisterDialog("", AboutDialog::kResourceId, &kAboutTemplate);
        win::RegisterIcon("", 1000, &kIconTemplate);
    }
};
const AboutRegistrar kAboutRegistrar;

// The string is taken by value, so lower-casing leaves the caller's path alone; the suffix itself
// must be given in lower case. "PART.IMP" matches ".imp". The size test comes first because the
// subtraction would wrap for a path shorter than the suffix.
bool EndsWith(std::string s, const char* suffix) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string tail(suffix);
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// ---- the Esc prompt and the About box ------------------------------------------------

int AbortPrompt::Confirm(int kind, int value) {
    // Kinds 2 and 3 ask the user only when the value is 1, and only the Yes button gives 1.
    // Without a document, or when its part window is not a CWnd, the box simply has no owner.
    if ((kind == 2 || kind == 3) && value == 1) {
        win::HWND owner = nullptr;
        if (document_)
            if (auto* part = dynamic_cast<win::CWnd*>(document_->PartWindow())) owner = part->GetSafeHwnd();
        const std::string text = wt::Text(kind == 2 ? 2169 : 2170);
        const int answer = win::MessageBox(owner, text.c_str(), wt::Text(2021).c_str(),
                                           win::MB_YESNO | win::MB_ICONQUESTION);
        return answer == win::IDYES ? 1 : 0;
    }
    // Here the value is the number of the text to show. There is nothing to choose, so the answer
    // is 1.
    if (kind == 5) {
        win::MessageBox(nullptr, wt::Text(static_cast<std::uint32_t>(value)).c_str(), wt::Text(2021).c_str(),
                        win::MB_OK | win::MB_ICONSTOP);
        return 1;
    }
    return 1;
}

AboutDialog::AboutDialog(win::CWnd* parent) : DialogWindow(parent, kResourceId) { (void)kAboutRegistrar; }

// The id of the clicked control becomes the dialog result, so the OK button closes with IDOK.
int AboutDialog::ControlClicked(ControlEvent e) {
    Close(static_cast<int>(e.Id()));
    return 1;
}

// ---- the frame ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMainWindow, ChildAppWindow)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_INITMENU()
ON_WM_INITMENUPOPUP()
ON_COMMAND(14001, OnAccelerator<14001>)
ON_COMMAND(14003, OnAccelerator<14003>)
ON_COMMAND(14004, OnAccelerator<14004>)
ON_COMMAND(1312, OnAccelerator<1312>)
ON_COMMAND(1315, OnAccelerator<1315>)
ON_COMMAND(14019, OnAccelerator<14019>)
ON_COMMAND(1311, OnAccelerator<1311>)
ON_COMMAND(1310, OnAccelerator<1310>)
ON_COMMAND(1320, OnAccelerator<1320>)
ON_COMMAND(1321, OnAccelerator<1321>)
ON_COMMAND(14007, OnAccelerator<14007>)
ON_COMMAND(14055, OnAccelerator<14055>)
ON_COMMAND(1305, OnAccelerator<1305>)
ON_COMMAND(14020, OnAccelerator<14020>)
ON_COMMAND(14074, OnAccelerator<14074>)
ON_COMMAND(14031, OnAccelerator<14031>)
ON_COMMAND(14063, OnAccelerator<14063>)
ON_COMMAND(14032, OnAccelerator<14032>)
ON_COMMAND(14008, OnAccelerator<14008>)
ON_COMMAND(14064, OnAccelerator<14064>)
ON_COMMAND(14021, OnAccelerator<14021>)
ON_COMMAND(14058, OnAccelerator<14058>)
ON_COMMAND(14005, OnToolBarOnly)
ON_COMMAND(14036, OnToolBarOnly)
ON_COMMAND(14023, OnToolBarOnly)
ON_COMMAND(14006, OnToolBarOnly)
ON_COMMAND(14040, OnToolBarOnly)
ON_COMMAND(14041, OnToolBarOnly)
ON_COMMAND(14082, OnToolBarOnly)
ON_COMMAND(14079, OnToolBarOnly)
ON_COMMAND(14051, OnToolBarOnly)
ON_UPDATE_COMMAND_UI(14001, OnUpdate<14001>)
ON_UPDATE_COMMAND_UI(14003, OnUpdate<14003>)
ON_UPDATE_COMMAND_UI(14005, OnUpdate<14005>)
ON_UPDATE_COMMAND_UI(14036, OnUpdate<14036>)
ON_UPDATE_COMMAND_UI(14023, OnUpdate<14023>)
ON_UPDATE_COMMAND_UI(14006, OnUpdate<14006>)
ON_UPDATE_COMMAND_UI(14040, OnUpdate<14040>)
ON_UPDATE_COMMAND_UI(14041, OnUpdate<14041>)
ON_UPDATE_COMMAND_UI(14007, OnUpdate<14007>)
ON_UPDATE_COMMAND_UI(1305, OnUpdate<1305>)
ON_UPDATE_COMMAND_UI(14082, OnUpdate<14082>)
ON_UPDATE_COMMAND_UI(14079, OnUpdate<14079>)
ON_UPDATE_COMMAND_UI(14051, OnUpdate<14051>)
ON_UPDATE_COMMAND_UI(1320, OnUpdate<1320>)
ON_UPDATE_COMMAND_UI(1310, OnUpdate<1310>)
ON_NOTIFY_EX_RANGE(win::TTN_NEEDTEXT, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CMainWindow::CMainWindow(ToleranceSet* tolerances)
    : ChildAppWindow(nullptr, 0x00CF8000u, 0), tolerances_(tolerances), counts_(new int[kMaxCommand]()) {
    // Ties the menu, accelerator and tool-bar resources into the program; the load calls below
    // find them by id.
    RegisterCommandResources();
    // 2-3: the background of the frame and of every work window.
    background_ = FrameBackground();
    backgroundBrush_ = new Brush(background_, 0);
    // From here on other code holds the address of background_, not a copy made here;
    // ReleaseObjects takes the work windows' pointer back before the member goes away.
    previousBackground_ = ChangeBackground(&background_);
    wt::SetFrameBackground(&background_);
    // 4-6: menu 4000, icon 1000, accelerators 4500.
    menu_ = win::LoadMenu(nullptr, win::MAKEINTRESOURCE(kFrameMenuId));
    if (menu_) win::SetMenu(m_hWnd, menu_);
    if (win::HICON icon = win::LoadIcon(nullptr, win::MAKEINTRESOURCE(kFrameIconId))) SetIcon(icon, TRUE);
    m_hAccelTable = win::LoadAccelerators(nullptr, win::MAKEINTRESOURCE(kAcceleratorTableId));
    // With automatic enabling the framework would gray each item that has no message-map entry.
    // Many ids, 14050 for one, are handled in OnCommand and have none, so the frame sets the
    // states itself.
    m_bAutoMenuEnable = FALSE;
    PrepareFrameMenu(menu_, DebugSetting());
    // The tool bar (the window's creation step).
    created_ = toolBar_.CreateEx(this, win::TBSTYLE_FLAT, 0x50402834u) && toolBar_.LoadToolBar(kToolbarId);
    toolBar_.SetWindowText("Tool Bar");
    EnableDocking(win::CBRS_ALIGN_ANY);
    // 7-8: settings and tolerances.
    settings_ = new AppSettings();
    // When loading reports failure, the settings in memory are written out at once, so the next
    // start has something to load.
    if (!settings_->LoadColors()) settings_->SaveColors();
    if (!settings_->Load()) settings_->Save();
    // The abort prompt does not exist yet at this first call; it is attached further down, once
    // the document and the files it needs are there.
    CopyTolerances();
    // 9: the whole screen.
    ChangeSize(Extent(win::GetSystemMetrics(win::SM_CXSCREEN), win::GetSystemMetrics(win::SM_CYSCREEN)));
    ChangePos(IntPoint(0, 0));
    // 10-14.
    statusLine_ = new PromptWind(this, 0, 0x00CF0000u, 1);
    // Each object is given pointers to earlier ones: the document takes the model, menu, settings
    // and status line, the graphics window takes the document, and the file handler takes the
    // graphics window and the image block of its check driver. Moving one up would hand over a
    // pointer that is not set yet.
    partModel_ = new PartModel(nullptr, nullptr);
    partModel_->EnableJournal(0);
    document_ = new sheetfiles::PartDocument(partModel_, menu_, settings_, statusLine_);
    graphicsWindow_ = new GraphicsWindow(this, document_, partModel_);
    files_ = new sheetfiles::PartFiles(graphicsWindow_, settings_, statusLine_, partModel_,
                                       graphicsWindow_->CheckDriver() ? graphicsWindow_->CheckDriver()->ImageBlock()
                                                                      : nullptr);
    // 15-17.
    EnableMenus();
    abortPrompt_ = new AbortPrompt(document_, files_);
    if (tolerances_) tolerances_->SetAbortCheck(abortPrompt_);
    SetHelpContext(-1);
    // 18: layout and show.
    Paint(PaintEvent(0, 0, 0, 0));
    Show(0);
    statusLine_->Show(0);
    graphicsWindow_->Show(0);
}

// After a normal close CanClose has already released the objects, and this second pass meets only
// null pointers.
CMainWindow::~CMainWindow() { ReleaseObjects(); }

// Rebuilds the caller's tolerance set from the settings, at start and after the units dialog. The
// coordinate tolerance fills three of the five values. The whole set is assigned, so the abort
// prompt is attached again afterwards.
void CMainWindow::CopyTolerances() {
    if (!tolerances_ || !settings_) return;
    const double coord = settings_->CoordTolerance();
    *tolerances_ = ToleranceSet(coord, settings_->AngleTolerance(), coord, coord, settings_->BulgeFactor());
    if (abortPrompt_) tolerances_->SetAbortCheck(abortPrompt_);
}

int CMainWindow::CommandCount(unsigned id) const { return id < kMaxCommand ? counts_[id] : 0; }

// ---- layout -----------------------------------------------------------------------------


int CMainWindow::Paint(PaintEvent) {
    // The status line is two text heights tall and starts at y 0; the graphics window starts where
    // it ends, and a visible tool bar shortens it. With a text height of 16, a client height of
    // 700 and a tool bar of 28, s is 32 and the graphics window gets 700 - 32 - 28 = 640.
    const int s = 2 * GetTextExtent("A").Height();
    const IntRect client = ClientArea();
    const int w = client.Right(), h = client.Top();
    int t = 0;
    if (toolBar_.GetSafeHwnd() && win::IsWindowVisible(toolBar_.GetSafeHwnd())) {
        win::RECT r;
        win::GetWindowRect(toolBar_.GetSafeHwnd(), &r);
        t = r.bottom - r.top;
    }
    if (graphicsWindow_) {
        // In a very low frame the difference can reach zero or less; the window then keeps a
        // height of 1.
        graphicsWindow_->ChangeSize(Extent(w, std::max(1, h - s - t)));
        graphicsWindow_->ChangePos(IntPoint(0, s));
        graphicsWindow_->Repaint();
    }
    if (statusLine_) {
        statusLine_->ChangeSize(Extent(w, s));
        statusLine_->ChangePos(IntPoint(0, 0));
        statusLine_->Repaint();
    }
    return 1;
}

void CMainWindow::OnSize(UINT type, int cx, int cy) {
    ChildAppWindow::OnSize(type, cx, cy);
    // A minimised window reports a size of 0 by 0, which must not reach the layout.
    if (cx >= 1 && cy >= 1) Resize(ResizeEvent(cx, cy));
}

// ---- the command road -----------------------------------------------------------------------

BOOL CMainWindow::OnCommand(win::WPARAM wParam, win::LPARAM lParam) {
    // Ids taken here return TRUE and never reach the message map, so a command cannot run twice.
    // Words with a high part, as accelerators send them, go on to the base class and its map.
    if (const auto id = DirectCommand(wParam)) {
        HandleCommand(CommandEvent(0, *id));
        return TRUE;
    }
    return ChildAppWindow::OnCommand(wParam, lParam);
}

void CMainWindow::UpdateCommandUI(win::CCmdUI* ui, unsigned id) {
    if (!ui) return;
    // The button copies its menu item, so the menu must be up to date before the tool bar is
    // refreshed. With no such item the button keeps its state.
    const auto state = ButtonStateFromMenu(menu_, id);
    if (!state) return;
    ui->Enable(state->enabled ? TRUE : FALSE);
    ui->SetCheck(state->checked ? 1 : 0);
}

BOOL CMainWindow::OnToolTipText(UINT, win::NMHDR* hdr, win::LRESULT* result) {
    // FALSE marks the notification as not handled, both for other codes and for commands without a
    // text.
    if (!hdr || hdr->code != win::TTN_NEEDTEXT) return FALSE;
    auto* ttt = reinterpret_cast<win::TOOLTIPTEXT*>(hdr);
    if (!ToolTipText(static_cast<unsigned>(hdr->idFrom), ttt->szText, sizeof ttt->szText)) return FALSE;
    // The text travels in szText, so no separate string address is given.
    ttt->lpszText = nullptr;
    if (result) *result = 0;
    return TRUE;
}

void CMainWindow::HandleCommand(CommandEvent e) {
    const unsigned id = e.Id();
    if (id < kMaxCommand) ++counts_[id];
    // Must precede SetHelpContext, which drops ids while context help is disabled.
    EnableContextHelp(true);
    // The About box and the help command leave the context alone, so it still names the command
    // used before them.
    if (id != 1304 && id != 14074) SetHelpContext(static_cast<int>(id));
    // The graphics window sees every id, including those the frame goes on to run itself.
    if (graphicsWindow_) graphicsWindow_->Command(static_cast<int>(id));
    if (OwnerOf(static_cast<std::uint16_t>(id)) == CommandOwner::Frame) RunFrameCommand(id);
}

// Common end of the load commands. The file name has to be set before AfterLoad, and the menus
// come last because their tiers depend on what the model now holds.
void CMainWindow::LoadedPart(bool ok) {
    if (ok && graphicsWindow_ && files_) {
        graphicsWindow_->SetFileName(&files_->Name());
        graphicsWindow_->AfterLoad();
    }
    // A failed or empty load leaves no part: the picture of the one before
    // goes with it.
    if (graphicsWindow_ && (!ok || !partModel_ || !partModel_->ModelDb() || !partModel_->ModelDb()->HasRecords(1)))
        graphicsWindow_->Redisplay();
    EnableMenus();
}

void CMainWindow::SayRefusedSettings() {
    if (!settings_) return;
    // Trailing line ends are trimmed first, so a text made only of them shows no box.
    std::string text = settings_->TakeRefusals();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty())
        win::MessageBox(m_hWnd, text.c_str(), wt::Text(2021).c_str(), win::MB_OK | win::MB_ICONEXCLAMATION);
}

bool CMainWindow::OpenPath(const std::string& path) {
    if (!files_ || !ConfirmDiscard()) return false;
    int format = sheetfiles::PartFiles::kNone;
    if (EndsWith(path, ".imp"))
        format = sheetfiles::PartFiles::kImported;
    else if (EndsWith(path, ".3d"))
        format = sheetfiles::PartFiles::kPartText;
    else if (EndsWith(path, ".mdl"))
        format = sheetfiles::PartFiles::kModelImage;
    // An unknown extension is refused before ResetPart, so the part on screen stays as it was.
    if (format == sheetfiles::PartFiles::kNone) {
        win::MessageBox(m_hWnd, (path + ": not a part file (a .imp, .3d or .mdl file is needed).").c_str(),
                        wt::Text(2021).c_str(), win::MB_OK | win::MB_ICONSTOP);
        return false;
    }
    ResetPart();
    files_->SetFile(format, path.c_str());
    const bool ok = files_->Open() != 0;
    LoadedPart(ok);
    return ok;
}

void CMainWindow::RunFrameCommand(unsigned id) {
    switch (id) {
    case 1304: {
        AboutDialog about(this);
        about.Execute(0);
        break;
    }
    case 14001:
        if (!ConfirmDiscard()) break;
        ResetPart();
        {
            const bool ok = files_->LoadLastImported() != 0;
            if (ok) {
                // The stored name, cut to 256 characters, must be set before LoadedPart, which
                // passes the name on to the graphics window.
                const std::string current = win::GetProfileString(plat::kMorvalenSection, "CurrentFile", "");
                if (!current.empty()) files_->SetName(current.substr(0, 256));
            }
            LoadedPart(ok);
        }
        break;
    case 14003:
        // Cancelling either the question or the file dialog leaves the current part untouched,
        // since ResetPart comes only after both.
        if (!ConfirmDiscard() || !files_->LoadFileDialog(1)) break;
        ResetPart();
        LoadedPart(files_->Open() != 0);
        break;
    case 14004: files_->SaveModelImage(); break;
    case 14005:
        if (files_->LoadFileDialog(0)) files_->Save(0);
        break;
    case 14081:
        if (files_->LoadFileDialog(2)) files_->Save(1);
        break;
    case 14009: files_->DumpDb(); break;
    case 14029: files_->DumpFlat(); break;
    case 14050: {
        UnitsSetupDialog dialog(this, 3080, settings_);
        dialog.Execute(0);
        // The tolerance set is a copy of the settings, so an accepted change has to be carried
        // over.
        if (dialog.Result()) CopyTolerances();
        break;
    }
    case 14051: {
        DudevuSetupDialog dialog(this, 3090, settings_);
        dialog.Execute(0);
        break;
    }
    case 14052: {
        ExportSetupDialog dialog(this, 3195, settings_);
        dialog.Execute(0);
        break;
    }
    case 14053: {
        BendingSetupDialog dialog(this, 3300, settings_);
        dialog.Execute(0);
        if (dialog.Result() && graphicsWindow_) graphicsWindow_->ApplyBendSettings();
        break;
    }
    case 14054: {
        HiddenLineSetupDialog dialog(this, 3200, settings_);
        dialog.Execute(0);
        break;
    }
    case 14080: {
        ColorSetupDialog dialog(this, 3390, statusLine_, settings_);
        dialog.Execute(0);
        if (dialog.Result() && document_) document_->RefreshWindows(1, 1, 1);
        break;
    }
    case 14074:
        // Testing for the file first lets the user see the path that was searched instead of a
        // failing viewer.
        if (HelpFileInstalled())
            win::WinHelp(m_hWnd, HelpFilePath().c_str(), win::HELP_CONTENTS, 0);
        else
            win::MessageBox(m_hWnd, ("No help file is installed: " + HelpFilePath() + " was not found.").c_str(),
                            wt::Text(2021).c_str(), win::MB_OK | win::MB_ICONEXCLAMATION);
        break;
    case 14076: win::WinHelp(m_hWnd, nullptr, win::HELP_HELPONHELP, 0); break;
    case 14077: {
        const std::string autosave = sheetfiles::PartDocument::AutoSaveFile();
        // Opening the file is only a probe. It comes before the question and the reset, so a
        // missing automatic save costs the user nothing.
        std::FILE* f = autosave.empty() ? nullptr : std::fopen(plat::MapPath(autosave).c_str(), "rb");
        if (!f) {
            if (document_) document_->ShowMessage(this, 2191, nullptr);
            break;
        }
        std::fclose(f);
        if (!ConfirmDiscard()) break;
        ResetPart();
        const bool ok = files_->LoadModel(autosave) != 0;
        if (ok) {
            graphicsWindow_->SetFileName(&files_->Name());
            // A later Save must not overwrite the automatic save.
            const std::string mdl = sheetfiles::JoinFolder(
                sheetfiles::ProfileFolder("TMP", "C:\\KORVEN3D\\MORVALEN\\"), files_->Name() + ".mdl");
            if (!mdl.empty()) files_->SetFile(sheetfiles::PartFiles::kModelImage, mdl.c_str());
            graphicsWindow_->AfterLoad();
        }
        EnableMenus();
        break;
    }
    default: break;
    }
}

// ---- menus, closing and the part --------------------------------------------------------------

void CMainWindow::EnableMenus() {
    // Record kind 1 decides the element tier and kind 4 the flange tier. A null model gives false
    // for both, and the second test is reached only when db is valid. The tool bar is refreshed
    // last because its buttons read the menu items just set.
    ModelDb* db = partModel_ ? partModel_->ModelDb() : nullptr;
    const bool elements = db && db->HasRecords(1);
    EnableFrameMenus(menu_, elements, elements && db->HasRecords(4));
    if (m_hWnd) win::DrawMenuBar(m_hWnd);
    toolBar_.OnUpdateCmdUI(this, FALSE);
}

// True means the caller may go on and replace the part. The question appears when the model
// reports changes at level 1, or when it holds flanges and its image has not been saved; No goes
// on without saving.
bool CMainWindow::ConfirmDiscard() {
    if (!partModel_ || !files_) return true;
    ModelDb* db = partModel_->ModelDb();
    const bool needsSaving =
        partModel_->ChangeLevel(1) != 0 || (db && db->HasRecords(4) && !files_->ModelSaved());
    if (!needsSaving) return true;
    const int answer = win::MessageBox(m_hWnd, wt::Text(2176).c_str(), wt::Text(2021).c_str(),
                                       win::MB_YESNOCANCEL | win::MB_ICONQUESTION);
    if (answer == win::IDCANCEL) return false;
    // Calling RunFrameCommand directly keeps this save out of the command counts and the help
    // context.
    if (answer == win::IDYES) RunFrameCommand(14004);
    return true;
}

// The graphics window may refuse first, then the user. A true answer has already deleted the
// frame's objects, so call this only when the frame is really going to close.
bool CMainWindow::CanClose() {
    if (graphicsWindow_ && !graphicsWindow_->CanClose()) return false;
    if (!ConfirmDiscard()) return false;
    ReleaseObjects();
    return true;
}

void CMainWindow::OnClose() {
    // Posting the quit message ends the message loop; a refused close simply returns and the frame
    // stays open.
    if (CanClose()) win::PostQuitMessage(0);
}

// The graphics window is reset while the model still has its records; its menus are updated only
// after Clear, so they reflect the empty model.
void CMainWindow::ResetPart() {
    if (graphicsWindow_) graphicsWindow_->Reset();
    if (partModel_) partModel_->Clear();
    if (graphicsWindow_) graphicsWindow_->UpdateMenus();
}

void CMainWindow::ReleaseObjects() {
    // The tolerance set belongs to the caller and is not deleted. Its abort check is cleared only
    // if it is still this frame's prompt, so a check set by someone else survives.
    if (tolerances_ && tolerances_->AbortCheck() == abortPrompt_) tolerances_->SetAbortCheck(nullptr);
    if (wt::FrameBackground() == &background_) wt::SetFrameBackground(nullptr);
    delete backgroundBrush_;
    backgroundBrush_ = nullptr;
    // The prompt goes before the document and the files it was given, and the part model goes last
    // because the document, the graphics window and the file handler were all built on it.
    delete abortPrompt_;
    abortPrompt_ = nullptr;
    delete graphicsWindow_;
    graphicsWindow_ = nullptr;
    delete files_;
    files_ = nullptr;
    delete document_;
    document_ = nullptr;
    delete statusLine_;
    statusLine_ = nullptr;
    delete settings_;
    settings_ = nullptr;
    delete partModel_;
    partModel_ = nullptr;
}

}  // namespace shell
