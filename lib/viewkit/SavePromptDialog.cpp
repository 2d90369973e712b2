/*
 * Ends a save prompt with a result code for the button pressed, and builds the template whose
 * button ids that choice depends on.
 */
#include "lib/viewkit/SavePromptDialog.h"

namespace viewkit {

SavePromptDialog::SavePromptDialog(win::CWnd* parent, std::uint32_t resourceId) : DialogWindow(parent, resourceId) {}

int SavePromptDialog::ControlClicked(ControlEvent e) {
    if (e.Id() == kPromptYes)
        Close(2);
    else if (e.Id() == kPromptNo)
        Close(1);
    else
        Close(0);
    return 1;
}

int SavePromptDialog::Closing(WinEvent) {
    // Only a dialog still without a result gets 0, so a 2 or 1 already set is kept.
    if (Result() == kRunning) Close(0);
    return 1;
}

win::DialogTemplate SavePromptTemplate(const std::string& line2, const std::string& line3) {
    win::DialogTemplate t;
    t.cx = 180;
    t.cy = 80;
    t.caption = "WARNING!!";
    // ControlClicked tests these ids: a button added under another id would end the prompt with 0.
    t.items = {
        win::DlgCText("Current File", -1, 10, 8, 160, 10),
        win::DlgCText(line2, -1, 10, 20, 160, 10),
        win::DlgCText(line3, -1, 10, 34, 160, 10),
        win::DlgDefPushButton("&Yes", kPromptYes, 12, 56, 46, 14),
        win::DlgPushButton("&No", kPromptNo, 67, 56, 46, 14),
        win::DlgPushButton("&Cancel", kPromptCancel, 122, 56, 46, 14),
    };
    return t;
}

}  // namespace viewkit
