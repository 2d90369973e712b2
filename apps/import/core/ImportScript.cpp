/*
 * Answers the importer's dialogs from one process-wide ImportScript and fills in the choice an
 * import needs. The next file and the next answer are used up when taken, so a second request
 * without new input falls back to no file, to the proposal or to yes. The type and units stay set
 * for later imports. Both import paths take their units and tolerances from an ImportFields object
 * built on the given tolerances.
 */
#include "apps/import/core/ImportScript.h"

#include <cstdio>

#include "apps/import/core/ImportSettings.h"
#include "apps/import/core/ImportStrings.h"
#include "lib/viewkit/ScriptedBoxes.h"
#include "platform/core/Paths.h"
#include "platform/win/Dialog.h"

namespace importer {
namespace {

bool Readable(const std::string& path) {
    std::FILE* f = std::fopen(plat::MapPath(path).string().c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

}  // namespace

ImportScript& Script() {
    static ImportScript state;
    return state;
}

void InstallScriptMessageBoxes() {
    viewkit::InstallScriptedMessageBoxes([]() -> std::optional<int> {
        // An empty result leaves the box to its default button; a held answer is cleared as it is
        // handed over, so it serves one box.
        auto& a = Script().answer;
        if (!a) return std::nullopt;
        const int r = *a;
        a.reset();
        return r;
    });
}

std::optional<ImportChoice> ScriptedImportChoice(int type, int twoD, double angleTolerance, double coordTolerance,
                                                 win::HWND owner) {
    ImportScript& script = Script();
    ImportFields fields(angleTolerance, coordTolerance);
    if (!script.file) return std::nullopt;
    ImportChoice choice;
    choice.path = *script.file;
    // Taken before the file is tested, so an unreadable name is used up too and the next import
    // does not meet it again.
    script.file.reset();
    choice.twoD = script.twoD ? *script.twoD : twoD;
    // The shown unit is the profile's unless the script names one; an IGES
    // file declares its own.
    choice.units = fields.ShownUnits();
    if (script.units && type != kTypeIges) {
        choice.units = *script.units;
        // Has to come before the tolerances are read below, because the choice carries its
        // coordinate tolerance in the chosen units.
        fields.ShowUnits(choice.units);
    }
    if (!Readable(choice.path)) {
        win::MessageBox(owner, ImportText(kStrInvalidName).c_str(), "Error!", win::MB_OK | win::MB_ICONSTOP);
        return std::nullopt;
    }
    choice.coordTolerance = fields.CoordTolerance();
    choice.angleTolerance = fields.AngleTolerance();
    return choice;
}

std::optional<ImportChoice> GivenImportChoice(const std::string& path, int twoD, double angleTolerance,
                                              double coordTolerance, win::HWND owner) {
    ImportFields fields(angleTolerance, coordTolerance);
    if (!Readable(path)) {
        win::MessageBox(owner, ImportText(kStrInvalidName).c_str(), "Error!", win::MB_OK | win::MB_ICONSTOP);
        return std::nullopt;
    }
    ImportChoice choice;
    choice.path = path;
    choice.twoD = twoD;
    choice.units = fields.ShownUnits();
    choice.coordTolerance = fields.CoordTolerance();
    choice.angleTolerance = fields.AngleTolerance();
    return choice;
}

// Returns a dialog button id, not one of the session's kAnswer codes, so a front has to translate
// it before passing it on.
int ScriptedSaveAnswer(int question) {
    ImportScript& script = Script();
    int a = win::IDYES;
    if (script.answer) {
        a = *script.answer;
        script.answer.reset();
    }
    std::fprintf(stderr, "WARNING!!: Current File %s Do you want to save your part? (%s)\n",
                 question == kQuestionNotSaved ? "was not saved!!" : "was modified since last save!!",
                 a == win::IDYES ? "yes" : a == win::IDNO ? "no" : "cancel");
    return a;
}

std::string ScriptedSaveFile(const std::string& proposal) {
    ImportScript& script = Script();
    const std::string path = script.file ? *script.file : proposal;
    script.file.reset();
    return path;
}

// The file is not tested here, unlike an import's: the load opens it itself and marks the failure.
std::optional<std::string> ScriptedWireframe() {
    ImportScript& script = Script();
    if (!script.file) return std::nullopt;
    const std::string path = *script.file;
    script.file.reset();
    return path;
}

}  // namespace importer
