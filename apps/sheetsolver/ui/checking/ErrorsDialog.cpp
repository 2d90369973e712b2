/*
 * Shows one checking issue at a time in a modeless dialog as wide as its parent's client area, and
 * turns the pressed button into a resolution for the checker. ShowIssue fills the caption,
 * description and button row; ControlClicked then leads to Process, which runs the checker, or to
 * Simulate, which tries a default in the Errors Window. Highlight and ZoomError draw and frame the
 * elements and marker points of issue_. An edit of the part while an issue is shown arrives at
 * OnPartChanged, which may set restart_ so that the next Process begins the check again. Teardown
 * can come during a run, so tornDown_ is tested after it.
 */
#include "apps/sheetsolver/ui/checking/ErrorsDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "apps/sheetsolver/checking/CheckIssue.h"
#include "apps/sheetsolver/ui/checking/PartCheckDriver.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/ui/checking/ResolveWindow.h"
#include "apps/sheetsolver/ui/checking/detail/CheckDialogs.h"
#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/ui/shell/HelpContext.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "apps/sheetsolver/ui/windows/ViewBox.h"
#include "lib/geometry/Box3d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/View3d.h"
#include "lib/window/DialogControl.h"
#include "lib/window/PromptWind.h"
#include "lib/window/ScrollBar.h"
#include "lib/window/StaticText.h"
#include "platform/core/Crt.h"
#include "platform/win/Window.h"

namespace cd = checking_detail;

namespace {

// Buttons 3066 .. 3074 and their resolution bits.
constexpr int kBits[9] = {CheckIssue::kContinue, CheckIssue::kDelete,  CheckIssue::kAdd,
                          CheckIssue::kReplace,  CheckIssue::kConnect, CheckIssue::kModify,
                          CheckIssue::kIgnore,   CheckIssue::kSelectNearest | CheckIssue::kSelectAny, 0};
// The order of the row: Continue, Ignore, Delete, Connect, Add, Modify,
// Replace (a double gap after Continue and after Ignore).
constexpr int kRowOrder[7] = {ErrorsDialog::kContinue, ErrorsDialog::kIgnore, ErrorsDialog::kDelete,
                              ErrorsDialog::kConnect,  ErrorsDialog::kAdd,    ErrorsDialog::kModify,
                              ErrorsDialog::kReplace};
const IntPoint kOffScreen(2000, 2000);

// A scroll notification of kind 3 (thumb tracking) is passed over, and so
// is the one after it.
bool g_skipNextScroll = false;

}  // namespace

// Counts instead of setting a flag because guarded methods nest: ControlClicked holds one guard
// while Process takes another, so busy_ goes 1, 2, 1, 0. The destructor covers the early returns.
// It writes through d_, so the dialog has to outlive the guard.
struct ErrorsDialog::BusyGuard {
    explicit BusyGuard(ErrorsDialog* d) : d_(d) { ++d_->busy_; }
    ~BusyGuard() { --d_->busy_; }
    ErrorsDialog* d_;
};

// The control id is the index into kBits, counted from kContinue. An id outside the row gives 0,
// and so does kResolve, which opens a window and stands for no resolution. kSelect gives two bits
// at once, so a test with & is true when either is present.
int ErrorsDialog::BitOf(int controlId) {
    return controlId >= kContinue && controlId <= kResolve ? kBits[controlId - kContinue] : 0;
}

// The dialog starts hidden with its controls parked; ShowIssue gives them text and places. The
// document and checker pointers may be null, and the methods test them before use.
ErrorsDialog::ErrorsDialog(GraphicsWindow* parent, ModelDb* db, sheetfiles::PartDocument* document,
                           PartChecker* checker)
    : ModeLessDialog(parent, cd::kErrorsDialogId), parent_(parent), db_(db), document_(document), checker_(checker) {
    simulate_ = std::make_unique<CheckBox>(this, kSimulate);
    zoom_ = std::make_unique<PushButton>(this, kZoom);
    line1_ = std::make_unique<StaticText>(this, kLine1);
    line2_ = std::make_unique<StaticText>(this, kLine2);
    scroll_ = std::make_unique<VertScrollBar>(this, kScroll);
    // buttons_[i] belongs to control id kContinue + i. The rest of the code relies on this when it
    // indexes with id - kContinue.
    for (int i = 0; i < 9; ++i) buttons_[i] = std::make_unique<PushButton>(this, kContinue + i);
    ParkControls();
    shell::SetHelpContext(100);
    DialogWindow::Hide();
}

ErrorsDialog::~ErrorsDialog() { Teardown(); }

