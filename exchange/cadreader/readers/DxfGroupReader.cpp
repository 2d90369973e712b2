#include "exchange/cadreader/readers/DxfGroupReader.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "lib/dxfformat/DxfFormat.h"

namespace cadreader {

namespace {

// A real value line (the text rules of dxfformat::ParseReal) that is a
// number but none a double holds: "1e999", "inf", "nan".
bool NumberPastTheDoubles(std::string_view line) {
    std::string_view s = dxfformat::TrimBlanks(line);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    char buf[64];
    if (s.empty() || s.size() >= sizeof buf) return false;
    for (std::size_t i = 0; i < s.size(); ++i) buf[i] = (s[i] == 'D' || s[i] == 'd') ? 'E' : s[i];
    double v = 0;
    const auto r = std::from_chars(buf, buf + s.size(), v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) return true;
    return r.ec == std::errc() && !std::isfinite(v);
}

}  // namespace

DxfGroupReader::DxfGroupReader(Impfile* file) : file_(file), buffer_(1 << 16) { line_.reserve(kKeep); }

bool DxfGroupReader::Fill() {
    if (end_ || failed_) return false;
    size_ = file_->ReadRaw(buffer_.data(), buffer_.size());
    pos_ = 0;
    if (size_ == 0) {
        if (file_->Status() == Impfile::kEndOfFile) end_ = true;
        else Fail();
        return false;
    }
    return true;
}

void DxfGroupReader::Fail() {
    failed_ = true;
    file_->SetStatus(3);
}

bool DxfGroupReader::ReadLine() {
    line_.clear();
    if (end_ || failed_) return false;
    bool any = false;
    for (;;) {
        if (pos_ >= size_ && !Fill()) return any;
        any = true;
        const char* begin = buffer_.data() + pos_;
        const char* nl = static_cast<const char*>(std::memchr(begin, '\n', size_ - pos_));
        const std::size_t n = nl ? static_cast<std::size_t>(nl - begin) : size_ - pos_;
        if (line_.size() < kKeep) line_.append(begin, n < kKeep - line_.size() ? n : kKeep - line_.size());
        pos_ += n + (nl ? 1 : 0);
        if (nl) break;
    }
    if (const std::size_t cr = line_.find('\r'); cr != std::string::npos) line_.resize(cr);
    ++lines_;
    return true;
}

int DxfGroupReader::ReadCode() {
    if (!ReadLine()) return 0;
    std::int64_t code = 0;
    if (!dxfformat::ParseGroupCode(line_, code) || code >= 65536 || code <= -65536) {
        Fail();
        return 0;
    }
    code_ = static_cast<int>(code);
    return code_;
}

std::string_view DxfGroupReader::ReadValue() {
    if (!ReadLine()) return {};
    return line_;
}

namespace {

// "2,5": a decimal comma, which no number of the format has.
bool DecimalComma(std::string_view s) {
    const std::size_t c = s.find(',');
    return c != std::string_view::npos && c > 0 && c + 1 < s.size() && s[c - 1] >= '0' && s[c - 1] <= '9' &&
           s[c + 1] >= '0' && s[c + 1] <= '9';
}

}  // namespace

float DxfGroupReader::ReadReal() { return static_cast<float>(ReadDouble()); }

double DxfGroupReader::ReadDouble() {
    if (!ReadLine()) return 0.0;
    if (DecimalComma(line_)) {
        // Read as its integer part the entity would come out wrong: it
        // reads as 0, and the entity holding it is left out by its reader.
        if (badNumber_.empty())
            badNumber_ = "line " + std::to_string(lines_) + ": group " + std::to_string(code_) +
                         ": number expected, not \"" + line_.substr(0, 40) + "\" (a decimal comma)";
        return 0.0;
    }
    // Text that is no number reads as 0, as DXF readers do; a number that
    // is not finite, lies past what a double holds or past kMostReal fails
    // the input before it reaches any geometry.
    const double v = dxfformat::ParseReal<double>(line_);
    if (v != 0.0 ? std::fabs(v) <= kMostReal : !NumberPastTheDoubles(line_)) return v;
    problem_ = "line " + std::to_string(lines_) + ": a number out of range (group " + std::to_string(code_) + ": \"" +
               line_.substr(0, 40) + "\")";
    Fail();
    return 0.0;
}
int DxfGroupReader::ReadInteger() { return ReadLine() ? dxfformat::ParseInteger(line_) : 0; }

}  // namespace cadreader
