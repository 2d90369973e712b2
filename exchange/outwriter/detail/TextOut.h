// Line output of the text writers: every write checked, CR LF line ends,
// numbers in the C locale.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace outwriter::detail {

class TextOut {
public:
    explicit TextOut(std::FILE* f) : f_(f) {}
    bool Ok() const { return ok_; }
    // The text as it stands.
    bool Put(std::string_view s);
    // The text and a line end.
    bool Line(std::string_view s) { return Put(s) && Put("\r\n"); }
    // "%.*f" of v.
    static std::string Num(double v, int precision);
    // The same into buf (kNumMax bytes); its length.
    static constexpr std::size_t kNumMax = 400;
    static std::size_t Num(char* buf, double v, int precision);
    bool NumLine(double v, int precision);
    // The decimals for a component of a rotation or a unit normal: the given
    // precision when it writes the value exactly (0, 1, 0.5), else enough
    // decimals for a double. A rounded rotation moves a point by its
    // distance from the origin times the rounding, far beyond the precision
    // for a drawing away from the origin.
    static int RotationPrecision(double v, int precision);
    // Flushes; false when any write failed.
    bool Finish();

private:
    std::FILE* f_;
    bool ok_ = true;
};

}  // namespace outwriter::detail
