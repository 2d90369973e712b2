// DudevuSetupDialog and its template.
#include "apps/sheetsolver/setup/DudevuSetupDialog.h"

#include <cstring>

#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/ValueEdit.h"
#include "apps/sheetsolver/setup/detail/SetupDialogSupport.h"
#include "platform/core/Crt.h"
#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"

namespace {

constexpr int kPositiveInteger = 0;
// Four digits, so that every interval from 1 to 9999 minutes can be shown
// and typed (a shorter field would cut a stored 150 to 15 on display and
// save that).
constexpr int kMinutesLength = 4;
// Characters of the minutes text read, as the dialog always has.
constexpr int kMinutesRead = 10;

// Filled by a lambda during static initialization. Objects in one source file are initialized in
// the order they are defined, so the template must stay above kDialogRegistrar, which takes its
// address.
const win::DialogTemplate kTemplate = [] {
    using namespace win;
    DialogTemplate d;
    d.caption = "Automatic Dudevu Setup";
    d.cx = 200;
    d.cy = 172;
    // The order of the items is also their tab order. WS_GROUP starts a new group, so the three
    // radio buttons form one group that ends at the minutes field, which carries the next
    // WS_GROUP.
    d.items = {
        DlgGroupBox("Report &Errors For:", -1, 7, 4, 186, 48),
        DlgCheckBox("M&inor Errors?", DudevuSetupDialog::kMinor, 16, 15, 160, 10, WS_GROUP),
        DlgCheckBox("S&erious Errors?", DudevuSetupDialog::kSerious, 16, 27, 160, 10),
        DlgCheckBox("&Critical Errors?", DudevuSetupDialog::kCritical, 16, 39, 160, 10),
        DlgGroupBox("C&ut Outs", -1, 7, 56, 186, 36),
        DlgCheckBox("&Process Cut Outs?", DudevuSetupDialog::kProcessCutOuts, 16, 67, 160, 10, WS_GROUP),
        DlgCheckBox("Cut Outs include &thickness?", DudevuSetupDialog::kIncludeThickness, 16, 79, 160, 10),
        DlgGroupBox("&Automatic MDL save:", -1, 7, 96, 186, 50),
        DlgRadioButton("Do &NOT Save", DudevuSetupDialog::kNoSave, 16, 107, 160, 10, WS_GROUP | WS_TABSTOP),
        DlgRadioButton("Save Every F&lange", DudevuSetupDialog::kSaveEveryFlange, 16, 119, 160, 10),
        DlgRadioButton("Save E&very", DudevuSetupDialog::kSaveEvery, 16, 131, 60, 10),
        DlgEditText(DudevuSetupDialog::kMinutes, 80, 130, 24, 12, WS_GROUP),
        DlgLText("Minutes", -1, 110, 132, 50, 8),
        DlgDefPushButton("&Save", IDOK, 7, 152, 56, 14, WS_GROUP),
        DlgPushButton("&Reset", DudevuSetupDialog::kReset, 72, 152, 56, 14),
        DlgPushButton("&Cancel", IDCANCEL, 137, 152, 56, 14),
    };
    return d;
}();
const plat::ResourceRegistrar kDialogRegistrar("", plat::ResourceKind::Dialog, DudevuSetupDialog::kResourceId,
                                               &kTemplate);

}  // namespace

DudevuSetupDialog::DudevuSetupDialog(win::CWnd* frame, std::uint32_t resourceId, AppSettings* settings)
    : DialogWindow(frame, resourceId), frame_(frame), settings_(settings) {
    // Built one by one: the minutes field notifies the dialog as soon as its
    // text is set, and the handler must find every control built or null.
    save_ = new PushButton(this, win::IDOK);
    cancel_ = new PushButton(this, win::IDCANCEL);
    reset_ = new PushButton(this, kReset);
    minor_ = new CheckBox(this, kMinor);
    serious_ = new CheckBox(this, kSerious);
    critical_ = new CheckBox(this, kCritical);
    processCutOuts_ = new CheckBox(this, kProcessCutOuts);
    includeThickness_ = new CheckBox(this, kIncludeThickness);
    noSave_ = new RadioButton(this, kNoSave);
    saveEveryFlange_ = new RadioButton(this, kSaveEveryFlange);
    saveEvery_ = new RadioButton(this, kSaveEvery);
    // While this constructor runs, minutesField_ is still null, and TextChanged returns early on
    // that. The field comes last, so the controls its handler uses already exist.
    minutesField_ = new ValueEdit(this, kMinutes, kPositiveInteger, kMinutesLength);
    // Must follow the creation of the controls, since it sets them without null checks.
    Reset();
}

// The dialog owns its controls through plain pointers. This body runs before the base class
// destructor, so they are deleted while the DialogWindow part still exists. A new control needs a
// delete here as well.
DudevuSetupDialog::~DudevuSetupDialog() {
    delete save_;
    delete cancel_;
    delete reset_;
    delete minor_;
    delete serious_;
    delete critical_;
    delete processCutOuts_;
    delete includeThickness_;
    delete noSave_;
    delete saveEveryFlange_;
    delete saveEvery_;
    delete minutesField_;
}

