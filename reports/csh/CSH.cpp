/*
 * Stores the last accepted help file name; a returned pointer holds until the next CSH_Init.
 */
#include "reports/csh/CSH.h"

#include <string>

namespace {
std::string& HelpFile() {
    static std::string file;
    return file;
}
}  // namespace

int CSH_Init(const char* helpFile, int) {
    if (!helpFile || !*helpFile) return 0;
    HelpFile() = helpFile;
    return 1;
}

const char* CSH_HelpFile() { return HelpFile().c_str(); }
