/*
 * Shows a radius in display units and turns the typed text back into the caller's units. The
 * factor is read once in the constructor, so showing and reading use the same one. The caller's
 * double is changed just when Modify accepts a value; a null pointer is tolerated, and Modify then
 * closes with 1 without storing anything.
 */
#include "apps/sheetsolver/ui/commands/RadiusDialog.h"

#include <cstdlib>

#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/setup/ValueEdit.h"
#include "apps/sheetsolver/ui/commands/detail/EditSupport.h"
#include "platform/core/Crt.h"
#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"

namespace cd = commands_detail;

namespace commands {

namespace {

const win::DialogTemplate kTemplate = [] {
    using namespace win;
    DialogTemplate d;
    d.caption = "Define new Radius";
    d.cx = 160;
    d.cy = 56;
    d.items = {
        DlgLText("&Radius", -1, 8, 10, 50, 8),
        DlgEditText(RadiusDialog::kField, 60, 8, 92, 12, ES_AUTOHSCROLL),
        DlgDefPushButton("&Modify", RadiusDialog::kModify, 20, 34, 56, 14),
        DlgPushButton("&Cancel", RadiusDialog::kCancel, 84, 34, 56, 14),
    };
    return d;
}();
const plat::ResourceRegistrar kDialogRegistrar("", plat::ResourceKind::Dialog, RadiusDialog::kResourceId, &kTemplate);

}  // namespace

RadiusDialog::RadiusDialog(win::CWnd* owner, sheetfiles::PartDocument* document, double* radius)
    : DialogWindow(owner, kResourceId), document_(document), units_(cd::UnitFactor(document)), radius_(radius) {
    (void)kDialogRegistrar;
    field_ = new ValueEdit(this, kField, 1, 30);
    modify_ = new PushButton(this, kModify);
    cancel_ = new PushButton(this, kCancel);
    // With a factor of 0.5 a radius of 3 appears as 1.500.
    if (radius_ && *radius_ > 0) {
        field_->SetText(plat::FormatC("%.3lf", *radius_ * units_).c_str());
        field_->SetSelection(TextRange(0, -1));
    }
}

RadiusDialog::~RadiusDialog() {
    delete field_;
    delete modify_;
    delete cancel_;
}

int RadiusDialog::TextChanged(ControlEvent e) {
    // The null test covers a change event that arrives before the constructor has stored field_.
    if (e.Id() == kField && field_) field_->ValidateChange();
    return 1;
}

int RadiusDialog::ControlClicked(ControlEvent e) {
    if (e.Id() == kCancel) {
        Close(0);
    } else if (e.Id() == kModify) {
        char text[51] = {};
        field_->GetText(text, sizeof text);
        const double value = std::strtod(text, nullptr) / units_;
        // strtod gives 0 for empty or non-numeric text, and the negated test also refuses NaN.
        // With a factor of 0.5, typing 2 stores 4.
        if (!(value > 0)) {
            if (document_) document_->ShowMessage(this, 2057, cd::Text(2057).c_str());
        } else {
            if (radius_) *radius_ = value;
            Close(1);
        }
    }
    return 1;
}

}  // namespace commands
