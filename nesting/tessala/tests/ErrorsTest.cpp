// The error log quill.err block by block, warnings, the logger's own
// failures, and the message tables of filefmt.msg and quillor.msg.
#include "nesting/tessala/engine/Errors.h"

#include <cstdio>

#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;
using tsltest::ErrorOf;

namespace {

// Each test gets its own temporary job directory and an engine pointed at it. A test calls
// ReportError or ReportWarning, takes the raised number through ErrorOf, and compares the whole of
// quill.err with the expected text. Grid mode 0 matters: in grid mode 1 errors reach the log only
// with the intermediate file flag set.
class ErrorLog : public tsltest::CleanEngine {
protected:
    void SetUp() override {
        // The base set-up runs first, so the values assigned below are the ones every test starts
        // with.
        CleanEngine::SetUp();
        EngineState& e = Engine();
        e.systemDirectory = job.SysText();
        e.language = "ENGLISH";
        e.engineFileName = "TESSALA.DLL";
        e.jobName = "plate";
        e.gridMode = 0;  // inside the nesting core: reports are logged
    }
    std::string Log() const { return tsltest::ReadFile(job.Sys() / "quill.err"); }
    // Every block opens with two newlines. As a block also ends with one, appended blocks stand
    // two blank lines apart.
    static std::string Header(const std::string& job) {
        return "\n\nModule : TESSALA.DLL\nJob name : " + job + "\n";
    }
    tsltest::TempJob job;
};

// The detail "sheet 3" joins the first message line after a space; the remaining lines follow
// unchanged. The number is raised to the caller and also kept as the result code.
TEST_F(ErrorLog, ThreeLineMessageWithDetail) {
    EXPECT_EQ(ErrorOf([] { ReportError(210, "sheet 3"); }), 210);
    EXPECT_EQ(Log(), Header("plate") +
                         "Nesting error 210\n"
                         "Parts are left after the last stock. sheet 3\n"
                         "Add stock sheets or reduce the part quantities,\n"
                         "then start the nest again.\n");
    EXPECT_EQ(Engine().resultCode, 210);
}

// Numbers are right-aligned to three places, so 7 is written with two extra spaces and 652 with
// none. Number 7 has no message, and its detail "x" is dropped in favour of the number itself.
TEST_F(ErrorLog, BlocksAppendAndNumbersAlignInThreePlaces) {
    Engine().jobName.clear();  // falls back to "default"
    EXPECT_EQ(ErrorOf([] { ReportError(652, "P15"); }), 652);
    EXPECT_EQ(ErrorOf([] { ReportError(7, "x"); }), 7);
    EXPECT_EQ(Log(), Header("default") + "Internal error 652\nInternal error at check : P15\n" +
                         Header("default") + "Job error   7\nNo such error number - 7\n");
}

// For 100 the detail gets a line of its own after the message, where 210 puts it on the first
// line.
TEST_F(ErrorLog, ErrorHundredLogsItsDetailLast) {
    tsltest::WriteFile(job.Sys() / "error.msg", "100E Stopped by the user.\n100L Nothing was saved.\n");
    EXPECT_EQ(ErrorOf([] { ReportError(100, "at sheet 2"); }), 100);
    EXPECT_EQ(Log(), Header("plate") +
                         "Job error 100\nStopped by the user.\nNothing was saved.\nat sheet 2\n");
}

// E carries the detail, D and the first S get a label, while a second S and the unlisted letter X
// are written bare. The comment line is skipped, and the lines of 301 stay out of message 300.
TEST_F(ErrorLog, KindLettersOfTheMessageLines) {
    tsltest::WriteFile(job.Sys() / "error.msg",
                       "# comment line\n300E First\n300D Detail text\n300S Source text\n300S Again\n"
                       "300X Plain\n301E next message\n");
    EXPECT_EQ(ErrorOf([] { ReportError(300, "d"); }), 300);
    EXPECT_EQ(Log(), Header("plate") +
                         "Data error 300\nFirst d\nDetail : Detail text\nSource : Source text\n"
                         "Again\nPlain\n");
}

// An empty detail still leaves its joining space, hence the blank before the newline in the
// expected text.
TEST_F(ErrorLog, WarningHeadingsAndResult) {
    ReportWarning(404, "");
    EXPECT_EQ(Log(), Header("plate") +
                         "Warning 404\nA grain direction is not a multiple of a quarter turn and is "
                         "taken as 0. \n");
    EXPECT_EQ(Engine().resultCode, -1) << "inside the nesting core a warning does not count";
    Engine().gridMode = 1;
    ReportWarning(400, "");
    EXPECT_EQ(Engine().resultCode, 400);
    // Without entry 13 the warnings take the heading of entry 7.
    std::string table = tsltest::ReadFile(job.Sys() / "lang.tbl");
    const std::string entry13 = "13 \"Warning\"\n";
    // If the entry were not in the table, find would return npos and replace would throw, so the
    // test cannot pass on an unchanged table.
    table.replace(table.find(entry13), entry13.size(), "");
    tsltest::WriteFile(job.Sys() / "lang.tbl", table);
    // Removing the log leaves only the 401 block to compare. That block appears although grid mode
    // is 1 and the flag is unset, so warnings do not follow the rule for errors.
    std::filesystem::remove(job.Sys() / "quill.err");
    ReportWarning(401, "LINE 3");
    EXPECT_EQ(Log(), Header("plate") + "System error 401\nA boundary code does not fit its loop : LINE 3\n");
}

// The number is raised in both cases; only the writing of the log depends on the flag.
TEST_F(ErrorLog, OutsideTheCoreWithoutIntermediateFilesNothingIsLogged) {
    Engine().gridMode = 1;
    EXPECT_EQ(ErrorOf([] { ReportError(201, ""); }), 201);
    EXPECT_FALSE(tsltest::Exists(job.Sys() / "quill.err"));
    SetIntermediateFileFlag(1);
    EXPECT_EQ(ErrorOf([] { ReportError(201, ""); }), 201);
    EXPECT_TRUE(tsltest::Exists(job.Sys() / "quill.err"));
}

// Without error.msg an error leaves no log, while a warning logs a block naming the missing file.
TEST_F(ErrorLog, MissingFiles) {
    std::filesystem::remove(job.Sys() / "error.msg");
    EXPECT_EQ(ErrorOf([] { ReportError(201, ""); }), 201);
    EXPECT_FALSE(tsltest::Exists(job.Sys() / "quill.err"));
    ReportWarning(403, "x");
    EXPECT_EQ(Log(), Header("plate") + "Cannot open ERROR.MSG.\n");

    // The seeded text must be gone afterwards: without lang.tbl the log is overwritten with a
    // single line, not appended to.
    tsltest::WriteFile(job.Sys() / "quill.err", "earlier blocks\n");
    std::filesystem::remove(job.Sys() / "lang.tbl");
    EXPECT_EQ(ErrorOf([] { ReportError(201, ""); }), 201);
    EXPECT_EQ(Log(), "Cannot open LANG.TBL file.\n");
}

TEST_F(ErrorLog, AnUnwritableLogIsOneErrorNotARecursion) {
    // A directory under the log's name makes opening it for writing fail. Both calls then raise
    // 151 in place of their own number, even the warning, which otherwise raises nothing.
    std::filesystem::create_directory(job.Sys() / "quill.err");
    EXPECT_EQ(ErrorOf([] { ReportError(201, ""); }), 151);
    EXPECT_EQ(ErrorOf([] { ReportWarning(404, ""); }), 151);
    std::filesystem::remove(job.Sys() / "quill.err");
    // A label the log needs is missing from lang.tbl.
    tsltest::WriteFile(job.Sys() / "lang.tbl", "@ENGLISH\n&ERR_MSG\n2 \"Job : \"\n");
    EXPECT_EQ(ErrorOf([] { ReportError(201, ""); }), 153);
    // The logger is usable again afterwards.
    std::filesystem::copy_file(tsltest::DataDir() / "lang.tbl", job.Sys() / "lang.tbl",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(ErrorOf([] { ReportError(201, ""); }), 201);
}

// With nowhere to write, the caller still gets the original number.
TEST_F(ErrorLog, NoSystemDirectoryNoLog) {
    Engine().systemDirectory.clear();
    EXPECT_EQ(ErrorOf([] { ReportError(500, ""); }), 500);
}

class MessageTables : public ErrorLog {};

// Entries are numbered by their order, not by the number in the file: S12 becomes entry 0. "Sbare"
// has no text but still counts, as an empty string. A backslash followed by n turns into a space
// and a newline. A table without lines, or an index past the end, gives null.
TEST_F(MessageTables, FileFormatEntries) {
    tsltest::WriteFile(job.Sys() / "filefmt.msg",
                       "S12 Parts\\nTotal\nD0\t  Summary\nX1 not asked for\nSbare\nV0 v text\n"
                       "s0 lower case is no table\n");
    ReadFileFormatMessages("SDVJ");
    ASSERT_EQ(MessageTableCount('S'), 2);
    EXPECT_STREQ(FileFormatText(0), "Parts \nTotal");
    EXPECT_STREQ(FileFormatText(1), "");
    EXPECT_STREQ(SummaryText(0), "Summary");
    EXPECT_STREQ(ProfileText(0), "v text");
    EXPECT_EQ(TaskText(0), nullptr);
    EXPECT_EQ(FileFormatText(2), nullptr);
}

// Entries 9 and 24 are read back to show that text stored before and after growth is intact.
TEST_F(MessageTables, TablesGrowPastTenEntries) {
    std::string text;
    for (int i = 0; i < 25; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "D%d entry %d\n", i, i);
        text += line;
    }
    tsltest::WriteFile(job.Sys() / "filefmt.msg", text);
    ReadFileFormatMessages("D");
    ASSERT_EQ(MessageTableCount('D'), 25);
    EXPECT_STREQ(SummaryText(24), "entry 24");
    EXPECT_STREQ(SummaryText(9), "entry 9");
}

// The refusal must be 342 with the file's name, raised before the internal check P15 can be the
// one reported.
TEST_F(MessageTables, ATableBeyondThePoolBlockIsRefusedByName) {
    std::string text;
    for (int i = 0; i < 751; ++i) text += "S" + std::to_string(i) + " entry\n";
    tsltest::WriteFile(job.Sys() / "filefmt.msg", text);
    EXPECT_EQ(ErrorOf([] { ReadFileFormatMessages("S"); }), 342);
    const std::string log = Log();
    EXPECT_NE(log.find("more lines than the engine can hold"), std::string::npos) << log;
    EXPECT_NE(log.find("filefmt.msg"), std::string::npos) << log;
    EXPECT_EQ(log.find("P15"), std::string::npos) << log;
}

// JC0 and JE0 share one table despite their equal numbers, at index 0 and 1; NE0 is left out. A
// code without lines of its own raises 341 even though the CM and CS lines are present, and a
// missing file raises 141.
TEST_F(MessageTables, EngineSections) {
    tsltest::WriteFile(job.Sys() / "quillor.msg",
                       "# head\nCM0 common\nCS0 caption 0\nCS1 caption 1\nJC0 shared\nJE0 own\nNE0 ne\n");
    ReadEngineMessages("JE");
    EXPECT_STREQ(CommonText(0), "common");
    EXPECT_STREQ(CaptionText(1), "caption 1");
    EXPECT_STREQ(EngineSectionText(0), "shared");
    EXPECT_STREQ(EngineSectionText(1), "own");
    ClearMessageTables();
    EXPECT_EQ(ErrorOf([] { ReadEngineMessages("XX"); }), 341);
    ClearMessageTables();
    std::filesystem::remove(job.Sys() / "quillor.msg");
    EXPECT_EQ(ErrorOf([] { ReadEngineMessages(kEngineCode); }), 141);
}

// These counts are tied to the shipped filefmt.msg and must change with it when an entry is added
// or removed.
TEST_F(MessageTables, ShippedFilesReadCompletely) {
    ReadEngineMessages(kEngineCode);
    ReadFileFormatMessages("SDVJ");
    EXPECT_EQ(MessageTableCount('S'), 21);
    EXPECT_EQ(MessageTableCount('D'), 54);
    EXPECT_EQ(MessageTableCount('V'), 4);
    EXPECT_EQ(MessageTableCount('J'), 6);
    EXPECT_NE(CaptionText(5), nullptr);
    EXPECT_NE(EngineSectionText(0), nullptr);
}

}  // namespace
