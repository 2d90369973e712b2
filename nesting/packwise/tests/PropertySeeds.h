// The seeds a generated test runs: a short fixed list (so CI repeats
// itself), one seed from PACKWISE_SEED to replay a failure, or with
// PACKWISE_SOAK=n the short list and n further seeds.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace packwise::test {

// `fixed`: seeds that once found a fault, run with the short list.
inline std::vector<unsigned> PropertySeeds(unsigned first, unsigned count = 3, std::vector<unsigned> fixed = {}) {
  if (const char* one = std::getenv("PACKWISE_SEED")) {
    const unsigned seed = static_cast<unsigned>(std::strtoul(one, nullptr, 10));
    std::printf("seed %u\n", seed);
    return {seed};
  }
  std::vector<unsigned> seeds;
  for (unsigned i = 0; i < count; ++i) seeds.push_back(first + i);
  seeds.insert(seeds.end(), fixed.begin(), fixed.end());
  if (const char* soak = std::getenv("PACKWISE_SOAK")) {
    const unsigned more = static_cast<unsigned>(std::strtoul(soak, nullptr, 10));
    for (unsigned i = 0; i < more; ++i) seeds.push_back(first + 1000 + i);
  }
  std::printf("seeds %u to %u and %zu more (PACKWISE_SEED=n replays one)\n", first, first + count - 1,
              seeds.size() - count);
  return seeds;
}

}  // namespace packwise::test
