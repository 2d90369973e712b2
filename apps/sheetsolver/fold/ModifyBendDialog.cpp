// ModifyBendDialog, its template and its string-table texts.
#include "apps/sheetsolver/fold/ModifyBendDialog.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/sheetsolver/fold/BendLookup.h"
#include "apps/sheetsolver/fold/OperationVisitor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/PartServices.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/ValueEdit.h"
#include "lib/window/PromptWind.h"
#include "lib/window/ResString.h"
#include "platform/core/Crt.h"
#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFieldLength = 30;
constexpr int kDecimal = 1, kSignedDecimal = 4;
constexpr std::int32_t kBadAngle = 2056, kBadRadius = 2057, kRadiusBelowThickness = 2058, kBadFactor = 2059,
                       kLeavesFlange = 2060, kCrossesBend = 2061, kFailed = 2062, kNoTable = 2106,
                       kTableFound = 2107, kWorking = 2178, kNoMaterial = 2190, kDeductionName = 2246,
                       kAllowanceName = 2247, kOutOfRange = 2248, kZeroAngle = 2254;

// The texts as the users have always read them.
const plat::StringEntry kStrings[] = {
    {2056, "Value for bend angle should be between 0 and 360 degrees!"},
    {2254, "A bend angle of 0 degrees is not allowed: it leaves no bend. Enter an angle above 0 and up to 360 "
           "degrees!"},
    {2057, "Value for bend radius should be positive!"},
    {2058, "Value for radius outside bend should be greather than material thickness!"},
    {2059, "Value for nutral axis should be between 0 and 1 !"},
    {2060, "Modified bend should not exceed the boundaries of flange or flanges it is connected with. Operation "
           "canceled!"},
    {2061, "Modified bend should not intersect other bends in part. Operation canceled!"},
    {2106, "Could not find a Bending Table entry that matches both the Match Criteria Parameters (defined in Setup "
           "Menu) and the angle and radius (defined by the current bend)!"},
    {2107, "Values for new Neutral Axis Factor found within Bending Table: %s"},
    {2178, "Modifying part. Use the Esc key to Abort the operation!"},
    {2190, "Modified bend need to be connected with a flange in order to obtain additional material. Operation "
           "canceled!"},
    {2246, "Bend Deduction Outside"},
    {2247, "Bend Allowance"},
    {2248, "Value of %s for the given bend parameters should be %.3lf to %.3lf !"},
};
const plat::StringTableRegistrar kStringRegistrar("", kStrings);

const win::DialogTemplate kTemplate = [] {
    using namespace win;
    using D = ModifyBendDialog;
    DialogTemplate d;
    d.caption = "Modify Bend Parameters";
    d.cx = 250;
    d.cy = 178;
    d.items = {
        DlgLText("&Angle", -1, 8, 10, 60, 8),
        DlgEditText(D::kAngle, 72, 8, 60, 12, ES_AUTOHSCROLL),
        DlgLText("&Radius", -1, 8, 26, 60, 8),
        DlgEditText(D::kRadius, 72, 24, 60, 12, ES_AUTOHSCROLL),
        DlgRadioButton("&Inside Material", D::kInside, 140, 22, 100, 10),
        DlgRadioButton("O&utside Material", D::kOutside, 140, 34, 100, 10),
        DlgLText("&Neutral Axis", -1, 8, 48, 60, 8),
        DlgEditText(D::kFactor, 72, 46, 60, 12, ES_AUTOHSCROLL),
        DlgPushButton("Search &Tables", D::kSearch, 140, 46, 80, 14),
        DlgLText("Bend Ded&uction", -1, 8, 64, 60, 8),
        DlgEditText(D::kDeduction, 72, 62, 60, 12, ES_AUTOHSCROLL),
        DlgLText("Bend &Allowance", -1, 8, 80, 60, 8),
        DlgEditText(D::kAllowance, 72, 78, 60, 12, ES_AUTOHSCROLL),
        DlgCheckBox("Modify &Flange's Position?", D::kPosition, 8, 98, 150, 10),
        DlgRadioButton("Modify &Other Bends?", D::kOtherBends, 8, 112, 150, 10),
        DlgCheckBox("Look For Identical A&ngles", D::kSameAngles, 20, 124, 150, 10),
        DlgCheckBox("Look For Identical Rad&ius", D::kSameRadius, 20, 136, 150, 10),
        DlgCheckBox("Look For Identical N.&Axis", D::kSameFactor, 20, 148, 150, 10),
        DlgDefPushButton("&Modify", D::kModify, 180, 130, 60, 14),
        DlgPushButton("&Cancel", IDCANCEL, 180, 150, 60, 14),
    };
    return d;
}();
const plat::ResourceRegistrar kDialogRegistrar("", plat::ResourceKind::Dialog, ModifyBendDialog::kResourceId,
                                               &kTemplate);

