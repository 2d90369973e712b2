// The host's runtime-estimate command on the bundled samples, run as a
// separate process the way the demo runs it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Paths.h"

extern char** environ;

namespace {

#ifdef CYCLETIMER_HOST_COMMAND

namespace fs = std::filesystem;
const std::string kSamples = CYCLETIMER_SAMPLES;

struct HostRun {
    int status = -1;
    std::string out, err;
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

HostRun Host(std::vector<std::string> args) {
    const std::string exe = (plat::ExecutableFolder() / "host").string();
    args.insert(args.begin(), exe);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path dir = fs::temp_directory_path() / ("cycletimer-host-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path out = dir / "out.txt", err = dir / "err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    HostRun r;
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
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
    const std::size_t tool3 = r.out.find("tool 3 ");
    ASSERT_NE(tool3, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("20 hits", tool3), r.out.find(" 20 hits") + 1) << r.out;
}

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

TEST(HostCommand, NotBuilt) { GTEST_SKIP() << "the host is not part of this build"; }

#endif

}  // namespace
