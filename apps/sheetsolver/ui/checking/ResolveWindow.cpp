/*
 * Lists the elements and polylines that the checker has sorted into classes, and lets the user
 * remove a member, dissolve or delete it, or move it to another class. The rows are plain text: a
 * selected row is parsed back into a reference, looked up in the checker and only then becomes the
 * selected member that the buttons act on. Moves are written to the checker's class store at once.
 * The Errors dialog owns this window, so confirming and closing both go through it.
 */
#include "apps/sheetsolver/ui/checking/ResolveWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apps/sheetsolver/checking/CheckIssue.h"
#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/ui/checking/ErrorsDialog.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/ui/checking/detail/CheckDialogs.h"
#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/ui/shell/HelpContext.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/window/DialogControl.h"
#include "lib/window/ListBox.h"
#include "lib/window/PromptWind.h"
#include "lib/window/StaticText.h"
#include "platform/core/Crt.h"

namespace cd = checking_detail;

namespace {

constexpr int kFlangeType = 9;

// A class-store entry: the search files plain signed element ids, the
// analysis packed references.
EntityRef RefOfRaw(std::int32_t raw) {
    if (raw == 0) return EntityRef();
    // Values between -65535 and 65535 are plain ids whose sign becomes the third argument: -37
    // gives table 1, id 37 and 1. Anything larger in size is taken as a packed reference.
    if (raw > -65536 && raw < 65536) return EntityRef(1, std::abs(raw), raw < 0 ? 1 : 0);
    return EntityRef::FromRaw(static_cast<std::uint32_t>(raw));
}

}  // namespace

ResolveWindow::ResolveWindow(GraphicsWindow* parent, ErrorsDialog* errors, ModelDb* db,
                             sheetfiles::PartDocument* document, PartChecker* checker, CheckIssue* issue)
    : ModeLessDialog(parent, cd::kResolveWindowId),
      errors_(errors),
      db_(db),
      document_(document),
      checker_(checker),
      issue_(issue) {
    list_ = std::make_unique<ListBox>(this, kMembers);
    what_ = std::make_unique<StaticText>(this, kWhat);
    remove_ = std::make_unique<PushButton>(this, kRemove);
    disconnect_ = std::make_unique<PushButton>(this, kDisconnect);
    delete_ = std::make_unique<PushButton>(this, kDeleteFromPart);
    // The radios are stored by their distance from kInside, so radios_[id - kInside] works only
    // while the five control ids follow each other without a gap.
    for (int i = 0; i < 5; ++i) radios_[i] = std::make_unique<RadioButton>(this, kInside + i);
    shell::SetHelpContext(101);
    DialogWindow::Hide();
    Refresh();
}

ResolveWindow::~ResolveWindow() {
    shell::SetHelpContext(100);
    HighlightMember(0);
}

// Counts kept with the issue take precedence over those of the tables. With neither the result is
// 0, and the member loops, which run from 1 up to the count, do nothing.
int ResolveWindow::ClassCount(int c) const {
    const std::int32_t* counts = issue_ ? issue_->ClassCounts() : nullptr;
    if (counts) return counts[c];
    return checker_ && checker_->Tables() ? checker_->Tables()->Count(c) : 0;
}

EntityRef ResolveWindow::MemberAt(int memberClass, int index) const {
    if (!checker_) return EntityRef();
    return RefOfRaw(checker_->Member(memberClass, index));
}

// The row format is a contract with OnMemberSelected, which parses it back: a word, a space and
// the id, such as "P 12" for a polyline or "L 37" for a line. "A" stands for any element that is
// neither line nor point. An empty string keeps the member out of the list, for instance when its
// element can't be read from the database.
std::string ResolveWindow::MemberLine(EntityRef m) const {
    if (m.IsNull() || m.Id() <= 0) return {};
    if (m.Table() == 2) return plat::FormatC("P %ld", static_cast<long>(m.Id()));
    if (m.Table() != 1) return {};
    Entity3d e;
    if (!GetElementEntity3d(db_, m.Id(), &e)) return {};
    const char* word = e.Type() == Entity3d::LINE ? "L" : e.Type() == Entity3d::POINT ? "PT" : "A";
    return plat::FormatC("%s %ld", word, static_cast<long>(m.Id()));
}

