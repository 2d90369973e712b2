/*
 * Splits script lines into words and feeds a script file to a callback, turning what it reports
 * into an exit status.
 */
#include "lib/viewkit/ScriptFile.h"

#include <fstream>
#include <sstream>

#include "platform/core/Paths.h"

namespace viewkit {

std::vector<std::string> ScriptWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    // Extraction yields no empty words, so w[0] has a first character. A later '#' is an ordinary
    // word: "view # top" keeps three.
    if (!w.empty() && w[0][0] == '#') w.clear();
    return w;
}

int RunScriptLines(const std::string& path, const std::function<void()>& start,
                   const std::function<bool(const std::string& line, bool* quit)>& runLine, std::ostream& err) {
    std::ifstream f(plat::MapPath(path));
    if (!f) {
        err << "script: cannot read " << path << "\n";
        return 2;
    }
    if (start) start();
    int status = 0;
    bool quit = false;
    for (std::string line; !quit && std::getline(f, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A failed line doesn't stop the run, and later successes don't clear the 1.
        if (!runLine(line, &quit)) status = 1;
    }
    return status;
}

}  // namespace viewkit
