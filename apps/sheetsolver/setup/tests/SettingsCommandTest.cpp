// The host's sheet-settings command, run as a separate process as users and
// scripts run it.
#include <gtest/gtest.h>


#include <algorithm>
#include <string>
#include <vector>

#include "apps/sheetsolver/setup/FolderSetting.h"
#include "apps/sheetsolver/setup/tests/SetupTestSupport.h"
#include "platform/core/tests/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

using HostRun = plat::test::ProgramRun;

// Starts the host program with its sheet-settings command in a process of its own, so one run
// hands its state to the next only through the profile and the two files under the test's root.
// Without assignments a run lists the settings; with name=value arguments it saves them. The exit
// status is 0 on success, 1 when saving fails and 2 when an argument is refused. Tests therefore
// check a save by listing in a second run.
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
    // 24 settings and colours 0 to 15. colors.cfg has one line fewer than there are colours, since
    // colour 15 is the window background from the profile.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 24 + 16);
    EXPECT_EQ(Bytes(ConfigFile("datai.cfg")).size(), 849u);
    const std::string colors = Text(ConfigFile("colors.cfg"));
    EXPECT_EQ(std::count(colors.begin(), colors.end(), '\n'), 15);
}

// A Linux folder without its closing separator sent the files to
// "/x/cfg\datai.cfg", which the path mapping put under the root's drive c.
// Every folder setting takes the file inside it, with or without the
// separator, in the value's own style.
TEST_F(SettingsCommandTest, AFolderWithoutItsSeparatorHoldsTheFiles) {
    const fs::path linux = root_ / "linux cfg";
    for (const std::string& value : {linux.string(), linux.string() + "/"}) {
        // Both trees are cleared so that files from the first spelling cannot satisfy the checks
        // for the second.
        fs::remove_all(linux);
        fs::remove_all(root_ / "c");
        Profile("PCHECK_PATH", value.c_str());
        const HostRun r = Host({});
        ASSERT_EQ(r.status, 0) << value << ": " << r.err;
        EXPECT_TRUE(fs::is_regular_file(linux / "datai.cfg")) << value;
        EXPECT_TRUE(fs::is_regular_file(linux / "colors.cfg")) << value;
        EXPECT_FALSE(fs::exists(root_ / "c")) << value << ": nothing under the drive";
    }
    Profile("PCHECK_PATH", "C:\\cfg");
    const HostRun windows = Host({});
    ASSERT_EQ(windows.status, 0) << windows.err;
    EXPECT_TRUE(fs::is_regular_file(ConfigFile("datai.cfg")));
    struct Case {
        const char *folder, *joined;
    };
    // A folder starting with "/" is closed with "/", the others with a backslash, even "C:/a/b". A
    // folder that already ends in a separator gains no second one.
    for (const Case& c : {Case{"/x/cfg", "/x/cfg/"}, Case{"/x/cfg/", "/x/cfg/"}, Case{"C:\\cfg", "C:\\cfg\\"},
                          Case{"C:", "C:\\"}, Case{"cfg", "cfg\\"}, Case{"C:/a/b", "C:/a/b\\"}, Case{"", ""}})
        EXPECT_EQ(FolderWithSeparator(c.folder), c.joined) << c.folder;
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

    // Three kinds of refusal: a text where a number belongs, an unknown name, and a string of 255
    // characters where 254 is the limit.
    r = Host({"autoSave=often"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.starts_with("error: ")) << r.err;
    r = Host({"unknown=1"});
    EXPECT_EQ(r.status, 2);
    r = Host({"punchId=" + std::string(255, 'p')});
    EXPECT_EQ(r.status, 2);
    // The value from the first run is still listed.
    EXPECT_NE(Host({}).out.find("\nautoSave: -1\n"), std::string::npos) << "refused runs saved nothing";
}

TEST_F(SettingsCommandTest, DamagedFilesAreRewrittenAtStartUp) {
    UseConfigFolder();
    ASSERT_EQ(Host({"autoSave=5"}).status, 0);
    auto bytes = Bytes(ConfigFile("datai.cfg"));
    // autoSave lies at bytes 56 and 57, before the cut, and so survives; byte 100 falls inside the
    // material name, which starts at 62.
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
    // A plain file with the folder's name makes it impossible to create files below it, whatever
    // the user's permissions.
    Write(root_ / "c" / "blocked", "a file where the folder should be");
    Profile("PCHECK_PATH", "C:\\blocked");
    EXPECT_EQ(Host({}).status, 0) << "nothing to save";
    const HostRun r = Host({"autoSave=3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("error: Failed to save setup to disk.")) << r.err;
    // A failed save prints no listing, so a script cannot take the output for stored values.
    EXPECT_TRUE(r.out.empty());
}

}  // namespace
