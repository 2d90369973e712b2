// A short seeded-mutation run over the part bridge's readers: a part file
// and the bracket text part are damaged byte by byte, field by field and
// word by word, and each damaged file goes through the fuzz entry point,
// which stops the program on a refusal without a reason, leftover segments
// or an export the record codec cannot read.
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

std::string Mutate(std::string s, std::mt19937& rng) {
    static const float floats[] = {0.0f, -1.0f, 1e5f, 1e6f, 3.4e38f, -3.4e38f, 1e-30f, 2.5f, 65535.0f};
    static const char* words[] = {"1", "2", " ", "\n", "-", "1e308", "nan", "}", "Flange", "Loop2d {", "x"};
    const int n = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < n && s.size() > 3; ++i) {
        // The first byte chooses the reader and stays.
        const std::size_t at = 1 + rng() % (s.size() - 1);
        switch (rng() % 7) {
            case 0: s[at] = static_cast<char>(rng() & 0xFF); break;
            case 1: {
                const float f = floats[rng() % std::size(floats)];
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

TEST(PartBridgeMutationTest, DamagedFilesAreReadOrRefused) {
    std::mt19937 rng(20261216u);
    const std::filesystem::path samples = std::filesystem::path(SUITE_SAMPLES);
    const struct {
        const char* name;
        char selector;
    } seeds[] = {{"outwriter/panel.prt", 0}, {"partbridge/bracket.3d", 1}};
    for (const auto& s : seeds) {
        SCOPED_TRACE(s.name);
        const std::string seed = std::string(1, s.selector) + Seed(samples / s.name);
        ASSERT_GT(seed.size(), 1u);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
        for (int i = 0; i < 400; ++i) {
            const std::string m = Mutate(seed, rng);
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(m.data()), m.size());
        }
    }
}

}  // namespace
