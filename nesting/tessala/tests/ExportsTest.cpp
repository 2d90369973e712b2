// The exported interface in one process: the call order, results, the
// abort state after a fatal error, the run skeleton, and a clean pool after
// every job.
#include "nesting/tessala/Tessala.h"

#include <cstring>
#include <vector>

#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;

namespace {

std::vector<int32_t> g_callbacks;
void RecordCallback(int32_t code) { g_callbacks.push_back(code); }

class Exports : public ::testing::Test {
protected:
    void SetUp() override { g_callbacks.clear(); }
    void TearDown() override { NEndNest(); }
    int32_t Init() { return NInitNest(job.SysText().c_str(), job.WorkText().c_str()); }
    void SmallJob() {
        NAddStockSheet(1, 1000, 2000, 1, -999);
        NAddPart("P", 2, 0, 0, nullptr, 0, 1, -999, 0);
        // Wider than the sheet either way: the run records no layout.
        NAddLine(0, 0, 3000, 0, 1);
        NAddLine(3000, 0, 0, 3000, 1);
        NAddLine(3000, 3000, -3000, -3000, 1);
        NEndPart();
    }
    tsltest::TempJob job;
};

TEST_F(Exports, InitReturnsMinusOneAndReadsTheControlFiles) {
    EXPECT_EQ(Init(), -1);
    EXPECT_EQ(Engine().language, "ENGLISH");
    EXPECT_EQ(Engine().engineFileName, "TESSALA.DLL");
    EXPECT_GT(MessageTableCount('S'), 0);
    char version[8];
    NGetVersion(version);
    EXPECT_EQ(std::strlen(version), 7u);
    EXPECT_TRUE(version[1] == '.' && version[3] == '.' && version[5] == '.');
}

TEST_F(Exports, SettingsBeforeInitAreLost) {
    NSetMachineType(1);
    NAddStockSheet(1, 10, 10, 1, -999);
    ASSERT_EQ(Init(), -1);
    EXPECT_EQ(Settings().machineType, 2);
    EXPECT_EQ(Input().stockSheets, nullptr);
}

TEST_F(Exports, TwoJobsLeaveNoPoolBlocksAndNoState) {
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(Init(), -1);
        EXPECT_EQ(Input().parts, nullptr) << "nothing of the first job in the second";
        EXPECT_EQ(Engine().timingCount, 0);
        SmallJob();
        NSetBeamWidth(1);
        EXPECT_GT(PoolLiveBlockCount(), 0u);
        EXPECT_EQ(NStartNest(nullptr, 0), 201);
        EXPECT_EQ(NEndNest(), -1);
        EXPECT_EQ(PoolLiveBlockCount(), 0u);
        EXPECT_EQ(Settings().beamWidth, 0);
    }
}

TEST_F(Exports, AnInputErrorReturnsItsNumberLogsItAndLeavesTheLibraryUsable) {
    ASSERT_EQ(Init(), -1);
    NSetIntermediateFileFlag(1);
    SmallJob();
    const std::string longName(250, 'N');
    EXPECT_EQ(NAddPart(longName.c_str(), 1, 0, 0, nullptr, 0, 1, -999, 0), 116);
    EXPECT_EQ(tsltest::ReadFile(job.Sys() / "quill.err"),
              "\n\nModule : TESSALA.DLL\nJob name : default\nJob error 116\n"
              "Invalid argument of an input call : NAddPart: name longer than 199 characters\n");
    EXPECT_EQ(tsltest::ReadFile(job.Sys() / "_quill_.sts"), "0\n");
    EXPECT_EQ(tsltest::ReadFile(job.Sys() / "status.txt"), "0\n");
    EXPECT_EQ(PoolLiveBlockCount(), 0u) << "the engine and its input were freed";
    // Until the next job only NEndNest and NInitNest are taken.
    EXPECT_EQ(NAddLine(0, 0, 1, 1, 1), 116);
    EXPECT_EQ(NStartNest(RecordCallback, 0), 116);
    EXPECT_TRUE(g_callbacks.empty()) << "a refused start runs nothing";
    EXPECT_EQ(NGetTotalSheetNo(), 0);
    EXPECT_EQ(PoolLiveBlockCount(), 0u);
    // The next job runs.
    ASSERT_EQ(Init(), -1);
    EXPECT_EQ(NAddPart("OK", 1, 0, 0, nullptr, 0, 1, -999, 0), -1);
    EXPECT_EQ(NEndPart(), -1);
    EXPECT_NE(Input().parts, nullptr);
}

