// Shared fixtures of the kernel-II tests: a private root folder and a
// private current folder for the files the code writes, the current
// tolerance set a program would install, the two global record stores,
// and a printed seed for the randomised tests.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "lib/geometry/ToleranceSet.h"

namespace k2test {

// The folder KORVEN_ROOT points at (and the current folder) while the tests run.
const std::filesystem::path& Root();
// The tolerance set installed for every test: 1e-9 for all five values.
ToleranceSet& Tolerances();

// A seed from the clock, printed so a failing run can be replayed with
// K2_SEED=<seed>.
unsigned Seed(const char* test);

// Creates the two global record stores for a test and destroys them after.
class StoresTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace k2test
