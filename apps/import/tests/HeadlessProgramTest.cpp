// The importer program on scripts that only read and write: they run
// without the window system (the dynamic loader maps no Qt library and not
// the program's window library), and give what the program with its window
// gives for the same script: its exit status, its output, its messages and
// every file it writes (the drawings, the profile), byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kSource = std::getenv("SUITE_SOURCE_DIR") ? std::getenv("SUITE_SOURCE_DIR") : ".";

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
    return s;
}

struct ProgramRun {
    int status = -1;
    std::string out, err;
    std::map<std::string, std::string> files;  // every file under the root, by relative path
};

// The messages of a run: its stderr without the loader's report (indented
// lines) and the leak checker's summary.
std::string Messages(const std::string& err) {
    std::istringstream in(err);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '-' || line.rfind("Suppressions", 0) == 0)
            continue;
        kept += line + "\n";
    }
    return kept;
}

// The profile without the frame's place on the screen, which only a window
// has to keep.
std::string WithoutWorkArea(const std::string& profile) {
    std::istringstream in(profile);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("WORKAREA=", 0) != 0) kept += line + "\n";
    return kept;
}

class HeadlessProgram : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("import-headless-" + std::to_string(::getpid()));
        fs::remove_all(base);
        inputs = base / "in";
        root = base / "root";
        fs::create_directories(inputs);
        // Lines twice over and one 120 long: the 2-D import removes a
        // duplicate and the inch drawing is asked about millimetres.
        std::ofstream(inputs / "dupes.dxf") << Dxf({"0 0 0 120 0 0", "0 0 0 120 0 0", "5 5 0 6 5 0", "0 0 0 0 7 0"});
        // A line with depth: a 2-D import warns about 3-D patterns.
        std::ofstream(inputs / "deep.dxf") << Dxf({"0 0 0 1 1 5", "1 1 5 3 1 5"});
        std::ofstream(inputs / "shapes.cdl") << "LINE,0,0,0,10,0,0\nARC,0,0,0,5,0,90\nCIRCLE,1,2,0,4\n";
        std::ofstream(inputs / "garbage.dxf") << "hello\nthere\n";
    }
    void TearDown() override { fs::remove_all(base); }

    static std::string Dxf(const std::vector<std::string>& lines) {
        std::string s = "0\nSECTION\n2\nENTITIES\n";
        for (const std::string& l : lines) {
            std::istringstream in(l);
            double v[6];
            for (double& x : v) in >> x;
            std::ostringstream e;
            e << "0\nLINE\n8\n0\n10\n" << v[0] << "\n20\n" << v[1] << "\n30\n" << v[2] << "\n11\n" << v[3] << "\n21\n"
              << v[4] << "\n31\n" << v[5] << "\n";
            s += e.str();
        }
        return s + "0\nENDSEC\n0\nEOF\n";
    }

    // Runs the script (its {S} the source tree, {I} the inputs, {O} the
    // root) in a new root whose profile names the work folders.
    ProgramRun Program(const std::string& text) {
        fs::remove_all(root);
        fs::create_directories(root / "tmp");
        fs::create_directories(root / "parts");
        std::ofstream(root / "win.ini") << "[Morvalen]\nTMP=" << (root / "tmp").string()
                                        << "/\nQXZ_DEFAULT_PART_PATH=" << (root / "parts").string() << "/\n";
        const fs::path script = base / "run.script";
        std::ofstream(script) << Replace(Replace(Replace(text, "{S}", kSource), "{I}", inputs.string()), "{O}",
                                         root.string());
        const fs::path out = base / "out.txt", err = base / "err.txt";
        const std::string cmd = "KORVEN_ROOT=" + root.string() + " LD_DEBUG=files " + IMPORT_PROGRAM + " --script " +
                                script.string() + " >" + out.string() + " 2>" + err.string();
        ProgramRun r;
        const int rc = std::system(cmd.c_str());
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = Read(out);
        r.err = Read(err);
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) r.files[fs::relative(e.path(), root).string()] = Read(e.path());
        return r;
    }

    fs::path base, inputs, root;
};

