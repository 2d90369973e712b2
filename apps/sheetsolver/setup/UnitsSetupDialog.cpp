// UnitsSetupDialog and its template.
#include "apps/sheetsolver/setup/UnitsSetupDialog.h"

#include <numbers>

#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/ValueEdit.h"
#include "apps/sheetsolver/setup/detail/SetupDialogSupport.h"
#include "lib/window/MessBox.h"
#include "platform/core/Crt.h"
#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"

namespace {

// Positive, because ValueEdit takes the sign of the length as its switch for tracking emptiness.
// ReadReal gets the same number, so its buffer holds a full field.
constexpr int kFieldLength = 20;
// ValueEdit kind 1: digits and one point, no sign and no exponent.
constexpr int kPositiveDecimal = 1;

const win::DialogTemplate kTemplate = [] {
    using namespace win;
    DialogTemplate d;
    d.caption = "Units and tolerances Setup";
    d.cx = 200;
    d.cy = 132;
    d.items = {
        DlgGroupBox("&Display Units", -1, 7, 4, 186, 30),
        DlgRadioButton("&Inch", UnitsSetupDialog::kInch, 16, 16, 70, 10, WS_GROUP | WS_TABSTOP),
        DlgRadioButton("&Millimeter", UnitsSetupDialog::kMillimeter, 100, 16, 80, 10),
        DlgGroupBox("&Tolerances", -1, 7, 38, 186, 66),
        DlgLText("C&oordinates:", -1, 16, 53, 64, 8),
        DlgEditText(UnitsSetupDialog::kCoordField, 84, 51, 100, 12, ES_AUTOHSCROLL),
        DlgLText("&Angles:", -1, 16, 69, 64, 8),
        DlgEditText(UnitsSetupDialog::kAngleField, 84, 67, 100, 12, ES_AUTOHSCROLL),
        DlgLText("&Bulge Factor:", -1, 16, 85, 64, 8),
        DlgEditText(UnitsSetupDialog::kBulgeField, 84, 83, 100, 12, ES_AUTOHSCROLL),
        DlgDefPushButton("&Save", IDOK, 7, 112, 56, 14),
        DlgPushButton("&Reset", UnitsSetupDialog::kReset, 72, 112, 56, 14),
        DlgPushButton("&Cancel", IDCANCEL, 137, 112, 56, 14),
    };
    return d;
}();
// Defined after kTemplate because objects of one file are built in order of definition, so the
// address handed over is that of a finished template.
const plat::ResourceRegistrar kDialogRegistrar("", plat::ResourceKind::Dialog, UnitsSetupDialog::kResourceId,
                                               &kTemplate);

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double kMinCoordTolerance = AppSettings::kMinCoordTolerance;
constexpr double kMaxCoordTolerance = AppSettings::kMaxCoordTolerance;

}  // namespace

UnitsSetupDialog::UnitsSetupDialog(win::CWnd* frame, std::uint32_t resourceId, AppSettings* settings)
    : DialogWindow(frame, resourceId), frame_(frame), settings_(settings) {
    // Built one by one: setting a field's text notifies the dialog at once,
    // and the handler must find every field it names built or null.
    angleField_ = new ValueEdit(this, kAngleField, kPositiveDecimal, kFieldLength);
    coordField_ = new ValueEdit(this, kCoordField, kPositiveDecimal, kFieldLength);
    bulgeField_ = new ValueEdit(this, kBulgeField, kPositiveDecimal, kFieldLength);
    save_ = new PushButton(this, win::IDOK);
    cancel_ = new PushButton(this, win::IDCANCEL);
    reset_ = new PushButton(this, kReset);
    inch_ = new RadioButton(this, kInch);
    millimeter_ = new RadioButton(this, kMillimeter);
    // Stays last: it writes to the three fields and both radio buttons without a null check.
    Reset();
}

// The controls belong to the dialog; frame_ and settings_ are borrowed and are not deleted here.
UnitsSetupDialog::~UnitsSetupDialog() {
    delete angleField_;
    delete coordField_;
    delete bulgeField_;
    delete save_;
    delete cancel_;
    delete reset_;
    delete inch_;
    delete millimeter_;
}