// Runs once: tornDown_ turns a later call into a no-op, so the destructor can follow an earlier
// teardown. Process also reads the flag after a run to learn that it must not touch the dialog's
// state any more.
void ErrorsDialog::Teardown() {
    if (tornDown_) return;
    tornDown_ = true;
    if (errorsWindow_) {
        WorkWindow* w = errorsWindow_;
        // The member is cleared before the window closes, so code that runs during the close finds
        // no Errors Window and cannot close it a second time.
        errorsWindow_ = nullptr;
        w->CloseWindow();
    }
    RetireResolve();
    // MakeRoom(0) adds the dialog's height to the windows on every call. placed_ is therefore
    // cleared right after it, so that one placement gives the height back once.
    if (placed_) MakeRoom(0);
    placed_ = 0;
    DialogWindow::Hide();
}

// Destroys the window but keeps the object: it moves to retiredResolve_ and lives on until the
// next press of Resolve resets that pointer or another retirement replaces it. Code still running
// in the object when it is retired thus keeps a valid instance.
void ErrorsDialog::RetireResolve() {
    if (!resolve_) return;
    resolve_->HighlightMember(0);
    resolve_->DestroyWindow();
    retiredResolve_ = std::move(resolve_);
}

// ---- status line --------------------------------------------------------------------

void ErrorsDialog::ClearStatus() {
    if (PromptWind* line = document_ ? document_->StatusLine() : nullptr) {
        line->SetMessage(0);
        line->Clear();
    }
}

void ErrorsDialog::ShowStatus(std::uint32_t id) {
    if (PromptWind* line = document_ ? document_->StatusLine() : nullptr) {
        line->SetMessage(static_cast<std::int32_t>(id));
        line->ShowText(cd::Text(id, 200).c_str());
    }
}

// ---- showing an issue ----------------------------------------------------------------

void ErrorsDialog::ParkControls() {
    // Off-screen and hidden, so that only the row of the issue is seen.
    for (auto& b : buttons_) {
        b->ChangePos(kOffScreen);
        b->Hide();
    }
    scroll_->ChangePos(kOffScreen);
    scroll_->Hide();
}

// `first` is counted from firstId_, not from zero. With firstId_ 501 and first 503, `at` is 2 and
// the two boxes get description_[2] and description_[3]. Past the end of a longer description the
// second box gets a blank, and for a description of one line it gets an empty text.
void ErrorsDialog::ShowDescription(int first) {
    shownId_ = first;
    const std::size_t at = first > firstId_ ? static_cast<std::size_t>(first - firstId_) : 0;
    auto line = [&](std::size_t i) { return i < description_.size() ? description_[i] : std::string(); };
    line1_->SetText(line(at).c_str());
    line2_->SetText(at + 1 < description_.size() ? line(at + 1).c_str() : (description_.size() > 1 ? " " : ""));
}

std::vector<std::string> ErrorsDialog::WrapToLine(const std::string& text) {
    // As many words on a line as its box shows: a longer text would be cut
    // in the middle of the box.
    const int width = line1_ ? line1_->Size().Width() : 0;
    // Measures the text against the width of the first box. When either width is unknown or zero,
    // a limit of kLineChars characters takes the place of the measurement.
    auto fits = [&](const std::string& candidate) {
        const Extent e = GetTextExtent(candidate.c_str());
        if (width <= 0 || e.Width() <= 0) return candidate.size() <= kLineChars;
        return e.Width() <= width;
    };
    std::vector<std::string> out;
    std::string current;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        // No word was found after the blanks, so only trailing blanks were left.
        if (j == i) break;
        const std::string word = text.substr(i, j - i);
        i = j;
        const std::string candidate = current.empty() ? word : current + " " + word;
        // Words are added for as long as the line fits. If "Hole too" fits and "Hole too close"
        // does not, "Hole too" is pushed and "close" begins the next line. A first word is taken
        // without measuring, so a word wider than the box gets a line of its own and the loop
        // still advances.
        if (current.empty() || fits(candidate)) {
            current = candidate;
        } else {
            out.push_back(current);
            current = word;
        }
    }
    // An empty text, or one of blanks alone, gives a single empty line, so the result has at least
    // one entry.
    if (!current.empty() || out.empty()) out.push_back(current);
    return out;
}

