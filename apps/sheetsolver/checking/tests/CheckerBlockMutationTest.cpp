// A short seeded-mutation run over the checker block of a model image: the
// block a stopped unfold saves is damaged byte by byte, cut short, padded
// and given hostile counts, and each damaged block goes through the fuzz
// entry point, which stops the program on any block half-loaded or any
// accepted block that names records the model does not hold. A longer run:
// CHECKER_BLOCK_MUTATIONS=N.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
const std::vector<std::uint8_t>& CheckerBlockSeed();

namespace {

std::vector<std::uint8_t> Mutate(std::vector<std::uint8_t> b, std::mt19937& rng) {
    const int n = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < n && b.size() > 1; ++i) {
        const std::size_t at = rng() % b.size();
        switch (rng() % 6) {
        case 0: b[at] = static_cast<std::uint8_t>(rng()); break;
        case 1: b[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
        case 2: b.resize(at); break;
        case 3: b.insert(b.begin() + static_cast<long>(at), static_cast<std::uint8_t>(rng())); break;
        case 4: {
            // A 32-bit field set to a hostile value (counts, ids, stages).
            static const std::uint32_t values[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 12u, 6u, 65536u, 1000000u};
            const std::uint32_t v = values[rng() % 7];
            for (int k = 0; k < 4 && at + static_cast<std::size_t>(k) < b.size(); ++k)
                b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
            break;
        }
        default: b.erase(b.begin() + static_cast<long>(at)); break;
        }
    }
    return b;
}

TEST(CheckerBlockMutation, DamagedBlocksAreLoadedWholeOrRefused) {
    const std::vector<std::uint8_t>& seed = CheckerBlockSeed();
    ASSERT_GT(seed.size(), 100u);
    // CHECKER_BLOCK_SEED_OUT=FILE writes the seed input (version 2) for the fuzz corpus.
    if (const char* out = std::getenv("CHECKER_BLOCK_SEED_OUT")) {
        if (std::FILE* f = std::fopen(out, "wb")) {
            std::fputc(1, f);
            std::fwrite(seed.data(), 1, seed.size(), f);
            std::fclose(f);
        }
    }
    int runs = 2000;
    if (const char* env = std::getenv("CHECKER_BLOCK_MUTATIONS")) runs = std::atoi(env);
    std::mt19937 rng(20261215u);
    for (std::uint8_t version : {1, 2}) {
        std::vector<std::uint8_t> input{static_cast<std::uint8_t>(version - 1)};
        input.insert(input.end(), seed.begin(), seed.end());
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    for (int i = 0; i < runs; ++i) {
        std::vector<std::uint8_t> input{static_cast<std::uint8_t>(rng() % 2)};
        const std::vector<std::uint8_t> m = Mutate(seed, rng);
        input.insert(input.end(), m.begin(), m.end());
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
}

}  // namespace
