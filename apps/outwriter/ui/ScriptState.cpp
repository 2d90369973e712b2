#include "apps/outwriter/ui/ScriptState.h"

#include <cstdio>

#include "platform/win/Dialog.h"

namespace outwriter_ui {

ScriptState& Script() {
    static ScriptState state;
    return state;
}

void InstallScriptMessageBoxes() {
    win::SetMessageBoxHook([](win::HWND, const std::string& text, const std::string& caption, UINT type) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        const UINT buttons = type & 0xF;
        // A scripted answer goes to a yes/no question; else the first button.
        if (buttons == win::MB_YESNO || buttons == win::MB_YESNOCANCEL) {
            if (auto& a = Script().answer) {
                const int r = *a;
                a.reset();
                return r;
            }
            return static_cast<int>(win::IDYES);
        }
        if (buttons == win::MB_RETRYCANCEL) return static_cast<int>(win::IDRETRY);
        if (buttons == win::MB_ABORTRETRYIGNORE) return static_cast<int>(win::IDABORT);
        return static_cast<int>(win::IDOK);
    });
}

}  // namespace outwriter_ui
