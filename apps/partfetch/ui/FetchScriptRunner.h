// PartFetch driven by a script, one command per line, through the same
// dispatcher as the menu, the file dialog answered from the script:
//   open PATH | open-cancel | command toggle|zoom-all|zoom-in|zoom-out|pan|print |
//   click X Y | drag X1 Y1 X2 Y2 | screenshot PATH | quit
// X and Y are pixels of the part window, y counted up from its bottom.
// Message boxes print their text on stderr and take their default button.
#pragma once
#include <iosfwd>
#include <string>

namespace partfetch_ui {

class FetchFrame;

// 0 when every command did its work, 1 when one failed, 2 when the script
// cannot be read.
int RunFetchScript(FetchFrame& frame, const std::string& path, std::ostream& err);
bool RunFetchScriptLine(FetchFrame& frame, const std::string& line, std::ostream& err, bool* quit);
// Routes message boxes to stderr and answers the file dialog from the script.
void StartScripting();

}  // namespace partfetch_ui
