/*
 * Copies a picked line by a thickness at right angles to the plane through that line and a picked
 * point. Pick takes the line and then, through PickPlanePoint, the point; that method opens
 * ThicknessDialog, whose buttons call SetThickness, Apply and Reverse on the command, and resets
 * the command when the dialog has ended. element_ and offset_ change meaning on the way: before
 * Apply element_ is the picked line, afterwards it is the copy, and offset_ then holds twice the
 * thickness, ready for Reverse.
 */
#include "apps/sheetsolver/ui/commands/ThicknessCommand.h"

#include <cstdlib>

#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/fold/GeometryEditor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/ValueEdit.h"
#include "apps/sheetsolver/ui/commands/detail/EditSupport.h"
#include "apps/sheetsolver/ui/windows/WorkWindow.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/MatrixT.h"
#include "platform/core/Crt.h"
#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"

namespace cd = commands_detail;

namespace commands {

namespace {

const win::DialogTemplate kTemplate = [] {
    using namespace win;
    DialogTemplate d;
    d.caption = "Define value for Thickness";
    d.cx = 200;
    d.cy = 56;
    d.items = {
        DlgLText("&Thickness", -1, 8, 10, 50, 8),
        DlgEditText(ThicknessDialog::kField, 60, 8, 132, 12, ES_AUTOHSCROLL),
        DlgDefPushButton("&Okay", ThicknessDialog::kOkay, 8, 34, 56, 14),
        DlgPushButton("&Reverse", ThicknessDialog::kReverse, 72, 34, 56, 14),
        DlgPushButton("&Close", ThicknessDialog::kClose, 136, 34, 56, 14),
    };
    return d;
}();
const plat::ResourceRegistrar kDialogRegistrar("", plat::ResourceKind::Dialog, ThicknessDialog::kResourceId,
                                               &kTemplate);

}  // namespace

ThicknessCommand::ThicknessCommand(sheetfiles::PartDocument* document) : document_(document) {}

ThicknessCommand::~ThicknessCommand() { Reset(false); }

void ThicknessCommand::Reset(bool unhighlight) {
    if (unhighlight) ClearHighlight(false);
    database_ = nullptr;
    element_ = 0;
    stage_ = 0;
    thickness_ = 0.0;
}

int ThicknessCommand::PromptId() const { return stage_ == 0 ? 2194 : stage_ == 1 ? 2195 : 2196; }

void ThicknessCommand::Highlight() {
    if (!database_ || !document_) return;
    cd::ViewModeScope view(document_, 2);
    if (stage_ >= 2) cd::DrawPoint(document_, database_, planePoint_, 18);
    cd::DrawElement(document_, database_, element_, 18);
}

void ThicknessCommand::ClearHighlight(bool keepErased) {
    if (!database_ || !document_) return;
    cd::ViewModeScope view(document_, 2);
    if (stage_ >= 2) cd::DrawPoint(document_, database_, planePoint_, 45);
    if (cd::DrawElement(document_, database_, element_, 45) && !keepErased)
        cd::DrawElement(document_, database_, element_, 1000);
}

void ThicknessCommand::Pick(ModelDb* db, WorkWindow* window, IntPoint pixel) {
    if (!database_) {
        database_ = db;
        // The database is set on both sides of Reset: before, since ClearHighlight needs it, and
        // after, since Reset clears it.
        Reset(true);
        database_ = db;
    }
    if (!element_) {
        element_ = window->PickElement(pixel, false, database_);
        if (!element_) return;
        Highlight();
        Entity3d e;
        // Apply builds its normal from the line's direction, so another type of element ends the
        // command with a message.
        if (!GetElementEntity3d(database_, element_, &e) || e.Type() != Entity3d::LINE) {
            cd::Message(document_, 2120);
            Reset(true);
            return;
        }
        stage_ = 1;
        return;
    }
    if (stage_ == 1) PickPlanePoint(window, pixel);
}

void ThicknessCommand::PickPlanePoint(WorkWindow* window, IntPoint pixel) {
    if (!window->PickPoint(pixel, &planePoint_)) return;
    stage_ = 2;
    Highlight();
    Entity3d line;
    if (!GetElementEntity3d(database_, element_, &line)) return;
    // A point on the line fixes no plane, as the cross product in Apply would be zero. The
    // highlight is cleared while stage_ is still 2, or the point would stay drawn; then stage_
    // goes back to 1 so that another point can be picked.
    if (line.IsPointOn(planePoint_) != 0) {
        cd::Message(document_, 2197);
        ClearHighlight(true);
        stage_ = 1;
        Highlight();
        return;
    }
    window->ShowPrompt();
    PartModel* part = document_ ? document_->Model() : nullptr;
    // Zero stands for no thickness yet; the part's own value is then offered.
    if (thickness_ == 0.0 && part) thickness_ = part->Thickness();
    {
        ThicknessDialog dialog(dynamic_cast<win::CWnd*>(document_->PartWindow()), this, document_);
        dialog.Execute(0);
    }
    Reset(true);
}

bool ThicknessCommand::Apply() {
    Entity3d line;
    if (!GetElementEntity3d(database_, element_, &line) || !line.Direction()) return false;
    const Vector3d d = *line.Direction();
    const Point3d s = *line.StartPoint();
    // The cross product is normal to the plane of line and point, and SetLength makes its size
    // irrelevant. For a line along x from (0, 0, 0) with d = (1, 0, 0), plane point (5, 5, 0) and
    // thickness 2, it is (0, 0, -5), shortened to (0, 0, -2), so the copy lies at z = -2.
    offset_ = Cross3d(d, Vector3d(s.x() - planePoint_.x(), s.y() - planePoint_.y(), s.z() - planePoint_.z()));
    offset_.SetLength(thickness_);
    MatrixT m;
    m.SetTranslation(offset_);
    EntityRef made;
    {
        cd::ViewModeScope view(document_, 2);
        cd::EditStep step(database_);
        if (document_) document_->Reset(128);
        GeometryEditor editor(database_, nullptr, document_);
        made = editor.Copy3d(EntityRef(1, element_, 0), EntityRef(1, element_, 0), m, 0, 0);
        if (made.Id() == 0) {
            step.Drop();
            cd::Message(document_, 2115);
        }
    }
    // This must run before element_ is replaced, because it draws the picked line.
    ClearHighlight(false);
    // Moving the copy to the other side takes two thicknesses. With a first offset of (0, 0, -2),
    // offset_ becomes (0, 0, -4); Reverse negates it to (0, 0, 4) and moves the copy from z = -2
    // to z = 2, and another Reverse takes it back.
    offset_.SetLength(2 * thickness_);
    element_ = made.Id();
    return element_ != 0;
}

bool ThicknessCommand::Reverse() {
    if (!element_) return false;
    offset_ = -offset_;
    cd::ViewModeScope view(document_, 2);
    cd::EditStep step(database_);
    if (document_) document_->Reset(128);
    GeometryEditor editor(database_, nullptr, document_);
    if (!editor.Move3d(EntityRef(1, element_, 0), EntityRef(1, element_, 0), offset_, 0)) {
        step.Drop();
        cd::Message(document_, 2115);
        return false;
    }
    return true;
}

ThicknessDialog::ThicknessDialog(win::CWnd* parent, ThicknessCommand* command, sheetfiles::PartDocument* document)
    : DialogWindow(parent, kResourceId), command_(command), document_(document) {
    (void)kDialogRegistrar;
    field_ = new ValueEdit(this, kField, 4, 30);
    okay_ = new PushButton(this, kOkay);
    reverse_ = new PushButton(this, kReverse);
    close_ = new PushButton(this, kClose);
    // The buttons exist before the text is set because TextChanged uses okay_ without a null test.
    if (command_->Thickness() == 0.0) {
        okay_->Disable();
    } else {
        field_->SetText(plat::FormatC("%.3lf", command_->Thickness() * cd::UnitFactor(document_)).c_str());
        field_->SetSelection(TextRange(0, -1));
    }
    reverse_->Disable();
}

ThicknessDialog::~ThicknessDialog() {
    delete field_;
    delete okay_;
    delete reverse_;
    delete close_;
}

int ThicknessDialog::TextChanged(ControlEvent e) {
    if (e.Id() != kField || !field_) return 1;
    field_->ValidateChange();
    char text[64] = {};
    field_->GetText(text, sizeof text);
    if (text[0]) okay_->Enable();
    return 1;
}

int ThicknessDialog::ControlClicked(ControlEvent e) {
    switch (e.Id()) {
    case kOkay: {
        char text[64] = {};
        field_->GetText(text, sizeof text);
        command_->SetThickness(std::strtod(text, nullptr) / cd::UnitFactor(document_));
        command_->Apply();
        // Okay is meant for one use per dialog: element_ now names the copy, and a second Apply
        // would copy that copy. Reverse is enabled whatever Apply returned; it returns false if no
        // copy was made.
        okay_->Disable();
        field_->Disable();
        reverse_->Enable();
        break;
    }
    case kReverse: command_->Reverse(); break;
    case kClose: Close(0); break;
    default: break;
    }
    return 1;
}

}  // namespace commands
