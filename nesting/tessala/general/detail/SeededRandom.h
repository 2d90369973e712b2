// The seeded random numbers of the placement search and the strip
// separation: a splitmix step, so a layout depends only on the seed.
#pragma once

#include <cstdint>

namespace tsl::general {

inline uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

struct Rng {
    uint64_t s;
    uint64_t Next() { return s = Mix(s); }
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
};

}  // namespace tsl::general