// Makes `issue` the current one and rebuilds the dialog around it. Null clears the status line and
// issue_ and stops there; the other methods then return early on the null issue_. The pointer is
// kept, so the issue must live for as long as it is shown.
void ErrorsDialog::ShowIssue(CheckIssue* issue) {
    BusyGuard busy(this);
    shell::SetHelpContext(100);
    ClearStatus();
    issue_ = issue;
    edited_ = false;
    if (!issue_) return;
    issueFlange_ = issue_->FlangeId();
    // Size and position are set for the first issue after the dialog was hidden; later issues
    // leave them as they are until placed_ is cleared.
    if (!placed_ && parent_) {
        ChangeSize(Extent(parent_->ClientArea().Right(), Size().Height()));
        ChangePos(IntPoint(0, 0));
        placed_ = 1;
    }
    // The title: its leading number counts the description lines; the rest
    // is formatted with the severity word and the code only.
    const int code = issue_->Code();
    std::string titleText = cd::Text(static_cast<std::uint32_t>(issue_->MessageId()), 120);
    std::string title;
    int n = 0;
    // When the title cannot be formatted it is split by hand: "3Hole too close" gives n = 3 and
    // the title "Hole too close". At most four digits go into the number, which keeps atoi in
    // range, but the whole run of digits is cut from the title.
    if (!CheckIssue::FormatTitle(titleText, code, &title, &n)) {
        std::size_t digits = 0;
        while (digits < titleText.size() && std::isdigit(static_cast<unsigned char>(titleText[digits]))) ++digits;
        title = titleText.substr(digits);
        n = digits ? std::atoi(titleText.substr(0, std::min<std::size_t>(digits, 4)).c_str()) : 0;
    }
    lines_ = std::max(n, 0);
    SetCaption(plat::FormatC("%d:  %s", issue_->ReportCount(), title.c_str()).c_str());

    // The description texts follow the title in the message table: with message id 500 the first
    // line is 501, the second 502.
    firstId_ = shownId_ = issue_->MessageId() + 1;
    // The issue's own finding stands in for its first line, over as many
    // lines as it takes.
    description_.clear();
    // At least one line is loaded even when the title counts none. With lines_ 3 and a finding
    // that wraps to two pieces, the list holds those two and then the texts firstId_ + 1 and
    // firstId_ + 2, four entries in all.
    for (int k = 0; k < std::max(lines_, 1); ++k) {
        if (k == 0 && !issue_->Detail().empty()) {
            for (std::string& piece : WrapToLine(issue_->Detail().substr(0, 400))) description_.push_back(std::move(piece));
        } else {
            description_.push_back(cd::Text(static_cast<std::uint32_t>(firstId_ + k), 200));
        }
    }
    // The wrapped finding can make the list longer than the title's count. lines_ has to follow
    // it, since VScroll uses it as the last position.
    if (lines_ > 0 || description_.size() > 1) lines_ = static_cast<int>(description_.size());
    ShowDescription(firstId_);
    if (lines_ <= 1) line2_->SetText("");
    if (lines_ > 2) {
        scroll_->SetRange(ScrollRange(1, lines_));
        scroll_->SetThumbPos(1);
        scroll_->Show();
    } else {
        scroll_->Hide();
    }
    PlaceRow();
    // ZoomError steps the level before using it, so a start at 2 makes the next zoom try level 3,
    // the marker points, first.
    zoomLevel_ = 2;
    Execute(0);
}

// Lays out the row for issue_, which must not be null. It starts from parked controls, so a button
// that is no longer offered does not stay behind from the previous row. The buttons it places are
// enabled, so a caller that wants some disabled has to do that afterwards.
void ErrorsDialog::PlaceRow() {
    ParkControls();
    const Extent client(ClientArea().Right(), ClientArea().Top());
    // The gap is a fiftieth of the client width and at least 2 pixels: a width of 1000 gives 20,
    // and 40 after Continue and Ignore.
    const int gap = std::max(client.Width() / 50, 2);
    const int y = 4;
    int x = 0;
    auto place = [&](DialogControl* c, int after) {
        c->ChangePos(IntPoint(x, y));
        c->Enable();
        c->Show();
        x += c->Size().Width() + after;
    };
    place(simulate_.get(), gap);
    place(zoom_.get(), gap);
    // After an edit Continue is added even if the issue does not offer it, so that the user has a
    // way on.
    const int offered = issue_->OfferedResolutions() | (edited_ ? CheckIssue::kContinue : 0);
    for (int id : kRowOrder) {
        const int bit = BitOf(id);
        if (!(offered & bit)) continue;
        place(buttons_[id - kContinue].get(), (id == kContinue || id == kIgnore) ? 2 * gap : gap);
    }
    // Resolve has no resolution bit and so is not found by the loop above. It appears for an issue
    // that names a flange, against the right edge: client width 1000, button width 80 and gap 20
    // put it at 900, unless the row already reaches further.
    if (issue_->FlangeId() != 0) {
        PushButton* r = buttons_[kResolve - kContinue].get();
        r->ChangePos(IntPoint(std::max(x, client.Width() - r->Size().Width() - gap), y));
        r->Enable();
        r->Show();
    }
    if (offered & (CheckIssue::kSelectNearest | CheckIssue::kSelectAny)) place(buttons_[kSelect - kContinue].get(), gap);
    simulate_->SetCheck(0);
    // Simulation tries default resolutions, so the box is of use only when the issue has some.
    if (issue_->DefaultResolutions())
        simulate_->Enable();
    else
        simulate_->Disable();
    zoom_->Enable();
}

