/*
 * Turns tolerances into decimal counts and running counts into progress texts, keeping no state.
 */
#include "exchange/outwriter/ExportContext.h"

#include <cmath>
#include <cstdio>

namespace outwriter {

int PrecisionFor(double tolerance) {
    constexpr int kMost = 10;
    if (!(tolerance > 0.0) || !std::isfinite(tolerance)) return kMost;
    int decimals = 1;
    // For 0.00001, five steps reach about 1.0 and give 6 decimals; the 0.9 bound stops rounding
    // from adding a seventh.
    while (tolerance < 0.9 && decimals < kMost) {
        tolerance *= 10.0;
        ++decimals;
    }
    return decimals;
}

std::string ProgressText(long count) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "Processed entity %ld", count);
    return buf;
}

std::string ProgressFlangeText(long count) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "Processed flange %ld", count);
    return buf;
}

}  // namespace outwriter