void UnitsSetupDialog::Reset() {
    // Read first, because the lengths below are scaled by it. coord_ and bulge_ hold inches
    // whatever the display unit: 0.01 at a factor of 25.4 is shown as 0.254.
    unitsFactor_ = settings_->UnitsFactor();
    inch_->SetCheck(unitsFactor_ == 1.0 ? 1 : 0);
    millimeter_->SetCheck(unitsFactor_ == 1.0 ? 0 : 1);
    coord_ = settings_->CoordTolerance();
    angle_ = settings_->AngleTolerance();
    bulge_ = settings_->BulgeFactor();
    setup_detail::ShowSelected(*coordField_, setup_detail::FormatLength(coord_ * unitsFactor_));
    setup_detail::ShowSelected(*angleField_, plat::FormatC("%.3lf", angle_ * kDegreesPerRadian));
    setup_detail::ShowSelected(*bulgeField_, setup_detail::FormatLength(bulge_ * unitsFactor_));
}

void UnitsSetupDialog::ShowLengths() {
    setup_detail::ShowSelected(*coordField_, setup_detail::FormatLength(coord_ * unitsFactor_));
    setup_detail::ShowSelected(*bulgeField_, setup_detail::FormatLength(bulge_ * unitsFactor_));
}

// Divides by the factor the texts were written with, so unitsFactor_ must still be the old one
// when the unit changes. Fields nobody touched are parsed too, and their values come back with the
// shown precision: six decimals for lengths, three for degrees.
void UnitsSetupDialog::ReadFields() {
    if (auto v = setup_detail::ReadReal(*angleField_, kFieldLength)) angle_ = *v / kDegreesPerRadian;
    if (auto v = setup_detail::ReadReal(*coordField_, kFieldLength)) coord_ = *v / unitsFactor_;
    if (auto v = setup_detail::ReadReal(*bulgeField_, kFieldLength)) bulge_ = *v / unitsFactor_;
}

void UnitsSetupDialog::SwitchUnits(double factor) {
    if (unitsFactor_ == factor) return;
    // Must run before the factor changes: 1 typed in inches is kept as 1 and then shown as 25.4.
    // After the change it would be taken for 1 mm.
    ReadFields();
    inch_->SetCheck(factor == 1.0 ? 1 : 0);
    millimeter_->SetCheck(factor == 1.0 ? 0 : 1);
    unitsFactor_ = factor;
    // The angle field is left as typed.
    ShowLengths();
}

int UnitsSetupDialog::ControlClicked(ControlEvent e) {
    switch (e.Id()) {
    case kInch: SwitchUnits(1.0); break;
    case kMillimeter: SwitchUnits(25.4); break;
    case kReset: Reset(); break;
    case win::IDOK: {
        ReadFields();
        // The negated range test also refuses a NaN, which fails both comparisons. It stands
        // before the setters, so a refusal changes no setting.
        if (!(coord_ >= kMinCoordTolerance && coord_ <= kMaxCoordTolerance)) {
            // Refused with the range in the shown unit; the field is
            // selected for the correction.
            const std::string text = "The Coordinates tolerance should be between " +
                                     setup_detail::FormatLength(kMinCoordTolerance * unitsFactor_) + " and " +
                                     setup_detail::FormatLength(kMaxCoordTolerance * unitsFactor_) +
                                     (unitsFactor_ == 1.0 ? " inch" : " mm") + " !";
            ErrorBox box(text.c_str(), this);
            box.Show();
            // Drops the refused value, so that ReadFields falls back on the stored tolerance if
            // the field later fails to parse. The typed text stays for correction.
            coord_ = settings_->CoordTolerance();
            coordField_->SetFocus();
            coordField_->SetSelection(TextRange(0, -1));
            break;
        }
        settings_->SetCoordTolerance(coord_);
        settings_->SetAngleTolerance(angle_);
        settings_->SetBulgeFactor(bulge_);
        settings_->SetUnitsFactor(unitsFactor_);
        // Reports a failed write itself and returns nothing, so the dialog closes with 1 either
        // way.
        setup_detail::SaveSettings(*settings_, frame_);
        Close(1);
        break;
    }
    case win::IDCANCEL: Close(0); break;
    default: break;
    }
    return 1;
}

// Can run inside the constructor and inside a field's own put-back. A pointer stays null until its
// field's constructor has returned, hence the tests. A nested call during a put-back finds the
// field in state 6 or 7 and changes nothing.
int UnitsSetupDialog::TextChanged(ControlEvent e) {
    switch (e.Id()) {
    case kCoordField:
        if (coordField_) coordField_->ValidateChange();
        break;
    case kAngleField:
        if (angleField_) angleField_->ValidateChange();
        break;
    case kBulgeField:
        if (bulgeField_) bulgeField_->ValidateChange();
        break;
    default: break;
    }
    return 1;
}
