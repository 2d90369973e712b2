// A short seeded-mutation run of the export loader's fuzz entry: the sample
// part, a part of every record kind the writers meet and a part of the newer
// layout (through PartDowngrade) damaged byte by byte, field by field and
// number by number. The entry stops the program when a loaded part does not
// write as a complete DXF; sanitizers catch the rest.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string Seed(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Mutate(std::string s, std::mt19937& rng) {
    static const float floats[] = {0.0f, -1.0f, 1e6f, 1e7f, 3.4e38f, -3.4e38f, 1e-30f, 3.1415927f, 65535.0f};
    const int n = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < n && s.size() > 2; ++i) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 6) {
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
            default: s.erase(at, 1 + rng() % 9); break;
        }
    }
    return s;
}

TEST(ExportMutationTest, DamagedPartsExportOrFail) {
    std::mt19937 rng(20261215u);
    const std::filesystem::path src(SUITE_SOURCE);
    for (const char* name : {"samples/outwriter/panel.prt", "exchange/cadwriter/tests/golden/part.prt",
                             "exchange/partdowngrade/tests/corpus/v_group_array.prt"}) {
        const std::string seed = Seed(src / name);
        ASSERT_FALSE(seed.empty()) << name;
        for (int i = 0; i < 150; ++i) {
            const std::string m = i == 0 ? seed : Mutate(seed, rng);
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(m.data()), m.size());
        }
    }
}

}  // namespace
