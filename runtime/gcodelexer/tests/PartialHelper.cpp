// A helper module with code matching but no number readers: records are
// recognised, their values are not read.
#include <cstring>

extern "C" int IsCodeType(const char* line, const char* pattern) {
    if (line == nullptr || pattern == nullptr || pattern[0] == '^') return 0;
    return std::strstr(line, pattern) != nullptr ? 1 : 0;
}
