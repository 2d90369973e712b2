// A short seeded-mutation run over the check-table readers: the seed tables
// are damaged byte by byte, word by word and number by number, and each
// damaged file goes through the fuzz entry point, which stops the program
// on any table half-read, any refusal without a message, or any record
// loaded under another code.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string Seed(const char* name) {
    const std::filesystem::path p = std::filesystem::path(CHECK_TABLE_CORPUS) / name;
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Mutate(std::string s, std::mt19937& rng) {
    static const char* pieces[] = {"99999999999", "-32769", "40000", "abcdefghijklmnop", "\n", " ", "\r\n",
                                   ".", "7", "X", "-", "1.123", "0", "\t", "%lf"};
    std::uniform_int_distribution<int> kind(0, 5);
    const int n = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < n && s.size() > 1; ++i) {
        const std::size_t at = 1 + rng() % (s.size() - 1);
        switch (kind(rng)) {
        case 0: s[at] = static_cast<char>(rng() & 0xFF); break;
        case 1: s.erase(at, 1 + rng() % 8); break;
        case 2: s.insert(at, pieces[rng() % std::size(pieces)]); break;
        case 3: s.insert(at, s.substr(at, rng() % 64)); break;
        case 4: s.resize(at); break;
        default: std::swap(s[at], s[1 + rng() % (s.size() - 1)]); break;
        }
    }
    return s;
}

TEST(TableMutationTest, DamagedTablesAreReadWholeOrRefused) {
    std::mt19937 rng(20261215u);
    for (const char* name : {"situation", "procedure", "error"}) {
        const std::string seed = Seed(name);
        ASSERT_FALSE(seed.empty()) << name;
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
        // The issue table goes through a file: fewer rounds keep the run short.
        const int rounds = std::string(name) == "error" ? 200 : 1500;
        for (int i = 0; i < rounds; ++i) {
            const std::string m = Mutate(seed, rng);
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(m.data()), m.size());
        }
    }
}

}  // namespace
