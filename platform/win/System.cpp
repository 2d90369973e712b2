#include "platform/win/System.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/win/detail/Objects.h"
#include "platform/win/detail/State.h"

namespace win {

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    const std::int64_t half = std::llabs(c) / 2;
    const bool negative = (p < 0) != (c < 0);
    const std::int64_t q = (std::llabs(p) + half) / std::llabs(c);
    const std::int64_t r = negative ? -q : q;
    if (r > std::numeric_limits<int>::max() || r < std::numeric_limits<int>::min()) return -1;
    return static_cast<int>(r);
}

namespace {
unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }
int Sign(int v) { return v < 0 ? CSTR_LESS_THAN : (v > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL); }
}  // namespace

int CompareString(LCID, DWORD flags, LPCSTR a, int na, LPCSTR b, int nb) {
    if (!a || !b) return 0;
    const std::string_view x(a, na < 0 ? std::strlen(a) : static_cast<std::size_t>(na));
    const std::string_view y(b, nb < 0 ? std::strlen(b) : static_cast<std::size_t>(nb));
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char cx = Fold(static_cast<unsigned char>(x[i])), cy = Fold(static_cast<unsigned char>(y[i]));
        if (cx != cy) return Sign(cx < cy ? -1 : 1);
    }
    if (x.size() != y.size()) return Sign(x.size() < y.size() ? -1 : 1);
    if (flags & NORM_IGNORECASE) return CSTR_EQUAL;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char cx = static_cast<unsigned char>(x[i]), cy = static_cast<unsigned char>(y[i]);
        if (cx == cy) continue;
        // Same letter in different case: lower case first.
        return Sign(cx > cy ? -1 : 1);
    }
    return CSTR_EQUAL;
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)); }

DWORD GetGuiResources(HANDLE process, DWORD flags) {
    if (process != GetCurrentProcess()) return 0;
    if (flags == GR_GDIOBJECTS) return static_cast<DWORD>(detail::LiveGdiObjects());
    if (flags == GR_USEROBJECTS) {
        DWORD n = 0;
        detail::ForEachWindow([&](detail::WindowRec*) { ++n; });
        return n;
    }
    return 0;
}

}  // namespace win
