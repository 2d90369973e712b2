// The file commands of an importer script, the same with the program's
// window and without it:
//   import dxf|iges|cadl PATH [2d|3d] [inch|mm] | save [PATH] | load PATH | info
// A line is read into the script's answers (Script()), the command is
// carried out by the caller (through the window's menu, or on the session
// itself), and what it did is read off the session.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace importer {

class ImportSession;

enum class FileCommand { ImportDxf, ImportIges, ImportCadl, Save, SaveAs, Load };

// Whether `words` is a file command; if so *ok says whether it did its work
// (a failure is said on `err`, a save's file on `out`).
bool RunFileScriptLine(const std::vector<std::string>& words, const ImportSession& session,
                       const std::function<void(FileCommand)>& carryOut, std::ostream& out, std::ostream& err,
                       bool* ok);

}  // namespace importer
