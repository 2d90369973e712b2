// Checks a dialog's layout as a user sees it, for tests that open every
// dialog of a program: controls that cover each other, controls reaching
// outside the dialog, labels cut short in the bundled font, closed combo
// boxes drawn at their list's height.
#pragma once

#include <string>
#include <vector>

#include "platform/win/WinDefs.h"
#include "platform/win/WinResources.h"

namespace win {

struct LayoutFault {
    int control = 0;  // the control's id (-1 for a label without one)
    int other = 0;    // the control it overlaps, else 0
    std::string problem;
};

// Looks at the visible child controls of a created dialog (and, nested,
// at those of a child dialog inside it):
// - no two overlap, except a control inside a group box (or a frame);
// - none reaches outside the dialog's client area;
// - the text of a static control, a button, a check box, a radio button
//   and a group box's title fits its control in the control's own font;
// - a closed drop-down combo box is less than two lines of text high.
std::vector<LayoutFault> CheckDialogLayout(HWND dialog);

// Creates the template offscreen, without a dialog procedure, as the
// program would show it (a child template inside a plain frame of its
// size), and checks it; the created dialog is returned through `shown` (the
// caller destroys it and its frame with DestroyLayoutDialog), else destroyed.
std::vector<LayoutFault> CheckTemplateLayout(const DialogTemplate& t, HWND* shown = nullptr);
void DestroyLayoutDialog(HWND shown);

// "control 1001 overlaps control 1002" and the like, one line.
std::string DescribeLayoutFault(const LayoutFault& f);

}  // namespace win
