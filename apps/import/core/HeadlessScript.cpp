/*
 * Decides whether a script can do without a window and, if so, runs it line by line on an
 * ImportSession. ScriptNeedsWindow reads the script first without carrying anything out;
 * RunHeadlessScript then feeds each line to RunLine, which offers it to the shared file commands
 * before trying its own. HeadlessFront stands in for the window: the session calls back into it,
 * and it answers from the script's state. The session and the front refer to each other, so the
 * front needs its session pointer before the first command runs.
 */
#include "apps/import/core/HeadlessScript.h"

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <vector>

#include "apps/import/core/ImportScript.h"
#include "apps/import/core/ImportSession.h"
#include "apps/import/core/ScriptFileCommands.h"
#include "lib/importgeom/GeomList.h"
#include "lib/viewkit/ScriptFile.h"
#include "platform/core/Paths.h"

namespace importer {
namespace {

// The commands that need the program's window.
bool WindowCommand(const std::string& cmd) {
    // A command missing from this list is run without a window, where RunLine reports it as
    // unknown unless the file commands take it.
    static const char* const kWindow[] = {"view", "zoom-all", "inquire", "delete", "undo", "layer", "screenshot"};
    for (const char* c : kWindow)
        if (cmd == c) return true;
    return false;
}

// The session's front without a window: every dialog is the script's (the
// session asks only the save question here), message boxes go to stderr.
class HeadlessFront : public SessionFront {
public:
    // Yes saves and no drops the changes; any other answer, cancel included, keeps the drawing.
    int AskToSave(int question) override {
        const int a = ScriptedSaveAnswer(question);
        return a == win::IDYES ? kAnswerSave : a == win::IDNO ? kAnswerDrop : kAnswerKeep;
    }
    std::optional<ImportChoice> ChooseImport(int, int, int, double, double) override { return std::nullopt; }
    std::optional<std::string> ChooseSaveFile(bool, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> ChooseWireframe(const std::string&) override { return std::nullopt; }
    // What the window's first display measures: the units question.
    void FileTypeSet(int) override {
        // HasGeometry is tested before d is used, and an empty element list asks nothing, as it
        // has no line to measure.
        Impf* d = session->Drawing();
        if (!session->HasGeometry() || !d->Elements() || d->Elements()->GetCount() <= 0) return;
        session->AskUnits(LongestShownLine(*d->Elements(), *session->LayerTable()), *this);
    }

    ImportSession* session = nullptr;
};

bool RunLine(ImportSession& session, HeadlessFront& front, const std::string& line, std::ostream& out,
             std::ostream& err, bool* quit) {
    const std::vector<std::string> w = viewkit::ScriptWords(line);
    if (w.empty()) return true;
    ImportScript& script = Script();
    const std::string& cmd = w[0];
    // w[0] is the command itself, so n arguments need n + 1 words. Extra words are accepted.
    auto need = [&](std::size_t n) {
        if (w.size() >= n + 1) return true;
        err << "script: " << cmd << " needs " << n << " argument(s)\n";
        return false;
    };
    bool ok = true;
    const auto carryOut = [&](FileCommand c) {
        switch (c) {
        case FileCommand::ImportDxf: session.ImportDrawing(kTypeDxf, front); break;
        case FileCommand::ImportIges: session.ImportDrawing(kTypeIges, front); break;
        case FileCommand::ImportCadl: session.ImportDrawing(kTypeCadl, front); break;
        case FileCommand::Save: session.SaveDrawing(0, front.GroupPatterns(), front); break;
        case FileCommand::SaveAs: session.SaveDrawing(1, front.GroupPatterns(), front); break;
        case FileCommand::Load: session.LoadWireframe(front); break;
        }
    };
    // A true return means that the line was one of the shared file commands, and ok then tells
    // whether it worked. Only lines not taken there reach the tests below.
    if (RunFileScriptLine(w, session, carryOut, out, err, &ok)) return ok;
    // The answer is stored for questions asked later, so it has to come before the command that
    // raises the question.
    if (cmd == "answer") {
        if (!need(1)) return false;
        if (w[1] == "yes") script.answer = win::IDYES;
        else if (w[1] == "no") script.answer = win::IDNO;
        else if (w[1] == "cancel") script.answer = win::IDCANCEL;
        else {
            err << "script: answer yes, no or cancel\n";
            return false;
        }
        return true;
    }
    if (cmd == "quit") {
        *quit = true;
        return true;
    }
    err << "script: unknown command " << cmd << "\n";
    return false;
}

}  // namespace

bool ScriptNeedsWindow(const std::string& path) {
    std::ifstream f(plat::MapPath(path));
    for (std::string line; std::getline(f, line);) {
        // getline removes only the line feed. In a file with CR LF ends the last word would keep
        // its carriage return, and "quit" would not match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> w = viewkit::ScriptWords(line);
        if (w.empty()) continue;
        if (w[0] == "quit") return false;
        if (WindowCommand(w[0])) return true;
    }
    return false;
}

int RunHeadlessScript(const std::string& path, std::ostream& out, std::ostream& err) {
    ImportSession session;
    HeadlessFront front;
    front.session = &session;
    int status = viewkit::RunScriptLines(
        path,
        [] {
            Script().active = true;
            InstallScriptMessageBoxes();
        },
        [&](const std::string& line, bool* quit) { return RunLine(session, front, line, out, err, quit); }, err);
    // With status 2 no command has run, so there is no drawing to close.
    if (status == 2) return status;
    // The end of the script closes the drawing as the close box would.
    session.QueryClose(front);
    // Closing may ask the save question through AskToSave, but its outcome does not alter the
    // status.
    return status;
}

}  // namespace importer
