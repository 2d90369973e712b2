// The small modal dialogs of the Errors dialog (Confirm Selection, the
// change warning and its help window), the dialog templates of the check
// windows and the texts they show.
#pragma once

#include <cstdint>
#include <string>

#include "lib/window/DialogWindow.h"

namespace checking_detail {

enum : std::uint32_t {
    kErrorsDialogId = 3060,
    kConfirmSelectionId = 3285,
    kChangeWarningId = 3320,
    kChangeHelpId = 3330,
    kResolveWindowId = 3335,
};

// The string-table text of id, cut to at most max characters.
std::string Text(std::uint32_t id, std::size_t max = 259);
// Keeps the templates and texts linked into every program that uses them.
void RegisterCheckResources();

// Confirm Selection (3285): Yes ends it with 1, No with 0.
class ConfirmSelection : public DialogWindow {
public:
    explicit ConfirmSelection(win::CWnd* parent);
    int ControlClicked(ControlEvent e) override;
    int Closing(WinEvent e) override;
};

// The change warning (3320): Accept and Ignore end it with their ids; Help
// opens the help window and keeps the warning open.
class ChangeWarning : public DialogWindow {
public:
    enum : int { kAccept = 3321, kIgnore = 3322, kHelp = 3323 };
    explicit ChangeWarning(win::CWnd* parent);
    int ControlClicked(ControlEvent e) override;
    int Closing(WinEvent e) override;
};

// The help window of the change warning (3330).
class ChangeHelp : public DialogWindow {
public:
    explicit ChangeHelp(win::CWnd* parent);
    int ControlClicked(ControlEvent e) override;
    int Closing(WinEvent e) override;
};

}  // namespace checking_detail
