/*
 * Runs a modeless dialog that edits the origin and axes of a triad, by typed numbers or by picks
 * in the work window. Both ways share one path: Pick writes its result into the fields, and
 * ApplyFields reads the current group of fields, updates the triad, redraws it and shows the
 * values that changed. Typed values are applied when the focus moves to another group. While
 * filling_ is set, text and focus events are ignored, so the dialog's own writes do not count as
 * input. On closing, the shared slot is cleared first, then the window is destroyed, and last the
 * work window is told the result.
 */
#include "apps/sheetsolver/ui/commands/CoordinateSystemDialog.h"

#include <cstdlib>

#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/ColorTable.h"
#include "apps/sheetsolver/setup/ValueEdit.h"
#include "apps/sheetsolver/ui/commands/AxisTriad.h"
#include "apps/sheetsolver/ui/commands/CommandSlots.h"
#include "apps/sheetsolver/ui/commands/detail/EditSupport.h"
#include "apps/sheetsolver/ui/shell/HelpContext.h"
#include "apps/sheetsolver/ui/windows/WorkWindow.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/window/PromptWind.h"
#include "platform/core/Crt.h"
#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"

namespace cd = commands_detail;

namespace commands {

// The row is the group number used throughout: 0 for the origin, 1 to 3 for the X, Y and Z
// vectors. The columns are the three components.
const std::int32_t CoordinateSystemDialog::kFields[4][3] = {
    {3222, 3223, 3224}, {3225, 3226, 3227}, {3243, 3244, 3245}, {3248, 3249, 3250}};

namespace {

// Stands before the registrar that takes its address, because objects of one file are initialized
// in the order they are defined.
const win::DialogTemplate kTemplate = [] {
    using namespace win;
    DialogTemplate d;
    d.caption = "          X               Y               Z";
    d.cx = 260;
    d.cy = 130;
    const char* labels[4] = {"O&rigin", "Vector &X", "Vector &Y", "Vector &Z"};
    for (int g = 0; g < 4; ++g) {
        // The four rows start at 8, 24, 40 and 56, and the edit boxes of a row at 52, 120 and 188.
        const short y = static_cast<short>(8 + 16 * g);
        d.items.push_back(DlgLText(labels[g], -1, 6, y + 2, 44, 8));
        for (int k = 0; k < 3; ++k)
            d.items.push_back(DlgEditText(CoordinateSystemDialog::kFields[g][k], static_cast<short>(52 + 68 * k), y,
                                          64, 12, ES_AUTOHSCROLL));
    }
    d.items.push_back(DlgGroupBox("&Selection Type:", -1, 6, 72, 120, 34));
    d.items.push_back(DlgRadioButton("By &Line", CoordinateSystemDialog::kByLine, 12, 82, 50, 10));
    d.items.push_back(DlgRadioButton("By &Points", CoordinateSystemDialog::kByPoints, 12, 94, 50, 10));
    d.items.push_back(DlgCheckBox("&Apply changes to View Setting?", CoordinateSystemDialog::kApplyToView, 132,
                                  82, 124, 10));
    d.items.push_back(DlgDefPushButton("&Okay", CoordinateSystemDialog::kOkay, 132, 110, 56, 14));
    d.items.push_back(DlgPushButton("&Cancel", CoordinateSystemDialog::kCancel, 196, 110, 56, 14));
    return d;
}();
const plat::ResourceRegistrar kDialogRegistrar("", plat::ResourceKind::Dialog, CoordinateSystemDialog::kResourceId,
                                               &kTemplate);

// The same rule the triad uses, so the Y shown here agrees with the arm it draws.
Vector3d Y(const Vector3d& x, const Vector3d& z) { return Cross3d(z, x); }

}  // namespace

CoordinateSystemDialog::CoordinateSystemDialog(win::CWnd* parent, WorkWindow* window,
                                               sheetfiles::PartDocument* document, ModelDb* db, AxisTriad* viewMarker,
                                               std::unique_ptr<AxisTriad>* localSlot, int mode)
    : ModeLessDialog(parent, kResourceId),
      window_(window),
      document_(document),
      database_(db),
      viewMarker_(viewMarker),
      localSlot_(localSlot),
      mode_(mode) {
    (void)kDialogRegistrar;
    // The controls are held by plain pointers and deleted in the destructor.
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 3; ++k) fields_[g][k] = new ValueEdit(this, kFields[g][k], 4, 30);
    okay_ = new PushButton(this, kOkay);
    cancel_ = new PushButton(this, kCancel);
    applyToView_ = new CheckBox(this, kApplyToView);
    byLine_ = new RadioButton(this, kByLine);
    byPoints_ = new RadioButton(this, kByPoints);
    Hide();
    // In database mode 4 the third component of every group is closed to input.
    if (database_ && database_->Mode() == 4)
        for (int g = 0; g < 4; ++g) fields_[g][2]->Disable();
    byLine_->SetCheck(1);
    byPoints_->SetCheck(0);
    // Mode 14069 edits the local triad in the caller's slot and makes one if the slot is empty.
    // Any other mode edits the view's own marker, so there is nothing further to apply to the view
    // and the check box is turned off.
    if (mode_ == 14069) {
        applyToView_->Enable();
        applyToView_->SetCheck(1);
        if (localSlot_ && !*localSlot_) {
            *localSlot_ = std::make_unique<AxisTriad>(window_, document_ ? document_->Font() : nullptr,
                                                      window_ ? window_->Handle() : nullptr, 0);
            const AppSettings* s = document_ ? document_->Settings() : nullptr;
            if (s && s->ColorTable()) (*localSlot_)->SetColor(s->ColorTable()->GetColor(42));
            // Lets Cancel tell a triad made here, which it removes, from an earlier one, which it
            // puts back.
            createdLocal_ = true;
        }
        edited_ = localSlot_ ? localSlot_->get() : nullptr;
    } else {
        applyToView_->SetCheck(0);
        applyToView_->Disable();
        edited_ = viewMarker_;
    }
    // The starting values of both triads are kept for Cancel; Okay in mode 14030 and the check box
    // use them as well.
    if (edited_) edited_->Get(&oldOrigin_, &oldX_, &oldZ_);
    if (viewMarker_) viewMarker_->Get(&viewOrigin_, &viewX_, &viewZ_);
    const Vector3d y = Y(oldX_, oldZ_);
    ShowValues(&oldOrigin_, &oldX_, &y, &oldZ_);
    fields_[0][0]->SetFocus();
    // Cleared last; from here on text and focus events are acted on.
    filling_ = false;
}