bool ReadNumber(const ValueEdit* field, double* out) {
    char text[64] = {};
    field->GetText(text, sizeof text);
    const std::string s(text);
    if (s.empty() || s == ".") return false;
    char* end = nullptr;
    *out = std::strtod(text, &end);
    return end != text && std::isfinite(*out);
}

}  // namespace

ModifyBendDialog::ModifyBendDialog(win::CWnd* parent, PartServices* document, PartModel* part, std::int32_t bend)
    : DialogWindow(parent, kResourceId), document_(document), part_(part), bend_(bend) {
    angle_ = new ValueEdit(this, kAngle, kSignedDecimal, kFieldLength);
    radius_ = new ValueEdit(this, kRadius, kDecimal, kFieldLength);
    inside_ = new RadioButton(this, kInside);
    outside_ = new RadioButton(this, kOutside);
    factor_ = new ValueEdit(this, kFactor, kDecimal, kFieldLength);
    deduction_ = new ValueEdit(this, kDeduction, kSignedDecimal, kFieldLength);
    allowance_ = new ValueEdit(this, kAllowance, kSignedDecimal, kFieldLength);
    search_ = new PushButton(this, kSearch);
    position_ = new CheckBox(this, kPosition);
    otherBends_ = new RadioButton(this, kOtherBends);
    sameAngles_ = new CheckBox(this, kSameAngles);
    sameRadius_ = new CheckBox(this, kSameRadius);
    sameFactor_ = new CheckBox(this, kSameFactor);
    modify_ = new PushButton(this, kModify);
    cancel_ = new PushButton(this, win::IDCANCEL);
    busy_ = 0;
    Init();
}

ModifyBendDialog::~ModifyBendDialog() {
    for (ValueEdit* f : {angle_, radius_, factor_, deduction_, allowance_}) delete f;
    for (DialogControl* c : std::initializer_list<DialogControl*>{inside_, outside_, search_, position_, otherBends_,
                                                                  sameAngles_, sameRadius_, sameFactor_, modify_,
                                                                  cancel_})
        delete c;
}

double ModifyBendDialog::UnitFactor() const {
    AppSettings* s = document_ ? document_->Settings() : nullptr;
    return s && s->UnitsFactor() > 0 ? s->UnitsFactor() : 1.0;
}

double ModifyBendDialog::CoordTolerance() const {
    AppSettings* s = document_ ? document_->Settings() : nullptr;
    return s ? s->CoordTolerance() : 0.001;
}

double ModifyBendDialog::AngleTolerance() const {
    AppSettings* s = document_ ? document_->Settings() : nullptr;
    return s ? s->AngleTolerance() : 0.001047;
}

void ModifyBendDialog::Message(std::int32_t id, const char* text) {
    if (document_) document_->ShowMessage(this, id, text);
}

void ModifyBendDialog::Init() {
    double R = 0, A = 0, NA = 0;
    ModelDb* model = part_ ? part_->ModelDb() : nullptr;
    if (model && model->Table(4)) {
        FlangeHandle b(model, bend_);
        if (b.Id() > 0) {
            b.Buffer().GetBendValues(&R, &A, &NA);
            if (b.Buffer().Child() != 0) {
                FlangeHandle c(model, static_cast<std::int32_t>(b.Buffer().Child()));
                if (c.Id() > 0) A = c.Buffer().Angle();
            }
        }
    }
    const double T = part_ ? part_->Thickness() : 0.0;
    // A positive bend keeps its outside radius: the field shows the inside.
    if (A >= 0) R -= T;
    busy_ = 1;
    angle_->SetText(plat::FormatC("%.2lf", std::fabs(A) * 180 / kPi).c_str());
    if (R < 0 || std::fabs(R) < CoordTolerance())
        radius_->SetText("0.0");
    else
        radius_->SetText(plat::FormatC("%.3lf", R * UnitFactor()).c_str());
    radius_->SetSelection(TextRange(0, -1));
    inside_->SetCheck(1);
    outside_->SetCheck(0);
    factor_->SetText(plat::FormatC("%.3lf", NA).c_str());
    busy_ = 0;
    // The deduction and allowance of the values shown.
    double bd = 0, ba = 0, lo = 0, hi = 0;
    OperationVisitor op(part_, nullptr);
    if (op.ComputeBendValues(0, R, 1, A, &NA, &bd, &ba, &lo, &hi)) {
        busy_ = 1;
        deduction_->SetText(plat::FormatC("%.3lf", bd * UnitFactor()).c_str());
        allowance_->SetText(plat::FormatC("%.3lf", ba * UnitFactor()).c_str());
        busy_ = 0;
    }
    position_->SetCheck(0);
    angle_->Disable();
    otherBends_->SetCheck(0);
    for (CheckBox* c : {sameAngles_, sameRadius_, sameFactor_}) {
        c->SetCheck(0);
        c->Disable();
    }
    if (!std::filesystem::exists(BendLookup::DirectoryFile(BendLookup::BendingFolder()))) search_->Hide();
}

