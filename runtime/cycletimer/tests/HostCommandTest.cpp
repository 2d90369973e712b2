// The host's runtime-estimate command on the bundled samples, run as a
// separate process the way the demo runs it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/tests/ProgramRun.h"

namespace {

#ifdef CYCLETIMER_HOST_COMMAND

namespace fs = std::filesystem;
const std::string kSamples = CYCLETIMER_SAMPLES;

using HostRun = plat::test::ProgramRun;

// The process id keeps test processes running side by side out of each other's folder. Each call
// removes the folder again, so the next one starts with an empty one.
HostRun Host(std::vector<std::string> args) {
    const fs::path dir = fs::temp_directory_path() / ("cycletimer-host-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    args.insert(args.begin(), "host");
    HostRun r = plat::test::RunProgram(dir, std::move(args));
    fs::remove_all(dir);
    return r;
}

TEST(HostCommand, EstimatesTheBundledSample) {
    const HostRun r = Host({"runtime-estimate", kSamples + "/px100_spec.xml", kSamples + "/bracket.nc",
                        kSamples + "/px100.ini"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    for (const char* line : {"punch time", "nibbling time", "tool exchange time", "reposition time", "move time",
                             "cutting move time", "pierce time", "other time", "total time"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    }
    EXPECT_NE(r.out.find("libCycleTimer.so"), std::string::npos);
    EXPECT_NE(r.out.find("tool exchanges 3, repositions 1"), std::string::npos) << r.out;
    // The space after the number keeps a line for tool 30 from matching.
    const std::size_t tool3 = r.out.find("tool 3 ");
    ASSERT_NE(tool3, std::string::npos) << r.out;
    // The first " 20 hits" of the whole output must be the first "20 hits" after tool 3. A count
    // of 120 there fails, because the space is missing before the 20; with no match at all, npos +
    // 1 wraps to 0 and cannot equal npos.
    EXPECT_EQ(r.out.find("20 hits", tool3), r.out.find(" 20 hits") + 1) << r.out;
}

// The first three cases each name one missing file and expect status 1 with that name in the error
// text; too few arguments give status 2 instead.
TEST(HostCommand, FailuresSayWhat) {
    const HostRun noSpec = Host({"runtime-estimate", kSamples + "/missing.xml", kSamples + "/bracket.nc"});
    EXPECT_EQ(noSpec.status, 1);
    EXPECT_NE(noSpec.err.find("missing.xml"), std::string::npos) << noSpec.err;
    const HostRun noProgram = Host({"runtime-estimate", kSamples + "/px100_spec.xml", kSamples + "/missing.nc",
                                kSamples + "/px100.ini"});
    EXPECT_EQ(noProgram.status, 1);
    EXPECT_NE(noProgram.err.find("missing.nc"), std::string::npos) << noProgram.err;
    const HostRun noPrefs = Host({"runtime-estimate", kSamples + "/px100_spec.xml", kSamples + "/bracket.nc",
                              kSamples + "/missing.ini"});
    EXPECT_EQ(noPrefs.status, 1);
    EXPECT_NE(noPrefs.err.find("missing.ini"), std::string::npos) << noPrefs.err;
    const HostRun usage = Host({"runtime-estimate", "only-one"});
    EXPECT_EQ(usage.status, 2);
}

#else

// Without the host command the run reports a skipped test rather than no test at all.
TEST(HostCommand, NotBuilt) { GTEST_SKIP() << "the host is not part of this build"; }

#endif

}  // namespace
