/*
 * Answers message boxes through a hook, so that a scripted run does not wait for a user.
 */
#include "lib/viewkit/ScriptedBoxes.h"

#include <cstdio>

#include "platform/win/Dialog.h"

namespace viewkit {

void InstallScriptedMessageBoxes(ScriptAnswerSource answers) {
    win::SetMessageBoxHook([answers](win::HWND, const std::string& text, const std::string& caption, UINT type) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        // The low four bits hold the button set, the icon flags lie above: 0x24 (question icon,
        // yes/no) gives 4, MB_YESNO.
        const UINT buttons = type & 0xF;
        if (buttons == win::MB_YESNO || buttons == win::MB_YESNOCANCEL) {
            // Only yes/no questions ask the source, so an OK box does not use up an answer.
            if (answers)
                if (std::optional<int> a = answers()) return *a;
            return static_cast<int>(win::IDYES);
        }
        if (buttons == win::MB_RETRYCANCEL) return static_cast<int>(win::IDRETRY);
        if (buttons == win::MB_ABORTRETRYIGNORE) return static_cast<int>(win::IDABORT);
        return static_cast<int>(win::IDOK);
    });
}

}  // namespace viewkit