int ModifyBendDialog::ReadFields(double* angle, double* radius, double* factor, double* deduction,
                                 double* allowance, int checkOutside) {
    busy_ = 1;
    int result = 1;
    const double tol = CoordTolerance();
    const double T = part_ ? part_->Thickness() : 0.0;
    double v = 0;
    if (angle) {
        const bool read = ReadNumber(angle_, &v);
        if (read && v == 0) {
            // A zero angle would flatten the bend away; said as it is, not
            // as a bend that leaves its flanges.
            Message(kZeroAngle);
            result = 0;
        } else if (read && v > 0 && v <= 360) {
            *angle = v * kPi / 180;
        } else {
            Message(kBadAngle);
            result = 0;
        }
    }
    if (radius && result) {
        if (!ReadNumber(radius_, &v)) v = -1;
        v /= UnitFactor();
        if (v < 0 && std::fabs(v) >= tol) {
            Message(kBadRadius);
            result = 0;
        } else if (checkOutside && outside_->IsChecked() && v < T && std::fabs(v - T) >= tol) {
            Message(kRadiusBelowThickness);
            result = 0;
        } else {
            *radius = v;
        }
    }
    if (factor && result) {
        if (ReadNumber(factor_, &v) && v >= 0 && v <= 1) {
            *factor = v;
        } else {
            Message(kBadFactor);
            result = 0;
        }
    }
    if (deduction && result) {
        if (ReadNumber(deduction_, &v))
            *deduction = v / UnitFactor();
        else
            result = 0;
    }
    if (allowance && result) {
        if (ReadNumber(allowance_, &v))
            *allowance = v / UnitFactor();
        else
            result = 0;
    }
    busy_ = 0;
    return result;
}

int ModifyBendDialog::SwitchSide() {
    double R = 0;
    if (!ReadFields(nullptr, &R, nullptr, nullptr, nullptr, 0)) return 0;
    const double T = part_ ? part_->Thickness() : 0.0;
    R = inside_->IsChecked() ? R + T : R - T;
    busy_ = 1;
    if (R <= 0 || std::fabs(R) < CoordTolerance())
        radius_->SetText("0.0");
    else
        radius_->SetText(plat::FormatC("%.3lf", R * UnitFactor()).c_str());
    busy_ = 0;
    return 1;
}

int ModifyBendDialog::SearchTables() {
    double A = 0, R = 0;
    if (!ReadFields(&A, &R, nullptr, nullptr, nullptr, 1)) return 0;
    const double T = part_ ? part_->Thickness() : 0.0;
    // The tables are keyed by the outside radius.
    if (inside_->IsChecked()) R += T;
    BendLookup lookup(document_ ? document_->Settings() : nullptr);
    double factor = 0;
    if (lookup.Lookup(T, R, A, &factor)) {
        busy_ = 1;
        factor_->SetText(plat::FormatC("%.3lf", factor).c_str());
        busy_ = 0;
        if (lookup.TableName()[0] != '\0') {
            const std::string m = plat::FormatC(ResString(kTableFound, 260).Text(), lookup.TableName());
            Message(kTableFound, m.c_str());
        }
        return 1;
    }
    Message(kNoTable);
    return 0;
}

int ModifyBendDialog::Apply() {
    double A = 0, R = 0, NA = 0;
    if (!ReadFields(&A, &R, &NA, nullptr, nullptr, 1)) return 0;
    PromptWind* status = document_ ? document_->StatusLine() : nullptr;
    if (status) status->ShowText(ResString(kWorking, 260).Text());
    if (!part_->FlatDb()) part_->SetFlatDb(nullptr);
    OperationVisitor op(part_, nullptr);
    // A part without a flat pattern gets one whose strips the edit can cut.
    if (!part_->FlatDb()->HasRecords(1)) op.BuildFlat();
    const int result = op.ModifyBend(bend_, R, inside_->IsChecked(), A, NA, position_->IsChecked() ? 0 : 1,
                                     otherBends_->IsChecked(), sameRadius_->IsChecked(), sameAngles_->IsChecked(),
                                     sameFactor_->IsChecked());
    if (status) status->Clear();
    switch (result) {
    case 0: return 1;
    case 9: return 0;  // stopped with Esc: the part is as it was, no message
    case 3: Message(kLeavesFlange); break;
    case 4: Message(kCrossesBend); break;
    case 10: Message(kNoMaterial); break;
    default: Message(kFailed); break;
    }
    return 0;
}

