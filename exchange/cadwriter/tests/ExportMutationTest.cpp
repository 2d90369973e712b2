// A short seeded-mutation run of the export loader's fuzz entry: the sample
// part, a part of every record kind the writers meet and a part of the newer
// layout (through PartDowngrade) damaged byte by byte, field by field and
// number by number. The entry stops the program when a loaded part does not
// write as a complete DXF; sanitizers catch the rest.
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/SeedMutation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

const fuzzsupport::Damage kDamage{{0.0f, -1.0f, 1e6f, 1e7f, 3.4e38f, -3.4e38f, 1e-30f, 3.1415927f, 65535.0f}, {}};

TEST(ExportMutationTest, DamagedPartsExportOrFail) {
    std::mt19937 rng(20261215u);
    const std::filesystem::path src(SUITE_SOURCE);
    for (const char* name : {"samples/outwriter/panel.prt", "exchange/cadwriter/tests/golden/part.prt",
                             "exchange/partdowngrade/tests/corpus/v_group_array.prt"}) {
        const std::string seed = fuzzsupport::Seed(src / name);
        ASSERT_FALSE(seed.empty()) << name;
        for (int i = 0; i < 150; ++i) {
            const std::string m = i == 0 ? seed : fuzzsupport::Mutate(seed, rng, kDamage);
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(m.data()), m.size());
        }
    }
}

}  // namespace
