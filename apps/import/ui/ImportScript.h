// What a script hands to the importer's dialogs and questions in place of a
// user: the next file dialog's file (and, for an import, its type and
// units), the answer to the next question.
#pragma once

#include <optional>
#include <string>

namespace importer_ui {

struct ImportScript {
    bool active = false;
    std::optional<std::string> file;
    std::optional<int> twoD;   // 1 2-D, 0 3-D
    std::optional<int> units;  // 0 inch, 1 millimetre
    std::optional<int> answer; // IDYES, IDNO, IDCANCEL
};

ImportScript& Script();
// Routes message boxes to stderr with their default button.
void InstallScriptMessageBoxes();

}  // namespace importer_ui