// The old selection is dropped and the buttons are disabled before the list is rebuilt, so that
// they do not act on a member of the former list. The word stays "Bend" unless the record has the
// flange type.
void ResolveWindow::Refresh() {
    std::int32_t flange = issue_ ? issue_->FlangeId() : 0;
    const char* word = "Bend";
    if (db_ && flange > 0) {
        FlangeHandle h(db_, flange);
        if (h.Id() > 0 && h.Buffer().Type() == kFlangeType) word = " Flange";
        h.Release(0);
    }
    std::string caption = plat::FormatC(cd::Text(2168, 90).c_str(), word, static_cast<long>(flange));
    if (caption.size() > 90) caption.resize(90);
    SetCaption(caption.c_str());
    what_->SetText(word);
    HighlightMember(0);
    EnableMemberButtons(0);
    FillMembers();
}

// Rows follow the classes in order, but members without a text are skipped. A row number is
// therefore no member index, which is why a selection is found again through its text.
void ResolveWindow::FillMembers() {
    while (list_->Count() > 0) list_->DeleteString(0);
    for (int c = 0; c < PartChecker::kClasses; ++c)
        for (int i = 1; i <= ClassCount(c); ++i) {
            const std::string line = MemberLine(MemberAt(c, i));
            if (!line.empty()) list_->AddString(line.c_str());
        }
    list_->SetSelection(-1);
    ShowPrompt(2251);
}

// Compares table and id only, so a stored -37 is found by id 37; the first match in class order
// wins. On success it also leaves the entry as stored in selectedRaw_, which MoveTo needs to write
// it back with its sign.
int ResolveWindow::FindMember(EntityRef ref, int* memberClass) {
    if (!checker_ || ref.IsNull()) return 0;
    for (int c = 0; c < PartChecker::kClasses; ++c)
        for (int i = 1; i <= ClassCount(c); ++i) {
            const std::int32_t raw = checker_->Member(c, i);
            const EntityRef m = RefOfRaw(raw);
            if (m.Table() == ref.Table() && m.Id() == ref.Id()) {
                if (memberClass) *memberClass = c;
                selectedRaw_ = raw;
                return 1;
            }
        }
    return 0;
}

// Draws the selected member with view mode 0 and puts the former mode back afterwards. Called with
// 0 it also forgets the selection, so a caller that still needs the member must use or copy it
// first.
void ResolveWindow::HighlightMember(int on) {
    if (!hasSelection_ || !Handle() || !document_) return;
    const int oldMode = document_->SetViewMode(0);
    auto draw = [&](std::int32_t id, int code) {
        Entity3d e;
        if (GetElementEntity3d(db_, id, &e)) document_->VisitEntity3d(db_, id, &e, code);
    };
    std::int32_t ids[64];
    int n = 0;
    if (selected_.Table() == 1) {
        ids[n++] = selected_.Id();
    } else if (selected_.Table() == 2 && db_) {
        // The elements of the polyline, in order.
        ModelCursor c(1);
        int dir = 2;
        // The direction and the cursor carry the state of the walk from one call to the next. The
        // array bounds it: of a polyline with 100 elements only the first 64 are drawn.
        for (std::int32_t e = db_->ContourFirst(selected_.Id(), &dir, &c); e > 0 && n < 64;
             e = db_->ContourNext(selected_.Id(), e, &dir, &c))
            ids[n++] = e;
        c.ReleaseAll();
    }
    for (int i = 0; i < n; ++i) {
        if (on) {
            draw(ids[i], 18);
        } else {
            draw(ids[i], 45);
            draw(ids[i], 1000);
        }
    }
    if (!on) {
        hasSelection_ = false;
        selected_ = EntityRef();
    }
    document_->SetViewMode(oldMode);
}

// Expects a class from 0 to 4: 0 is on and outside, 1 on and inside, 2 on and thickness, 3 off and
// outside, 4 off and inside. ClassFromRadios is the reverse and must change along with it.
void ResolveWindow::SetRadios(int c) {
    radios_[kOn - kInside]->SetCheck(c <= 2 ? 1 : 0);
    radios_[kOff - kInside]->SetCheck(c >= 3 ? 1 : 0);
    radios_[kOutside - kInside]->SetCheck(c == 0 || c == 3 ? 1 : 0);
    radios_[kThickness - kInside]->SetCheck(c == 2 ? 1 : 0);
    radios_[kInside - kInside]->SetCheck(c == 1 || c == 4 ? 1 : 0);
}

