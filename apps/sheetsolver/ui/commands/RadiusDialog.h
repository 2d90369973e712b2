// RadiusDialog: "Define new Radius" (resource 3290), the radius of an arc
// corner. Modify with a positive value writes it to the caller's radius and
// ends with 1; any other value is refused with a message and the dialog
// stays; Cancel ends with 0.
#pragma once

#include <cstdint>

#include "lib/window/DialogControl.h"
#include "lib/window/DialogWindow.h"

class ValueEdit;
namespace sheetfiles {
class PartDocument;
}

namespace commands {

class RadiusDialog : public DialogWindow {
public:
    static constexpr std::uint32_t kResourceId = 3290;
    enum : std::int32_t { kField = 3247, kModify = 3229, kCancel = 2 };
    // A radius above 0 is offered in display units; others leave the field empty.
    RadiusDialog(win::CWnd* owner, sheetfiles::PartDocument* document, double* radius);
    ~RadiusDialog() override;
    int ControlClicked(ControlEvent e) override;
    int TextChanged(ControlEvent e) override;

private:
    sheetfiles::PartDocument* document_;
    double units_;
    double* radius_;
    ValueEdit* field_ = nullptr;
    PushButton* modify_ = nullptr;
    PushButton* cancel_ = nullptr;
};

}  // namespace commands
