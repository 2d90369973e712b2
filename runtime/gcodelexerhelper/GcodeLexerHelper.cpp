// The exported matching and reading functions of GcodeLexerHelper.
#include "runtime/gcodelexerhelper/GcodeLexerHelper.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "runtime/gcodelexerhelper/detail/LineWords.h"

namespace {

using gcodehelper::Word;

// A code word pattern: its address and, when it has digits, its number.
struct CodeWord {
    std::string address;
    std::uint64_t key = 0;
    bool hasNumber = false;
    double number = 0.0;
};

// What the calls of one thread keep between them. The builder asks some
// eighty questions about each line in a row, so the words of the line asked
// about last serve them all; and it passes the same few dozen literal
// patterns for every line, so a slot chosen by the pattern's address answers
// almost every pattern. The slot keeps the text too, so a buffer reused for
// another pattern is told apart. One object, found once per call.
struct State {
    std::string line;
    std::vector<Word> words;
    bool lineValid = false;

    struct Slot {
        const char* pointer = nullptr;
        std::string text;
        CodeWord word;
    };
    Slot slots[256];
    std::map<std::string, CodeWord, std::less<>> byText;
};

State& ThreadState() {
    thread_local State state;
    return state;
}

// No NC control takes lines this long; a longer one has no words (its word
// list would take some forty bytes per character).
constexpr std::size_t kMaxLineLength = 65536;

const std::vector<Word>& WordsOf(State& state, const char* line) {
    if (strnlen(line, kMaxLineLength + 1) > kMaxLineLength) {
        static const std::vector<Word> none;
        return none;
    }
    if (!state.lineValid || std::strcmp(state.line.c_str(), line) != 0) {
        state.line.assign(line);
        state.words = gcodehelper::SplitWords(state.line);
        state.lineValid = true;
    }
    return state.words;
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

CodeWord SplitPattern(const char* pattern) {
    std::vector<Word> words = gcodehelper::SplitWords(pattern);
    CodeWord cw;
    if (words.empty()) return cw;
    cw.address = words.front().address;
    cw.key = words.front().key;
    cw.hasNumber = words.front().hasValue;
    cw.number = words.front().value;
    return cw;
}

// An address as the caller wrote it against a word's upper-case address.
bool SameAddress(const std::string& upper, const char* address) {
    std::size_t i = 0;
    for (; address[i] != '\0'; ++i) {
        if (i == upper.size()) return false;
        if (upper[i] != static_cast<char>(std::toupper(static_cast<unsigned char>(address[i])))) return false;
    }
    return i == upper.size();
}

const Word* FirstWord(const char* line, const char* address) {
    if (line == nullptr || address == nullptr) return nullptr;
    for (const Word& w : WordsOf(ThreadState(), line)) {
        if (SameAddress(w.address, address)) return &w;
    }
    return nullptr;
}

// How the pattern splits; misses of the slots go to the table by text.
const CodeWord& PatternOf(State& state, const char* pattern) {
    State::Slot& slot = state.slots[(reinterpret_cast<std::uintptr_t>(pattern) >> 1) % 256];
    if (slot.pointer == pattern && std::strcmp(slot.text.c_str(), pattern) == 0) return slot.word;
    auto it = state.byText.find(std::string_view(pattern));
    if (it == state.byText.end()) it = state.byText.emplace(pattern, SplitPattern(pattern)).first;
    slot.pointer = pattern;
    slot.text = it->first;
    slot.word = it->second;
    return slot.word;
}

bool SameAddress(const Word& w, const CodeWord& cw) {
    return w.key != 0 && cw.key != 0 ? w.key == cw.key : w.address == cw.address;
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
    State& state = ThreadState();
    const CodeWord& cw = PatternOf(state, pattern);
    if (cw.address.empty()) return 0;
    for (const Word& w : WordsOf(state, line)) {
        if (!SameAddress(w, cw)) continue;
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
