// BendingSetupDialog: the "Bending Table Match Criteria Setup" dialog
// (resource 3300): the neutral axis factor, whether bend tables are
// considered, and the criteria by which a bend table is chosen. Browse lists
// the tables of the bending folder (its VIRTUAL.DIR) as rows of seven
// columns; tables of equal criteria share one row listing their thicknesses
// and inside radii. A picked row goes into the criteria fields.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/window/DialogControl.h"
#include "lib/window/DialogWindow.h"
#include "lib/window/Edit.h"
#include "lib/window/ListBox.h"

class AppSettings;
class ValueEdit;

class BendingSetupDialog : public DialogWindow {
public:
    static constexpr std::uint32_t kResourceId = 3300;
    enum : std::int32_t {
        kReset = 3081,
        kMaterial = 3301,
        kPunch = 3302,
        kDie = 3303,
        kVWidth = 3304,
        kVAngle = 3305,
        kNeutralAxis = 3306,
        kConsider = 3307,
        kFirstList = 3308,  // material, punch, die, thickness, radius, V width, V angle
        kLastList = 3314,
        kBrowse = 3315,
    };
    static constexpr int kLists = 7;

    BendingSetupDialog(win::CWnd* frame, std::uint32_t resourceId, AppSettings* settings);
    ~BendingSetupDialog() override;

    int ControlClicked(ControlEvent e) override;
    int TextChanged(ControlEvent e) override;
    int SelectionChanged(ControlEvent e) override;
    int DoubleClicked(ControlEvent e) override;

    // "%.*lf" without trailing zeros, and without the point when nothing
    // follows it: 2.50 -> 2.5, 3.00 -> 3, 10.00 -> 10.
    static std::string FormatValue(double value, int decimals);
    // The bending folder: [Morvalen] QXZ_DEFAULT_BENDING_PATH or
    // C:\KORVEN3D\BENDING\, ending in a separator.
    static std::string BendingFolder();

private:
    using Row = std::array<std::string, kLists>;
    void Reset();
    void EnableCriteria(bool on);
    void FillLists();
    void AddRow(const Row& row);
    void DeleteRow(std::size_t index);
    void ClearLists();
    void SelectRow(std::int32_t index);
    void TransferRow();

    win::CWnd* frame_;
    AppSettings* settings_;
    std::unique_ptr<PushButton> save_, cancel_, reset_, browse_;
    std::unique_ptr<CheckBox> considerBox_;
    ValueEdit* naField_ = nullptr;
    ValueEdit* vWidthField_ = nullptr;
    ValueEdit* vAngleField_ = nullptr;
    std::unique_ptr<SingleLineEdit> materialEdit_, punchEdit_, dieEdit_;
    std::array<std::unique_ptr<ListBox>, kLists> lists_;
    std::vector<Row> rows_;
    bool rowPicked_ = false;
};
