#include "exchange/drawport/detail/GroupReader.h"

#include <charconv>
#include <cmath>

namespace drawport::detail {

namespace {

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

}  // namespace

GroupReader::GroupReader(std::string_view text) : text_(text) {
    // A byte-order mark is not part of the first group code.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

bool GroupReader::NextLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    ++line_;
    return true;
}

bool GroupReader::Next(Group& group) {
    if (!error_.empty()) return false;
    std::string_view codeText;
    // Blank lines between pairs (some writers end the file with one) are skipped.
    do {
        if (!NextLine(codeText)) return false;
        codeText = Trim(codeText);
    } while (codeText.empty() && pos_ < text_.size());
    if (codeText.empty()) return false;
    codeLine_ = line_;
    int64_t code = 0;
    if (!ParseInteger(codeText, code)) {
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
    while (e > 0 && (value[e - 1] == '\r' || value[e - 1] == ' ' || value[e - 1] == '\t')) --e;
    size_t b = 0;
    // Numbers may be right-aligned; texts keep their leading blanks.
    if (code < 1 || code > 9) {
        while (b < e && (value[b] == ' ' || value[b] == '\t')) ++b;
    }
    group.value = value.substr(b, e - b);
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

}  // namespace drawport::detail
