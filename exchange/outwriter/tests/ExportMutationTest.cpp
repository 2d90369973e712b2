// A short seeded-mutation run over the exporter's loaders and writers: the
// seed part and wireframes are damaged byte by byte, field by field and
// number by number, and each damaged file goes through the fuzz entry
// point, which stops the program on a refusal without a message, a failed
// write or formats that disagree.
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "fuzz/SeedMutation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Damage that reaches the loader's checks: random bytes, little-endian
// counts and floats put over a field, cuts, repeated stretches.
const fuzzsupport::Damage kDamage{{0.0f, -1.0f, 1e6f, 1e7f, 3.4e38f, -3.4e38f, 1e-30f, 2.5f, 65535.0f},
                                  {"1", "2", " ", "\n", "-", "1e308", "nan", "inf", "0.000001", "x"}};

TEST(ExportMutationTest, DamagedFilesAreExportedOrRefused) {
    std::mt19937 rng(20261215u);
    const std::filesystem::path samples = std::filesystem::path(SUITE_SAMPLES);
    for (const char* name : {"outwriter/panel.prt", "import/bracket.imp"}) {
        const std::string seed = fuzzsupport::Seed(samples / name);
        ASSERT_FALSE(seed.empty()) << name;
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
        for (int i = 0; i < 600; ++i) {
            const std::string m = fuzzsupport::Mutate(seed, rng, kDamage);
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(m.data()), m.size());
        }
    }
}

}  // namespace