TEST_F(HeadlessProgram, AReadingScriptLoadsNoWindowAndWritesWhatTheWindowWrites) {
    const struct {
        const char* what;
        std::string script;
        int status;
        std::vector<std::string> written;  // besides the profile
    } cases[] = {
        {"3-D drawings, saved by name and by the end of the script",
         "import dxf {S}/samples/drawings/bracket.dxf 3d inch\ninfo\nsave {O}/bracket.imp\n"
         "import dxf {S}/samples/drawings/bend-plate.dxf 3d mm\ninfo\nquit\nscreenshot {O}/never.png\n",
         0, {"bracket.imp", "tmp/part.imp"}},
        {"2-D: duplicates removed, the units question, 3-D patterns, the part file in the folder saved to",
         "import dxf {I}/dupes.dxf 2d inch\ninfo\nsave {O}/dupes.prt\n# a comment\n\n"
         "import dxf {I}/deep.dxf 2d mm\r\nsave\r\nanswer no\nquit\n",
         0, {"dupes.prt", "qxpart.prt"}},
        {"IGES in 2-D and 3-D",
         "import iges {S}/samples/drawings/bracket.igs 2d\ninfo\nsave\nimport iges {S}/samples/drawings/bracket.igs 3d\n"
         "info\nsave {O}/bracket3d.imp\n",
         0, {"parts/qxpart.prt", "bracket3d.imp"}},
        {"CADL saved and loaded back",
         "import cadl {I}/shapes.cdl 3d mm\nsave {O}/shapes.imp\nload {O}/shapes.imp\ninfo\nsave {O}/back.imp\nquit\n",
         0, {"shapes.imp", "back.imp"}},
        {"the save question: cancel keeps the drawing, yes saves it first",
         "import dxf {I}/dupes.dxf 3d inch\nanswer cancel\nimport dxf {I}/deep.dxf 3d\nanswer yes\n"
         "import dxf {I}/deep.dxf 3d\ninfo\n",
         0, {"tmp/dupes.imp", "tmp/part.imp"}},
        {"commands that fail",
         "import dxf {I}/missing.dxf\nsave\ninfo\nload {I}/missing.imp\nimport step {I}/dupes.dxf\n"
         "import dxf {I}/dupes.dxf sideways\nimport dxf\nanswer maybe\nfrobnicate\nimport dxf {I}/garbage.dxf\n"
         "load {I}/dupes.dxf\nquit\n",
         1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun headless = Program(c.script);
        ASSERT_NE(headless.err.find("file=libc.so"), std::string::npos) << "the loader's report is missing";
        EXPECT_EQ(headless.err.find("libQt6"), std::string::npos) << Messages(headless.err);
        EXPECT_EQ(headless.err.find("libimport_window"), std::string::npos);
        EXPECT_EQ(headless.status, c.status) << Messages(headless.err);
        for (const std::string& f : c.written)
            EXPECT_FALSE(headless.files.count(f) == 0 || headless.files.at(f).empty()) << f << " was not written";

        // The same script with a command of the window in front (one that
        // does nothing without a drawing) runs with the window.
        const ProgramRun window = Program("zoom-all\n" + c.script);
        ASSERT_NE(window.err.find("libimport_window"), std::string::npos) << "the window was not loaded";
        EXPECT_NE(window.err.find("libQt6"), std::string::npos);
        EXPECT_EQ(headless.status, window.status);
        EXPECT_EQ(headless.out, window.out);
        EXPECT_EQ(Messages(headless.err), Messages(window.err));
        ASSERT_EQ(headless.files.size(), window.files.size());
        for (const auto& [name, bytes] : window.files) {
            ASSERT_TRUE(headless.files.count(name)) << name;
            if (name == "win.ini")
                EXPECT_EQ(headless.files.at(name), WithoutWorkArea(bytes));
            else
                EXPECT_TRUE(headless.files.at(name) == bytes) << name << " differs";
        }
    }
}

}  // namespace
