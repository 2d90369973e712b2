// The script file of a headless program, without any window: its lines one
// by one (CR LF lines too) and the words of a line. A program that runs its
// script with a window lets the window's messages run between the lines
// (ScriptLines.h); one without a window reads its script here alone.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace viewkit {

// The words of a script line; none for a blank line or a comment ('#').
std::vector<std::string> ScriptWords(const std::string& line);

// Runs the script file line by line until a line asks to quit; `start` runs
// once the file is open. 2 when the file cannot be read, 1 when a line
// failed, else 0.
int RunScriptLines(const std::string& path, const std::function<void()>& start,
                   const std::function<bool(const std::string& line, bool* quit)>& runLine, std::ostream& err);

}  // namespace viewkit
