// The importer driven by a script, one command per line, through the same
// command function as the menu, with the dialogs answered from the script:
//   import dxf|iges|cadl PATH [2d|3d] [inch|mm] | save [PATH] | load PATH |
//   info | view iso|front|top|right|reverse | zoom-all | inquire X Y |
//   delete X Y | undo | layer N A|G|D|N|S | answer yes|no|cancel |
//   screenshot PATH | quit
// X Y are view-plane world coordinates; lines starting with "#" and empty
// lines are skipped.
#pragma once

#include <iosfwd>
#include <string>

namespace importer_ui {

class CMainWindow;

// 0 when every command did its work, 1 when one failed (the script goes
// on), 2 when the script cannot be read.
int RunScript(CMainWindow& frame, const std::string& path, std::ostream& out, std::ostream& err);
bool RunScriptLine(CMainWindow& frame, const std::string& line, std::ostream& out, std::ostream& err, bool* quit);

}  // namespace importer_ui
