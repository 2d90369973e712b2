// NC line tokeniser used by the helper's exported functions.
#include "runtime/gcodelexerhelper/detail/LineWords.h"

#include <cctype>
#include <charconv>

namespace gcodehelper {
namespace {

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads "[+-]digits[.digits]" at `pos`; at least one digit. On success moves
// `pos` past the number.
bool ReadNumber(std::string_view line, std::size_t& pos, double& value, bool& hasPoint) {
    std::size_t i = pos;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    std::size_t digits = 0;
    bool point = false;
    while (i < line.size()) {
        if (IsDigit(line[i])) {
            ++digits;
        } else if (line[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
        ++i;
    }
    if (digits == 0) return false;
    // from_chars wants at least one digit before or after the point and no
    // sign; "5." and ".5" both parse in the fixed format.
    double parsed = 0.0;
    auto res = std::from_chars(line.data() + start, line.data() + i, parsed, std::chars_format::fixed);
    if (res.ec != std::errc() || res.ptr != line.data() + i) {
        // "5." ends in a point that from_chars leaves unread; the value stands.
        if (res.ec != std::errc()) return false;
    }
    value = negative ? -parsed : parsed;
    hasPoint = point;
    pos = i;
    return true;
}

}  // namespace

std::uint64_t AddressKey(std::string_view upperAddress) {
    if (upperAddress.empty() || upperAddress.size() > 8) return 0;
    std::uint64_t key = 0;
    for (char c : upperAddress) key = key << 8 | static_cast<unsigned char>(c);
    return key;
}

std::string UpperAddress(std::string_view address) {
    std::string out(address);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::vector<Word> SplitWords(std::string_view line) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ';') break;
        if (c == '(') {
            int depth = 0;
            while (i < line.size()) {
                if (line[i] == '(') ++depth;
                if (line[i] == ')' && --depth == 0) {
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        if (!IsLetter(c)) {
            ++i;
            continue;
        }
        Word w;
        const std::size_t start = i;
        while (i < line.size() && IsLetter(line[i])) ++i;
        if (i < line.size() && line[i] == '/') ++i;
        w.address = UpperAddress(line.substr(start, i - start));
        w.key = AddressKey(w.address);
        std::size_t j = i;
        while (j < line.size() && (line[j] == ' ' || line[j] == '\t')) ++j;
        if (ReadNumber(line, j, w.value, w.hasPoint)) {
            w.hasValue = true;
            i = j;
        }
        words.push_back(std::move(w));
    }
    return words;
}

}  // namespace gcodehelper
