// The exporter driven by a script, one command per line, through the same
// command function as the menu, with the file dialogs and questions
// answered from the script:
//   load-part PATH | load-file PATH [folded|unfolded] [thickness] |
//   dimensions FILE | export PATH | units inch|metric |
//   view iso|front|top|right|reverse | zoom-all | answer yes|no|cancel |
//   screenshot PATH | quit
// Lines starting with "#" and empty lines are skipped.
#pragma once

#include <iosfwd>
#include <string>

namespace outwriter_ui {

class CMainWindow;

// 0 when every command did its work, 1 when one failed (the script goes
// on), 2 when the script cannot be read.
int RunScript(CMainWindow& frame, const std::string& path, std::ostream& err);
// One command line; false when it failed (with the reason on err).
bool RunScriptLine(CMainWindow& frame, const std::string& line, std::ostream& err, bool* quit);

}  // namespace outwriter_ui
