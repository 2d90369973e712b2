// UnitsSetupDialog: the "Units and tolerances Setup" dialog (resource
// 3080): the display unit and the coordinate, angle and bulge tolerances.
// Lengths are shown in the display unit, the angle in degrees. Save stores
// them in the settings and writes datai.cfg (result 1); Cancel leaves both
// (result 0).
#pragma once

#include <cstdint>

#include "lib/window/DialogControl.h"
#include "lib/window/DialogWindow.h"

class AppSettings;
class ValueEdit;

class UnitsSetupDialog : public DialogWindow {
public:
    static constexpr std::uint32_t kResourceId = 3080;
    enum : std::int32_t {
        kReset = 3081,
        kInch = 3082,
        kMillimeter = 3083,
        kAngleField = 3084,
        kCoordField = 1085,
        kBulgeField = 3086,
    };

    UnitsSetupDialog(win::CWnd* frame, std::uint32_t resourceId, AppSettings* settings);
    ~UnitsSetupDialog() override;

    int ControlClicked(ControlEvent e) override;
    int TextChanged(ControlEvent e) override;

private:
    // The dialog's values from the settings, into the controls.
    void Reset();
    // Parsed fields into the values; a field that does not parse keeps its value.
    void ReadFields();
    void SwitchUnits(double factor);
    void ShowLengths();

    double angle_ = 0.0;
    double coord_ = 0.0;
    double unitsFactor_ = 1.0;
    double bulge_ = 0.0;
    win::CWnd* frame_;
    AppSettings* settings_;
    ValueEdit* angleField_ = nullptr;
    ValueEdit* coordField_ = nullptr;
    ValueEdit* bulgeField_ = nullptr;
    PushButton* save_ = nullptr;
    PushButton* cancel_ = nullptr;
    PushButton* reset_ = nullptr;
    RadioButton* inch_ = nullptr;
    RadioButton* millimeter_ = nullptr;
};
