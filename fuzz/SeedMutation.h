// The damage of the short seeded-mutation tests that replay a fuzz entry:
// a seed file read whole, and copies of it damaged byte by byte, field by
// field and number by number (random bytes, little-endian floats and
// counts put over a field, cuts, repeated stretches, inserted words).
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fuzzsupport {

inline std::string Seed(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Damage {
    std::vector<float> floats;       // put over four bytes
    std::vector<const char*> words;  // inserted; none: no insertions
    bool keepFirstByte = false;      // the first byte chooses the reader
};

// One to four pieces of damage drawn from rng.
inline std::string Mutate(std::string s, std::mt19937& rng, const Damage& d) {
    const int n = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < n && s.size() > (d.keepFirstByte ? 3u : 2u); ++i) {
        const std::size_t at = d.keepFirstByte ? 1 + rng() % (s.size() - 1) : rng() % s.size();
        switch (rng() % (d.words.empty() ? 6 : 7)) {
            case 0: s[at] = static_cast<char>(rng() & 0xFF); break;
            case 1: {
                const float f = d.floats[rng() % d.floats.size()];
                if (at + 4 <= s.size()) std::memcpy(&s[at], &f, 4);
                break;
            }
            case 2: {
                const std::uint16_t v = static_cast<std::uint16_t>(rng());
                if (at + 2 <= s.size()) std::memcpy(&s[at], &v, 2);
                break;
            }
            case 3: s.resize(at); break;
            case 4: s.insert(at, s.substr(at, rng() % 48)); break;
            case 5:
                if (!d.words.empty()) {
                    s.insert(at, d.words[rng() % d.words.size()]);
                    break;
                }
                [[fallthrough]];
            default: s.erase(at, 1 + rng() % 9); break;
        }
    }
    return s;
}

}  // namespace fuzzsupport
