// What the scripts of the headless programs (importer, OutWriter, PartFetch)
// have in common: one command per line, the answer to the next question, a
// screenshot of the drawing window, the end of the run.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "lib/viewkit/ScriptFile.h"
#include "platform/win/WinDefs.h"

namespace viewkit {

// Lets the messages a scripted command posted run to their end.
void PumpScript();

// "answer yes|no|cancel" (kept in *answer for the next question; a program
// without questions passes null and the line is not taken), "screenshot PATH"
// (the window `view` as a PNG after `redraw`) and "quit". True when `words`
// was one of them; then *ok says whether it went well.
bool RunCommonScriptLine(const std::vector<std::string>& words, std::optional<int>* answer, win::HWND view,
                         const std::function<void()>& redraw, bool* quit, std::ostream& err, bool* ok);

// The command ids of a viewer's standard views and its zoom to all.
struct ViewCommandIds {
    unsigned isometric, front, top, right, reverse, zoomAll;
};

// "view iso|front|top|right|reverse" and "zoom-all", each given to `command`
// as its id. True when `words` was one of them; then *ok says whether it
// went well.
bool RunViewScriptLine(const std::vector<std::string>& words, const ViewCommandIds& ids,
                       const std::function<void(unsigned)>& command, std::ostream& err, bool* ok);

// Runs the script file line by line (CR LF lines too) until a line asks to
// quit; `start` runs once the file is open. 2 when the file cannot be read,
// 1 when a line failed, else 0.
int RunScriptFile(const std::string& path, const std::function<void()>& start,
                  const std::function<bool(const std::string& line, bool* quit)>& runLine, std::ostream& err);

}  // namespace viewkit
