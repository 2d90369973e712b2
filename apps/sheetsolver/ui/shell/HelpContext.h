// HelpContext: the program's context help. F1 opens the help file at the
// context last recorded; every frame command enables the recording, and the
// dispatcher and the dialogs record their ids.
#pragma once

#include <string>

#include "lib/window/WinEvent.h"

class ChildAppWindow;

namespace shell {

// Records the id when context help is enabled; -1 always resets it.
void SetHelpContext(int id);
int HelpContextId();
void EnableContextHelp(bool on);
bool ContextHelpEnabled();

// [Morvalen] APPPATH joined with "pl.hlp" (separator-aware), or "pl.hlp".
std::string HelpFilePath();
// Whether a help file (or its page) is installed where HelpFilePath names it.
bool HelpFileInstalled();

// F1 (virtual key 112) with no character and no flag opens the help file
// at the recorded context, owned by the window. True when it did.
bool ShowContextHelp(ChildAppWindow* owner, const KeyEvent& e);

}  // namespace shell