void ResolveWindow::EnableMemberButtons(int on) {
    if (!on) {
        remove_->Disable();
        disconnect_->Disable();
        delete_->Disable();
        for (auto& r : radios_) {
            r->SetCheck(0);
            r->Disable();
        }
        return;
    }
    remove_->Enable();
    delete_->Enable();
    // Disconnect dissolves a polyline into its elements, so it is offered for table 2 alone.
    if (selected_.Table() == 2)
        disconnect_->Enable();
    else
        disconnect_->Disable();
    SetRadios(selectedClass_);
    radios_[kOn - kInside]->Enable();
    radios_[kOff - kInside]->Enable();
    for (int id : {kInside, kOutside, kThickness}) radios_[id - kInside]->Disable();
    // A thickness member may be turned into an inside or outside one. In the other classes those
    // two stay disabled, and only On, Off and perhaps Thickness can change the class.
    if (selectedClass_ == 2) {
        radios_[kInside - kInside]->Enable();
        radios_[kOutside - kInside]->Enable();
        return;
    }
    // Thickness only for a line joining the issue's two marker points.
    Entity3d e;
    if (selected_.Table() != 1 || !GetElementEntity3d(db_, selected_.Id(), &e) || e.Type() != Entity3d::LINE || !issue_)
        return;
    const AppSettings* s = document_ ? document_->Settings() : nullptr;
    const ToleranceSet tol(s ? s->CoordTolerance() : CurrentToleranceSet().Coord(), 1e-15, 1e-15, 1e-15, 1e-15);
    const Point3d* m1 = issue_->MarkerPoint(1);
    const Point3d* m2 = issue_->MarkerPoint(2);
    // Each end is compared with both markers, so the direction in which the line was drawn does
    // not matter. A missing marker or end point counts as no match.
    auto atMarker = [&](const Point3d* p) {
        return p && ((m1 && tol.Near3d(p, m1)) || (m2 && tol.Near3d(p, m2)));
    };
    if (atMarker(e.StartPoint()) && atMarker(e.EndPoint())) radios_[kThickness - kInside]->Enable();
}

void ResolveWindow::ShowPrompt(std::uint32_t id) {
    PromptWind* line = document_ ? document_->StatusLine() : nullptr;
    if (!line) return;
    line->Clear();
    line->SetMessage(static_cast<std::int32_t>(id));
    line->ShowText(cd::Text(id, 200).c_str());
}

// The previous selection is dropped before the row is read, so a row that cannot be parsed or
// found leaves nothing to act on.
void ResolveWindow::OnMemberSelected() {
    shell::SetHelpContext(101);
    HighlightMember(0);
    char text[64] = {};
    if (!list_->GetSelectedText(text, sizeof text)) return;
    char word[8] = {};
    long id = 0;
    if (std::sscanf(text, "%7s %ld", word, &id) != 2 || id <= 0 || id > 0x7FFFFFFF) return;
    // The whole word is compared, so "PT 5" is a point in table 1 and not a polyline: only an
    // exact "P" gives table 2.
    const EntityRef ref(std::strcmp(word, "P") == 0 ? 2 : 1, static_cast<std::int32_t>(id), 0);
    int c = -1;
    if (!FindMember(ref, &c)) return;
    // These three are set before the calls below, because HighlightMember does nothing without a
    // selection and EnableMemberButtons reads the member and its class.
    selected_ = ref;
    hasSelection_ = true;
    selectedClass_ = c;
    HighlightMember(1);
    EnableMemberButtons(1);
    ShowPrompt(2252);
}

// Thickness decides by itself, whatever On and Off say. Otherwise one of each pair must be
// checked: Inside with Off gives 4, while an incomplete choice gives -1.
int ResolveWindow::ClassFromRadios() const {
    auto on = [&](int id) { return radios_[id - kInside]->IsChecked() != 0; };
    if (on(kThickness)) return 2;
    if (on(kInside)) return on(kOn) ? 1 : on(kOff) ? 4 : -1;
    if (on(kOutside)) return on(kOn) ? 0 : on(kOff) ? 3 : -1;
    return -1;
}

// Takes the member out of its class and appends it to the new one. The list is not refilled, so
// the row keeps its place until the next FillMembers.
void ResolveWindow::MoveTo(int newClass) {
    if (!checker_ || !checker_->Tables() || newClass < 0 || newClass == selectedClass_) return;
    int old = -1;
    if (!FindMember(selected_, &old)) return;
    const std::int32_t raw = selectedRaw_;
    checker_->ForgetElement(selected_);
    CheckTableEngine* t = checker_->Tables();
    // Counted after the member was taken out; a class that then holds 3 members gets it at
    // position 4. The count is raised before StoreCounts, which would otherwise work from the old
    // number.
    const int n = t->Count(newClass) + 1;
    checker_->SetMember(newClass, raw, n, 1);
    t->SetCount(newClass, n);
    checker_->StoreCounts();
    selectedClass_ = newClass;
    EnableMemberButtons(1);
}

