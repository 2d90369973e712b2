// ModeLessDialog: a DialogWindow whose Execute only shows it, and which
// takes the keys meant for it (Tab, Enter, its controls' keys) before the
// main frame's accelerators see them.
#pragma once

#include "lib/window/DialogWindow.h"

class ModeLessDialog : public DialogWindow {
    DECLARE_DYNCREATE(ModeLessDialog)
public:
    ModeLessDialog();
    ModeLessDialog(win::CWnd* parent, std::uint32_t resourceId);

    BOOL PreTranslateMessage(win::MSG* msg) override;
    int Execute(int mode) override;
};
