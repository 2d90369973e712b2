// The exported matching and reading functions of GcodeLexerHelper.
#include "runtime/gcodelexerhelper/GcodeLexerHelper.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "runtime/gcodelexerhelper/detail/LineWords.h"

namespace {

using gcodehelper::Word;

// The words of the line asked about last. The builder asks some eighty
// questions about each line in a row, so one split serves them all.
struct LineCache {
    std::string line;
    std::vector<Word> words;
    bool valid = false;
};

const std::vector<Word>& WordsOf(const char* line) {
    thread_local LineCache cache;
    if (!cache.valid || std::strcmp(cache.line.c_str(), line) != 0) {
        cache.line.assign(line);
        cache.words = gcodehelper::SplitWords(cache.line);
        cache.valid = true;
    }
    return cache.words;
}

const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// "^\(.+\)": an opening parenthesis, at least one character, then a closing
// one somewhere after it.
bool IsCommentLine(const char* line) {
    const char* p = SkipBlanks(line);
    if (*p != '(') return false;
    return p[1] != '\0' && std::strchr(p + 2, ')') != nullptr;
}

// Any other anchored pattern is read as a literal prefix: the builder asks
// only the two above, and a full regular-expression engine is not needed.
bool MatchPrefix(const char* line, const char* prefix) {
    const char* p = SkipBlanks(line);
    return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

// A code word pattern: its address and, when it has digits, its number.
struct CodeWord {
    std::string address;
    bool hasNumber = false;
    double number = 0.0;
};

CodeWord SplitPattern(const char* pattern) {
    std::vector<Word> words = gcodehelper::SplitWords(pattern);
    CodeWord cw;
    if (words.empty()) return cw;
    cw.address = words.front().address;
    cw.hasNumber = words.front().hasValue;
    cw.number = words.front().value;
    return cw;
}

const Word* FirstWord(const char* line, const char* address) {
    if (line == nullptr || address == nullptr) return nullptr;
    const std::string wanted = gcodehelper::UpperAddress(address);
    for (const Word& w : WordsOf(line)) {
        if (w.address == wanted) return &w;
    }
    return nullptr;
}

}  // namespace

extern "C" {

int IsCodeType(const char* line, const char* pattern) {
    if (line == nullptr || pattern == nullptr || *pattern == '\0') return 0;
    if (pattern[0] == '^') {
        if (std::strcmp(pattern, "^/") == 0) return *SkipBlanks(line) == '/' ? 1 : 0;
        if (std::strcmp(pattern, "^\\(.+\\)") == 0) return IsCommentLine(line) ? 1 : 0;
        return MatchPrefix(line, pattern + 1) ? 1 : 0;
    }
    // Patterns repeat all the time; remember how each one splits.
    thread_local std::map<std::string, CodeWord, std::less<>> patterns;
    auto it = patterns.find(std::string_view(pattern));
    if (it == patterns.end()) it = patterns.emplace(pattern, SplitPattern(pattern)).first;
    const CodeWord& cw = it->second;
    if (cw.address.empty()) return 0;
    for (const Word& w : WordsOf(line)) {
        if (w.address != cw.address) continue;
        if (!cw.hasNumber) return 1;
        if (w.hasValue && w.value == cw.number) return 1;
    }
    return 0;
}

int ParseDouble(const char* line, const char* address, double* value) {
    const Word* w = FirstWord(line, address);
    if (w == nullptr || !w->hasValue || !w->hasPoint || value == nullptr) return 0;
    *value = w->value;
    return 1;
}

int ParseDoubleNoDecimal(const char* line, const char* address, double* value) {
    const Word* w = FirstWord(line, address);
    if (w == nullptr || !w->hasValue || w->hasPoint || value == nullptr) return 0;
    *value = w->value;
    return 1;
}

int ParseLong(const char* line, const char* address, std::int32_t* value) {
    const Word* w = FirstWord(line, address);
    if (w == nullptr || !w->hasValue || value == nullptr) return 0;
    const double whole = std::trunc(w->value);
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) return 0;
    *value = static_cast<std::int32_t>(whole);
    return 1;
}

}  // extern "C"
