// Control files with their defaults, path helpers, run status and timing.
#include "nesting/tessala/engine/ControlFiles.h"

#include "nesting/tessala/engine/EngineFiles.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;

namespace {

// Checks the path helpers, the release marks of control file headers, the elapsed time texts, and
// how control files fill the engine state. The first groups compare plain function results. The
// ControlFiles fixture writes small files into a temporary job folder, reads them through ErrorOf
// and then inspects the shared Engine() state, which CleanEngine resets around each test. Since
// ErrorOf gives -1 for a call that returned, -1 stands for success throughout and any other number
// is the code of the abort.
TEST(PathHelpers, MakeFullPath) {
    EXPECT_EQ(MakeFullPathIn(".\\data", "D:\\work"), "D:\\work\\data");
    EXPECT_EQ(MakeFullPathIn("./data", "D:\\work\\"), "D:\\work\\data");
    EXPECT_EQ(MakeFullPathIn(".", "D:\\"), "D:\\");
    EXPECT_EQ(MakeFullPathIn("", "/home/u"), "/home/u/") << "a POSIX folder keeps its separator";
    EXPECT_EQ(MakeFullPathIn("\\", "/home/u/"), "/home/u/");
    EXPECT_EQ(MakeFullPathIn("C:\\NEST\\", "/home/u"), "C:\\NEST\\");
}

TEST(PathHelpers, BaseNameAndSeparator) {
    EXPECT_EQ(BaseName("D:\\jobs\\plate.tsl"), "plate");
    EXPECT_EQ(BaseName("D:\\jobs\\plate"), "plate");
    EXPECT_EQ(BaseName("plate.tsl"), "plate");
    // A bare word with neither folder nor extension gives an empty name, while the same word
    // behind a folder gives "plate".
    EXPECT_EQ(BaseName("plate"), "");
    EXPECT_EQ(BaseName("/tmp/jobs/plate.tsl"), "plate");
    EXPECT_EQ(BaseName("C:plate.tsl"), "plate");
    EXPECT_EQ(BaseName("D:\\jobs.v2\\plate"), "plate") << "a dot in a folder is no extension";
    // The separator follows the style of the path: a backslash after "c:\nest", a slash after
    // "/tmp/nest", and a backslash when the text holds neither.
    std::string p = "c:\\nest";
    AppendSeparator(p);
    EXPECT_EQ(p, "c:\\nest\\");
    p = "/tmp/nest";
    AppendSeparator(p);
    EXPECT_EQ(p, "/tmp/nest/");
    p = "nest";
    AppendSeparator(p);
    EXPECT_EQ(p, "nest\\");
    // A text that already ends in a separator or a drive colon must stay unchanged.
    for (std::string q : {"c:", "/tmp/", "c:\\x\\"}) {
        const std::string before = q;
        AppendSeparator(q);
        EXPECT_EQ(q, before);
    }
    EXPECT_TRUE(HasParentComponent("c:\\nest\\..\\x\\"));
    EXPECT_TRUE(HasParentComponent("../x"));
    // Only a component that is exactly two dots counts; "..x" is an ordinary folder name.
    EXPECT_FALSE(HasParentComponent("c:\\nest\\..x\\"));
}

TEST(ControlHeader, ReleaseMarks) {
    struct Case {
        const char* line;
        int32_t release;
    };
    // The result is an internal number, not the one in the mark: V6A is 4, V6B is 5, and REL 3D
    // and REL 4A share 2. Case does not matter, and "release" shows that the letters "rel" alone
    // are no mark.
    for (const Case c : {Case{"# file v9", 9}, Case{"# V8 ENGLISH", 8}, Case{"#V6a", 4},
                         Case{"# V6B", 5}, Case{"# rel 3a", 1}, Case{"# REL 3D", 2},
                         Case{"# REL 4A", 2}, Case{"# REL 5A", 3}, Case{"# release", 0}}) {
        EXPECT_EQ(FormatRelease(c.line), c.release) << c.line;
    }
}

TEST(Timing, ElapsedTexts) {
    // 12:00:05.950 to 12:01:07.020
    ElapsedText t = FormatElapsed({43267, 20}, {43205, 950});
    // The arguments are end and start, each as seconds and milliseconds. 43267.020 - 43205.950 is
    // 61.070 seconds, so 1 minute and 1.07 seconds, padded to three and five characters.
    EXPECT_EQ(t.minutes, "  1");
    EXPECT_EQ(t.seconds, " 1.07");
    // 100.900 - 40.150 is 60.750 seconds, just past a full minute.
    t = FormatElapsed({100, 900}, {40, 150});
    EXPECT_EQ(t.minutes, "  1");
    EXPECT_EQ(t.seconds, " 0.75");
    // Regression: a borrow of the milliseconds at a whole minute once gave
    // "1 minute, -1 seconds"; the borrow now comes before the split.
    t = FormatElapsed({160, 0}, {100, 500});
    EXPECT_EQ(t.minutes, "  0");
    EXPECT_EQ(t.seconds, "59.50");
}

class ControlFiles : public tsltest::CleanEngine {
protected:
    tsltest::TempJob job;
    void Arg(const std::string& text) { tsltest::WriteFile(job.Sys() / "quill.arg", text); }
    // Runs the reading on whatever files the job folder holds at that moment, so Arg has to come
    // first.
    int32_t Read() {
        return tsltest::ErrorOf([this] { ReadControlFiles(job.SysText(), job.WorkText()); });
    }
};

TEST_F(ControlFiles, ShippedFilesGiveTheDefaults) {
    // An old log is planted so that its absence afterwards proves the reading removed it.
    tsltest::WriteFile(job.Sys() / "quill.err", "old log\n");
    ASSERT_EQ(Read(), -1);
    const EngineState& e = Engine();
    EXPECT_EQ(e.language, "ENGLISH");
    EXPECT_EQ(e.fileLanguage, "ENGLISH");
    EXPECT_EQ(e.unitType, 0);
    EXPECT_EQ(e.decimals, 4);
    EXPECT_EQ(e.shapeFormat, 2);
    EXPECT_EQ(e.vectorCompression, 0);
    EXPECT_EQ(e.jobName, "default");
    EXPECT_EQ(e.statusText, "default");
    EXPECT_EQ(e.systemDirectory, job.SysText());
    EXPECT_EQ(e.workDirectory, job.WorkText());
    EXPECT_FALSE(tsltest::Exists(job.Sys() / "quill.err")) << "each run starts a new log";
}

TEST_F(ControlFiles, MissingArgumentFileKeepsTheDefaults) {
    std::filesystem::remove(job.Sys() / "quill.arg");
    // Set by hand, so the check below shows that a missing file leaves the value alone and raises
    // no error.
    Engine().decimals = 4;
    ASSERT_EQ(Read(), -1);
    EXPECT_EQ(Engine().decimals, 4);
    EXPECT_EQ(Engine().unitType, 0);
}

TEST_F(ControlFiles, ArgumentFileReleasesAndLength) {
    // Nine value lines, the least that is accepted; the header line is added by each case.
    const std::string body = "C:\\W\\\nC:\\O\\\nINCH\n3\n0\n0\n0.0\n0.0\nVEC_FORMAT\n";
    Arg("# args REL 5A\n" + body);
    EXPECT_EQ(Read(), 341) << "releases below 4 are refused";
    // REL 5A is release 3 and V6A release 4, so these two headers lie on either side of the limit.
    Arg("# args V6A\n" + body);
    ASSERT_EQ(Read(), -1);
    EXPECT_EQ(Engine().decimals, 3);
    EXPECT_EQ(Engine().shapeFormat, 1);
    // A V6 mark without a language word names the old English tables.
    EXPECT_EQ(Engine().fileLanguage, "OLD_ENGLISH");
    EXPECT_EQ(Engine().unitType, 1);
    Arg("# args 6A\n" + body);
    EXPECT_EQ(Read(), 300) << "no release mark";
    Arg("# args V8 ENGLISH\nC:\\W\\\nC:\\O\\\nMM\n4\n");
    EXPECT_EQ(Read(), 341) << "fewer than nine lines";
}

TEST_F(ControlFiles, OptionLinesAfterTheComments) {
    // The unknown option must be skipped without shifting the positional lines: FEET-INCH is still
    // read as the third value and 16 as the fourth.
    Arg("# args V8 ENGLISH\n@VECTOR_COMPRESSION\n@SOMETHING ELSE\nC:\\W\\\nC:\\O\\\nFEET-INCH\n16\n0\n0\n"
        "0.0\n0.0\nDXF_FORMAT\n");
    ASSERT_EQ(Read(), -1);
    EXPECT_EQ(Engine().vectorCompression, 1);
    EXPECT_EQ(Engine().unitType, 3);
    EXPECT_EQ(Engine().decimals, 16);
}

TEST_F(ControlFiles, HeaderHandsTheSectionsOn) {
    tsltest::WriteFile(job.Sys() / "quill.sys", "# sys V8 ENGLISH\n@SHP_APPROX\n10\n5\n");
    // ReadControlFiles does not run in this test, so the state it would set is filled in by hand.
    Engine().systemDirectory = job.SysText();
    Engine().language = "ENGLISH";
    FilePtr f = OpenEngineFile(SystemFilePath("quill.sys"), "r");
    ASSERT_TRUE(f);
    char line[kLineBufferSize];
    std::string seen;
    // The callback only records the line it is given and reads no further. The line arrives with
    // its line break still on it, as the last check shows.
    const ArgHeader h = ReadArgHeader(f.get(), "quill.sys", line,
                                      [&](std::FILE*, char* l) { seen = l; });
    EXPECT_EQ(h.release, 8);
    EXPECT_TRUE(h.sectionsRead);
    EXPECT_EQ(seen, "@SHP_APPROX\n");
}

TEST_F(ControlFiles, RunStatusFile) {
    Engine().systemDirectory = job.SysText();
    Engine().statusText = "default";
    // Success, -1 inside the engine, is written as 1 without a text line; an error code is
    // followed by the status text.
    WriteRunStatus(-1);
    EXPECT_EQ(tsltest::ReadFile(job.Sys() / "_quill_.sts"), "1\n");
    WriteRunStatus(402);
    EXPECT_EQ(tsltest::ReadFile(job.Sys() / "_quill_.sts"), "402\ndefault\n");
    // The 0 comes from a raised abort carrying code 0; a normal return would have given -1.
    EXPECT_EQ(tsltest::ErrorOf([] { FinishNest(0); }), 0) << "code 0 goes on into the abort path";
}

}  // namespace