// ---- running ---------------------------------------------------------------------------

void ErrorsDialog::Process(int resolution) {
    // Answers the current issue and lets the checker run on. The old highlight is drawn over
    // first, while issue_ and placed_ still hold, because Highlight does nothing without them. The
    // actions are then disabled and parked for the time of the run.
    BusyGuard busy(this);
    shell::SetHelpContext(-1);
    // Forgets the answer about edits, so the first change after this asks the user again.
    changeAnswer_ = 0;
    if (document_) document_->SetCommandCheck(0, 0);
    Highlight(0, 0);
    simulate_->SetCheck(0);
    EnableActions(0);
    zoomLevel_ = 2;
    simulate_->Disable();
    zoom_->Disable();
    buttons_[kResolve - kContinue]->Disable();
    SetCaption(cd::Text(2050).c_str());
    line1_->SetText("");
    line2_->SetText("");
    ParkControls();

    PartCheckDriver* driver = document_ ? dynamic_cast<PartCheckDriver*>(document_->CheckDriver()) : nullptr;
    // Closing does not run the checker: the dialog and the Errors Window go first, then the driver
    // is told to finish.
    if (resolution == CheckIssue::kClose) {
        Hide();
        if (errorsWindow_) {
            WorkWindow* w = errorsWindow_;
            errorsWindow_ = nullptr;
            w->CloseWindow();
        }
        if (driver) driver->Finish(1);
        return;
    }
    if (!checker_) return;
    // The mode before the run is kept so that it can be put back after the run or after a failed
    // restart.
    const int oldMode = document_ ? document_->SetViewMode(0) : 0;
    // Set by OnPartChanged when the user accepted an edit. The flag is cleared first, so that a
    // change reported from here on is no longer passed over as one with a restart pending.
    if (restart_) {
        restart_ = 0;
        ShowStatus(2084);
        if (document_) {
            document_->ClearSelection(0);
            if (InquireView* inquiry = document_->InquireWindow()) inquiry->CloseAddWindows();
        }
        checker_->Check(nullptr);
        const std::int32_t outer = parent_ ? parent_->GetReference(1) : 0;
        const std::int32_t inner = parent_ ? parent_->GetReference(0) : 0;
        // Without a base flange the check cannot start again, so the user is told and the dialog
        // and Errors Window close without a run.
        if (!checker_->SetBaseFlange(outer, inner)) {
            win::MessageBox(parent_ ? parent_->Handle() : nullptr, cd::Text(2034, 250).c_str(),
                            cd::Text(2021, 30).c_str(), win::MB_OK | win::MB_ICONSTOP);
            Hide();
            if (errorsWindow_) {
                WorkWindow* w = errorsWindow_;
                errorsWindow_ = nullptr;
                w->CloseWindow();
            }
            if (document_) document_->SetViewMode(oldMode);
            return;
        }
        if (document_) {
            document_->RedrawWindows(1);
            if (PartModel* m = document_->Model()) m->SetChangeLevels(0, 0);
            document_->RefreshWindows(1, 1, 1);
        }
        // The pressed resolution answered the issue the restart threw away:
        // the new run starts from the base flange as a first run does.
        resolution = CheckIssue::kContinue;
    }
    ShowStatus(2044);
    const AppSettings* s = document_ ? document_->Settings() : nullptr;
    // Missing settings count as cut-outs switched off and give 0. With cut-outs on, the value is 2
    // if they include the thickness and 6 if not.
    const int cutOuts = !s || !s->ProcessCutOuts() ? 0 : s->CutOutsIncludeThickness() ? 2 : 6;
    checker_->OnEvent(cutOuts);
    if (parent_) parent_->MakeActive();
    // issue_ is read afresh below this call and not held across it, so the highlight and the
    // Resolve window take the issue that is current after the run.
    const int result = checker_->Dudevu(resolution);
    // A run that ended has finished the checking, and this dialog with it.
    if (result != 0 || tornDown_) return;
    if (document_) {
        PartModel* m = document_->Model();
        if (m && m->ChangeLevel(0) == 3) document_->RedrawWindows(0);
        if (m) m->SetChangeLevels(0, 0);
        document_->SetViewMode(oldMode);
    }
    // With `on` set to 1 this also zooms the Errors Window, if it is open, to the issue.
    Highlight(1, 1);
    if (parent_) parent_->UpdateMenus();
    // A Resolve window left open follows to the current issue. Its button stays disabled for as
    // long as the window is showing.
    if (resolve_ && resolve_->IsVisible()) {
        buttons_[kResolve - kContinue]->Disable();
        resolve_->SetIssue(issue_);
        resolve_->Refresh();
    }
}

