/*
 * Runs the file commands of a script line by line through a callback that does the real work. Each
 * command first puts its path and options into the shared Script() answers, then calls carryOut,
 * then judges the outcome from the session. The session is read as soon as carryOut returns, so
 * the callback must finish the command before returning.
 */
#include "apps/import/core/ScriptFileCommands.h"

#include <ostream>

#include "apps/import/core/ImportScript.h"
#include "apps/import/core/ImportSession.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/WireframeInfo.h"

namespace importer {
namespace {

bool Import(const std::vector<std::string>& w, const ImportSession& session,
            const std::function<void(FileCommand)>& carryOut, std::ostream& err) {
    // Load stands for an unknown format here, as no import word maps to it.
    const FileCommand command = w[1] == "dxf"    ? FileCommand::ImportDxf
                                : w[1] == "iges" ? FileCommand::ImportIges
                                : w[1] == "cadl" ? FileCommand::ImportCadl
                                                 : FileCommand::Load;
    if (command == FileCommand::Load) {
        err << "script: import dxf, iges or cadl\n";
        return false;
    }
    ImportScript& script = Script();
    script.file = w[2];
    // The options of an earlier import must not carry over, so both are cleared before this line's
    // words are read. If a line gives "2d" and "3d", the later one wins.
    script.twoD.reset();
    script.units.reset();
    for (std::size_t i = 3; i < w.size(); ++i) {
        if (w[i] == "2d") script.twoD = 1;
        else if (w[i] == "3d") script.twoD = 0;
        else if (w[i] == "inch") script.units = 0;
        else if (w[i] == "mm") script.units = 1;
        else {
            err << "script: unknown import option " << w[i] << "\n";
            return false;
        }
    }
    carryOut(command);
    script.file.reset();
    // An import that reports no failure but leaves no geometry still counts as failed.
    if (session.LastCommandFailed() || !session.HasGeometry()) {
        err << "script: " << w[2] << " was not imported\n";
        return false;
    }
    return true;
}

bool Save(const std::vector<std::string>& w, const ImportSession& session,
          const std::function<void(FileCommand)>& carryOut, std::ostream& out, std::ostream& err) {
    if (!session.HasGeometry()) {
        err << "script: save: no drawing is loaded\n";
        return false;
    }
    ImportScript& script = Script();
    // Comparing the count before and after catches a command that ended without an error and yet
    // saved nothing.
    const int before = session.SaveCount();
    if (w.size() > 1) script.file = w[1];
    // A path makes it SaveAs with the answer set above; without one it is a plain Save.
    carryOut(w.size() > 1 ? FileCommand::SaveAs : FileCommand::Save);
    script.file.reset();
    if (session.SaveCount() == before || session.LastCommandFailed()) {
        err << "script: the drawing was not saved\n";
        return false;
    }
    out << "saved " << session.LastSavedPath() << "\n";
    return true;
}

}  // namespace

bool RunFileScriptLine(const std::vector<std::string>& w, const ImportSession& session,
                       const std::function<void(FileCommand)>& carryOut, std::ostream& out, std::ostream& err,
                       bool* ok) {
    if (w.empty()) return false;
    const std::string& cmd = w[0];
    // n counts the words after the command, so "import" with need(2) wants three words. Import
    // relies on this when it reads w[1] and w[2].
    auto need = [&](std::size_t n) {
        if (w.size() >= n + 1) return true;
        err << "script: " << cmd << " needs " << n << " argument(s)\n";
        return false;
    };
    if (cmd == "import") {
        *ok = need(2) && Import(w, session, carryOut, err);
    } else if (cmd == "save") {
        *ok = Save(w, session, carryOut, out, err);
    } else if (cmd == "load") {
        *ok = need(1);
        // True is returned even so: the line was a file command, and its failure is told through
        // *ok.
        if (!*ok) return true;
        ImportScript& script = Script();
        script.file = w[1];
        carryOut(FileCommand::Load);
        script.file.reset();
        if (session.LastCommandFailed() || !session.Drawing()) {
            err << "script: " << w[1] << " was not loaded\n";
            *ok = false;
        }
    } else if (cmd == "info") {
        *ok = session.Drawing() && session.Drawing()->Elements();
        if (*ok) out << imp::WireframeSummary(*session.Drawing()->Elements());
        else err << "script: info: no drawing is loaded\n";
    } else {
        // *ok is left untouched for a line that is not a file command.
        return false;
    }
    return true;
}

}  // namespace importer