void ResolveWindow::OnButton(int id) {
    if (!hasSelection_) return;
    auto radio = [&](int i) -> RadioButton& { return *radios_[i - kInside]; };
    switch (id) {
    case kRemove:
    case kDisconnect: {
        // Forgetting and dissolving come before HighlightMember(0), which empties selected_.
        if (checker_) checker_->ForgetElement(selected_);
        if (id == kDisconnect && selected_.Table() == 2 && db_) {
            ModelWalker walker(db_, nullptr);
            walker.Dissolve(selected_, selected_, 0);
        }
        HighlightMember(0);
        selectedClass_ = -1;
        EnableMemberButtons(0);
        FillMembers();
        return;
    }
    case kDeleteFromPart: {
        const int oldMode = document_ ? document_->SetViewMode(0) : 0;
        // Copied because the next call clears selected_, while the delete below still needs the id
        // and table.
        const EntityRef doomed = selected_;
        HighlightMember(0);
        if (db_) {
            db_->NewStep(1);
            db_->DeleteEntity(doomed.Id(), doomed.Table());
        }
        if (document_ && document_->Model() && document_->Model()->ChangeLevel(0) == 3)
            document_->RedrawWindows(0);
        if (document_) document_->SetViewMode(oldMode);
        selectedClass_ = -1;
        EnableMemberButtons(0);
        FillMembers();
        return;
    }
    case kInside:
    case kOutside:
        // The click is applied here by hand, and the partner gets the opposite state: clicking
        // Inside while it is checked switches to Outside. Thickness is cleared either way.
        radio(id).SetCheck(radio(id).IsChecked() ? 0 : 1);
        radio(id == kInside ? kOutside : kInside).SetCheck(radio(id).IsChecked() ? 0 : 1);
        radio(kThickness).SetCheck(0);
        break;
    case kThickness:
        radio(id).SetCheck(radio(id).IsChecked() ? 0 : 1);
        if (radio(id).IsChecked()) {
            radio(kInside).SetCheck(0);
            radio(kOutside).SetCheck(0);
        } else {
            // Switching Thickness off falls back to Inside, so that the radios still name a class;
            // together with On that is class 1.
            radio(kInside).SetCheck(1);
        }
        break;
    case kOn:
    case kOff:
        radio(id).SetCheck(radio(id).IsChecked() ? 0 : 1);
        radio(id == kOn ? kOff : kOn).SetCheck(radio(id).IsChecked() ? 0 : 1);
        break;
    default: return;
    }
    // The buttons only set the radios above; the class is read from their combined state. MoveTo
    // ignores a class that has not changed.
    const int c = ClassFromRadios();
    if (c < 0) {
        EnableMemberButtons(0);
        return;
    }
    MoveTo(c);
}

// The owner is asked to close the window, with 1 here and 0 from the button with id 2. No member
// is touched after the call, as the owner may have let go of this window by then.
int ResolveWindow::Closing(WinEvent) {
    if (errors_) errors_->CloseResolveWindow(1);
    return 1;
}

int ResolveWindow::KeyDown(KeyEvent e) {
    if (e.Key() == 112 && GetParentWindow()) shell::ShowContextHelp(dynamic_cast<ChildAppWindow*>(GetParentWindow()), e);
    return 1;
}

// Button 1 passes the result on through Process. Moves were stored when they were made, and the
// branch for button 2 does not take them back itself.
int ResolveWindow::ControlClicked(ControlEvent e) {
    const int id = static_cast<int>(e.Id());
    if (id == 1) {
        if (errors_) errors_->Process(CheckIssue::kResolveOkay);
        return 1;
    }
    if (id == 2) {
        if (PromptWind* line = document_ ? document_->StatusLine() : nullptr) line->Clear();
        if (errors_) errors_->CloseResolveWindow(0);
        return 1;
    }
    OnButton(id);
    return 1;
}

int ResolveWindow::SelectionChanged(ControlEvent e) {
    if (static_cast<int>(e.Id()) == kMembers) OnMemberSelected();
    return 1;
}

std::int32_t ResolveWindow::LineCount() const { return list_->Count(); }

// The list gives out text only for its selected row here, so the row is selected for a moment and
// the former selection put back.
std::string ResolveWindow::Line(int index) const {
    const std::int32_t kept = list_->GetSelection();
    list_->SetSelection(index);
    char text[64] = {};
    list_->GetSelectedText(text, sizeof text);
    list_->SetSelection(kept);
    return text;
}

// True only when the row also led to a member; a row that exists but is not found in the checker
// gives false.
bool ResolveWindow::SelectLine(int index) {
    if (!list_->SetSelection(index)) return false;
    OnMemberSelected();
    return hasSelection_;
}
