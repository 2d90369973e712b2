// A short seeded-mutation run of the SPT fuzz entry point over the seed
// files: damaged counts, links, group ranges, values and cuts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

// The fuzz entry point is called here as a plain function. It reports a broken rule by std::abort,
// which ends the whole test program and not just this test.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(SptMutation, DamagedFilesAreReadOrRefused) {
    const std::filesystem::path corpus = std::filesystem::path(SPT_CORPUS);
    // The fixed seed repeats the same sequence of numbers. All files draw from that one sequence,
    // so adding a seed file or visiting them in another order changes the damage the others get.
    std::mt19937 rng(46u);
    const float floats[] = {0.0f, -1.0f, 2.5f, 1e6f, 3e38f, -3e38f, 1e-30f, 7.0f, 1000.0f};
    const std::int32_t words[] = {0, 1, 2, 3, -1, 9, 10, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000)};
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string seed(std::istreambuf_iterator<char>(in), {});
        ++files;
        for (int i = 0; i < 400; ++i) {
            std::string s = seed;
            const int n = 1 + static_cast<int>(rng() % 3);
            // More than 4 bytes must remain, or the modulus below would be zero or wrap around,
            // and a four-byte overwrite could pass the end. A cut can shorten the string between
            // rounds, so the size is tested each time.
            for (int k = 0; k < n && s.size() > 4; ++k) {
                const std::size_t at = rng() % (s.size() - 4);
                switch (rng() % 4) {
                    case 0: s[at] = static_cast<char>(rng()); break;
                    case 1: std::memcpy(&s[at], &floats[rng() % std::size(floats)], 4); break;
                    case 2: std::memcpy(&s[at], &words[rng() % std::size(words)], 4); break;
                    default: s.resize(at); break;
                }
            }
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
        }
    }
    // Without this an empty corpus folder would pass with nothing tried.
    EXPECT_GE(files, 3);
}

}  // namespace
