// ThicknessDialog: the "Define new Thickness" dialog (resource 3310). The
// field shows the sheet thickness in display units; Modify gives the whole
// part the new thickness through the flat pattern (result 1), and a refusal
// (a bend's radius below the new thickness) or a failure is reported while
// the dialog stays open.
#pragma once

#include <cstdint>

#include "lib/window/DialogControl.h"
#include "lib/window/DialogWindow.h"

class PartModel;
class PartServices;
class ValueEdit;

class ThicknessDialog : public DialogWindow {
public:
    static constexpr std::uint32_t kResourceId = 3310;
    enum : std::int32_t { kThicknessField = 3311, kModify = 3229 };

    ThicknessDialog(win::CWnd* parent, PartServices* document, PartModel* part);
    ~ThicknessDialog() override;

    void Init();
    // 1 when the part took the new thickness.
    int Apply();
    int ControlClicked(ControlEvent e) override;
    int TextChanged(ControlEvent e) override;

private:
    double UnitFactor() const;

    PartServices* document_;
    PartModel* part_;
    ValueEdit* field_ = nullptr;
    PushButton* modify_ = nullptr;
    PushButton* cancel_ = nullptr;
};