// Tries a resolution without answering the issue: the row stays in place and Process is not
// involved. The checker's trial needs the Errors Window in front, so the window is opened by a
// zoom if there is none yet.
void ErrorsDialog::Simulate(int resolution) {
    BusyGuard busy(this);
    if (!issue_ || !checker_) return;
    if (!errorsWindow_) {
        zoomLevel_ = 2;
        ZoomError();
    }
    if (errorsWindow_) errorsWindow_->MakeActive();
    checker_->Simulate(resolution);
}

// ---- buttons -------------------------------------------------------------------------------

void ErrorsDialog::EnableActions(int simulate) {
    if (!issue_) return;
    for (int id = kContinue; id <= kSelect; ++id) {
        const int bit = BitOf(id);
        // Buttons of resolutions the issue does not offer are left untouched, among them a
        // Continue that was added because of an edit.
        if (!issue_->Offers(bit)) continue;
        bool on = true;
        if (simulate) {
            // Select is tried only when both of its bits are defaults.
            on = id == kSelect ? (issue_->DefaultResolutions() & bit) == bit : issue_->HasDefault(bit) != 0;
        }
        if (on)
            buttons_[id - kContinue]->Enable();
        else
            buttons_[id - kContinue]->Disable();
    }
}

// Covers all nine buttons, including parked ones; these stay hidden, as only their enabled state
// changes.
void ErrorsDialog::EnableAll(int enable) {
    for (int id = kContinue; id <= kResolve; ++id)
        if (enable)
            buttons_[id - kContinue]->Enable();
        else
            buttons_[id - kContinue]->Disable();
    if (enable)
        zoom_->Enable();
    else
        zoom_->Disable();
}

void ErrorsDialog::Hide() {
    DialogWindow::Hide();
    // Must come before placed_ is cleared: closing the Resolve window redraws the elements through
    // Highlight, which returns at once when the dialog is not placed.
    CloseResolveWindow(1);
    simulate_->SetCheck(0);
    if (placed_) MakeRoom(0);
    placed_ = 0;
}

// For a window that is already closing: the pointer is dropped without another CloseWindow.
// Simulation is switched off, the offered buttons are enabled again, and the next zoom starts its
// cycle from the beginning.
void ErrorsDialog::OnErrorsWindowClosed() {
    errorsWindow_ = nullptr;
    simulate_->SetCheck(0);
    EnableActions(0);
    zoomLevel_ = 2;
}

// With `destroy` the window is retired and the next press of Resolve builds a new one. Otherwise
// it is hidden and that press reuses it with the issue of the moment. Either way the buttons come
// back, including Resolve, which was disabled when the window opened.
void ErrorsDialog::CloseResolveWindow(int destroy) {
    shell::SetHelpContext(100);
    if (resolve_) {
        resolve_->HighlightMember(0);
        if (destroy)
            RetireResolve();
        else
            resolve_->DialogWindow::Hide();
    }
    if (!issue_) return;
    EnableAll(1);
    Highlight(0, 1);
}

void ErrorsDialog::RefreshResolve() {
    if (resolve_) resolve_->FillMembers();
}

int ErrorsDialog::Closing(WinEvent) {
    BusyGuard busy(this);
    PartCheckDriver* driver = document_ ? dynamic_cast<PartCheckDriver*>(document_->CheckDriver()) : nullptr;
    if (driver) driver->Finish(1);
    return 1;
}

int ErrorsDialog::KeyDown(KeyEvent e) {
    // 112 is the virtual key code of F1.
    if (e.Key() == 112 && parent_) shell::ShowContextHelp(parent_, e);
    return 1;
}

int ErrorsDialog::ControlClicked(ControlEvent e) {
    BusyGuard busy(this);
    const int id = static_cast<int>(e.Id());
    PartCheckDriver* driver = document_ ? dynamic_cast<PartCheckDriver*>(document_->CheckDriver()) : nullptr;
    switch (id) {
    case kSimulate: {
        // The state is inverted by hand here, so the box shows what this handler sets.
        const int on = simulate_->IsChecked() ? 0 : 1;
        simulate_->SetCheck(on);
        EnableActions(on);
        if (on) {
            ShowStatus(2164);
        } else if (errorsWindow_ && document_) {
            document_->RefreshWindows(1, 1, 1);
        }
        return 1;
    }
    case kZoom: ZoomError(); return 1;
    case kContinue: Process(CheckIssue::kContinue); break;
    case kDelete:
    case kAdd:
    case kReplace:
    case kConnect:
    case kModify: {
        const int bit = BitOf(id);
        // A checked Simulate box diverts the press only if the resolution has a default to try;
        // otherwise the press answers the issue.
        if (simulate_->IsChecked() && issue_ && issue_->HasDefault(bit))
            Simulate(bit);
        else
            Process(bit);
        break;
    }
    case kIgnore: Process(CheckIssue::kIgnore); break;
    case kSelect:
        // Select only arms the mode. The choice itself is made in OnPick when the user picks in a
        // window.
        if (driver) driver->SetSelectMode(1);
        break;
    case kResolve:
        shell::SetHelpContext(101);
        buttons_[kResolve - kContinue]->Disable();
        // Frees the Resolve window retired earlier, before a new one may be built.
        retiredResolve_.reset();
        if (!resolve_)
            resolve_ = std::make_unique<ResolveWindow>(parent_, this, db_, document_, checker_, issue_);
        else {
            resolve_->SetIssue(issue_);
            resolve_->Refresh();
        }
        resolve_->Execute(0);
        return 1;
    default: return 1;
    }
    // Process may have torn the dialog down, in which case the status line is left alone. Cases
    // that return directly, such as Simulate with its prompt, keep their status text.
    if (!tornDown_) ClearStatus();
    return 1;
}

