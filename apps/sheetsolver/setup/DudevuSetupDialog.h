// DudevuSetupDialog: the "Automatic Dudevu Setup" dialog (resource 3090):
// which error severities the automatic unfold reports, how cut-outs are
// processed and how often the model image is saved. Save stores the
// choices and writes datai.cfg (result 1); Cancel leaves both (result 0).
#pragma once

#include <cstdint>

#include "lib/window/DialogControl.h"
#include "lib/window/DialogWindow.h"

class AppSettings;
class ValueEdit;

class DudevuSetupDialog : public DialogWindow {
public:
    static constexpr std::uint32_t kResourceId = 3090;
    enum : std::int32_t {
        kReset = 3081,
        kMinor = 3091,
        kSerious = 3092,
        kCritical = 3093,
        kProcessCutOuts = 3094,
        kIncludeThickness = 3095,
        kNoSave = 3096,
        kSaveEveryFlange = 3097,
        kSaveEvery = 3098,
        kMinutes = 3099,
    };

    DudevuSetupDialog(win::CWnd* frame, std::uint32_t resourceId, AppSettings* settings);
    ~DudevuSetupDialog() override;

    int ControlClicked(ControlEvent e) override;
    int TextChanged(ControlEvent e) override;

private:
    void Reset();
    void Toggle(CheckBox* box);
    void ChooseSave(RadioButton* chosen);
    // The minutes field holds a whole number of minutes from 1 to 9999.
    bool MinutesValid() const;
    void EnableSaveByMinutes();

    win::CWnd* frame_;
    AppSettings* settings_;
    PushButton* save_ = nullptr;
    PushButton* cancel_ = nullptr;
    PushButton* reset_ = nullptr;
    CheckBox* minor_ = nullptr;
    CheckBox* serious_ = nullptr;
    CheckBox* critical_ = nullptr;
    CheckBox* processCutOuts_ = nullptr;
    CheckBox* includeThickness_ = nullptr;
    RadioButton* noSave_ = nullptr;
    RadioButton* saveEveryFlange_ = nullptr;
    RadioButton* saveEvery_ = nullptr;
    ValueEdit* minutesField_ = nullptr;
};
