// A short seeded-mutation run over the part bridge's readers: a part file
// and the bracket text part are damaged byte by byte, field by field and
// word by word, and each damaged file goes through the fuzz entry point,
// which stops the program on a refusal without a reason, leftover segments
// or an export the record codec cannot read.
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "fuzz/SeedMutation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The first byte chooses the reader and stays.
const fuzzsupport::Damage kDamage{
    {0.0f, -1.0f, 1e5f, 1e6f, 3.4e38f, -3.4e38f, 1e-30f, 2.5f, 65535.0f},
    {"1", "2", " ", "\n", "-", "1e308", "nan", "}", "Flange", "Loop2d {", "x"},
    true};

TEST(PartBridgeMutationTest, DamagedFilesAreReadOrRefused) {
    std::mt19937 rng(20261216u);
    const std::filesystem::path samples = std::filesystem::path(SUITE_SAMPLES);
    const struct {
        const char* name;
        char selector;
    } seeds[] = {{"outwriter/panel.prt", 0}, {"partbridge/bracket.3d", 1}};
    for (const auto& s : seeds) {
        SCOPED_TRACE(s.name);
        const std::string seed = std::string(1, s.selector) + fuzzsupport::Seed(samples / s.name);
        ASSERT_GT(seed.size(), 1u);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
        for (int i = 0; i < 400; ++i) {
            const std::string m = fuzzsupport::Mutate(seed, rng, kDamage);
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(m.data()), m.size());
        }
    }
}

}  // namespace
