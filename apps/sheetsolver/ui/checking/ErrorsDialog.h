// ErrorsDialog: the modeless band at the bottom of the part window that
// shows the issue the automatic unfold stopped at: its number, severity,
// code and title, the description lines, the resolutions on offer as a row
// of buttons, the issue's geometry highlighted in the part window and a
// separate Errors Window zoomed onto it. A button runs the checker again
// with that resolution, or only tries it when Simulate is checked. The
// dialog also asks what to do about an edit made while an issue is shown,
// and hosts the Resolve window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/window/IntPair.h"
#include "lib/window/ModeLessDialog.h"

class CheckBox;
class CheckIssue;
class GraphicsWindow;
class ModelDb;
class PartChecker;
class PushButton;
class ResolveWindow;
class StaticText;
class VertScrollBar;
class WorkWindow;
namespace sheetfiles {
class PartDocument;
}

class ErrorsDialog : public ModeLessDialog {
public:
    enum : int {
        kSimulate = 3061, kZoom = 3062, kLine1 = 3063, kLine2 = 3064, kScroll = 3065, kContinue = 3066,
        kDelete = 3067, kAdd = 3068, kReplace = 3069, kConnect = 3070, kModify = 3071, kIgnore = 3072,
        kSelect = 3073, kResolve = 3074
    };

    ErrorsDialog(GraphicsWindow* parent, ModelDb* db, sheetfiles::PartDocument* document, PartChecker* checker);
    ~ErrorsDialog() override;
    ErrorsDialog(const ErrorsDialog&) = delete;
    ErrorsDialog& operator=(const ErrorsDialog&) = delete;

    void ShowIssue(CheckIssue* issue);
    void Process(int resolution);
    void Simulate(int resolution);
    int Highlight(int on, int mode);
    void ZoomError();
    void OnPick(WorkWindow* window, IntPoint pick);
    int OnPartChanged();
    void MakeRoom(int show);
    void EnableActions(int simulate);
    void EnableAll(int enable);
    void Hide();
    void OnErrorsWindowClosed();
    void CloseResolveWindow(int destroy);
    void RefreshResolve();
    // What the destructor gives back (the Errors Window, the Resolve window,
    // the room), done ahead when the driver ends the checking.
    void Teardown();
    // Inside one of the dialog's own handlers.
    bool Busy() const { return busy_ > 0; }

    int Closing(WinEvent e) override;
    int KeyDown(KeyEvent e) override;
    int ControlClicked(ControlEvent e) override;
    int VScroll(ScrollEvent e) override;

    // --- what the part window and the tests read -------------------------
    int ZoomLevel() const { return zoomLevel_; }
    WorkWindow* ErrorsWindow() const { return errorsWindow_; }
    ResolveWindow* Resolve() const { return resolve_.get(); }
    CheckIssue* CurrentIssue() const { return issue_; }
    int RestartFlag() const { return restart_; }
    int ChangeAnswer() const { return changeAnswer_; }
    int DescriptionLines() const { return lines_; }
    bool Placed() const { return placed_ != 0; }
    // The resolution bit of a button id, 0 for other controls.
    static int BitOf(int controlId);

private:
    struct BusyGuard;
    void ClearStatus();
    void ShowStatus(std::uint32_t id);
    void PlaceRow();
    void ParkControls();
    void DrawElement(std::int32_t id, int code);
    void ShowDescription(int first);
    void RetireResolve();

    GraphicsWindow* parent_;
    ModelDb* db_;
    sheetfiles::PartDocument* document_;
    PartChecker* checker_;
    std::unique_ptr<CheckBox> simulate_;
    std::unique_ptr<PushButton> zoom_;
    std::unique_ptr<StaticText> line1_, line2_;
    std::unique_ptr<VertScrollBar> scroll_;
    std::unique_ptr<PushButton> buttons_[9];  // 3066 .. 3074
    int zoomLevel_ = 2;
    WorkWindow* errorsWindow_ = nullptr;
    int placed_ = 0;
    int lines_ = 0;
    int firstId_ = 0, shownId_ = 0;
    // The description lines of the issue shown, its finding wrapped to the
    // width of a line.
    std::vector<std::string> description_;
    static constexpr std::size_t kLineChars = 80;
    std::vector<std::string> WrapToLine(const std::string& text);
    CheckIssue* issue_ = nullptr;
    std::int32_t issueFlange_ = 0;
    int changeAnswer_ = 0;
    // The part was edited while this issue was shown: Continue runs on with
    // the edited part even where the issue itself offers no Continue.
    bool edited_ = false;
    std::unique_ptr<ResolveWindow> resolve_;
    // A Resolve window closed from one of its own handlers, kept until this
    // dialog goes.
    std::unique_ptr<ResolveWindow> retiredResolve_;
    int restart_ = 0;
    int busy_ = 0;
    bool tornDown_ = false;
    bool zooming_ = false;
};
