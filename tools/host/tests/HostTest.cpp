// The host run as a separate process, as users and scripts run it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/tests/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

using HostRun = plat::test::ProgramRun;

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "host-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    HostRun Host(std::vector<std::string> args) {
        args.insert(args.begin(), "host");
        return plat::test::RunProgram(dir_, std::move(args));
    }

    fs::path Script(const std::string& text) {
        const fs::path p = dir_ / "test.script";
        std::ofstream(p) << text;
        return p;
    }

    fs::path dir_;
};

TEST_F(HostTest, HelpListsTheCommands) {
    const HostRun r = Host({});
    EXPECT_EQ(r.status, 0);
    for (const char* name : {"help", "load", "script", "call"})
        EXPECT_NE(r.out.find(std::string("  ") + name + " "), std::string::npos) << name;
    const HostRun one = Host({"help", "load"});
    EXPECT_EQ(one.status, 0);
    EXPECT_NE(one.out.find("LIB [SYMBOL ...]"), std::string::npos);
}

TEST_F(HostTest, LoadReportsEachSymbol) {
    HostRun r = Host({"load", "HostTestLib.dll", "HostTestNegate", "HostTestSum4"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("libHostTestLib.so"), std::string::npos);
    EXPECT_NE(r.out.find("HostTestNegate: found"), std::string::npos);
    EXPECT_NE(r.out.find("HostTestSum4: found"), std::string::npos);

    r = Host({"load", "HostTestLib.dll", "HostTestNegate", "NoSuchExport"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("NoSuchExport: missing"), std::string::npos);
    EXPECT_NE(r.err.find("1 symbol missing"), std::string::npos);

    r = Host({"load", "NoSuchLibrary.dll"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("libNoSuchLibrary.so"), std::string::npos);
}

TEST_F(HostTest, CallPassesIntsAndPrintsTheResult) {
    const struct {
        std::vector<std::string> args;
        const char* want;
    } cases[] = {
        {{"HostTestZero"}, "HostTestZero() = 7"},
        {{"HostTestNegate", "5"}, "HostTestNegate(5) = -5"},
        {{"HostTestSum4", "1", "2", "3", "-10"}, "HostTestSum4(1, 2, 3, -10) = -4"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"call", "HostTestLib"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const HostRun r = Host(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.want) + "\n");
    }
}

TEST_F(HostTest, BadArgumentsAreUsageErrors) {
    HostRun r = Host({"call", "HostTestLib", "HostTestNegate", "5x"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("'5x' is not an int"), std::string::npos);
    r = Host({"call", "HostTestLib", "HostTestNegate", "99999999999"});
    EXPECT_EQ(r.status, 2);
    r = Host({"call", "HostTestLib", "f", "1", "2", "3", "4", "5"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: call"), std::string::npos);
    r = Host({"frobnicate"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown command 'frobnicate'"), std::string::npos);
    r = Host({"load"});
    EXPECT_EQ(r.status, 2);
}

TEST_F(HostTest, ScriptRunsLinesAndStopsAtTheFirstFailure) {
    HostRun r = Host({"script", Script("# a comment\n"
                                   "\n"
                                   "load HostTestLib.dll HostTestNegate   # trailing comment\r\n"
                                   "call HostTestLib.dll HostTestNegate -3\n"
                                   "call HostTestLib.dll NoSuchExport\n"
                                   "call HostTestLib.dll HostTestZero\n")
                                .string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("HostTestNegate(-3) = 3"), std::string::npos);
    EXPECT_EQ(r.out.find("HostTestZero"), std::string::npos);  // never reached
    EXPECT_NE(r.err.find("test.script:5: command failed"), std::string::npos);

    r = Host({"script", Script("call HostTestLib \"HostTestNegate\" \"4\"\n").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("HostTestNegate(4) = -4"), std::string::npos);

    r = Host({"script", Script("call \"unclosed\n").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("test.script:1: error: unclosed quote"), std::string::npos);

    r = Host({"script", (dir_ / "missing.script").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing.script"), std::string::npos);
}

TEST_F(HostTest, AScriptRunningItselfIsStopped) {
    const fs::path p = dir_ / "self.script";
    std::ofstream(p) << "script " << p.string() << "\n";
    const HostRun r = Host({"script", p.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("nested deeper than"), std::string::npos);
}

}  // namespace

namespace {

std::string SourceFile(const char* relative) {
    const char* top = std::getenv("SUITE_SOURCE_DIR");
    return std::string(top ? top : ".") + "/" + relative;
}

TEST_F(HostTest, PartTreeReadsAndUnfoldsATextPartFile) {
    HostRun r = Host({"parttree", SourceFile("samples/parts/bracket.3d")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "part thickness 2 flanges 3");
    // The first bend lifts the flange toward the base's normal: its model face looks back over the base.
    EXPECT_NE(r.out.find("flange 2 parent 1 state 1 origin 100 0 0 normal -1 0 0"), std::string::npos) << r.out;
    r = Host({"parttree", SourceFile("samples/parts/bracket.3d"), "--unfold"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Flat: every flange in the base's plane.
    std::size_t flat = 0;
    for (std::size_t at = 0; (at = r.out.find("state 0 ", at)) != std::string::npos; ++at) ++flat;
    EXPECT_EQ(flat, 3u);
    EXPECT_EQ(r.out.find("normal -1 0 0"), std::string::npos);
    const fs::path bad = Script("Part { 3 2.0 0 0 0 0 0 1 1 0 0 Flange { 1 0 0 0 0 1 0 0 0 1 0 Bend { nan 0 0 0 0 } }");
    r = Host({"parttree", bad.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a text part file"), std::string::npos);
}

TEST_F(HostTest, FontPrintsTheSegmentsOfAText) {
    HostRun r = Host({"font", SourceFile("lib/strokefont/data/font.txt"), "I", "--height", "10", "--at", "5", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "seg 6.900000 10.000000 6.900000 0.000000\n");
    r = Host({"font", SourceFile("lib/strokefont/data/font.txt"), "I", "--height", "10", "--angle", "90"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "seg -10.000000 1.900000 0.000000 1.900000\n");
    const fs::path bad = Script("title\nL 65;T 99;\n");
    r = Host({"font", bad.string(), "A"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 2: stroke type"), std::string::npos) << r.err;
    EXPECT_EQ(Host({"font", bad.string(), "A", "--mirror", "3"}).status, 2);
}

}  // namespace

// A drawing whose conic starts at its centre trips the geometry's arc
// tangent guard. The export returned success, with the conic left out and
// nothing the calling program could show; the guard's report ends the
// import: the export fails, no part is written, and the reason reaches the
// caller's error stream with the entity named and the error's text from the
// caller's own string table.
TEST_F(HostTest, ADegenerateConicRefusesTheDrawingWithTheGuardsText) {
    ::setenv("KORVEN_ROOT", dir_.c_str(), 1);
    fs::create_directories(dir_ / "c" / "MORVALEN" / "PARTS");
    const fs::path iges = dir_ / "centre.igs";
    std::ofstream(iges) << "conic arc starting at its centre                                        S      1\n"
                           ",,4Hcadr,9Hconic.igs,4Hnone,4Hnone,32,38,6,308,15,4Hcadr,0.,2,2HMM,1,0  G      1\n"
                           ".1,13H260101.000000,1E-06,100.,4Hnone,4Hnone,11,0,13H260101.000000;     G      2\n"
                           "     104       1       0       1       0       0       0       000000000D      1\n"
                           "     104       0       0       1       1                               0D      2\n"
                           "     110       2       0       1       0       0       0       000000000D      3\n"
                           "     110       0       0       1       0                               0D      4\n"
                           "104,0.25,0.,1.,0.,0.,-1.,0.,0.,0.,0.,1.;                               1P      1\n"
                           "110,0.,-3.,0.,10.,-3.,0.;                                              3P      2\n"
                           "S      1G      2D      4P      2                                        T      1\n";
    const fs::path part = dir_ / "centre.prt";
    for (const bool own : {false, true}) {
        const HostRun r = own ? Host({"cadread", "--own", iges.string()}) : Host({"cadread", iges.string(), part.string()});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.err.find("CadReader: " + iges.string() +
                             ": warning: refused: entity 1 (type 104): degenerate geometry (A direction of zero "
                             "length was asked for.)"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("cannot be converted"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(part));
    EXPECT_FALSE(fs::exists(dir_ / "c" / "MORVALEN" / "PARTS" / "centre.prt"));
    // The same through a CADL conic.
    const fs::path cadl = dir_ / "centre.cdl";
    std::ofstream(cadl) << "LINE,0,-9,0,10,-9,0\nCONIC,1,0,4,0,0,-4,0,0,0,1,0\n";
    const HostRun r = Host({"cadread", cadl.string(), part.string()});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("refused: the CONIC statement: degenerate geometry (A direction of zero length was asked "
                         "for.)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(part));
}

// The drawing commands name what is wrong. `cadread --own` blamed
// the drawing for a missing part folder; `prt-dump` refused the part files
// `cadread` writes (the newer layout, version word 80); import-drawing
// gave a polyface mesh and a file without 0/EOF no word.
TEST_F(HostTest, DrawingCommandsNameWhatIsWrong) {
    const fs::path drawing = dir_ / "square.dxf";
    std::ofstream(drawing) << "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n3\n70\n0\n10\n0\n20\n0\n10\n5\n20\n0\n"
                              "10\n5\n20\n5\n0\nLINE\n10\n0\n20\n0\n11\n0\n21\n7\n0\nENDSEC\n0\nEOF\n";
    ::setenv("KORVEN_ROOT", dir_.c_str(), 1);
    HostRun r = Host({"cadread", "--own", drawing.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the part folder 'C:\\MORVALEN\\PARTS\\' does not exist"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cannot be converted"), std::string::npos) << r.err;
    fs::create_directories(dir_ / "c" / "MORVALEN" / "PARTS");
    r = Host({"cadread", "--own", drawing.string()});
    EXPECT_EQ(r.status, 0) << r.err;

    const fs::path part = dir_ / "square.prt";
    r = Host({"cadread", drawing.string(), part.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Host({"prt-dump", part.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("file: cadcam (newer layout, version word 80)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("records: 3"), std::string::npos) << r.out;

    const fs::path mesh = dir_ / "mesh.dxf";
    std::ofstream(mesh) << "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n70\n64\n71\n3\n72\n1\n0\nVERTEX\n70\n192\n10\n0\n"
                           "0\nVERTEX\n70\n192\n10\n1\n0\nVERTEX\n70\n192\n20\n1\n0\nVERTEX\n70\n128\n71\n1\n72\n2\n"
                           "73\n3\n0\nSEQEND\n0\nLINE\n10\n0\n20\n0\n11\n5\n21\n0\n0\nENDSEC\n";
    r = Host({"import-drawing", mesh.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warning: " + mesh.string() + ": POLYLINE on line 6 is a polyface mesh"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("warning: " + mesh.string() + ": the drawing ends without 0/EOF"), std::string::npos)
        << r.err;
    // Cut short with nothing drawn (the mesh alone is left out), the
    // drawing is refused rather than read as an empty one, as bad input
    // (code 2) like a cut IGES or CADL drawing.
    const fs::path meshOnly = dir_ / "mesh-only.dxf";
    std::ofstream(meshOnly) << "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n70\n64\n71\n3\n72\n1\n0\nVERTEX\n70\n192\n10\n0\n"
                               "0\nSEQEND\n0\nENDSEC\n";
    r = Host({"import-drawing", meshOnly.string()});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("error: 2 "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing in it is drawn"), std::string::npos) << r.err;
    ::unsetenv("KORVEN_ROOT");
}

// The wireframe text file has records for lines and arcs only: the points
// a drawing holds are counted, and import-drawing says that they were left
// out of it (it said nothing); the binary import file keeps them. Judged by
// reading the written file record by record.
TEST_F(HostTest, ImportDrawingSaysWhichPointsTheWireframeLeavesOut) {
    const fs::path drawing = dir_ / "points.dxf";
    std::ofstream(drawing) << "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n0\n10\n1\n20\n2\n0\nLINE\n8\n0\n10\n0\n20\n0\n"
                              "11\n4\n21\n0\n0\nPOINT\n8\n0\n10\n3\n20\n-1\n0\nENDSEC\n0\nEOF\n";
    const fs::path out = dir_ / "points.imp";
    HostRun r = Host({"import-drawing", drawing.string(), out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("points: 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("warning: points left out of " + out.string() + ": 2 (the wireframe text file holds lines and "
                         "arcs only; --binary keeps points)"),
              std::string::npos)
        << r.err;
    std::ifstream in(out);
    std::vector<std::string> records;
    for (std::string line; std::getline(in, line);) records.push_back(line);
    ASSERT_EQ(records.size(), 1u);
    std::istringstream fields(records[0]);
    int type = 0;
    double v[6] = {};
    fields >> type >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5];
    EXPECT_EQ(type, 1);
    EXPECT_DOUBLE_EQ(v[3], 4.0);

    // A drawing without points gets no such word; the binary file keeps them.
    const fs::path plain = dir_ / "plain.dxf";
    std::ofstream(plain) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n4\n21\n0\n0\nENDSEC\n0\nEOF\n";
    r = Host({"import-drawing", plain.string(), (dir_ / "plain.imp").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("points left out"), std::string::npos) << r.err;
    r = Host({"import-drawing", "--binary", (dir_ / "points.prt").string(), drawing.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("points left out"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("records: 3\n"), std::string::npos) << r.out;
}

// The summary counts the lines the wireframe file holds: a TRACE of three
// corners draws its fourth onto its third, a line of no length, which the
// file leaves out and the count did not. A DXF drawing cut short before
// anything in it is bad input, code 2, as IGES and CADL drawings are.
TEST_F(HostTest, ImportDrawingCountsWhatItWritesAndRefusesACutDrawingAsBadInput) {
    const fs::path drawing = dir_ / "trace.dxf";
    std::ofstream(drawing) << "0\nSECTION\n2\nENTITIES\n0\nTRACE\n8\n0\n10\n0\n20\n0\n11\n4\n21\n0\n12\n0\n22\n3\n"
                              "13\n0\n23\n3\n0\nENDSEC\n0\nEOF\n";
    const fs::path out = dir_ / "trace.imp";
    HostRun r = Host({"import-drawing", drawing.string(), out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(out);
    long records = 0;
    for (std::string line; std::getline(in, line);) ++records;
    EXPECT_GT(records, 0);
    EXPECT_NE(r.out.find("lines: " + std::to_string(records) + "\n"), std::string::npos) << r.out;

    const fs::path cut = dir_ / "cut.dxf";
    std::ofstream(cut) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n11\n5\n";
    r = Host({"import-drawing", cut.string(), (dir_ / "cut.imp").string()});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("nothing before it is drawn"), std::string::npos) << r.err;
}

namespace {

// The drawing readers' commands run in the executable itself: reading a
// drawing maps neither the window system nor the other commands' libraries.
TEST_F(HostTest, TheDrawingReadersLoadNoWindowSystem) {
    const fs::path drawing = dir_ / "square.dxf";
    std::ofstream(drawing) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n5\n21\n0\n0\nLINE\n10\n5\n20\n0\n"
                              "11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n";
    fs::create_directories(dir_ / "c" / "MORVALEN" / "PARTS");
    ::setenv("KORVEN_ROOT", dir_.c_str(), 1);
    // The dynamic loader names every library it maps, at start and later.
    ::setenv("LD_DEBUG", "files", 1);
    const struct {
        std::vector<std::string> args;
        fs::path written;
    } readers[] = {
        {{"import-drawing", drawing.string(), (dir_ / "part.imp").string()}, dir_ / "part.imp"},
        {{"import-drawing", "--binary", (dir_ / "grouped.prt").string(), drawing.string()}, dir_ / "grouped.prt"},
        {{"cadread", drawing.string(), (dir_ / "read.prt").string()}, dir_ / "read.prt"},
    };
    for (const auto& c : readers) {
        SCOPED_TRACE(c.args.front());
        const HostRun r = Host(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::exists(c.written) && fs::file_size(c.written) > 0);
        ASSERT_NE(r.err.find("file=libc.so"), std::string::npos) << "the loader's report is missing";
        EXPECT_EQ(r.err.find("libQt6"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("libhost_commands"), std::string::npos) << r.err;
    }
    ::unsetenv("LD_DEBUG");
    ::unsetenv("KORVEN_ROOT");
}

// Every command, with whether it needs the window layer. A command that
// opens no window runs from the plain commands' library and maps no Qt; one
// that draws, opens a window or uses a library that does brings in the
// window commands' library. Help names every command, so a new one must
// take its place here.
TEST_F(HostTest, CommandsThatDrawNothingLoadNoWindowSystem) {
    const fs::path drawing = dir_ / "line.dxf";
    std::ofstream(drawing) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n5\n21\n0\n0\nENDSEC\n0\nEOF\n";
    fs::create_directories(dir_ / "c" / "MORVALEN" / "PARTS");
    ::setenv("KORVEN_ROOT", dir_.c_str(), 1);
    const fs::path part = dir_ / "line.prt";
    ASSERT_EQ(Host({"import-drawing", "--binary", part.string(), drawing.string()}).status, 0);
    const fs::path plainScript = Script("prt-dump " + part.string() + "\n");
    const fs::path windowScript = dir_ / "window.script";
    std::ofstream(windowScript) << "prt-dump " << part.string() << "\nturret-layout rack 10 8 8\n";
    const fs::path helpScript = dir_ / "help.script";
    std::ofstream(helpScript) << "help\nhelp turret-layout\n";
    ::setenv("LD_DEBUG", "files", 1);
    const struct {
        std::vector<std::string> args;  // no arguments but the name: the usage line (2), or a run that needs none
        int status;
        const char* out;  // a line the command prints, or null
        bool windows;     // needs the window commands' library, and with it Qt
    } cases[] = {
        // Commands that draw nothing and open no window.
        {{"bend-deduction"}, 2, nullptr, false},
        {{"bend-lookup"}, 2, nullptr, false},
        {{"cadread"}, 2, nullptr, false},
        {{"cadwrite"}, 2, nullptr, false},
        {{"call"}, 2, nullptr, false},
        {{"com-call"}, 2, nullptr, false},
        {{"com-classes"}, 0, nullptr, false},
        {{"com-create"}, 2, nullptr, false},
        {{"com-error"}, 0, nullptr, false},
        {{"com-register"}, 2, nullptr, false},
        {{"com-release"}, 2, nullptr, false},
        {{"com-unregister"}, 2, nullptr, false},
        {{"downgrade"}, 2, nullptr, false},
        {{"export-drawing"}, 2, nullptr, false},
        {{"flat-part"}, 2, nullptr, false},
        {{"font"}, 2, nullptr, false},
        {{"grade-lookup"}, 2, nullptr, false},
        {{"import-drawing"}, 2, nullptr, false},
        {{"inventor-capture"}, 1, nullptr, false},
        {{"load"}, 2, nullptr, false},
        {{"model"}, 2, nullptr, false},
        {{"packwise"}, 2, nullptr, false},
        {{"part-views"}, 2, nullptr, false},
        {{"parttree"}, 2, nullptr, false},
        {{"patterns"}, 2, nullptr, false},
        {{"polyexpand"}, 2, nullptr, false},
        {{"prt-dump", part.string()}, 0, "records: 1\n", false},
        {{"punchgen-spo"}, 2, nullptr, false},
        {{"report-dump"}, 2, nullptr, false},
        {{"report-resave"}, 2, nullptr, false},
        {{"runtime-estimate"}, 2, nullptr, false},
        {{"script", plainScript.string()}, 0, "records: 1\n", false},
        {{"sheet-export"}, 2, nullptr, false},
        {{"sheet-settings"}, 0, "color 15: ", false},
        {{"sy2"}, 2, nullptr, false},
        {{"tessala"}, 2, nullptr, false},
        {{"tool-inventories"}, 2, nullptr, false},
        {{"unfold"}, 2, nullptr, false},
        {{"unloader-pick"}, 2, nullptr, false},
        {{"unloader-record"}, 2, nullptr, false},
        {{"vexa-layout"}, 2, nullptr, false},
        {{"vexa-macinfo"}, 2, nullptr, false},
        {{"vexa-tools"}, 0, nullptr, false},
        {{"wireframe-info", (dir_ / "missing.imp").string()}, 1, nullptr, false},
        // Commands that draw or open windows.
        {{"draw"}, 2, nullptr, true},
        {{"family-member"}, 2, nullptr, true},
        {{"glyphs"}, 2, nullptr, true},
        {{"material-check"}, 2, nullptr, true},  // a new type through the create-material dialog
        {{"material-sheet"}, 2, nullptr, true},
        {{"pick"}, 2, nullptr, true},
        {{"report-print"}, 2, nullptr, true},
        {{"tool-merge"}, 2, nullptr, true},
        {{"tool-setup"}, 2, nullptr, true},
        {{"turret-layout", "rack", "10", "8", "8", "8", "8", "8"}, 0, "station 5 radius=54 angle=0 x=54 y=0\n", true},
        // Help names the window commands from the plain library's list; a
        // script brings them in at its first line that needs one, and runs
        // the rest on top.
        {{"help"}, 0, "  turret-layout ", false},
        {{"script", helpScript.string()}, 0, "  turret-layout ", false},
        {{"script", windowScript.string()}, 0, "records: 1\n", true},
    };
    std::vector<std::string> named;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        named.push_back(c.args.front());
        const HostRun r = Host(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.out) { EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out; }
        ASSERT_NE(r.err.find("file=libc.so"), std::string::npos) << "the loader's report is missing";
        EXPECT_EQ(r.err.find("libQt6") != std::string::npos, c.windows);
        EXPECT_EQ(r.err.find("libhost_commands.so") != std::string::npos, c.windows);
    }
    ::unsetenv("LD_DEBUG");
    ::unsetenv("KORVEN_ROOT");
    const HostRun help = Host({"help"});
    std::istringstream lines(help.out);
    std::vector<std::string> listed;
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ')
            listed.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    EXPECT_EQ(listed, named);
}

// The plain commands need nothing of the window commands' library: a host
// installed without it runs them, and refuses the window commands with the
// reason (a fault of the installation, not of the call).
TEST_F(HostTest, ThePlainCommandsRunWithoutTheWindowCommands) {
    const fs::path alone = dir_ / "alone";
    fs::create_directories(alone);
    for (const char* f : {"host", "libhost_plain_commands.so", "libGradeBook_RC.so"})
        fs::copy_file(plat::ExecutableFolder() / f, alone / f);
    const fs::path drawing = dir_ / "line.dxf";
    std::ofstream(drawing) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n5\n21\n0\n0\nENDSEC\n0\nEOF\n";
    const fs::path part = dir_ / "line.prt";
    const std::string host = (alone / "host").string();
    ASSERT_EQ(plat::test::RunProgram(dir_, {host, "import-drawing", "--binary", part.string(), drawing.string()}).status,
              0);
    const fs::path script = Script("prt-dump " + part.string() + "\n");
    const HostRun plain = plat::test::RunProgram(dir_, {host, "script", script.string()});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find("records: 1\n"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.err.find("window commands"), std::string::npos) << plain.err;
    const HostRun window = plat::test::RunProgram(dir_, {host, "turret-layout", "rack", "10", "8"});
    EXPECT_EQ(window.status, 1);
    EXPECT_NE(window.err.find("the window commands cannot be loaded"), std::string::npos) << window.err;
    EXPECT_EQ(window.err.find("unknown command"), std::string::npos) << window.err;
    // Help lists and describes the window commands without their library.
    const HostRun help = plat::test::RunProgram(dir_, {host, "script", Script("help\nhelp turret-layout\n").string()});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("\n  turret-layout round|rack|clamp "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("\nturret-layout round|rack|clamp MAXSIZE SIZE... [--png FILE]\n  places stations"),
              std::string::npos)
        << help.out;
    EXPECT_EQ(help.err, "");
    // The report engine, the unloader and the Vexa bridge run from the plain
    // library as well; the bridge finds no product beside it here, and its
    // messages (sent to stderr, as no one answers them) still carry the
    // bridge's name.
    const HostRun unloader =
        plat::test::RunProgram(dir_, {host, "unloader-record", SourceFile("samples/tooling/unloader.rec"), "121"});
    EXPECT_EQ(unloader.status, 0) << unloader.err;
    EXPECT_NE(unloader.out.find("arm 2 length=1200 width=60 cups=4\n"), std::string::npos) << unloader.out;
    const HostRun report =
        plat::test::RunProgram(dir_, {host, "report-dump", SourceFile("samples/reports/shop-report.rep")});
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find("page 2 shapes 3 groups 0 header \"Korven shop report\"\n  label 100 900 450 950\n"),
              std::string::npos)
        << report.out;
    const HostRun vexa = plat::test::RunProgram(dir_, {host, "vexa-tools"});
    EXPECT_EQ(vexa.status, 1);
    EXPECT_NE(vexa.err.find("VexaLink: Load VexOperation.dll failed!\n\nVexaLink: Load VexaCommon.dll failed!\n"),
              std::string::npos)
        << vexa.err;
    EXPECT_NE(
        vexa.err.find("VexaLink: Load VexaIntParameter.dll failed!\nerror: the Vexa product gave no tool inventory\n"),
        std::string::npos)
        << vexa.err;
    EXPECT_EQ(vexa.err.find("window commands"), std::string::npos) << vexa.err;
}

// Help lists the window commands before their library is loaded; once a
// window command has brought it in, their own entries say the same.
TEST_F(HostTest, HelpListsTheWindowCommandsAsTheyAre) {
    const HostRun before = Host({"help"});
    ASSERT_EQ(before.status, 0) << before.err;
    const HostRun after = Host({"script", Script("turret-layout rack 10 8 8\nhelp\n").string()});
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.err.find("is not the command's own"), std::string::npos) << after.err;
    const std::size_t list = after.out.find("> help\n");
    ASSERT_NE(list, std::string::npos) << after.out;
    EXPECT_EQ(after.out.substr(list + 7), before.out);
}

}  // namespace