int ErrorsDialog::VScroll(ScrollEvent e) {
    if (e.ControlId() != static_cast<std::uint32_t>(kScroll)) return 1;
    shell::SetHelpContext(100);
    if (e.Kind() == 3) {
        g_skipNextScroll = true;
        return 1;
    }
    if (g_skipNextScroll) {
        g_skipNextScroll = false;
        return 1;
    }
    int position = e.Position();
    // Line and page steps arrive as a kind; the thumb moves by them.
    if (e.Kind() == 2 || e.Kind() == 4 || e.Kind() == 1 || e.Kind() == 5) {
        // A line step moves by one and a page step by two, the number of description lines shown
        // together. Kinds not handled here use the position that came with the event.
        const int step = e.Kind() == 2 ? 1 : e.Kind() == 4 ? -1 : e.Kind() == 1 ? 2 : -2;
        position = scroll_->GetThumbPos() + step;
    } else if (e.Kind() == 6) {
        position = 1;
    } else if (e.Kind() == 7) {
        position = lines_;
    }
    // With lines_ 5 and the thumb at 4, a page step of 2 gives 6, which is held to 5. The inner
    // max keeps the upper bound at 1 when lines_ is 0, since std::clamp needs its bounds in order.
    position = std::clamp(position, 1, std::max(lines_, 1));
    const int first = firstId_ + position - 1;
    if (first != shownId_) ShowDescription(first);
    scroll_->SetThumbPos(position);
    return 1;
}

// ---- highlight and zoom ----------------------------------------------------------------------

void ErrorsDialog::DrawElement(std::int32_t id, int code) {
    Entity3d e;
    // An id without geometry draws nothing, so callers need not check for that themselves.
    if (!document_ || !GetElementEntity3d(db_, id, &e)) return;
    document_->VisitEntity3d(db_, id, &e, code);
}

// Draws the issue's elements and marker points and returns 1, or 0 if there is nothing to draw on.
// `mode` picks the drawing codes; `on` matters only for the zoom of an open Errors Window. The
// view mode is changed for the drawing and put back at the end.
int ErrorsDialog::Highlight(int on, int mode) {
    if (!issue_ || issue_->Code() == 0 || !placed_ || !document_) return 0;
    shell::SetHelpContext(100);
    const int oldMode = document_->SetViewMode(2);
    // Not while a zoom is redrawing the Errors Window: that redraw would
    // set the level back to 2 and zoom again.
    if (errorsWindow_ && on == 1 && !zooming_) {
        zoomLevel_ = 2;
        // The zoom redraws; the driver must not be asked to highlight again.
        PartCheckDriver* driver = document_->CheckDriver();
        document_->SetCheckDriver(nullptr);
        ZoomError();
        document_->SetCheckDriver(driver);
    }
    for (int i = 1; i <= issue_->ElementCount(); ++i) {
        const EntityRef* ref = issue_->Element(i);
        // Element numbers start at 1. References that are empty or belong to a table other than 1
        // are skipped, here as well as in ZoomError and OnPick.
        if (!ref || ref->Id() == 0 || ref->Table() != 1) continue;
        if (mode == 0) {
            DrawElement(ref->Id(), 45);
            DrawElement(ref->Id(), 1000);
        } else {
            DrawElement(ref->Id(), 15);
        }
    }
    for (int k = 1; k <= 2; ++k) {
        const Point3d* p = issue_->MarkerPoint(k);
        if (!p) continue;
        Entity3d point;
        point.SetPoint(*p);
        // Marker points are not elements of the model, so they are drawn as temporary points under
        // the ids -1 and -2.
        document_->VisitEntity3d(db_, 0 - k, &point, mode == 0 ? 45 : 15);
    }
    document_->SetViewMode(oldMode);
    return 1;
}