CoordinateSystemDialog::~CoordinateSystemDialog() {
    // Cleared only if it still points here, so a dialog opened later keeps its slot.
    if (Objects().coordinates == this) Objects().coordinates = nullptr;
    for (auto& group : fields_)
        for (ValueEdit*& f : group) delete f;
    delete okay_;
    delete cancel_;
    delete applyToView_;
    delete byLine_;
    delete byPoints_;
}

int CoordinateSystemDialog::GroupOf(int field) const {
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 3; ++k)
            if (kFields[g][k] == field) return g;
    // Not one of the twelve value fields; callers take a negative group as nothing to do.
    return -1;
}

void CoordinateSystemDialog::ShowValues(const Point3d* origin, const Vector3d* x, const Vector3d* y,
                                        const Vector3d* z) {
    // The former state is put back at the end instead of plain false, so a call made while filling
    // is already on, as in the constructor, does not end it early.
    const bool kept = filling_;
    filling_ = true;
    const double u = cd::UnitFactor(document_);
    auto show = [&](int g, double a, double b, double c) {
        const double v[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) fields_[g][k]->SetText(plat::FormatC("%.4lf", v[k]).c_str());
    };
    // Only the origin is a length and takes the unit factor. The axes are shown as unit vectors:
    // (3, 0, 4) appears as 0.6000, 0.0000, 0.8000.
    if (origin) show(0, origin->x() * u, origin->y() * u, origin->z() * u);
    const Vector3d* axes[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
        if (axes[i]) {
            const Vector3d n = Unit3d(*axes[i]);
            show(i + 1, n.x(), n.y(), n.z());
        }
    filling_ = kept;
}

int CoordinateSystemDialog::PromptId() const {
    const int g = GroupOf(currentField_);
    // For an axis the prompt depends on how it is picked; for the origin, or with no field
    // current, it depends on the mode.
    if (g > 0) return pickByPoints_ ? 2163 : 2157;
    return mode_ == 14030 ? 2156 : 2162;
}

void CoordinateSystemDialog::ShowPrompt() {
    PromptWind* line = document_ ? document_->StatusLine() : nullptr;
    if (!line) return;
    const int id = PromptId();
    line->SetMessage(id);
    line->ShowText(cd::Text(static_cast<std::uint32_t>(id), 150).c_str());
}

void CoordinateSystemDialog::DrawPickedPoints(bool show) {
    // Relies on the picking state still being in place, so callers must erase before they change
    // pickByPoints_ or pointCount_.
    if (!pickByPoints_ || pointCount_ < 1 || !document_) return;
    const int code = show ? 18 : 45;
    cd::ViewModeScope view(document_, 2);
    cd::DrawPoint(document_, database_, firstPoint_, code);
    if (pointCount_ == 2) {
        cd::DrawPoint(document_, database_, secondPoint_, code);
        cd::DrawLine(document_, database_, firstPoint_, secondPoint_, code);
    }
}

// Turns a click into values for the current group: a point for the origin, and for an axis either
// the direction of a picked line or two points picked in turn. False means that nothing usable was
// picked or the values were refused.
bool CoordinateSystemDialog::Pick(IntPoint pixel) {
    shell::SetHelpContext(mode_);
    const int g = GroupOf(currentField_);
    Vector3d axis;
    if (g == 0) {
        Point3d p;
        if (!window_->PickPoint(pixel, &p)) return false;
        ShowValues(&p, nullptr, nullptr, nullptr);
    } else if (!pickByPoints_) {
        const std::int32_t id = window_->PickElement(pixel, false);
        Entity3d e;
        if (!id || !GetElementEntity3d(database_, id, &e)) return false;
        if (e.Type() != Entity3d::LINE) {
            cd::Message(document_, 2153);
            return false;
        }
        axis = *e.Direction();
    } else {
        Point3d p;
        if (!window_->PickPoint(pixel, &p)) return false;
        // Erases the marks while the old points and count are still known.
        DrawPickedPoints(false);
        // A count of 0 or 2 starts a new pair, and this click only stores its first point.
        if (pointCount_ != 1) {
            firstPoint_ = p;
            pointCount_ = 1;
            DrawPickedPoints(true);
            return true;
        }
        // Two equal points give no direction. The first stays marked and the next click is again
        // taken as the second.
        if (CurrentToleranceSet().EqualPoints3d(&p, &firstPoint_)) {
            DrawPickedPoints(true);
            cd::Message(document_, 2131);
            return false;
        }
        secondPoint_ = p;
        pointCount_ = 2;
        DrawPickedPoints(true);
        // Points from the first pick to the second: (1, 1, 0) and then (4, 5, 0) give (3, 4, 0),
        // shown as 0.6, 0.8, 0.
        axis = Vector3d(p.x() - firstPoint_.x(), p.y() - firstPoint_.y(), p.z() - firstPoint_.z());
    }
    if (g > 0) {
        const Vector3d* none = nullptr;
        // Fills only the group being edited; ApplyFields reads it back from there.
        ShowValues(nullptr, g == 1 ? &axis : none, g == 2 ? &axis : none, g == 3 ? &axis : none);
    }
    const int r = ApplyFields();
    // A positive result is the id of a message; -1 covers both a finished change and no change.
    if (r > 0) {
        cd::Message(document_, r);
        return false;
    }
    return true;
}

// Reads the group of currentField_, compares it with the triad and stores what differs. The triad
// keeps only X and Z, so a new Y has to be expressed through those two. Unreadable fields return
// message 2154 and leave the triad as it was.
int CoordinateSystemDialog::ApplyFields() {
    if (!edited_) return -1;
    const int g = GroupOf(currentField_);
    if (g < 0) return -1;
    Point3d origin;
    Vector3d x, z;
    edited_->Get(&origin, &x, &z);
    const Vector3d y = Y(x, z);
    // Starts from the group's present value, which the fields then replace.
    Point3d value = g == 0 ? origin : Point3d(g == 1 ? x : g == 2 ? y : z);
    const double u = g == 0 ? cd::UnitFactor(document_) : 1.0;
    if (!ReadPointFromEdits(database_, u, fields_[g][0], fields_[g][1], fields_[g][2], &value)) return 2154;
    const ToleranceSet& tol = CurrentToleranceSet();
    const Vector3d v(value.x(), value.y(), value.z());
    const Point3d* newOrigin = nullptr;
    const Vector3d* newX = nullptr;
    const Vector3d* newZ = nullptr;
    Vector3d nx, nz;
    switch (g) {
    case 0:
        // An unchanged value ends here, so moving through the fields causes no redraw.
        if (tol.EqualPoints3d(&value, &origin)) return -1;
        newOrigin = &value;
        break;
    case 1:
        if (tol.EqualVectors3d(&v, &x)) return -1;
        nx = v;
        newX = &nx;
        if (AreParallel3d(nx, z)) {
            nz = Cross3d(nx, y);
            newZ = &nz;
        }
        break;
    case 2:
        if (tol.EqualVectors3d(&v, &y)) return -1;
        // A new Y lying along X pushes X aside and keeps Z: Y = (1, 0, 0) with Z = (0, 0, 1) gives
        // X = (0, -1, 0), and Z cross X is then the wanted Y.
        if (AreParallel3d(v, x)) {
            nx = Cross3d(v, z);
            newX = &nx;
        } else {
            // Otherwise X is kept and Z follows. A slanted Y is squared up by this: X = (1, 0, 0)
            // and Y = (1, 1, 0) give Z = (0, 0, 1), from which Y comes out as (0, 1, 0).
            nz = Cross3d(x, v);
            newZ = &nz;
        }
        break;
    default:
        if (tol.EqualVectors3d(&v, &z)) return -1;
        nz = v;
        newZ = &nz;
        // Y is held and X recomputed: Y = (0, 1, 0) with new Z = (1, 0, 0) gives X = (0, 0, -1).
        // If the new Z lies along Y this product would vanish, so X is kept and Y changes instead.
        if (!AreParallel3d(nz, y)) {
            nx = Cross3d(y, nz);
            newX = &nx;
        }
        break;
    }
    edited_->Erase();
    edited_->Set(newOrigin, newX, newZ);
    edited_->Draw(nullptr);
    // With the box checked the view's marker takes the same change. It is erased at the first
    // change and afterwards only set, not drawn.
    if (edited_ != viewMarker_ && viewMarker_ && applyToView_->IsChecked()) {
        if (viewFirstChange_) {
            viewMarker_->Erase();
            viewFirstChange_ = false;
        }
        viewMarker_->Set(newOrigin, newX, newZ);
    }
    Point3d o2;
    Vector3d x2, z2;
    // Read back from the triad because it stores unit vectors and Y follows from them.
    edited_->Get(&o2, &x2, &z2);
    const Vector3d y2 = Y(x2, z2);
    // Groups equal to their state before the change are passed as null and their text is left
    // alone.
    ShowValues(tol.EqualPoints3d(&o2, &origin) ? nullptr : &o2, tol.EqualVectors3d(&x2, &x) ? nullptr : &x2,
               tol.EqualVectors3d(&y2, &y) ? nullptr : &y2, tol.EqualVectors3d(&z2, &z) ? nullptr : &z2);
    return -1;
}

int CoordinateSystemDialog::TextChanged(ControlEvent e) {
    // Text written by ShowValues also raises this event and must not be checked as typing.
    if (filling_) return 1;
    const int g = GroupOf(static_cast<int>(e.Id()));
    if (g >= 0)
        for (int k = 0; k < 3; ++k)
            if (kFields[g][k] == static_cast<int>(e.Id())) fields_[g][k]->ValidateChange();
    return 1;
}

int CoordinateSystemDialog::FocusChanged(ControlEvent e) {
    // Only value 1 is handled, and not while the dialog fills its own fields.
    if (filling_ || e.Value() != 1) return 1;
    const int field = static_cast<int>(e.Id());
    const int g = GroupOf(field);
    if (g < 0) return 1;
    shell::SetHelpContext(mode_);
    // The group being left is applied before currentField_ moves on, since ApplyFields works on
    // currentField_. Moving within one group applies nothing yet. A refused value brings a
    // message, but the focus still changes.
    if (g != GroupOf(currentField_)) {
        const int r = ApplyFields();
        if (r > 0) cd::Message(document_, r);
    }
    currentField_ = field;
    ShowPrompt();
    return 1;
}

int CoordinateSystemDialog::KeyDown(KeyEvent e) {
    shell::ShowContextHelp(nullptr, e);
    return 1;
}

int CoordinateSystemDialog::Closing(WinEvent) {
    CloseBox();
    return 1;
}

int CoordinateSystemDialog::ControlClicked(ControlEvent e) {
    switch (e.Id()) {
    case kByLine:
        byLine_->SetCheck(1);
        byPoints_->SetCheck(0);
        // Has to come before the two lines below, which clear the state that DrawPickedPoints
        // needs to find the marks.
        DrawPickedPoints(false);
        pickByPoints_ = false;
        pointCount_ = 0;
        ShowPrompt();
        break;
    case kByPoints:
        byLine_->SetCheck(0);
        byPoints_->SetCheck(1);
        pickByPoints_ = true;
        pointCount_ = 0;
        ShowPrompt();
        break;
    case kApplyToView:
        if (viewMarker_) {
            viewMarker_->Erase();
            // The box still shows its state before the click, as it is flipped only at the end of
            // this case. Checked therefore means it is being cleared, and the view's marker
            // returns to its starting system; otherwise it takes over the edited one.
            if (applyToView_->IsChecked()) {
                viewMarker_->Set(&viewOrigin_, &viewX_, &viewZ_);
            } else if (edited_) {
                Point3d o;
                Vector3d x, z;
                edited_->Get(&o, &x, &z);
                viewMarker_->Set(&o, &x, &z);
            }
            viewMarker_->Draw(nullptr);
        }
        applyToView_->SetCheck(applyToView_->IsChecked() ? 0 : 1);
        break;
    case kOkay: {
        // The work window gets -2 when the change also goes to the view, -1 when it does not, and
        // 0 for a cancel. The box is read now because Finish destroys it.
        const int result = applyToView_->IsChecked() ? -2 : -1;
        DrawPickedPoints(false);
        if (mode_ == 14030 && edited_) {
            // In this mode the entered system is a wish for the view: the view is moved until the
            // old system appears as the entered one does, and the marker then returns to its old
            // values. AlignView must run first, since it measures from the entered values.
            edited_->AlignView(oldOrigin_, oldX_, oldZ_);
            edited_->Set(&oldOrigin_, &oldX_, &oldZ_);
        }
        Finish(result);
        return 1;
    }
    case kCancel: {
        const ToleranceSet& tol = CurrentToleranceSet();
        if (createdLocal_) {
            if (edited_) edited_->Erase();
            if (localSlot_) localSlot_->reset();
            // The triad was deleted with the slot, so the pointer to it must not survive.
            edited_ = nullptr;
        } else if (edited_) {
            Point3d o;
            Vector3d x, z;
            edited_->Get(&o, &x, &z);
            // Put back and redrawn only if something differs beyond the tolerance.
            if (!tol.EqualPoints3d(&o, &oldOrigin_) || !tol.EqualVectors3d(&x, &oldX_) ||
                !tol.EqualVectors3d(&z, &oldZ_)) {
                edited_->Erase();
                edited_->Set(&oldOrigin_, &oldX_, &oldZ_);
                edited_->Draw(nullptr);
            }
        }
        // The view's marker followed the edits only while the box was checked, so it is restored
        // under the same condition.
        if (edited_ != viewMarker_ && viewMarker_ && applyToView_->IsChecked()) {
            viewMarker_->Set(&viewOrigin_, &viewX_, &viewZ_);
            viewMarker_->Draw(nullptr);
        }
        DrawPickedPoints(false);
        Finish(0);
        return 1;
    }
    default: break;
    }
    shell::SetHelpContext(mode_);
    return 1;
}

// The dialog goes with its window (PostNcDestroy); when that happens inside
// one of its own messages, after the message has returned.
void CoordinateSystemDialog::Finish(int result) {
    shell::SetHelpContext(-1);
    // Copied first, because DestroyWindow may delete this dialog and its members with it.
    WorkWindow* window = window_;
    // Emptied before the work window is called, so that it no longer finds an open dialog there.
    if (Objects().coordinates == this) Objects().coordinates = nullptr;
    DestroyWindow();
    if (window) window->CoordinateDialogClosed(result);
}

void CoordinateSystemDialog::CloseBox() {
    shell::SetHelpContext(-1);
    // Text and focus events raised while the window goes down are ignored.
    filling_ = true;
    WorkWindow* window = window_;
    if (Objects().coordinates == this) Objects().coordinates = nullptr;
    DestroyWindow();
    if (window) window->CoordinateDialogClosed(0);
}

// The last step of the window's life frees the object, so the dialog must be created with new and
// not be deleted elsewhere while its window exists.
void CoordinateSystemDialog::PostNcDestroy() { delete this; }

}  // namespace commands
