/*
 * Keeps one script state for the whole program and lends its pending answer to scripted message
 * boxes, each answer serving once.
 */
#include "apps/import/ui/ImportScript.h"

#include "lib/viewkit/ScriptedBoxes.h"

namespace importer_ui {

ImportScript& Script() {
    static ImportScript state;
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

}  // namespace importer_ui
