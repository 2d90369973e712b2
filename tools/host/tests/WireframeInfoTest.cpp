// wireframe-info run as a process: the report, duplicate removal, picks in
// several views, and a bad file.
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

namespace fs = std::filesystem;

struct HostRun {
    int status = -1;
    std::string out, err;
};

class WireframeInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "wireframe-info-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Settings of a fresh root: the importer's default tolerances.
        ::setenv("KORVEN_ROOT", dir_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }
    static std::string Slurp(const fs::path& p) {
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
        const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        HostRun r;
        const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return r;
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
    fs::path dir_;
};

}  // namespace

TEST_F(WireframeInfoTest, ReportsShapeDuplicatesAndPicks) {
    // A square chain, the square's bottom again (reversed) as a single line,
    // a half circle standing up in the x-z plane.
    const fs::path f = Write("part.imp",
                             "3 0 0 0 10 0 0\n4 10 0 0 0 10 0\n4 10 10 0 -10 0 0\n5 0 10 0 0 -10 0\n"
                             "1 10 0 0 -10 0 0\n"
                             "2 20 0 0 0 -1 0 1 0 0 1 3.141593\n");
    const HostRun r = Host({"wireframe-info", f.string(), "--remove-duplicates", "--pick", "5,0.5,0", "--pick",
                            "20,3,0.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Seen along z the half circle standing in the x-z plane is the segment
    // x 19..21 at y 0: (20, 3) is 3 away from it.
    EXPECT_EQ(r.out,
              "records 10\nchains 2\nlines 4\narcs 1\npoints 0\n"
              "extents 0.000000 0.000000 0.000000 21.000000 10.000000 1.000000\n3d 1\nremoved 1\n"
              "pick 1 1 0.500000\npick 8 1 3.000000\n");
    // Seen along y the line under the pick is met, and the half circle is
    // 0.5 away from a point at its centre's height 0.5 inside it.
    const HostRun side = Host({"wireframe-info", f.string(), "--view", "0,1,0", "--pick", "5,0.5,0", "--pick",
                               "20,3,0.5"});
    ASSERT_EQ(side.status, 0) << side.err;
    EXPECT_NE(side.out.find("chains 3\n"), std::string::npos);
    EXPECT_NE(side.out.find("pick 1 1 0.000000\npick 8 1 0.500000\n"), std::string::npos) << side.out;
}

TEST_F(WireframeInfoTest, EmptyAndBadFiles) {
    const HostRun empty = Host({"wireframe-info", Write("empty.imp", "").string(), "--pick", "1,1,1"});
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_NE(empty.out.find("records 0\n"), std::string::npos);
    EXPECT_NE(empty.out.find("pick none\n"), std::string::npos);
    const HostRun bad = Host({"wireframe-info", Write("bad.imp", "1 0 0 0 1 0 0\n9 1\n").string()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("record 2"), std::string::npos) << bad.err;
    const HostRun usage = Host({"wireframe-info", "x.imp", "--view", "0,0,0"});
    EXPECT_EQ(usage.status, 2);
}
