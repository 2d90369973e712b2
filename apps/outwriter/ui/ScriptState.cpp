/*
 * Keeps the single script state and feeds message boxes from it: an answer serves one box and is
 * then cleared; without one, nullopt is returned.
 */
#include "apps/outwriter/ui/ScriptState.h"

#include "lib/viewkit/ScriptedBoxes.h"

namespace outwriter_ui {

ScriptState& Script() {
    static ScriptState state;
    return state;
}

void InstallScriptMessageBoxes() {
    viewkit::InstallScriptedMessageBoxes([]() -> std::optional<int> {
        auto& a = Script().answer;
        if (!a) return std::nullopt;
        const int r = *a;
        a.reset();
        return r;
    });
}

}  // namespace outwriter_ui
