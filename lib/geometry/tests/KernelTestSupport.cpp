// A private KORVEN_ROOT per test run, the start-up tolerance set, and the
// tolerance guards.
#include "lib/geometry/tests/KernelTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "lib/geometry/DebugFile.h"

namespace kernel_test {
namespace {

// Gives the kernel tests a private root folder and a start-up tolerance set, installed by a gtest
// environment that registers itself during static initialisation. The scoped guards change
// process-wide tolerances on top of that and restore them on destruction, so nested guards must
// end in reverse order.
std::filesystem::path root;
// The set the application creates at start-up: 1e-15 for all five.
ToleranceSet startupSet(1e-15, 1e-15, 1e-15, 1e-15, 1e-15);

class KernelEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/geometry-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        root = made;
        setenv("KORVEN_ROOT", made, 1);
        SetToleranceSet(&startupSet);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

// gtest takes ownership of the environment, so nothing here deletes it.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new KernelEnvironment);

}  // namespace

const std::filesystem::path& TestRoot() { return root; }

// previous_ is read before the body installs set_, otherwise the guard would restore its own set.
ScopedToleranceSet::ScopedToleranceSet(double coord, double angle, double scale, double space, double bulge)
    : set_(coord, angle, scale, space, bulge), previous_(GlobalToleranceSet) {
    SetToleranceSet(&set_);
}

ScopedToleranceSet::~ScopedToleranceSet() { SetToleranceSet(previous_); }

// Saves two values, not a pointer, and the destructor writes them back.
ScopedGlobalTolerance::ScopedGlobalTolerance(double coord, double angle)
    : coord_(GlobalCoordTolerance), angle_(GlobalAngleTolerance) {
    SetGlobalTolerance(coord, angle);
}

ScopedGlobalTolerance::~ScopedGlobalTolerance() { SetGlobalTolerance(coord_, angle_); }

// A file that cannot be opened streams nothing, which leaves the result empty.
std::string ReadDebugFile() {
    std::ifstream in(DebugFilePath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void RemoveDebugFile() {
    std::error_code ignored;
    std::filesystem::remove(DebugFilePath(), ignored);
}

}  // namespace kernel_test