// Part and stock names name files in the work directory; one that
// is not a plain file name is refused at the call and reaches no file.
TEST_F(Exports, NamesThatAreNoPlainFileNameAreRefusedAndTouchNoFile) {
    const std::filesystem::path victim = job.Work().parent_path() / "victim.vcl";
    const std::string bad[] = {"../victim", "sub/P", "sub\\P", "..", ".", "c:P", "P\x01", "P\nQ", "P\x7f"};
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        tsltest::WriteFile(victim, "keep\n");
        ASSERT_EQ(Init(), -1);
        NSetIntermediateFileFlag(1);
        EXPECT_EQ(NAddPart(name.c_str(), 1, 0, 0, nullptr, 0, 1, -999, 0), 116);
        EXPECT_NE(tsltest::ReadFile(job.Sys() / "quill.err").find("NAddPart: name is not a plain file name"),
                  std::string::npos);
        ASSERT_EQ(Init(), -1);
        EXPECT_EQ(NAddIrStockSheet(name.c_str(), 1, 1, -999), 116);
        EXPECT_EQ(NEndNest(), -1);
        EXPECT_EQ(tsltest::ReadFile(victim), "keep\n");
    }
    // Names that only look odd are plain file names and nest.
    for (const char* name : {"..P", "P Q", "P.1", "P-~#"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Init(), -1);
        NSetIntermediateFileFlag(1);
        NAddStockSheet(1, 100, 100, 1, -999);
        EXPECT_EQ(NAddPart(name, 1, 0, 0, nullptr, 0, 1, -999, 0), -1);
        NAddLine(0, 0, 10, 0, 1);
        NAddLine(10, 0, 0, 10, 1);
        NAddLine(10, 10, -10, -10, 1);
        EXPECT_EQ(NEndPart(), -1);
        EXPECT_EQ(NStartNest(nullptr, 0), -1);
        EXPECT_TRUE(tsltest::Exists(job.Work() / (std::string(name) + ".vec")));
        EXPECT_EQ(NEndNest(), -1);
    }
    // A replay file takes the same calls.
    tsltest::WriteFile(victim, "keep\n");
    const std::filesystem::path tsl = job.Work() / "names.tsl";
    tsltest::WriteFile(tsl, "8 1 100 100\n7 1 ../victim\n1 1 0 0 10 0\n1 1 10 0 0 10\n1 1 10 10 -10 -10\n");
    ASSERT_EQ(Init(), -1);
    EXPECT_EQ(NReadTsl(tsl.string().c_str()), 116);
    EXPECT_EQ(NStartNest(nullptr, 0), 116);
    EXPECT_EQ(tsltest::ReadFile(victim), "keep\n");
}

// A run that completes with parts left answers -1; the warning
// is logged and reaches no callback.
TEST_F(Exports, ACompletedRunWithPartsLeftAnswersMinusOne) {
    ASSERT_EQ(Init(), -1);
    NSetIntermediateFileFlag(1);
    NAddStockSheet(1, 100, 100, 1, -999);
    NAddPart("P", 3, 0, 0, nullptr, 0, 1, -999, 0);
    NAddLine(0, 0, 90, 0, 1);
    NAddLine(90, 0, 0, 90, 1);
    NAddLine(90, 90, -90, 0, 1);
    NAddLine(0, 90, 0, -90, 1);
    NEndPart();
    EXPECT_EQ(NStartNest(RecordCallback, 0), -1);
    EXPECT_TRUE(g_callbacks.empty());
    EXPECT_EQ(NGetTotalSheetNo(), 1);
    EXPECT_NE(tsltest::ReadFile(job.Sys() / "quill.err").find("400"), std::string::npos);
    EXPECT_EQ(NStartNest(RecordCallback, 0), -1) << "a second start runs nothing and answers the same";
}