// Loads the controls from the stored settings, both at construction and for the Reset button. It
// only reads the settings, so whatever was clicked or typed since the last Save is dropped.
void DudevuSetupDialog::Reset() {
    minor_->SetCheck(settings_->ReportErrors(0));
    serious_->SetCheck(settings_->ReportErrors(1));
    critical_->SetCheck(settings_->ReportErrors(2));
    processCutOuts_->SetCheck(settings_->ProcessCutOuts());
    includeThickness_->SetCheck(settings_->CutOutsIncludeThickness());
    if (settings_->ProcessCutOuts() == 1)
        includeThickness_->Enable();
    else
        includeThickness_->Disable();
    // An invalid minutes text may have disabled Save earlier. The stored state shown next starts
    // with it enabled again.
    save_->Enable();
    noSave_->SetCheck(0);
    saveEveryFlange_->SetCheck(0);
    // Cleared before the field is emptied: TextChanged ignores the field while this button is
    // unchecked, so the empty text does not disable Save.
    saveEvery_->SetCheck(0);
    minutesField_->Disable();
    minutesField_->SetText("");
    // One number holds the whole choice: -1 saves after every flange, 0 does not save, and any
    // other value is the interval in minutes. A stored 150 checks the third button and shows "150"
    // in the field.
    const std::int32_t autoSave = settings_->AutoSave();
    if (autoSave == -1) {
        saveEveryFlange_->SetCheck(1);
    } else if (autoSave == 0) {
        noSave_->SetCheck(1);
    } else {
        // Checked before the text is set, so that TextChanged treats the new text as live and
        // checks it.
        saveEvery_->SetCheck(1);
        minutesField_->Enable();
        minutesField_->SetText(plat::FormatC("%d", autoSave).c_str());
    }
}

void DudevuSetupDialog::Toggle(CheckBox* box) { box->SetCheck(box->IsChecked() ? 0 : 1); }

// Keeps the three buttons exclusive by setting each one, then brings the minutes field and Save
// into line with the choice. The buttons are set first because TextChanged looks at saveEvery_
// when the field's text changes.
void DudevuSetupDialog::ChooseSave(RadioButton* chosen) {
    for (RadioButton* r : {noSave_, saveEveryFlange_, saveEvery_}) r->SetCheck(r == chosen ? 1 : 0);
    if (chosen == saveEvery_) {
        minutesField_->Enable();
        // Coming from another choice the field is empty, so Save stays disabled until a valid
        // number is typed.
        EnableSaveByMinutes();
    } else {
        minutesField_->Disable();
        minutesField_->SetText("");
        save_->Enable();
    }
}

bool DudevuSetupDialog::MinutesValid() const {
    char text[kMinutesRead + 1] = {};
    minutesField_->GetText(text, sizeof text);
    const std::size_t n = std::strlen(text);
    // Only digits pass, so "-5", "1.5" and an empty field are refused before the number is parsed.
    if (n == 0 || std::strspn(text, "0123456789") != n) return false;
    long minutes = 0;
    // Zero has to be refused here because a stored 0 means that nothing is saved automatically.
    return plat::ParseLong(text, minutes) && minutes >= 1 && minutes <= 9999;
}

void DudevuSetupDialog::EnableSaveByMinutes() {
    if (MinutesValid())
        save_->Enable();
    else
        save_->Disable();
}

int DudevuSetupDialog::ControlClicked(ControlEvent e) {
    switch (e.Id()) {
    case kMinor: Toggle(minor_); break;
    case kSerious: Toggle(serious_); break;
    case kCritical: Toggle(critical_); break;
    case kIncludeThickness: Toggle(includeThickness_); break;
    case kProcessCutOuts:
        Toggle(processCutOuts_);
        // The thickness option depends on this one. Switching cut-outs on also checks it, and
        // switching them off clears it before disabling it, so Save then stores 0 for both.
        if (processCutOuts_->IsChecked()) {
            includeThickness_->Enable();
            includeThickness_->SetCheck(1);
        } else {
            includeThickness_->SetCheck(0);
            includeThickness_->Disable();
        }
        break;
    case kNoSave: ChooseSave(noSave_); break;
    case kSaveEveryFlange: ChooseSave(saveEveryFlange_); break;
    case kSaveEvery: ChooseSave(saveEvery_); break;
    case kReset: Reset(); break;
    case win::IDOK: {
        // Enter reaches here even while Save is disabled.
        const bool every = !noSave_->IsChecked() && !saveEveryFlange_->IsChecked();
        // Tested before the first setter, so a refused Save leaves the settings untouched and the
        // dialog open.
        if (every && !MinutesValid()) break;
        settings_->SetReportErrors(0, minor_->IsChecked());
        settings_->SetReportErrors(1, serious_->IsChecked());
        settings_->SetReportErrors(2, critical_->IsChecked());
        settings_->SetProcessCutOuts(processCutOuts_->IsChecked());
        settings_->SetCutOutsIncludeThickness(includeThickness_->IsChecked());
        if (noSave_->IsChecked()) {
            settings_->SetAutoSave(0);
        } else if (saveEveryFlange_->IsChecked()) {
            settings_->SetAutoSave(-1);
        } else {
            char text[kMinutesRead + 1] = {};
            minutesField_->GetText(text, sizeof text);
            long minutes = 0;
            // MinutesValid has already accepted this text, so the value lies between 1 and 9999
            // and the cast below loses nothing.
            plat::ParseLong(text, minutes);
            settings_->SetAutoSave(static_cast<std::int32_t>(minutes));
        }
        // Comes after all the setters, so that the settings written include every choice made
        // here.
        setup_detail::SaveSettings(*settings_, frame_);
        Close(1);
        break;
    }
    // Nothing has to be undone: clicks change only the controls, and the settings are set only in
    // the Save branch.
    case win::IDCANCEL: Close(0); break;
    default: break;
    }
    return 1;
}

int DudevuSetupDialog::TextChanged(ControlEvent e) {
    if (e.Id() != static_cast<std::uint32_t>(kMinutes) || !minutesField_ || !saveEvery_ || !saveEvery_->IsChecked())
        return 1;
    // Runs before the validity test, so that Save is enabled or disabled by the text this call
    // leaves in the field.
    minutesField_->ValidateChange();
    EnableSaveByMinutes();
    return 1;
}
