// ThicknessDialog, its template and its string-table texts.
#include "apps/sheetsolver/fold/ThicknessDialog.h"

#include <cstdio>
#include <cstdlib>

#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/OperationVisitor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/PartServices.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/ValueEdit.h"
#include "lib/window/PromptWind.h"
#include "lib/window/ResString.h"
#include "platform/core/Crt.h"
#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"

namespace {

constexpr int kFieldLength = 30;
constexpr int kPositiveDecimal = 1;
constexpr std::int32_t kWorking = 2084, kTooThick = 2099, kFailed = 2062;

// The 2099 text doubles as a printf format in Apply, so it must keep exactly one %ld.
const plat::StringEntry kStrings[] = {
    {2062, "Failed to modify part. Try to decrease value for Coordinate Tolerance and try again!"},
    {2084, "Modifying part. Please wait!"},
    {2099, "Value for thickness is greater than radius of bend #%ld . Operation Canceled!"},
};
const plat::StringTableRegistrar kStringRegistrar("", kStrings);

// Built once during static initialisation. It has to stay above kDialogRegistrar, which is handed
// its address.
const win::DialogTemplate kTemplate = [] {
    using namespace win;
    DialogTemplate d;
    d.caption = "Define new Thickness";
    d.cx = 160;
    d.cy = 56;
    d.items = {
        DlgLText("&Thickness", -1, 8, 10, 50, 8),
        DlgEditText(ThicknessDialog::kThicknessField, 60, 8, 92, 12, ES_AUTOHSCROLL),
        DlgDefPushButton("&Modify", ThicknessDialog::kModify, 20, 34, 56, 14),
        DlgPushButton("&Cancel", IDCANCEL, 84, 34, 56, 14),
    };
    return d;
}();
const plat::ResourceRegistrar kDialogRegistrar("", plat::ResourceKind::Dialog, ThicknessDialog::kResourceId,
                                               &kTemplate);

}  // namespace

// Init runs last because it writes into field_, which must exist by then.
ThicknessDialog::ThicknessDialog(win::CWnd* parent, PartServices* document, PartModel* part)
    : DialogWindow(parent, kResourceId), document_(document), part_(part) {
    field_ = new ValueEdit(this, kThicknessField, kPositiveDecimal, kFieldLength);
    modify_ = new PushButton(this, kModify);
    cancel_ = new PushButton(this, win::IDCANCEL);
    Init();
}

// The dialog owns its three control wrappers; document_ and part_ are only borrowed.
ThicknessDialog::~ThicknessDialog() {
    delete field_;
    delete modify_;
    delete cancel_;
}

// Model thickness times this factor gives the displayed value, and Apply divides by it to get
// back: with a factor of 25.4, 0.125 shows as 3.175 and reads back as 0.125. A missing document,
// missing settings or a factor not above 0 gives 1.0, so the division never meets zero.
double ThicknessDialog::UnitFactor() const {
    AppSettings* s = document_ ? document_->Settings() : nullptr;
    return s && s->UnitsFactor() > 0 ? s->UnitsFactor() : 1.0;
}

void ThicknessDialog::Init() {
    const double t = part_ ? part_->Thickness() : 0.0;
    field_->SetText(plat::FormatC("%.3lf", t * UnitFactor()).c_str());
    field_->SetSelection(TextRange(0, -1));
}

int ThicknessDialog::Apply() {
    PromptWind* status = document_ ? document_->StatusLine() : nullptr;
    if (status) status->ShowText(ResString(kWorking, 260).Text());
    if (!part_->FlatDb()) part_->SetFlatDb(nullptr);
    // The processor runs only when the flat database reports no records of kind 1, so existing
    // ones are kept as they are.
    if (!part_->FlatDb()->HasRecords(1)) {
        DudevuProcessor dudevu(part_);
        dudevu.Dudevu(0);
    }
    char text[64] = {};
    field_->GetText(text, sizeof text);
    // Empty or non-numeric text makes strtod return 0, which is passed on; ChangeThickness's
    // result alone decides the outcome here.
    const double thickness = std::strtod(text, nullptr) / UnitFactor();
    OperationVisitor op(part_, nullptr);
    std::int32_t bend = 0;
    const int result = op.ChangeThickness(thickness, &bend);
    if (status) status->Clear();
    // Result 0 is success, 7 is the radius refusal with the bend to name in bend, and anything
    // else gets the general failure text.
    if (result == 0) return 1;
    if (result == 7) {
        // The cast matches %ld, since std::int32_t need not be a long.
        const std::string message = plat::FormatC(ResString(kTooThick, 260).Text(), static_cast<long>(bend));
        if (document_) document_->ShowMessage(this, kTooThick, message.c_str());
    } else if (document_) {
        document_->ShowMessage(this, kFailed, nullptr);
    }
    return 0;
}

int ThicknessDialog::ControlClicked(ControlEvent e) {
    switch (e.Id()) {
    case win::IDCANCEL: Close(0); break;
    case kModify:
        if (Apply()) Close(1);
        break;
    default: break;
    }
    return 1;
}

// field_ is null until its ValueEdit has been constructed, so a change notice arriving before then
// is ignored.
int ThicknessDialog::TextChanged(ControlEvent e) {
    if (e.Id() == kThicknessField && field_) field_->ValidateChange();
    return 1;
}