TEST_F(Exports, AnInitErrorIsReportedAndAnotherInitWorks) {
    std::filesystem::rename(job.Sys() / "quill.ini", job.Root() / "quill.ini");
    EXPECT_EQ(Init(), 141);
    EXPECT_EQ(NAddStockSheet(1, 1, 1, 1, -999), 141);
    std::filesystem::rename(job.Root() / "quill.ini", job.Sys() / "quill.ini");
    EXPECT_EQ(Init(), -1);
    EXPECT_EQ(NInitNest((job.Sys() / "../sys").string().c_str(), job.WorkText().c_str()), 141)
        << "a '..' component is refused";
    EXPECT_EQ(NInitNest(job.SysText().c_str(), (job.Work() / ".." / "work").string().c_str()), 150);
    EXPECT_EQ(NInitNest(std::string(300, 'd').c_str(), job.WorkText().c_str()), 141);
    EXPECT_EQ(Init(), -1);
}

TEST_F(Exports, StartRunsTheDriverAndReportsWhatItRecorded) {
    ASSERT_EQ(Init(), -1);
    NSetIntermediateFileFlag(1);
    SmallJob();
    // The run writes both dumps, fits nothing and records no layout: a run
    // without a layout ends with error 201, which reaches the callback.
    EXPECT_EQ(NStartNest(RecordCallback, 0), 201);
    EXPECT_EQ(g_callbacks, std::vector<int32_t>{201});
    EXPECT_NE(tsltest::ReadFile(job.Work() / "input.dat").find("NAME = P, QTY = 2"), std::string::npos);
    EXPECT_NE(tsltest::ReadFile(job.Work() / "setting.dat").find("Flat end = TRUE"), std::string::npos);
    EXPECT_NE(tsltest::ReadFile(job.Sys() / "quill.err").find("Nesting error 201"), std::string::npos);
    EXPECT_EQ(tsltest::ReadFile(job.Sys() / "_quill_.sts"), "0\n");
    // The inquiries agree: no sheet, no part type, nothing written back.
    EXPECT_EQ(NGetTotalSheetNo(), 0);
    EXPECT_EQ(NInqTotalPartNoInJob(), 0);
    int32_t n = -5, q = -5;
    char name[TSL_TEXT_BUFFER_SIZE] = "host";
    EXPECT_EQ(NInqTotalNestedPartNoInJob(1, &n, &q, name), 0);
    EXPECT_EQ(n, -5);
    EXPECT_STREQ(name, "host");
    EXPECT_EQ(NStartNest(nullptr, 0), 201) << "a second start runs nothing";
    EXPECT_EQ(g_callbacks.size(), 1u);
}

TEST_F(Exports, IgnoredCallsChangeNothing) {
    ASSERT_EQ(Init(), -1);
    SmallJob();
    NAddCluster("C", 1, 1);
    const std::string before = InputDumpText();
    EXPECT_EQ(NAddClusterToCluster("C", "P", 3, 1, 2, 3), -1);
    EXPECT_EQ(NAddToolLocation(1, 2, 3), -1);
    EXPECT_EQ(NEndLeadin(), -1);
    EXPECT_EQ(InputDumpText(), before);
}

TEST_F(Exports, DumpsWithoutAnEditorStillWriteTheFiles) {
    // Regression: POSIX folders without their trailing '/' once got a
    // backslash appended and the dumps landed under the drive mapping.
    ASSERT_EQ(NInitNest(job.Sys().string().c_str(), job.Work().string().c_str()), -1);
    SmallJob();
    // No NOTEPAD.EXE here: the start fails with a Windows code of 31 or less.
    EXPECT_LE(NCheckInput(), 31);
    EXPECT_LE(NCheckSetting(), 31);
    EXPECT_TRUE(tsltest::Exists(job.Work() / "input.dat"));
    EXPECT_TRUE(tsltest::Exists(job.Work() / "setting.dat"));
}

}  // namespace