// Each call moves on to the next framing and wraps round: 3 is the marker points, 1 the issue's
// box, 2 the listed elements. From the starting value 2 the order is 3, 1, 2.
void ErrorsDialog::ZoomError() {
    if (!issue_ || !document_) return;
    const int oldMode = document_->ViewMode();
    const Point3d* marker = issue_->MarkerPoint(1);
    const Box3d* box = issue_->Box();
    Box3d elements;
    elements.Reset();
    int listed = 0;
    for (int i = 1; i <= issue_->ElementCount(); ++i) {
        const EntityRef* ref = issue_->Element(i);
        Entity3d e;
        if (!ref || ref->Id() == 0 || ref->Table() != 1 || !GetElementEntity3d(db_, ref->Id(), &e)) continue;
        ExtendBox3d(elements, e);
        ++listed;
    }
    // Every issue has a level it can zoom at; four tries find it.
    int level = zoomLevel_;
    bool found = false;
    for (int tries = 0; tries < 4 && !found; ++tries) {
        level = level % 3 + 1;
        // Levels 1 and 3 need both the marker and the box; if either is missing, level 2 takes
        // their place. Level 2 in turn needs a listed element with geometry. With marker and box
        // but no such element, a step from 1 to 2 fails and the next try lands on 3.
        if ((level == 1 || level == 3) && (!marker || !box)) level = 2;
        found = level != 2 || listed > 0;
    }
    if (!found) return;
    zoomLevel_ = level;
    Point3d a, b;
    double factor = 1.0;
    if (level == 1) {
        a = box->Min(), b = box->Max();
    } else if (level == 2) {
        a = elements.Min(), b = elements.Max();
        const double tol = CurrentToleranceSet().Coord();
        // Elements that shrink to a point would give a box without size, so it is widened by the
        // tolerance on all sides.
        if (elements.HalfDiagonal() <= tol) {
            a = Point3d(a.x() - tol, a.y() - tol, a.z() - tol);
            b = Point3d(b.x() + tol, b.y() + tol, b.z() + tol);
        }
    } else {
        a = *issue_->MarkerPoint(1);
        const Point3d* m2 = issue_->MarkerPoint(2);
        b = m2 ? *m2 : a;
        factor = 2.5;
    }
    // The box is fitted to the view of the window that will show it; before the Errors Window
    // exists, the parent's view serves instead.
    WorkWindow* target = errorsWindow_ ? errorsWindow_ : parent_;
    if (!target) return;
    ViewBox fit(target, a, b);
    fit.Fit(factor);
    Rect2d rect;
    rect.SetFromPoints(fit.ViewMin(), fit.ViewMax());
    // Creating or zooming the window can redraw it and lead back into Highlight, which does not
    // start another zoom while this is set.
    zooming_ = true;
    if (!errorsWindow_) {
        if (parent_) errorsWindow_ = parent_->CreateChildWindow(cd::Text(2054, 30).c_str(), &rect);
    } else if (std::min(rect.Width(), rect.Height()) > errorsWindow_->PixelToWorldLength(10)) {
        errorsWindow_->MakeActive();
        errorsWindow_->ZoomAll(true, &rect);
    }
    zooming_ = false;
    document_->SetViewMode(oldMode);
}

// ---- Select ---------------------------------------------------------------------------------

void ErrorsDialog::OnPick(WorkWindow* window, IntPoint pick) {
    BusyGuard busy(this);
    if (!issue_ || !window || !issue_->Offers(CheckIssue::kSelectNearest | CheckIssue::kSelectAny)) return;
    shell::SetHelpContext(100);
    PartCheckDriver* driver = document_ ? dynamic_cast<PartCheckDriver*>(document_->CheckDriver()) : nullptr;
    // The pick uses up the select mode even if it finds no element, so another try needs a new
    // press of Select.
    if (driver) driver->SetSelectMode(0);
    // Nearest wins when both kinds are offered: the choice is then limited to the issue's own
    // elements. Otherwise the element found at the picked point is taken.
    const bool nearest = issue_->Offers(CheckIssue::kSelectNearest) != 0;
    std::int32_t candidate = 0;
    if (!nearest) {
        candidate = window->PickElement(pick, false);
    } else {
        const Point3d at = window->GetView()->ViewToWorld(window->PixelToWorld(pick));
        Space view;
        window->ViewSpace(&view);
        double best = 1e15;
        for (int i = 1; i <= issue_->ElementCount(); ++i) {
            const EntityRef* ref = issue_->Element(i);
            Entity3d e;
            if (!ref || ref->Id() == 0 || ref->Table() != 1 || !GetElementEntity3d(db_, ref->Id(), &e)) continue;
            const double d = e.ViewDistance(at, view, 1.0, 1e15);
            // The strict comparison keeps the first of two elements at equal distance.
            if (d < best) best = d, candidate = ref->Id();
        }
    }
    if (!candidate) return;
    DrawElement(candidate, 45);
    DrawElement(candidate, 21);
    cd::ConfirmSelection confirm(parent_);
    // The question takes the dialog's size and position and so covers it while the user decides.
    confirm.ChangeSize(Size());
    confirm.ChangePos(IntPoint(0, 0));
    const int yes = confirm.Execute(0) == 1;
    DrawElement(candidate, 45);
    // An element of the issue goes back to 15, the code Highlight uses for shown elements; another
    // one gets 1000, which Highlight draws last in mode 0.
    DrawElement(candidate, nearest ? 15 : 1000);
    if (!yes) return;
    // The choice has to be stored in the issue before the run, because Process passes on the
    // resolution bit and not the element.
    issue_->SetSelection(EntityRef(1, candidate, 0));
    Process(nearest ? CheckIssue::kSelectNearest : CheckIssue::kSelectAny);
}

