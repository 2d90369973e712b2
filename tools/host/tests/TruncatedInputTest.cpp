// Inputs cut short: every format read by the host's commands, empty and cut
// at several points. A reader that reaches the end of its file before the
// format's end says so; where nothing usable was read the command fails
// with code 2 and leaves the output it would have replaced as it was. Each
// run is a child process; the judge looks only at exit codes, messages and
// the output file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Paths.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Ran {
    int status = -1;
    std::string err, out;
};

Ran RunHost(const fs::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), (plat::ExecutableFolder() / "host").string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    Ran r;
    const pid_t pid = ::fork();
    if (pid < 0) return r;
    if (pid == 0) {
        const int fo = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fo, 1);
        ::dup2(fe, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

// Whether a CADL text cut after `keep` bytes stops inside the fields its
// last statement's keyword needs (a last line without its line end is read
// when those are there, as editors often leave it off). The keywords of
// the sample only, with the fields that carry what each draws.
bool CadlCutInsideAStatement(const std::string& whole, std::size_t keep) {
    if (keep == 0 || keep >= whole.size() || whole[keep - 1] == '\n') return keep == 0;
    const std::size_t start = whole.rfind('\n', keep - 1) == std::string::npos ? 0 : whole.rfind('\n', keep - 1) + 1;
    const std::string line = whole.substr(start, whole.find('\n', start) - start);
    const std::string word = line.substr(0, line.find_first_of(", "));
    std::size_t needed = line.size();
    if (word == "ARRAY") {
        needed = line.find('}') + 1;
    } else {
        const struct {
            const char* word;
            int fields;
        } table[] = {{"LINE", 6},    {"VLINE", 6}, {"ARC", 6},    {"VIEW", 10},
                     {"POLYGON", 4}, {"GROUP", 2}, {"SPLINE", 3}, {"CONIC", 11}};
        int fields = -1;
        for (const auto& t : table)
            if (word == t.word) fields = t.fields;
        if (fields < 0) return true;  // a keyword the table lacks: judged cut
        // The needed fields end at the comma after the last of them.
        std::size_t at = word.size();
        for (int i = 0; i < fields && at != std::string::npos; ++i) at = line.find(',', at + 1);
        if (at != std::string::npos) needed = at;
    }
    return keep - start < needed;
}

class TruncatedInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "truncated-input-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        ::setenv("KORVEN_ROOT", dir_.c_str(), 1);
        ::setenv("HOME", dir_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

}  // namespace

TEST_F(TruncatedInputTest, CutInputsAreSaidOrRefusedAndKeepTheOldOutput) {
    const fs::path src = SOURCE_DIR;
    struct Format {
        const char* name;
        fs::path sample;
        std::vector<std::string> head;  // arguments before the input
        const char* output;             // "" when the command writes none
        std::vector<std::string> tail = {};  // arguments after the input and output
    };
    const fs::path runtime = src / "samples/runtime";
    const std::vector<Format> formats = {
        {"dxf", src / "samples/drawings/bracket.dxf", {"import-drawing"}, "o.imp"},
        {"igs", src / "samples/drawings/bracket.igs", {"import-drawing", "--type", "iges"}, "o.imp"},
        {"igs", src / "samples/drawings/bracket.igs", {"cadread"}, "o.prt"},
        {"dxf", src / "samples/drawings/bracket.dxf", {"cadread"}, "o.prt"},
        {"cdl", src / "fuzz/corpus/cadreader_cadl/geometry.cdl", {"import-drawing", "--type", "cadl"}, "o.imp"},
        {"cdl", src / "fuzz/corpus/cadreader_cadl/geometry.cdl", {"cadread"}, "o.prt"},
        {"prt", src / "samples/outwriter/panel.prt", {"cadwrite"}, "o.dxf"},
        {"tsl", src / "samples/tessala/bracket.tsl", {"packwise"}, ""},
        {"nc", runtime / "bracket.nc", {"runtime-estimate", (runtime / "px100_spec.xml").string()}, "",
         {(runtime / "px100.ini").string()}},
        {"ini", runtime / "px100.ini",
         {"runtime-estimate", (runtime / "px100_spec.xml").string(), (runtime / "bracket.nc").string()}, ""},
    };
    for (const Format& f : formats) {
        const std::string whole = Slurp(f.sample);
        ASSERT_FALSE(whole.empty()) << f.sample;
        for (const int percent : {0, 1, 10, 50, 97}) {
            const std::size_t keep = whole.size() * static_cast<std::size_t>(percent) / 100;
            const fs::path input = dir_ / (std::string("cut.") + f.name);
            std::ofstream(input, std::ios::binary) << whole.substr(0, keep);
            std::vector<std::string> args = f.head;
            args.push_back(input.string());
            const fs::path output = dir_ / f.output;
            if (*f.output) {
                std::ofstream(output) << "old output\n";
                args.push_back(output.string());
            }
            args.insert(args.end(), f.tail.begin(), f.tail.end());
            const Ran r = RunHost(dir_, args);
            SCOPED_TRACE(std::string(f.name) + " cut at " + std::to_string(percent) + " % (" + std::to_string(keep) +
                         " bytes)\nstdout: " + r.out + "\nstderr: " + r.err);
            ASSERT_GE(r.status, 0) << "crashed";
            // A CADL file cut after a whole statement (its last line end
            // lost) cannot be told from a whole file: it is read.
            const bool cadl = std::string(f.name) == "cdl";
            if (cadl && !CadlCutInsideAStatement(whole, keep)) {
                EXPECT_EQ(r.status, 0) << "a whole last statement without its line end refused";
            } else if (r.status == 0) {
                // Read as far as it goes: the command says the file was cut.
                EXPECT_TRUE(r.err.find("cut short") != std::string::npos ||
                            r.err.find("without 0/EOF") != std::string::npos ||
                            r.err.find("read up to its end") != std::string::npos)
                    << "a cut file passed as whole";
            } else {
                EXPECT_TRUE(r.status == 1 || r.status == 2) << r.status;
                EXPECT_NE(r.err.find("error"), std::string::npos) << "a refusal without a word";
                if (*f.output) { EXPECT_EQ(Slurp(output), "old output\n") << "the old output was replaced"; }
            }
            // Nothing at all: a refusal, with code 2.
            if (percent == 0) { EXPECT_EQ(r.status, 2); }
            if (r.status != 0 && std::string(f.name) == "cdl" && f.head[0] == "cadread") {
                EXPECT_EQ(r.status, 2) << "a cut CADL file refused";
            }
            fs::remove(input);
        }
    }
}
