// wireframe-info run as a process: the report, duplicate removal, picks in
// several views, and a bad file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/tests/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

using HostRun = plat::test::ProgramRun;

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
    HostRun Host(std::vector<std::string> args) {
        args.insert(args.begin(), "host");
        return plat::test::RunProgram(dir_, std::move(args));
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
