#include "exchange/drawport/detail/GroupReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace drawport::detail {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && Blank(s[b])) ++b;
    while (e > b && (Blank(s[e - 1]) || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// Plain decimal digits (most codes and integer values): no sign, no
// blanks, short enough not to overflow. False leaves it to from_chars.
bool PlainDigits(std::string_view s, int64_t& value) {
    if (s.empty() || s.size() > 18) return false;
    int64_t v = 0;
    for (char c : s) {
        unsigned d = static_cast<unsigned char>(c) - '0';
        if (d > 9) return false;
        v = v * 10 + d;
    }
    value = v;
    return true;
}

}  // namespace

NumberKind KindOfCode(int32_t c) {
    if ((c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239)) return NumberKind::Real;
    if ((c >= 60 && c <= 79) || (c >= 90 && c <= 99) || (c >= 170 && c <= 179) || (c >= 270 && c <= 289) ||
        (c >= 370 && c <= 389) || (c >= 400 && c <= 409))
        return NumberKind::Integer;
    return NumberKind::None;
}

GroupReader::GroupReader(std::string_view text) : text_(text) {
    // A byte-order mark is not part of the first group code.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

bool GroupReader::NextLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const char* begin = text_.data() + pos_;
    const void* nl = std::memchr(begin, '\n', text_.size() - pos_);
    size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - text_.data()) : text_.size();
    line = std::string_view(begin, end - pos_);
    pos_ = end + 1;
    ++line_;
    return true;
}

bool GroupReader::Next(Group& group) {
    if (!error_.empty()) return false;
    if (NextPlain(group)) return true;
    std::string_view codeText;
    // Blank lines between pairs (some writers end the file with one) are skipped.
    do {
        if (!NextLine(codeText)) return false;
        codeText = Trim(codeText);
    } while (codeText.empty() && pos_ < text_.size());
    if (codeText.empty()) return false;
    codeLine_ = line_;
    int64_t code = 0;
    if (!PlainDigits(codeText, code) && !ParseInteger(codeText, code)) {
        error_ = "line " + std::to_string(line_) + ": group code expected";
        return false;
    }
    if (code < -5 || code > 65535) {
        error_ = "line " + std::to_string(line_) + ": group code " + std::to_string(code) + " out of range";
        return false;
    }
    std::string_view value;
    if (!NextLine(value)) {
        error_ = "line " + std::to_string(line_) + ": group " + std::to_string(code) + " has no value";
        return false;
    }
    group.code = static_cast<int32_t>(code);
    size_t e = value.size();
    while (e > 0 && (value[e - 1] == '\r' || Blank(value[e - 1]))) --e;
    size_t b = 0;
    // Numbers may be right-aligned; texts keep their leading blanks.
    if (code < 1 || code > 9) {
        while (b < e && Blank(value[b])) ++b;
    }
    group.data = value.data() + b;
    group.size = static_cast<uint32_t>(e - b);
    return true;
}

bool GroupReader::NextPlain(Group& group) {
    // The common form in one pass: a code of up to five digits (blanks
    // around it allowed), a line end, the value and its line end. Anything
    // else (blank lines, signs, the end of the text) is left to the full
    // reading, which starts again from the same place.
    const char* s = text_.data();
    const size_t n = text_.size();
    size_t p = pos_;
    while (p < n && Blank(s[p])) ++p;
    int32_t code = 0;
    size_t digits = 0;
    for (; p < n && digits < 6; ++p, ++digits) {
        unsigned d = static_cast<unsigned char>(s[p]) - '0';
        if (d > 9) break;
        code = code * 10 + static_cast<int32_t>(d);
    }
    if (digits == 0 || digits > 5 || code > 65535) return false;
    while (p < n && (Blank(s[p]) || s[p] == '\r')) ++p;
    if (p >= n || s[p] != '\n') return false;
    size_t valueStart = ++p;
    if (valueStart >= n) return false;  // no value: the full reading says so
    // Values are short: a plain loop finds their end before memchr would start.
    size_t end = valueStart;
    const size_t shortEnd = std::min(n, valueStart + 32);
    while (end < shortEnd && s[end] != '\n') ++end;
    if (end == shortEnd && end < n) {
        const void* nl = std::memchr(s + end, '\n', n - end);
        end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - s) : n;
    }
    size_t e = end, b = valueStart;
    while (e > b && (s[e - 1] == '\r' || Blank(s[e - 1]))) --e;
    if (code < 1 || code > 9) {
        while (b < e && Blank(s[b])) ++b;
    }
    group.code = code;
    group.data = s + b;
    group.size = static_cast<uint32_t>(e - b);
    pos_ = end + 1;
    line_ += 2;
    codeLine_ = line_ - 1;
    return true;
}

bool ParseReal(std::string_view text, double& value) {
    text = Trim(text);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(value);
}

bool ParseInteger(std::string_view text, int64_t& value) {
    text = Trim(text);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && ptr == text.data() + text.size()) return true;
    // Some writers put integers as reals ("1.0").
    double d = 0;
    if (!ParseReal(text, d) || d != std::floor(d) || std::fabs(d) > 9.0e15) return false;
    value = static_cast<int64_t>(d);
    return true;
}

bool ParseNumber(Group& g) {
    switch (KindOfCode(g.code)) {
    case NumberKind::Real: {
        int64_t whole = 0;
        // Whole numbers convert exactly either way.
        if (PlainDigits(g.value(), whole) && whole < (int64_t(1) << 53)) {
            g.real = static_cast<double>(whole);
            return true;
        }
        double v = 0;
        if (!ParseReal(g.value(), v)) return false;
        g.real = v;
        return true;
    }
    case NumberKind::Integer: {
        int64_t v = 0;
        if (!PlainDigits(g.value(), v) && !ParseInteger(g.value(), v)) return false;
        g.integer = v;
        return true;
    }
    case NumberKind::None: break;
    }
    return true;
}

}  // namespace drawport::detail
