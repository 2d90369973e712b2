// Text helpers (see TextUtil.h).
#include "nesting/tessala/engine/TextUtil.h"

#include "platform/core/Ascii.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace tsl {
namespace {
// Compares, trims, formats and copies text for the engine. Trimming edits the string in place and
// takes space and tab as blanks, with line ends added in TrimLineEnd. FormatText and AppendFormat
// both pass their arguments to AppendFormatV, which does the formatting.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) { return plat::EqualsNoCase(a, b); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    if (part.size() > text.size()) return false;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (EqualsNoCase(text.substr(i, part.size()), part)) return true;
    return false;
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    // The cast matters: toupper is undefined for negative values, which a char above 127 can be.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

void StripBlanks(std::string& text) {
    // Inner blanks go too: "a b" becomes "ab".
    text.erase(std::remove_if(text.begin(), text.end(), IsBlank), text.end());
}

void TrimLeading(std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    text.erase(0, i);
}

void TrimTrailing(std::string& text) {
    while (!text.empty() && IsBlank(text.back())) text.pop_back();
}

void TrimLineEnd(std::string& text) {
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
}

void AppendFormatV(std::string& out, const char* fmt, std::va_list args) {
    char buf[512];
    std::va_list copy;
    // vsnprintf uses up its argument list, so the first try gets a copy and args stays fresh for
    // the second.
    va_copy(copy, args);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    // A formatting error leaves out unchanged.
    if (n < 0) return;
    // n excludes the terminator: 511 characters fit the buffer, 512 need the second pass.
    if (static_cast<std::size_t>(n) < sizeof buf) {
        out.append(buf, static_cast<std::size_t>(n));
        return;
    }
    // One extra character for the terminator, cut off again by the resize.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, args);
    big.resize(static_cast<std::size_t>(n));
    out += big;
}

std::string FormatText(const char* fmt, ...) {
    std::string out;
    std::va_list args;
    va_start(args, fmt);
    AppendFormatV(out, fmt, args);
    va_end(args);
    return out;
}

// All or nothing: a field of 8 takes 7 characters, while 8 leave it empty and return false. The
// size must be at least 1, as the failure path writes too.
bool CopyBounded(char* field, std::size_t size, std::string_view text) {
    if (text.size() + 1 > size) {
        field[0] = '\0';
        return false;
    }
    std::memcpy(field, text.data(), text.size());
    field[text.size()] = '\0';
    return true;
}

// Shortens instead of failing: "ABCDE" into a field of 4 gives "ABC".
void CopyCut(char* field, std::size_t size, std::string_view text) {
    if (size == 0) return;
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

void AppendFormat(std::string& out, const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    AppendFormatV(out, fmt, args);
    va_end(args);
}

}  // namespace tsl
