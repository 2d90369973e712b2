// The two guarded math functions of the import geometry. A guard that trips
// records its error through the hook (the library's error value) and gives 0,
// so a degenerate input never spreads non-numbers through a conversion.
#pragma once

#include <cmath>

namespace floatgeom {

// Receives (module tag, code, end flag); null: errors are only counted.
using MathErrorHook = void (*)(const char* module, int code, bool end);
void SetMathErrorHook(MathErrorHook hook);
// Number of guard trips since the last reset.
int MathErrorCount();
void ResetMathErrors();
void ReportMathError(int code);
// Any other error value of the geometry ("BAD_ARC", 12 ...), through the same hook.
void ReportGeomError(const char* module, int code, bool end);

// atan2 with both arguments 0 reports ("Math", 9) and gives 0.
template <class T>
inline T GuardedAtan2(T y, T x) {
    if (y == 0 && x == 0) {
        ReportMathError(9);
        return 0;
    }
    return std::atan2(y, x);
}

// The square root of a negative value reports ("Math", 8) and gives 0.
template <class T>
inline T GuardedSqrt(T v) {
    if (v < 0) {
        ReportMathError(8);
        return 0;
    }
    return std::sqrt(v);
}

}  // namespace floatgeom
