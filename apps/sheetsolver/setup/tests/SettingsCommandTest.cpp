// The host's sheet-settings command, run as a separate process as users and
// scripts run it.
#include <gtest/gtest.h>


#include <algorithm>
#include <string>
#include <vector>

#include "apps/sheetsolver/setup/tests/SetupTestSupport.h"
#include "platform/core/tests/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

using HostRun = plat::test::ProgramRun;

class SettingsCommandTest : public setup_test::RootFolder {
protected:
    HostRun Host(std::vector<std::string> args) {
        args.insert(args.begin(), {"host", "sheet-settings"});
        return plat::test::RunProgram(root_, std::move(args));
    }
};

TEST_F(SettingsCommandTest, FirstStartWritesBothFilesAndListsEveryMember) {
    UseConfigFolder();
    Profile("UNITS", "mm");
    const HostRun r = Host({});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("coordTolerance: 0.001\nangleTolerance: 0.001047\nunitsFactor: 25.4\n"
                                  "bulgeFactor: 0.05\nneutralAxisFactor: 0.44\nreportMinorErrors: 1\n"))
        << r.out;
    for (const char* line : {"\nautoSave: 0\n", "\nconsiderBendTables: 0\n", "\nmaterialName: \n",
                             "\nvOpeningAngle: 0\ncolor 0: 0 0 0\n", "\ncolor 8: 165 42 42\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    EXPECT_TRUE(r.out.ends_with("color 14: 0 255 255\ncolor 15: 255 255 255\n"));
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 24 + 16);
    EXPECT_EQ(Bytes(ConfigFile("datai.cfg")).size(), 849u);
    const std::string colors = Text(ConfigFile("colors.cfg"));
    EXPECT_EQ(std::count(colors.begin(), colors.end(), '\n'), 15);
}

TEST_F(SettingsCommandTest, AssignmentsAreSavedAndRead) {
    UseConfigFolder();
    HostRun r = Host({"autoSave=-1", "materialName=mild steel", "coordTolerance=0.0005", "reportSeriousErrors=0"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Host({});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line : {"coordTolerance: 0.0005\n", "\nautoSave: -1\n", "\nmaterialName: mild steel\n",
                             "\nreportSeriousErrors: 0\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;

    r = Host({"autoSave=often"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.starts_with("error: ")) << r.err;
    r = Host({"unknown=1"});
    EXPECT_EQ(r.status, 2);
    r = Host({"punchId=" + std::string(255, 'p')});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(Host({}).out.find("\nautoSave: -1\n"), std::string::npos) << "refused runs saved nothing";
}

TEST_F(SettingsCommandTest, DamagedFilesAreRewrittenAtStartUp) {
    UseConfigFolder();
    ASSERT_EQ(Host({"autoSave=5"}).status, 0);
    auto bytes = Bytes(ConfigFile("datai.cfg"));
    bytes.resize(100);
    Write(ConfigFile("datai.cfg"), std::string(bytes.begin(), bytes.end()));
    Write(ConfigFile("colors.cfg"), "1 2 3\nbad\n");
    const HostRun r = Host({});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nautoSave: 5\n"), std::string::npos) << "fields before the cut were read";
    EXPECT_NE(r.out.find("\ncolor 0: 1 2 3\ncolor 1: 0 0 255\n"), std::string::npos);
    EXPECT_EQ(Bytes(ConfigFile("datai.cfg")).size(), 849u);
    EXPECT_TRUE(Text(ConfigFile("colors.cfg")).starts_with("1 2 3\n0 0 255\n0 255 0\n"));
}

TEST_F(SettingsCommandTest, AFailedSaveIsAnError) {
    Write(root_ / "c" / "blocked", "a file where the folder should be");
    Profile("PCHECK_PATH", "C:\\blocked");
    EXPECT_EQ(Host({}).status, 0) << "nothing to save";
    const HostRun r = Host({"autoSave=3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("error: Failed to save setup to disk.")) << r.err;
    EXPECT_TRUE(r.out.empty());
}

}  // namespace
