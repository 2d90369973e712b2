// The smaller and the larger of two doubles exactly as the C library's
// fmin and fmax give them here (a NaN yields the other operand; of two equal
// values, zeros of either sign included, the second), but inline: the box of
// a polygon is taken many thousand times per pair search and each library
// call costs more than the comparison.
#pragma once

#include <cmath>

namespace tsl::geo_detail {

inline double Min(double a, double b) {
    if (std::isnan(b)) return a;
    if (std::isnan(a)) return b;
    return a < b ? a : b;
}

inline double Max(double a, double b) {
    if (std::isnan(b)) return a;
    if (std::isnan(a)) return b;
    return a > b ? a : b;
}

}  // namespace tsl::geo_detail