void ModifyBendDialog::Toggle(CheckBox* box) { box->SetCheck(box->IsChecked() ? 0 : 1); }

int ModifyBendDialog::ControlClicked(ControlEvent e) {
    if (busy_) return 1;
    switch (e.Id()) {
    case kSearch: SearchTables(); break;
    case kSameAngles: Toggle(sameAngles_); break;
    case kSameRadius: Toggle(sameRadius_); break;
    case kSameFactor: Toggle(sameFactor_); break;
    case kOtherBends: {
        const int now = otherBends_->IsChecked() ? 0 : 1;
        otherBends_->SetCheck(now);
        for (CheckBox* c : {sameAngles_, sameRadius_, sameFactor_}) {
            if (now)
                c->Enable();
            else
                c->Disable();
        }
        break;
    }
    case kPosition:
        Toggle(position_);
        if (position_->IsChecked())
            angle_->Enable();
        else
            angle_->Disable();
        break;
    case kInside:
    case kOutside:
        if (SwitchSide()) {
            RadioButton* pressed = e.Id() == kInside ? inside_ : outside_;
            RadioButton* other = e.Id() == kInside ? outside_ : inside_;
            pressed->SetCheck(pressed->IsChecked() ? 0 : 1);
            other->SetCheck(pressed->IsChecked() ? 0 : 1);
        }
        break;
    case kModify:
        if (Apply()) Close(1);
        break;
    case win::IDCANCEL: Close(0); break;
    default: break;
    }
    return 1;
}

int ModifyBendDialog::TextChanged(ControlEvent e) {
    if (busy_) return 1;
    const std::int32_t id = static_cast<std::int32_t>(e.Id());
    for (ValueEdit* f : {angle_, radius_, factor_, deduction_, allowance_})
        if (f && f->ControlId() == id) f->ValidateChange();
    if (id == kAngle) {
        double A = 0;
        double v = 0;
        if (ReadNumber(angle_, &v)) {
            A = v * kPi / 180;
            if (std::fabs(A - kPi) < AngleTolerance()) radius_->Disable();
        }
        return 1;
    }
    int kind = -1;
    if (id == kFactor) kind = 0;
    if (id == kDeduction) kind = 1;
    if (id == kAllowance) kind = 3;
    if (kind < 0) return 1;
    if (kind == 0) {
        // An empty field is a value still being typed: Modify checks it.
        // A factor out of range is said once, not at every key that keeps
        // it out of range.
        double v = 0;
        if (!ReadNumber(factor_, &v)) return 1;
        if (!(v >= 0 && v <= 1)) {
            if (!factorRefused_) {
                factorRefused_ = 1;
                Message(kBadFactor);
            }
            return 1;
        }
        factorRefused_ = 0;
    }
    double A = 0, R = 0, NA = 0, BD = 0, BA = 0;
    const int ok = ReadFields(&A, &R, kind == 0 ? &NA : nullptr, kind == 1 ? &BD : nullptr,
                              kind == 3 ? &BA : nullptr, 1);
    if (!ok) return 1;
    double lo = 0, hi = 0;
    OperationVisitor op(part_, nullptr);
    if (op.ComputeBendValues(kind, R, outside_->IsChecked() ? 0 : 1, A, &NA, &BD, &BA, &lo, &hi)) {
        busy_ = 1;
        refusalShown_ = 0;
        if (kind != 0) factor_->SetText(plat::FormatC("%.3lf", NA).c_str());
        if (kind != 1) deduction_->SetText(plat::FormatC("%.3lf", BD * UnitFactor()).c_str());
        if (kind != 3) allowance_->SetText(plat::FormatC("%.3lf", BA * UnitFactor()).c_str());
        busy_ = 0;
    } else if (kind != 0) {
        if (!refusalShown_) {
            refusalShown_ = 1;
            const double tol = CoordTolerance();
            const std::string name = ResString(kind == 1 ? kDeductionName : kAllowanceName, 260).Text();
            const std::string m = plat::FormatC(ResString(kOutOfRange, 260).Text(), name.c_str(),
                                                (lo + tol) * UnitFactor(), (hi - tol) * UnitFactor());
            Message(kOutOfRange, m.c_str());
        } else {
            refusalShown_ = 0;
        }
    }
    return 1;
}
