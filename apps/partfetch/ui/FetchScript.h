// What a script or a test hands to PartFetch's file dialog in place of a
// user: the next file chosen, or a cancel. The count of dialogs opened
// tells whether a start-up went to the dialog.
#pragma once
#include <optional>
#include <string>

namespace partfetch_ui {

struct FetchScriptState {
    bool active = false;
    // Unset: the dialog is cancelled.
    std::optional<std::string> file;
    int dialogs = 0;
};

FetchScriptState& FetchScript();

}  // namespace partfetch_ui