// ---- a change while an issue is shown ----------------------------------------------------

int ErrorsDialog::OnPartChanged() {
    // A restart is already pending and will take in this change too, so nothing is asked.
    if (restart_) return 0;
    // The answer is kept until Process clears it, so several edits during one issue bring up the
    // question once.
    if (!changeAnswer_) {
        cd::ChangeWarning warning(parent_);
        if (parent_) {
            warning.ChangeSize(Extent(parent_->ClientArea().Right(), warning.Size().Height()));
            warning.ChangePos(IntPoint(0, 0));
        }
        // The inquiry must not edit the part while the user decides.
        InquireView* inquiry = document_ ? document_->InquireWindow() : nullptr;
        if (inquiry) inquiry->EnableAll(false);
        changeAnswer_ = warning.Execute(0);
        if (inquiry) inquiry->EnableAll(true);
    }
    if ((changeAnswer_ == cd::ChangeWarning::kAccept || changeAnswer_ == cd::ChangeWarning::kIgnore) && !edited_ &&
        issue_ && !issue_->Offers(CheckIssue::kContinue)) {
        // An issue that has no answer of its own (a critical one) may be
        // mended by the edit: the run needs a way on with the edited part.
        edited_ = true;
        // edited_ must be set by now, as PlaceRow reads it to add Continue. PlaceRow also enables
        // what it places, so the disabling below has to come after it.
        PlaceRow();
    }
    edited_ = true;
    if (changeAnswer_ == cd::ChangeWarning::kAccept) {
        // The restart is only noted here; it takes place in Process when the user next presses an
        // action.
        restart_ = 1;
    } else if (changeAnswer_ == cd::ChangeWarning::kIgnore) {
        // The edit was made but the check is not repeated, so the other answers to this issue are
        // shut off and Continue is left as the way on.
        for (int id : {kIgnore, kDelete, kConnect, kAdd, kModify, kReplace, kSelect, kResolve})
            buttons_[id - kContinue]->Disable();
        simulate_->Disable();
    }
    return changeAnswer_;
}

// ---- room at the bottom of the part window ------------------------------------------------

void ErrorsDialog::MakeRoom(int show) {
    // Shortens (show) or lengthens (not show) the work windows under the part, flat and cam
    // windows by this dialog's height, passing over the part window itself. The calls do not
    // remember earlier sizes, so they have to be paired by the caller.
    if (!document_) return;
    const int h = Size().Height();
    if (h <= 0) return;
    for (DocumentWindow* rootWindow : {document_->PartWindow(), document_->FlatWindow(), document_->CamWindow()}) {
        auto* root = dynamic_cast<WorkWindow*>(rootWindow);
        if (!root) continue;
        WorkWindow* cursor = root;
        while (WorkWindow* w = WorkWindow::NextInTree(root, &cursor)) {
            if (w == document_->PartWindow() || !w->Handle()) continue;
            const win::HWND parent = win::GetParent(w->Handle());
            if (!parent) continue;
            win::RECT frame, client;
            win::GetWindowRect(w->Handle(), &frame);
            win::GetClientRect(parent, &client);
            win::POINT corners[2] = {{frame.left, frame.top}, {frame.right, frame.bottom}};
            // The window rectangle comes in screen coordinates, while SetWindowPos expects a
            // child's position relative to its parent's client area.
            win::MapWindowPoints(nullptr, parent, corners, 2);
            const int width = corners[1].x - corners[0].x;
            const int height = corners[1].y - corners[0].y;
            const int bottom = client.bottom - client.top;
            int top, newHeight;
            if (show) {
                // Bottom edge on the parent's bottom, then h shorter keeping
                // the top edge.
                newHeight = std::max(1, height - h);
                top = bottom - height;
            } else {
                // The reverse step: 520 grows to 600 and the bottom edge lies on the parent's
                // bottom again, with the top at 0.
                newHeight = height + h;
                top = bottom - newHeight;
            }
            win::SetWindowPos(w->Handle(), nullptr, corners[0].x, top, width, newHeight,
                              win::SWP_NOZORDER | win::SWP_NOACTIVATE);
        }
    }
}
