// FormatBridge run as a program over a table of command lines: its output
// lines and exit codes, and the files the conversions write.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// The code is -1 when the program could not be started or did not end by itself, for example after
// a signal.
struct Outcome {
    std::string out;
    int code;
};

// The command goes through the shell, so spaces separate the arguments and a path with a space
// would be split. Standard error is dropped, so out holds standard output alone.
Outcome Start(const std::string& program, const std::string& args) {
    const std::string command = program + " " + args + " 2>/dev/null";
    Outcome r{"", -1};
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.out += buf;
    // pclose returns a wait status, not the exit code, so it has to be decoded.
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A file that cannot be opened gives an empty string, without an error.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Before each test the samples are copied anew into a "runs" folder under the current directory.
// The folder is not emptied, so outputs of earlier tests and runs stay in it. The upper-case
// PANEL.PRT exercises the comparison of extensions without regard to case.
class FormatBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::current_path() / "runs";
        fs::create_directories(dir);
        fs::copy_file(fs::path(SAMPLES) / "outwriter/panel.prt", dir / "PANEL.PRT", fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(SAMPLES) / "drawings/bracket.dxf", dir / "bracket.dxf", fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(SAMPLES) / "drawings/bracket.dxf", dir / "old.dxf.bak", fs::copy_options::overwrite_existing);
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a program reads it.
        std::ofstream(dir / "plate.iga") << "not described\n";
    }
    std::string D(const char* name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(FormatBridgeTest, Refusals) {
    const std::string wrong = "The number of param is wrong! Please retry!\n";
    // D("") ends in a separator, so this is a file name inside the folder; with 250 + 4 characters
    // behind the folder's path it is too long for the 256-character buffer.
    const std::string longName = D("") + std::string(250, 'x') + ".prt";
    // The rows follow the order of the checks, and each row passes the checks before the one it is
    // meant for, so the message shows which check refused it.
    struct Case {
        std::string args, out;
    } cases[] = {
        {"", wrong},
        {"x", wrong},
        {D("PANEL.PRT") + " " + D("a.dxf"), wrong},
        {D("missing.prt") + " " + D("a.dxf") + " pd", "The input file name is invalid! Please retry!\n"},
        {longName + " " + D("a.dxf") + " pd", "The input file name is invalid! Please retry!\n"},
        {D("PANEL.PRT") + " " + D("nofolder/a.dxf") + " pd",
         "The folder of the output file is invalid! Please retry!\n"},
        {D("PANEL.PRT") + " " + D("") + std::string(256, 'y') + ".dxf pd",
         "The folder of the output file is invalid! Please retry!\n"},
        {D("PANEL.PRT") + " " + D("a.dxf") + " px", "The transform option is invalid! Please retry!\n"},
        {D("PANEL.PRT") + " " + D("a.dxf") + " " + std::string(300, 'p'), "The transform option is invalid! Please retry!\n"},
        {D("bracket.dxf") + " " + D("a.dxf") + " pd", "The input file type is wrong! Please retry!\n"},
        {D("PANEL.PRT") + " " + D("a.prt") + " pd", "The output file type is wrong! Please retry!\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = Start(FORMATBRIDGE, c.args);
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_EQ(r.code, 1) << c.args;
    }
    // Most rows name a.dxf as output; a refused run must not create it.
    EXPECT_FALSE(fs::exists(dir / "a.dxf"));
}

// The pause of a second at the end was left out when the output
// was no terminal; every run ends with it, a refused one too.
TEST_F(FormatBridgeTest, EveryRunEndsAfterASecondsPause) {
    // One refused run and one that converts, since the two leave main by different returns.
    for (const std::string& args : {std::string(""), D("PANEL.PRT") + " " + D("paused.dxf") + " pd"}) {
        const auto start = std::chrono::steady_clock::now();
        Start(FORMATBRIDGE, args);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The program sleeps for 1000 ms; the slightly lower limit allows for differences between
        // clocks.
        EXPECT_GE(seconds, 0.95) << args;
    }
}

TEST_F(FormatBridgeTest, Help) {
    const Outcome r = Start(FORMATBRIDGE, "-HELP");
    // Help ends with 1 like a refusal, because nothing was converted.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out,
              "Usage: FormatBridge [param1] [param2] [param3].\n"
              "         param 1: the full path and the file name of the input file.\n"
              "         param 2: the full path and the file name of the output file.\n"
              "         param 3: the option of the transformation.\n"
              "                     \"PD\": convert prt file to dxf file.\n"
              "                     \"DP\": convert dxf file to prt file.\n"
              "                     \"ID\": convert iga file to dxf file.\n"
              "                     \"DI\": convert dxf file to iga file.\n"
              "                     \"SD\": convert sht file to dxf file.\n");
}

TEST_F(FormatBridgeTest, Conversions) {
    const std::string ok = "Transformming file......\nTransformation is successful!\n";
    const std::string bad = "Transformming file......\nTransformation is unsuccessful!\n";
    // A part to DXF, upper-case option and path; ezdxf reads the drawing.
    Outcome r = Start(FORMATBRIDGE, D("PANEL.PRT") + " " + D("panel.dxf") + " PD");
    EXPECT_EQ(r.out, ok);
    EXPECT_EQ(r.code, 0);
    // The drawing is opened with ezdxf when the build names a Python interpreter; the script exits
    // with 0 if the model space holds at least one entity.
    if (std::string(PYTHON).size()) {
        const std::string check = std::string(PYTHON) + " -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                                  "sys.exit(0 if len(d.modelspace()) > 0 else 1)\" " + D("panel.dxf");
        EXPECT_EQ(std::system(check.c_str()), 0);
    }
    r = Start(FORMATBRIDGE, D("PANEL.PRT") + " " + D("panel2.dxf") + " pdd");
    EXPECT_EQ(r.code, 0);
    // Compares the sizes and not the bytes of the two drawings.
    EXPECT_EQ(Bytes(dir / "panel2.dxf").size(), Bytes(dir / "panel.dxf").size());

    // A drawing to a part of version 80; a name ending in .dxf.bak passes.
    r = Start(FORMATBRIDGE, D("bracket.dxf") + " " + D("bracket.prt") + " dp");
    EXPECT_EQ(r.out, ok);
    const std::string part = Bytes(dir / "bracket.prt");
    // Asserted because the next lines index the first two bytes.
    ASSERT_GE(part.size(), 2u);
    // The version is stored low byte first: 80 + 0 * 256 = 80.
    EXPECT_EQ(part[0], 80);
    EXPECT_EQ(part[1], 0);
    r = Start(FORMATBRIDGE, D("old.dxf.bak") + " " + D("old.prt") + " Dp");
    EXPECT_EQ(r.out, ok);
    // old.dxf.bak is a copy of bracket.dxf, so the part must match byte for byte, whatever the
    // input's name or the case of the option.
    EXPECT_EQ(Bytes(dir / "old.prt"), part);

    // IGA files are described nowhere: unsuccessful, nothing written.
    r = Start(FORMATBRIDGE, D("plate.iga") + " " + D("plate.dxf") + " id");
    EXPECT_EQ(r.out, bad);
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(fs::exists(dir / "plate.dxf"));

    // A renamed copy takes its arguments the same way.
    const fs::path copy = fs::path(FORMATBRIDGE).parent_path() / "fb-renamed-copy";
    // copy_file carries the permissions over, so the copy can be run.
    fs::copy_file(FORMATBRIDGE, copy, fs::copy_options::overwrite_existing);
    r = Start(copy.string(), D("PANEL.PRT") + " " + D("renamed.dxf") + " pd");
    EXPECT_EQ(r.out, ok);
    EXPECT_EQ(Bytes(dir / "renamed.dxf").size(), Bytes(dir / "panel.dxf").size());
    // The copy lies beside the program and not in the runs folder, so it is removed here.
    fs::remove(copy);
}

// LD_DEBUG=files makes the loader report on standard error. The order of the redirections matters:
// 2>&1 first sends that report into the pipe, then standard output is discarded; the other way
// round both would be lost.
TEST_F(FormatBridgeTest, ADrawingIsConvertedWithoutTheWindowSystem) {
    // The dynamic loader names every library it maps, at start and later.
    const std::string command = "LD_DEBUG=files " + std::string(FORMATBRIDGE) + " " + D("bracket.dxf") + " " +
                                D("loaded.prt") + " dp 2>&1 >/dev/null";
    std::string loaded;
    std::FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) loaded += buf;
    const int status = ::pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(Bytes(dir / "loaded.prt").size(), 2u);
    // Must come before the check for Qt: if the report were empty, the absence of libQt6 would
    // prove nothing.
    ASSERT_NE(loaded.find("libDrawPort"), std::string::npos) << "the loader's report is missing";
    EXPECT_EQ(loaded.find("libQt6"), std::string::npos) << loaded;
}

}  // namespace

namespace {

// A drawing the drawing library refuses was only "Transformation
// is unsuccessful!"; now the reason is said, naming the drawing. (A
// decimal comma no longer refuses it: that entity alone is left out.)
TEST_F(FormatBridgeTest, ARefusedDrawingSaysWhy) {
    const fs::path bad = dir / "bad.dxf";
    // A LINE whose first x coordinate (group 10) is "0;1", which is not a number.
    std::ofstream(bad) << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0;1\n 20\n0\n 11\n1\n 21\n1\n  0\nENDSEC\n"
                          "  0\nEOF\n";
    // Start() drops standard error, where the reason is printed, so this command is built by hand
    // with both streams in one pipe.
    const std::string command = std::string(FORMATBRIDGE) + " " + bad.string() + " " + D("bad.prt") + " dp 2>&1";
    std::string out;
    std::FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = ::pclose(p);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << out;
    EXPECT_NE(out.find("FormatBridge: " + bad.string() + ": "), std::string::npos) << out;
    // The reason has to quote the refused value itself, not merely name the file.
    EXPECT_NE(out.find("0;1"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "bad.prt"));
}

}  // namespace
