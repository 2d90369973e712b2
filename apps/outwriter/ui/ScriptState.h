// What a script hands to the dialogs and questions of the exporter in place
// of a user: the next file dialog's file (and the load options of a .3d
// part), the answer to the next question. Message boxes then take their
// default button and print their text on stderr.
#pragma once

#include <optional>
#include <string>

namespace outwriter_ui {

struct ScriptState {
    bool active = false;
    std::optional<std::string> file;
    int folded = 0;
    int thickness = 0;
    // IDYES, IDNO or IDCANCEL for the next question.
    std::optional<int> answer;
};

ScriptState& Script();

// Routes message boxes to stderr with their default button (scripted runs).
void InstallScriptMessageBoxes();

}  // namespace outwriter_ui
