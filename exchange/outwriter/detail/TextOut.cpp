/*
 * Writes text to a C stream behind one success flag: a short write clears it, Put then writes
 * nothing more, and Finish adds the outcome of the flush, so a caller can write a whole file and
 * ask once at the end. Numbers are formatted into a local buffer and leave through the same Put.
 */
#include "exchange/outwriter/detail/TextOut.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/core/Crt.h"

namespace outwriter::detail {

bool TextOut::Put(std::string_view s) {
    if (!ok_) return false;
    if (!s.empty() && std::fwrite(s.data(), 1, s.size(), f_) != s.size()) ok_ = false;
    return ok_;
}

// std::to_chars gives the digits printf's "%.*f" gives (both exact) at a
// fraction of the cost; what it cannot hold, and NaN and infinities, go to
// printf itself.
std::size_t TextOut::Num(char* buf, double v, int precision) {
    if (std::isfinite(v)) {
        const auto r = std::to_chars(buf, buf + kNumMax, v, std::chars_format::fixed, precision);
        if (r.ec == std::errc()) return static_cast<std::size_t>(r.ptr - buf);
    }
    const std::string s = plat::FormatC("%.*f", precision, v);
    const std::size_t n = std::min(s.size(), kNumMax);
    std::memcpy(buf, s.data(), n);
    return n;
}

std::string TextOut::Num(double v, int precision) {
    char buf[kNumMax];
    return std::string(buf, Num(buf, v, precision));
}

bool TextOut::NumLine(double v, int precision) {
    char buf[kNumMax + 2];
    std::size_t n = Num(buf, v, precision);
    // The two bytes beyond kNumMax are kept for this line end, so a number that fills the limit
    // still fits.
    buf[n++] = '\r';
    buf[n++] = '\n';
    return Put(std::string_view(buf, n));
}

bool TextOut::Finish() {
    if (ok_ && (std::fflush(f_) != 0 || std::ferror(f_))) ok_ = false;
    return ok_;
}

int TextOut::RotationPrecision(double v, int precision) {
    constexpr int kFull = 15;
    if (precision >= kFull || !std::isfinite(v)) return precision;
    const double unit = std::pow(10.0, precision);
    // At precision 3, 0.5 comes back unchanged and keeps 3 decimals, while 0.7071068 becomes
    // 0.707, about 1e-4 off, and gets 15.
    return std::fabs(std::round(v * unit) / unit - v) < 1e-15 ? precision : kFull;
}

}  // namespace outwriter::detail
