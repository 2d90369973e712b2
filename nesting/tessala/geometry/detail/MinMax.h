// The smaller and the larger of two doubles as fmin and fmax define them
// (a NaN yields the other operand), with the choice the C library leaves
// open fixed: of two equal values, zeros of either sign included, the
// second. Inline: the box of a polygon is taken many thousand times per pair
// search and each library call costs more than the comparison.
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
