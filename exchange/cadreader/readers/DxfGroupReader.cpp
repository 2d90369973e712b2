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
    ++lineNumber_;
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
    return true;
}

int DxfGroupReader::ReadCode() {
    if (!ReadLine()) return 0;
    std::int64_t code = 0;
    if (!dxfformat::ParseGroupCode(line_, code) || code >= 65536 || code <= -65536) {
        Fail();
        return 0;
    }
    return static_cast<int>(code);
}

std::string_view DxfGroupReader::ReadValue() {
    if (!ReadLine()) return {};
    return line_;
}

// Text that is no number reads as 0, as DXF readers do; a number that is
// not finite, lies past what a double holds or past kMostReal fails the
// input.
double DxfGroupReader::CheckedReal() {
    if (!ReadLine()) return 0.0;
    const double v = dxfformat::ParseReal<double>(line_);
    if (v != 0.0 ? std::fabs(v) <= kMostReal : !NumberPastTheDoubles(line_)) return v;
    badNumberLine_ = lineNumber_;
    Fail();
    return 0.0;
}

float DxfGroupReader::ReadReal() { return static_cast<float>(CheckedReal()); }
double DxfGroupReader::ReadDouble() { return CheckedReal(); }
int DxfGroupReader::ReadInteger() { return ReadLine() ? dxfformat::ParseInteger(line_) : 0; }

}  // namespace cadreader
