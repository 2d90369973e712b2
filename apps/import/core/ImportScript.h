// What a script hands to the importer's dialogs and questions in place of a
// user: the next file dialog's file (and, for an import, its type and
// units), the answer to the next question; and the answers a script gives
// in place of each dialog, the same whether the program has a window or not.
#pragma once

#include <optional>
#include <string>

#include "apps/import/core/ImportSession.h"
#include "platform/win/WinDefs.h"

namespace importer {

struct ImportScript {
    bool active = false;
    std::optional<std::string> file;
    std::optional<int> twoD;   // 1 2-D, 0 3-D
    std::optional<int> units;  // 0 inch, 1 millimetre
    std::optional<int> answer; // IDYES, IDNO, IDCANCEL
};

ImportScript& Script();
// Routes message boxes to stderr with their default button (a yes/no
// question takes the script's answer).
void InstallScriptMessageBoxes();

// The import of a file named on the command line: the stored settings, no
// dialog; an unreadable file gets the invalid-name box (nullopt).
std::optional<ImportChoice> GivenImportChoice(const std::string& path, int twoD, double angleTolerance,
                                              double coordTolerance, win::HWND owner);
// The import dialog answered by the script: its file (refused with the
// dialog's message when it cannot be read), type and units; the tolerances
// are the dialog's fields as the profile fills them. Nothing without a file.
std::optional<ImportChoice> ScriptedImportChoice(int type, int twoD, double angleTolerance, double coordTolerance,
                                                 win::HWND owner);
// The save question answered by the script (yes when it gave no answer),
// said on stderr: IDYES, IDNO or IDCANCEL.
int ScriptedSaveAnswer(int question);
// The file of a save: the script's, else the dialog's proposal.
std::string ScriptedSaveFile(const std::string& proposal);
// The file of a wireframe load: the script's; nothing without one.
std::optional<std::string> ScriptedWireframe();

}  // namespace importer
