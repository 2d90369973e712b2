// The kernel-II test environment: a private root and current folder, the
// tolerance set, the record stores and the seeds.
#include "lib/geometry/tests/Kernel2TestSupport.h"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <system_error>

#include "lib/geometry/DebugFile.h"
#include "lib/geometry/LOOP_SEG_STORE.h"
#include "lib/geometry/PatRingStore.h"

namespace k2test {
namespace {

// Prepares the whole test process and the stores that single tests need. Static initialisation
// registers an environment with gtest, which makes the folder, points KORVEN_ROOT at it and
// installs the tolerances before the first test, then removes the folder after the last.
// StoresTest wraps each of its tests in creation and destruction of both stores.
std::filesystem::path root;
ToleranceSet tolerances(1e-9, 1e-9, 1e-9, 1e-9, 1e-9);

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/geometry-k2-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        root = made;
        setenv("KORVEN_ROOT", made, 1);
        std::filesystem::current_path(root);
        SetToleranceSet(&tolerances);
    }
    void TearDown() override {
        std::error_code ec;
        // Leaves the folder before deleting it, so the process does not stay in a removed
        // directory.
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(root, ec);
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

const std::filesystem::path& Root() { return root; }
ToleranceSet& Tolerances() { return tolerances; }

unsigned Seed(const char* test) {
    unsigned seed;
    // Base 10 only; text without leading digits yields seed 0.
    if (const char* fixed = std::getenv("K2_SEED"))
        seed = static_cast<unsigned>(std::strtoul(fixed, nullptr, 10));
    else
        seed = 20261215u;  // fixed default: CI stays repeatable
    std::printf("%s: seed %u (replay with K2_SEED=%u)\n", test, seed, seed);
    return seed;
}

void StoresTest::SetUp() {
    ASSERT_EQ(CreateLoopSegStore(), 1);
    ASSERT_EQ(CreatePatRingStore(), 1);
}

void StoresTest::TearDown() {
    DestroyLoopSegStore();
    DestroyPatRingStore();
}

}  // namespace k2test
