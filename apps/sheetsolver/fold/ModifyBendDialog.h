// ModifyBendDialog: the "Modify Bend Parameters" dialog (resource 3270) for
// one bend the user picked: angle, radius (inside or outside material),
// neutral-axis factor, bend deduction and allowance (any of the last three
// computes the other two), a search of the bend tables for the factor, and
// whether the flanges keep their positions and other bends like it change
// too. Modify applies the change through the flat pattern (result 1); a
// refused change is reported while the dialog stays open.
#pragma once

#include <cstdint>

#include "lib/window/DialogControl.h"
#include "lib/window/DialogWindow.h"

class PartModel;
class PartServices;
class ValueEdit;

class ModifyBendDialog : public DialogWindow {
public:
    static constexpr std::uint32_t kResourceId = 3270;
    enum : std::int32_t {
        kAngle = 3246,
        kRadius = 3247,
        kInside = 3271,
        kOutside = 3272,
        kFactor = 3273,
        kPosition = 3274,
        kOtherBends = 3275,
        kSearch = 3276,
        kDeduction = 3277,
        kAllowance = 3278,
        kSameAngles = 3279,
        kSameRadius = 3280,
        kSameFactor = 3281,
        kModify = 3229,
    };

    // bend: the FLANGE-table id of the bend in the part's 3D model.
    ModifyBendDialog(win::CWnd* parent, PartServices* document, PartModel* part, std::int32_t bend);
    ~ModifyBendDialog() override;

    void Init();
    // 1 when every requested field reads; angle in radians, lengths in model
    // units. checkOutside: an outside radius must not be below the thickness.
    int ReadFields(double* angle, double* radius, double* factor, double* deduction, double* allowance,
                   int checkOutside);
    int SwitchSide();
    int SearchTables();
    // 1 when the bend was modified.
    int Apply();
    int ControlClicked(ControlEvent e) override;
    int TextChanged(ControlEvent e) override;

private:
    double UnitFactor() const;
    double CoordTolerance() const;
    double AngleTolerance() const;
    void Message(std::int32_t id, const char* text = nullptr);
    void Toggle(CheckBox* box);

    PartServices* document_;
    PartModel* part_;
    std::int32_t bend_;
    int busy_ = 0;
    // Only every second refusal of a computed value in a row is shown.
    int refusalShown_ = 0;
    int factorRefused_ = 0;  // the factor's range message is up or was shown for this entry
    ValueEdit* angle_ = nullptr;
    ValueEdit* radius_ = nullptr;
    RadioButton* inside_ = nullptr;
    RadioButton* outside_ = nullptr;
    ValueEdit* factor_ = nullptr;
    ValueEdit* deduction_ = nullptr;
    ValueEdit* allowance_ = nullptr;
    PushButton* search_ = nullptr;
    CheckBox* position_ = nullptr;
    RadioButton* otherBends_ = nullptr;
    CheckBox* sameAngles_ = nullptr;
    CheckBox* sameRadius_ = nullptr;
    CheckBox* sameFactor_ = nullptr;
    PushButton* modify_ = nullptr;
    PushButton* cancel_ = nullptr;
};
