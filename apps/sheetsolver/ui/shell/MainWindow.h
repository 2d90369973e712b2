// CMainWindow: SheetSolver's main frame. It owns every long-lived object of
// a run (settings, part model, part document, main graphics window, part
// files, status line, abort prompt), lays out its children, hosts the menu
// bar, the accelerators and the tool bar, turns their commands into
// HandleCommand calls (the graphics window sees each command first), runs
// its own file, setup and help commands, and decides whether the program
// may close.
#pragma once

#include <cstdint>
#include <memory>

#include "apps/sheetsolver/model/EscapeChecker.h"
#include "lib/window/ChildAppWindow.h"
#include "lib/window/DialogWindow.h"

class AppSettings;
class Brush;
class GraphicsWindow;
class PartModel;
class PromptWind;
class ToleranceSet;
namespace sheetfiles {
class PartDocument;
class PartFiles;
}  // namespace sheetfiles

namespace shell {

// Answers the Esc checker of long runs: asks before an unfold (kind 2) or
// a load (kind 3) stops; 1 stop, 0 go on.
class AbortPrompt : public EscapeChecker {
public:
    AbortPrompt(sheetfiles::PartDocument* document, sheetfiles::PartFiles* files)
        : document_(document), files_(files) {}
    int Confirm(int kind, int value);
    int Progress(int stage, std::int32_t count) override { return Confirm(stage, count); }

private:
    sheetfiles::PartDocument* document_;
    sheetfiles::PartFiles* files_;
};

// Dialog 600: "About Plianta"; any control notification closes it.
class AboutDialog : public DialogWindow {
public:
    static constexpr std::uint32_t kResourceId = 600;
    explicit AboutDialog(win::CWnd* parent);
    int ControlClicked(ControlEvent e) override;
};

class CMainWindow : public ChildAppWindow {
public:
    // Builds the frame and all its objects; the tolerance set is the
    // process-wide one the application made.
    explicit CMainWindow(ToleranceSet* tolerances);
    ~CMainWindow() override;
    CMainWindow(const CMainWindow&) = delete;
    CMainWindow& operator=(const CMainWindow&) = delete;

    int Paint(PaintEvent e) override;
    BOOL OnCommand(win::WPARAM wParam, win::LPARAM lParam) override;
    void HandleCommand(CommandEvent e);
    // Enables or grays the model-dependent items.
    void EnableMenus();
    bool CanClose();
    bool ConfirmDiscard();
    void ResetPart();
    void ReleaseObjects();
    // Loads a part as Load File does, without the dialog (".imp", ".3d" or
    // ".mdl" by extension); false when it was refused or failed.
    bool OpenPath(const std::string& path);
    // Says in a box what the stored settings held that was not taken (once
    // the frame is on the screen, so that the box has an owner to stay on).
    void SayRefusedSettings();

    win::HMENU FrameMenu() const { return menu_; }
    win::CToolBar& ToolBar() { return toolBar_; }
    // False when the tool bar could not be made or loaded: the frame is not
    // usable and the program does not start.
    bool Created() const { return created_; }
    PromptWind* StatusLine() const { return statusLine_; }
    AppSettings* Settings() const { return settings_; }
    sheetfiles::PartDocument* Document() const { return document_; }
    GraphicsWindow* Graphics() const { return graphicsWindow_; }
    sheetfiles::PartFiles* Files() const { return files_; }
    PartModel* Model() const { return partModel_; }
    AbortPrompt* Abort() const { return abortPrompt_; }
    // Times each command reached HandleCommand (for the command road's test).
    int CommandCount(unsigned id) const;

protected:
    void OnClose();
    void OnSize(UINT type, int cx, int cy);
    void OnInitMenu(win::CMenu*) {}
    void OnInitMenuPopup(win::CMenu*, UINT, BOOL) {}
    // A tool-bar button mirrors its menu item.
    void UpdateCommandUI(win::CCmdUI* ui, unsigned id);
    template <unsigned Id>
    void OnUpdate(win::CCmdUI* ui) {
        UpdateCommandUI(ui, Id);
    }
    BOOL OnToolTipText(UINT id, win::NMHDR* hdr, win::LRESULT* result);
    template <unsigned Id>
    void OnAccelerator() {
        HandleCommand(CommandEvent(0, Id));
    }
    void OnToolBarOnly() {}

private:
    void CopyTolerances();
    void LoadedPart(bool ok);
    void RunFrameCommand(unsigned id);

    ToleranceSet* tolerances_;
    win::CToolBar toolBar_;
    bool created_ = true;
    Color background_{255, 255, 255};
    Brush* backgroundBrush_ = nullptr;
    Color* previousBackground_ = nullptr;
    win::HMENU menu_ = nullptr;
    PromptWind* statusLine_ = nullptr;
    AppSettings* settings_ = nullptr;
    sheetfiles::PartDocument* document_ = nullptr;
    GraphicsWindow* graphicsWindow_ = nullptr;
    sheetfiles::PartFiles* files_ = nullptr;
    PartModel* partModel_ = nullptr;
    AbortPrompt* abortPrompt_ = nullptr;
    std::unique_ptr<int[]> counts_;

    DECLARE_MESSAGE_MAP()
};

}  // namespace shell
