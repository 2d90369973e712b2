// A short seeded-mutation run over the exporter's loaders and writers: the
// seed part and wireframes are damaged byte by byte, field by field and
// number by number, and each damaged file goes through the fuzz entry
// point, which stops the program on a refusal without a message, a failed
// write or formats that disagree.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string Seed(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Damage that reaches the loader's checks: random bytes, little-endian
// counts and floats put over a field, cuts, repeated stretches.
std::string Mutate(std::string s, std::mt19937& rng) {
    static const float floats[] = {0.0f, -1.0f, 1e6f, 1e7f, 3.4e38f, -3.4e38f, 1e-30f, 2.5f, 65535.0f};
    static const char* words[] = {"1", "2", " ", "\n", "-", "1e308", "nan", "inf", "0.000001", "x"};
    const int n = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < n && s.size() > 2; ++i) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 7) {
            case 0: s[at] = static_cast<char>(rng() & 0xFF); break;
            case 1: {
                float f = floats[rng() % std::size(floats)];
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
            case 5: s.insert(at, words[rng() % std::size(words)]); break;
            default: s.erase(at, 1 + rng() % 9); break;
        }
    }
    return s;
}

TEST(ExportMutationTest, DamagedFilesAreExportedOrRefused) {
    std::mt19937 rng(20261215u);
    const std::filesystem::path samples = std::filesystem::path(SUITE_SAMPLES);
    for (const char* name : {"outwriter/panel.prt", "import/bracket.imp"}) {
        const std::string seed = Seed(samples / name);
        ASSERT_FALSE(seed.empty()) << name;
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
        for (int i = 0; i < 600; ++i) {
            const std::string m = Mutate(seed, rng);
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(m.data()), m.size());
        }
    }
}

}  // namespace
