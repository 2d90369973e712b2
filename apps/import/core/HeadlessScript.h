// The importer's script run without a window: a script that only imports,
// saves, loads, reports and answers needs no window, and runs on an
// ImportSession alone, with the results, messages and files the program's
// window gives it. Any line that needs the window (a view, a pick, a layer
// switch, a screenshot) leaves the whole script to the window.
//   import dxf|iges|cadl PATH [2d|3d] [inch|mm] | save [PATH] | load PATH |
//   info | answer yes|no|cancel | quit
#pragma once

#include <iosfwd>
#include <string>

namespace importer {

// Whether a line of the script up to its quit needs the window. A script
// that cannot be read needs none (the run without a window says so).
bool ScriptNeedsWindow(const std::string& path);

// 0 when every command did its work, 1 when one failed (the script goes
// on), 2 when the script cannot be read. The end of the script closes the
// drawing as the program's close box would.
int RunHeadlessScript(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace importer
