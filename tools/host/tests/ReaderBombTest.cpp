// The drawing readers against expansion bombs, and every writer and reader
// of a file against what the disk and the name can do to it. Each case is a
// small file generated here (block trees that multiply, long chains, huge
// arrays, thousands of one-line blocks, names of 255 bytes) read by every
// reader: the importer's DXF and IGES readers (import-drawing) and
// CadReader's (cadread: DrawPort for DXF, its IGES path, and --own, its own
// readers). Each run is a child process with 10 s of wall time and 1 GB of
// memory; it must end by itself with a clear error (exit 1 or 2 and a
// message) or a sound result (exit 0), never be killed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Paths.h"

namespace {

namespace fs = std::filesystem;

constexpr long kMemoryBytes = 1L << 30;
constexpr int kSeconds = 10;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct Outcome {
    int status = -1;  // exit code; -1 killed or not started
    bool overTime = false, overMemory = false;
    long peakKb = 0;
    double seconds = 0, cpuSeconds = 0;
    std::string err, out;
};

long RssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    long kb = 0;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) kb += std::stol(line.substr(6));
    return kb;
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs host with the arguments under the limits. An address-space limit
// cannot be set under the address sanitizer (its shadow reserves terabytes),
// so there the parent watches the child's resident size as well.
Outcome RunLimited(const fs::path& dir, std::vector<std::string> args, long fileSizeBytes = 0,
                   int seconds = kSeconds) {
    args.insert(args.begin(), (plat::ExecutableFolder() / "host").string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path out = dir / "out.txt", err = dir / "err.txt";
    Outcome o;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return o;
    if (pid == 0) {
        const int fo = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fo, 1);
        ::dup2(fe, 2);
        if (!kSanitized) {
            const rlimit as{static_cast<rlim_t>(kMemoryBytes), static_cast<rlim_t>(kMemoryBytes)};
            ::setrlimit(RLIMIT_AS, &as);
        }
        const rlimit cpu{static_cast<rlim_t>(seconds + 2), static_cast<rlim_t>(seconds + 2)};
        ::setrlimit(RLIMIT_CPU, &cpu);
        // A full disk: writes past the size fail (EFBIG) instead of killing.
        if (fileSizeBytes > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit fsize{static_cast<rlim_t>(fileSizeBytes), static_cast<rlim_t>(fileSizeBytes)};
            ::setrlimit(RLIMIT_FSIZE, &fsize);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage use{};
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &use);
        if (done == pid) break;
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const long kb = RssKb(pid);
        if (kb > o.peakKb) o.peakKb = kb;
        if (s > seconds) o.overTime = true;
        if (kb * 1024 > kMemoryBytes) o.overMemory = true;
        if (o.overTime || o.overMemory) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &use);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    o.peakKb = std::max(o.peakKb, static_cast<long>(use.ru_maxrss));
    o.cpuSeconds = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                   static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    if (o.peakKb * 1024 > kMemoryBytes) o.overMemory = true;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = Slurp(out);
    o.err = Slurp(err);
    return o;
}

// DXF pieces.
std::string Pairs(const std::vector<std::pair<int, std::string>>& pairs) {
    std::string s;
    for (const auto& [code, value] : pairs) s += std::to_string(code) + "\n" + value + "\n";
    return s;
}
std::string DxfLine(double x) {
    return Pairs({{0, "LINE"}, {8, "0"}, {10, std::to_string(x)}, {20, "0"}, {11, std::to_string(x + 1)}, {21, "1"}});
}
std::string DxfInsert(const std::string& name, double x, int columns = 1, int rows = 1) {
    std::string s = Pairs({{0, "INSERT"}, {8, "0"}, {2, name}, {10, std::to_string(x)}, {20, "0"}});
    if (columns > 1 || rows > 1)
        s += Pairs({{70, std::to_string(columns)}, {71, std::to_string(rows)}, {44, "1"}, {45, "1"}});
    return s;
}
std::string DxfBlock(const std::string& name, const std::string& body) {
    return Pairs({{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, name}}) + body +
           Pairs({{0, "ENDBLK"}});
}
std::string Dxf(const std::string& blocks, const std::string& entities) {
    return Pairs({{0, "SECTION"}, {2, "BLOCKS"}}) + blocks + Pairs({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}}) +
           entities + Pairs({{0, "ENDSEC"}, {0, "EOF"}});
}

// Block F0 inserts F1 `fan` times, and so on for `levels`; the last holds
// one line: fan^levels lines.
std::string DxfFanout(int fan, int levels) {
    std::string blocks;
    for (int l = 0; l < levels; ++l) {
        std::string body;
        for (int k = 0; k < fan; ++k) body += DxfInsert("F" + std::to_string(l + 1), k * 10.0);
        blocks += DxfBlock("F" + std::to_string(l), body);
    }
    blocks += DxfBlock("F" + std::to_string(levels), DxfLine(0));
    return Dxf(blocks, DxfInsert("F0", 0));
}
// B0 inserts B1 inserts ... B(n-1), each with a line of its own.
std::string DxfChain(int n) {
    std::string blocks;
    for (int i = 0; i < n; ++i)
        blocks += DxfBlock("B" + std::to_string(i), DxfLine(i) + (i + 1 < n ? DxfInsert("B" + std::to_string(i + 1), 0) : ""));
    return Dxf(blocks, DxfInsert("B0", 0));
}
std::string DxfManyBlocks(int n) {
    std::string blocks, entities;
    for (int i = 0; i < n; ++i) blocks += DxfBlock("S" + std::to_string(i), DxfLine(i));
    return Dxf(blocks, DxfLine(-5));
}
std::string DxfHugeArray(int columns, int rows) { return Dxf(DxfBlock("A", DxfLine(0)), DxfInsert("A", 0, columns, rows)); }
std::string DxfLongNames() {
    const std::string a(255, 'a'), b = std::string(254, 'a') + "b";
    return Dxf(DxfBlock(a, DxfLine(0)) + DxfBlock(b, DxfLine(5) + DxfInsert(a, 0)), DxfInsert(b, 0) + DxfInsert(a, 3));
}

// IGES: fixed 80-column lines.
struct Iges {
    std::vector<std::string> d, p;
    std::string Field(const std::string& s, int width = 8) const { return std::string(width - s.size(), ' ') + s; }
    // An entity with its parameter text; returns its directory pointer.
    int Add(int type, const std::string& params, int form = 0) {
        const int de = static_cast<int>(d.size()) + 1;
        const int first = static_cast<int>(p.size()) + 1;
        std::string text = params;
        int lines = 0;
        for (std::size_t at = 0; at < text.size() || lines == 0; at += 64, ++lines) {
            std::string chunk = text.substr(at, 64);
            chunk.resize(64, ' ');
            p.push_back(chunk + Field(std::to_string(de)) + "P" + Field(std::to_string(p.size() + 1), 7));
        }
        const std::string status = type == 308 ? "00000200" : "00000000";
        d.push_back(Field(std::to_string(type)) + Field(std::to_string(first)) + Field("0") + Field("0") + Field("0") +
                    Field("0") + Field("0") + Field("0") + status + "D" + Field(std::to_string(de), 7));
        d.push_back(Field(std::to_string(type)) + Field("0") + Field("0") + Field(std::to_string(lines)) +
                    Field(std::to_string(form)) + Field("") + Field("") + Field("") + Field("0") + "D" +
                    Field(std::to_string(de + 1), 7));
        return de;
    }
    std::string Text() const {
        std::string s;
        auto line = [&](const std::string& body, char section, int n) {
            std::string l = body;
            l.resize(72, ' ');
            s += l + section + Field(std::to_string(n), 7) + "\n";
        };
        line("bomb", 'S', 1);
        line("1H,,1H;,4Hbomb,4Hbomb,4Hbomb,4Hbomb,32,38,6,308,15,4Hbomb,1.,2,2HMM,1,1.,", 'G', 1);
        line("15H20240101.000000,0.001,1000.,4Hbomb,4Hbomb,11,0,15H20240101.000000;", 'G', 2);
        for (std::size_t i = 0; i < d.size(); ++i) s += d[i] + "\n";
        for (const std::string& l : p) s += l + "\n";
        line("S      1G      2D" + Field(std::to_string(d.size()), 7) + "P" + Field(std::to_string(p.size()), 7), 'T', 1);
        return s;
    }
};

// A 308 tree `fan` wide over `levels`, the last holding one line; the top
// placed by one 408.
std::string IgesFanout(int fan, int levels) {
    Iges g;
    int below = g.Add(110, "110,0.,0.,0.,1.,1.,0.;");
    below = g.Add(308, "308,0,2HL" + std::to_string(levels) + ",1," + std::to_string(below) + ";");
    for (int l = levels - 1; l >= 0; --l) {
        std::string members;
        for (int k = 0; k < fan; ++k) members += "," + std::to_string(g.Add(408, "408," + std::to_string(below) + "," + std::to_string(k * 10) + ".,0.,0.,1.;"));
        below = g.Add(308, "308,0,2HL" + std::to_string(l) + "," + std::to_string(fan) + members + ";");
    }
    g.Add(408, "408," + std::to_string(below) + ",0.,0.,0.,1.;");
    return g.Text();
}

// A 412 array of columns x rows of a subfigure of one line, beside a line.
std::string IgesArray(int columns, int rows) {
    Iges g;
    g.Add(110, "110,5.,5.,0.,6.,6.,0.;");
    const int line = g.Add(110, "110,0.,0.,0.,1.,1.,0.;");
    const int figure = g.Add(308, "308,0,1HA,1," + std::to_string(line) + ";");
    g.Add(412, "412," + std::to_string(figure) + ",1.,0.,0.,0.," + std::to_string(columns) + "," + std::to_string(rows) +
                   ",2.,2.,0.;");
    return g.Text();
}

struct Case {
    const char* name;
    const char* file;
    std::string (*make)();
};

class ReaderBombTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "reader-bomb-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        ::setenv("KORVEN_ROOT", dir_.c_str(), 1);
        ::setenv("HOME", dir_.c_str(), 1);
        // The default part folder, where cadread --own writes.
        fs::create_directories(dir_ / "c" / "MORVALEN" / "PARTS");
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

}  // namespace

TEST_F(ReaderBombTest, EveryReaderEndsWithinItsLimits) {
    const std::vector<Case> cases = {
        {"dxf fan-out 10^9", "fanout.dxf", [] { return DxfFanout(10, 9); }},
        {"dxf fan-out 4^12", "fanout4.dxf", [] { return DxfFanout(4, 12); }},
        {"dxf chain of 20000", "chain.dxf", [] { return DxfChain(20000); }},
        {"dxf 20000 one-line blocks", "blocks.dxf", [] { return DxfManyBlocks(20000); }},
        {"dxf array 32767^2", "array.dxf", [] { return DxfHugeArray(32767, 32767); }},
        // Just inside the older bound of 10^7 elements, which took 2.2 GB.
        {"dxf array 3160^2", "array3160.dxf", [] { return DxfHugeArray(3160, 3160); }},
        {"dxf names of 255 bytes", "names.dxf", [] { return DxfLongNames(); }},
        {"iges fan-out 10^9", "fanout.igs", [] { return IgesFanout(10, 9); }},
    };
    struct Reader {
        const char* name;
        std::vector<std::string> head;  // arguments before the input
        bool output;                    // an output file follows the input
    };
    const std::vector<Reader> readers = {
        {"import-drawing", {"import-drawing"}, true},
        {"cadread", {"cadread"}, true},
        {"cadread --own", {"cadread", "--own"}, false},
    };
    std::string table;
    for (const Case& c : cases) {
        const fs::path input = dir_ / c.file;
        {
            std::ofstream(input, std::ios::binary) << c.make();
        }
        const bool iges = input.extension() == ".igs", cadl = input.extension() == ".cdl";
        for (const Reader& r : readers) {
            std::vector<std::string> args = r.head;
            if (std::string(r.name) == "import-drawing" && (iges || cadl)) {
                args.push_back("--type");
                args.push_back(iges ? "iges" : "cadl");
            }
            args.push_back(input.string());
            const fs::path output = dir_ / (std::string(r.name) == "import-drawing" ? "o.imp" : "o.prt");
            if (r.output) args.push_back(output.string());
            const Outcome o = RunLimited(dir_, args);
            char line[200];
            std::snprintf(line, sizeof line, "%-28s %-15s exit %3d %6.2f s %8ld KB\n", c.name, r.name, o.status, o.seconds,
                          o.peakKb);
            table += line;
            SCOPED_TRACE(std::string(c.name) + " / " + r.name + "\n" + o.err);
            EXPECT_FALSE(o.overTime) << "ran past " << kSeconds << " s";
            EXPECT_FALSE(o.overMemory) << "took " << o.peakKb << " KB";
            ASSERT_GE(o.status, 0) << "killed";
            if (o.status != 0) {
                EXPECT_TRUE(o.status == 1 || o.status == 2) << o.status;
                EXPECT_FALSE(o.err.empty() && o.out.find("error") == std::string::npos) << "a refusal without a word";
            }
        }
    }
    std::printf("%s", table.c_str());
}

// The refusals of the fan-out trees name the block and the budget.
TEST_F(ReaderBombTest, FanOutRefusalsNameTheBlockAndTheBudget) {
    const fs::path dxf = dir_ / "fanout.dxf", igs = dir_ / "fanout.igs";
    std::ofstream(dxf, std::ios::binary) << DxfFanout(10, 9);
    std::ofstream(igs, std::ios::binary) << IgesFanout(10, 9);
    const Outcome imp = RunLimited(dir_, {"import-drawing", dxf.string(), (dir_ / "o.imp").string()});
    EXPECT_NE(imp.status, 0);
    EXPECT_NE(imp.err.find("block \"F"), std::string::npos) << imp.err;
    EXPECT_NE(imp.err.find("10000000"), std::string::npos) << imp.err;
    EXPECT_FALSE(fs::exists(dir_ / "o.imp"));
    const Outcome cad = RunLimited(dir_, {"cadread", dxf.string(), (dir_ / "o.prt").string()});
    EXPECT_EQ(cad.status, 1);
    EXPECT_NE((cad.err + cad.out).find("block \"F"), std::string::npos) << cad.err << cad.out;
    EXPECT_NE((cad.err + cad.out).find("3000000"), std::string::npos) << cad.err << cad.out;
    // CadReader's own readers weigh the whole tree before expanding it.
    const Outcome own = RunLimited(dir_, {"cadread", "--own", dxf.string()});
    EXPECT_EQ(own.status, 1);
    EXPECT_NE(own.err.find("block \"F"), std::string::npos) << own.err;
    EXPECT_NE(own.err.find("2000000"), std::string::npos) << own.err;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"cadread", igs.string(), (dir_ / "o.prt").string()},
          std::vector<std::string>{"cadread", "--own", igs.string()}}) {
        const Outcome o = RunLimited(dir_, args);
        EXPECT_EQ(o.status, 1) << args[1];
        EXPECT_NE(o.err.find("subfigure \"L"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("20000000"), std::string::npos) << o.err;
    }
    const Outcome iges = RunLimited(dir_, {"import-drawing", "--type", "iges", igs.string(), (dir_ / "o.imp").string()});
    EXPECT_NE(iges.status, 0);
    EXPECT_NE(iges.err.find("subfigure \"L"), std::string::npos) << iges.err;
    EXPECT_NE(iges.err.find("20000000 records"), std::string::npos) << iges.err;
    EXPECT_FALSE(fs::exists(dir_ / "o.imp"));
    // The tree is weighed before any of it is converted: the refusal costs
    // a small part of what converting up to the budget did (5-9 CPU s).
    EXPECT_LT(iges.cpuSeconds, 2.5) << "refused only after converting";
    // A tree well inside the budget is still read whole: 1000 lines under
    // the top, each inner instance and the line itself (neither marked as
    // owned) drawn again.
    const fs::path small = dir_ / "fanout3.igs";
    std::ofstream(small, std::ios::binary) << IgesFanout(10, 3);
    const Outcome read = RunLimited(dir_, {"import-drawing", "--type", "iges", small.string(), (dir_ / "o.imp").string()});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_NE(read.out.find("lines: 2111\n"), std::string::npos) << read.out;
}

// Each reader refuses a file past its format's bar before reading it (a
// sparse file made here, just past the bar), naming the bar; a file of 1 GB
// took 2-2.7 GB as it was read.
TEST_F(ReaderBombTest, FilesPastTheirFormatsBarAreRefusedBeforeReading) {
    const struct {
        const char* file;
        std::uint64_t bytes;
        std::vector<std::string> head;
        bool output;
        const char* most;
    } cases[] = {
        {"big.dxf", (std::uint64_t{512} << 20) + 1, {"import-drawing"}, true, "the most is 512 MB"},
        {"big.igs", std::uint64_t{1} << 30, {"import-drawing", "--type", "iges"}, true, "the most is 512 MB"},
        {"big.cdl", (std::uint64_t{64} << 20) + 1, {"import-drawing", "--type", "cadl"}, true, "the most is 64 MB"},
        {"big.dxf", (std::uint64_t{512} << 20) + 1, {"cadread"}, true, "the most is 512 MB"},
        {"big.dxf", (std::uint64_t{512} << 20) + 1, {"cadread", "--own"}, false, "the most is 512 MB"},
        {"big.igs", std::uint64_t{1} << 30, {"cadread"}, true, "the most is 512 MB"},
        {"big.prt", (std::uint64_t{64} << 20) + 1, {"cadwrite"}, true, "the most is 64 MB"},
    };
    for (const auto& c : cases) {
        const fs::path input = dir_ / c.file;
        fs::remove(input);
        std::ofstream(input, std::ios::binary) << "0\nSECTION\n";
        fs::resize_file(input, c.bytes);
        std::vector<std::string> args = c.head;
        args.push_back(input.string());
        if (c.output) args.push_back((dir_ / (std::string("o") + (c.head[0] == "cadwrite" ? ".dxf" : c.head[0] == "cadread" ? ".prt" : ".imp"))).string());
        const Outcome o = RunLimited(dir_, args);
        SCOPED_TRACE(c.head[0] + " " + c.file + "\n" + o.err + o.out);
        EXPECT_FALSE(o.overTime);
        EXPECT_FALSE(o.overMemory) << o.peakKb << " KB";
        EXPECT_EQ(o.status, 1);
        EXPECT_NE((o.err + o.out).find("file too large"), std::string::npos);
        EXPECT_NE((o.err + o.out).find(c.most), std::string::npos);
        EXPECT_FALSE(fs::exists(dir_ / "o.imp") || fs::exists(dir_ / "o.prt") || fs::exists(dir_ / "o.dxf"));
        fs::remove(input);
    }
}

namespace {

fs::path Samples() {
    const char* top = std::getenv("SUITE_SOURCE_DIR");
    return fs::path(top != nullptr ? top : ".") / "samples";
}

// The writers of the suite's outputs, each with the arguments before its
// output name.
struct Writer {
    const char* name;
    std::vector<std::string> head;
    std::vector<std::string> tail;  // arguments after the output
    const char* extension;
};

std::vector<Writer> Writers() {
    const fs::path s = Samples();
    return {
        {"report-print", {"report-print", (s / "reports" / "shop-report.rep").string()}, {}, ".pdf"},
        {"draw", {"draw", (s / "parts" / "angle_bracket.mdl").string()}, {}, ".png"},
        {"turret-layout", {"turret-layout", "round", "50", "10", "20", "--png"}, {}, ".png"},
        {"import-drawing", {"import-drawing", (s / "drawings" / "bracket.dxf").string()}, {}, ".imp"},
    };
}

Outcome Write(const fs::path& dir, const Writer& w, const std::string& output, long fileSizeBytes = 0) {
    std::vector<std::string> args = w.head;
    args.push_back(output);
    args.insert(args.end(), w.tail.begin(), w.tail.end());
    // Writers are no bombs: a drawing program under the sanitizers takes
    // several seconds, so the time bound here only catches a hang.
    return RunLimited(dir, args, fileSizeBytes, 120);
}

std::string Bytes(const fs::path& p) { return Slurp(p); }

}  // namespace

// On a full disk (a file size limit here) every writer says it failed,
// exits non-zero and keeps the good file it would have replaced.
TEST_F(ReaderBombTest, FullDiskKeepsTheOlderOutputAndSaysSo) {
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        const fs::path out = dir_ / (std::string("good") + w.extension);
        const Outcome first = Write(dir_, w, out.string());
        ASSERT_EQ(first.status, 0) << first.err;
        const std::string good = Bytes(out);
        ASSERT_GT(good.size(), 200u);
        const Outcome full = Write(dir_, w, out.string(), 100);
        EXPECT_NE(full.status, 0) << full.out;
        EXPECT_FALSE(full.err.empty()) << "a failure without a word";
        EXPECT_EQ(Bytes(out), good) << "the older output was replaced";
        for (const auto& e : fs::directory_iterator(dir_))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "a temporary was left: " << e.path();
    }
}

// A FIFO or a device named as the output is written into, never replaced by
// a regular file; a FIFO nobody reads is refused, not waited on for ever.
TEST_F(ReaderBombTest, DeviceAndFifoOutputsAreNeverReplaced) {
    const fs::path nodes = dir_ / "nodes";
    fs::create_directories(nodes);
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        const fs::path fifo = nodes / (std::string("fifo-") + w.name + w.extension);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const Outcome o = Write(dir_, w, fifo.string());
        EXPECT_FALSE(o.overTime);
        EXPECT_TRUE(fs::is_fifo(fifo)) << "the FIFO was replaced";
        if (::geteuid() == 0) {
            const fs::path dev = nodes / (std::string("null-") + w.name + w.extension);
            ASSERT_EQ(::mknod(dev.c_str(), S_IFCHR | 0600, ::makedev(1, 3)), 0);
            const Outcome d = Write(dir_, w, dev.string());
            EXPECT_EQ(d.status, 0) << d.err;
            EXPECT_TRUE(fs::is_character_file(dev)) << "the device was replaced";
        }
    }
}

// Names of up to 255 bytes are legal and written; a name ending in '/' is a
// folder's and is refused, leaving neither a file nor a folder behind.
TEST_F(ReaderBombTest, LongNamesAreWrittenAndFolderNamesRefused) {
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        for (const std::size_t length : {244u, 250u, 255u}) {
            std::string name(length - std::strlen(w.extension), 'N');
            name += w.extension;
            const Outcome o = Write(dir_, w, (dir_ / name).string());
            EXPECT_EQ(o.status, 0) << length << " bytes: " << o.err;
            EXPECT_TRUE(fs::is_regular_file(dir_ / name)) << length << " bytes";
            fs::remove(dir_ / name);
        }
        const std::string folderName = std::string("o") + w.extension;
        const Outcome o = Write(dir_, w, (dir_ / folderName).string() + "/");
        EXPECT_NE(o.status, 0);
        EXPECT_FALSE(o.err.empty());
        EXPECT_FALSE(fs::exists(dir_ / folderName)) << "wrote " << folderName << " anyway";
    }
}

// A part written into a FIFO is not opened again to be listed (that waited
// for ever for a writer). The FIFO's reader is there before the writer
// starts: a FIFO nobody reads is refused at once, which a reader thread
// still on its way to the open would make the test's own race.
TEST_F(ReaderBombTest, PartWrittenIntoAFifoIsNotReadBack) {
    const fs::path fifo = dir_ / "part.prt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int in = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(in, 0);
    std::atomic<bool> written{false};
    std::thread reader([&] {
        // Drained while the writer runs, so a part larger than the pipe
        // does not stall it; done once the writer has ended and nothing is
        // left (no writer, or none yet, reads as an empty pipe).
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n > 0) continue;
            if (written.load()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const Outcome o = RunLimited(dir_, {"cadread", (Samples() / "drawings" / "bracket.dxf").string(), fifo.string()});
    written = true;
    reader.join();
    ::close(in);
    EXPECT_FALSE(o.overTime) << "waited on its own output";
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// Every reader of an outside file checks its bar before reading: a sparse
// 1 GB input is refused at once, in bounded memory, with the bar named.
TEST_F(ReaderBombTest, HugeInputsOfEveryCommandAreRefusedBeforeReading) {
    const fs::path s = Samples();
    const fs::path big = dir_ / "big";
    const auto sparse = [&](const std::string& name, const fs::path& start = {}) {
        const fs::path p = dir_ / name;
        if (!start.empty()) fs::copy_file(start, p, fs::copy_options::overwrite_existing);
        else std::ofstream(p, std::ios::binary) << "";
        fs::resize_file(p, fs::file_size(p) + (std::uint64_t{1} << 30));
        return p.string();
    };
    const std::string txt = sparse("z.txt"), xml = sparse("z.xml"), imp = sparse("z.imp"), tsl = sparse("z.tsl");
    const std::string mdl = sparse("a.mdl", s / "parts" / "angle_bracket.mdl");
    fs::create_directories(dir_ / "work");
    const std::vector<std::vector<std::string>> commands = {
        {"polyexpand", txt},
        {"punchgen-spo", txt, (dir_ / "o.spo").string(), "SMETR"},
        {"unloader-pick", (s / "tooling" / "unloader.rec").string(), "121", txt},
        {"tessala", tsl, (plat::ExecutableFolder() / "tessala").string() + "/", (dir_ / "work").string()},
        {"runtime-estimate", xml, (s / "runtime" / "bracket.nc").string(), (s / "runtime" / "px100.ini").string()},
        {"wireframe-info", imp},
        {"export-drawing", imp, (dir_ / "o.dxf").string()},
        {"tool-inventories", xml, (dir_ / "inv").string()},
        {"report-dump", (s / "reports" / "shop-report.rep").string(), "--catalog", xml},
        {"draw", mdl, (dir_ / "o.png").string()},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const Outcome o = RunLimited(dir_, args);
        EXPECT_FALSE(o.overTime);
        EXPECT_FALSE(o.overMemory) << o.peakKb << " KB";
        EXPECT_NE(o.status, 0);
        EXPECT_NE((o.err + o.out).find("file too large"), std::string::npos) << o.err << o.out;
        EXPECT_FALSE(fs::exists(dir_ / "o.png") || fs::exists(dir_ / "o.dxf") || fs::exists(dir_ / "o.spo"));
    }
}

// A text part of thousands of flanges, each the parent of the next, is
// refused at once, as the format's other readers refuse it (the flat's
// boundary walk grew with the square of the flanges: 30 s for 8000).
TEST_F(ReaderBombTest, FlangeChainPastTheFormatsBoundIsRefusedAtOnce) {
    std::string part = "Part { 1\n  2.0\n  0 0 0  0 0 1  1 0 0\n";
    const std::string loop40 =
        "    MultiLoop2d {\n      Loop2d { 0 0\n        Line2d { 0 0 40 0 }\n        Line2d { 40 0 0 60 }\n"
        "        Line2d { 40 60 -40 0 }\n        Line2d { 0 60 0 -60 }\n      }\n    }\n  }\n";
    part += "  Flange { 1 0\n    0 0 0 1\n    0 0 0 1\n    0\n    Bend { 0 0 0 0 0.44 }\n" + loop40;
    for (int i = 2; i < 8002; ++i) {
        part += "  Flange { " + std::to_string(i) + " " + std::to_string(i - 1) +
                "\n    0 0 0 -1\n    40 0 0 -1\n    1\n    Bend { 1.5707963267948966 0 3 1 0.44 }\n" + loop40;
    }
    part += "}\n";
    const fs::path chain = dir_ / "chain8000.3d";
    std::ofstream(chain, std::ios::binary) << part;
    const Outcome o = RunLimited(dir_, {"flat-part", chain.string(), (dir_ / "o.prt").string()});
    EXPECT_FALSE(o.overTime);
    EXPECT_LT(o.cpuSeconds, 2.0);
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("flanges"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir_ / "o.prt"));
}

// What a damaged job file holds is quoted escaped: its bytes cannot drive the
// terminal that shows the message.
TEST_F(ReaderBombTest, DamagedJobFileIsQuotedEscaped) {
    const fs::path tsl = dir_ / "bad.tsl";
    std::ofstream(tsl, std::ios::binary) << "Two parts\n10.4 1\n10.9 1\n7 2 A.prt 0 0 0 1 -999 0\n7 \x1b[31m 2\n";
    const Outcome o = RunLimited(dir_, {"packwise", tsl.string()});
    EXPECT_NE(o.status, 0);
    EXPECT_EQ((o.err + o.out).find('\x1b'), std::string::npos) << "a raw escape byte reached the terminal";
    EXPECT_NE(o.err.find("\\x1b[31m"), std::string::npos) << o.err;
}

// Content a reader leaves out is said, naming the block and the bound; the
// rest of the drawing is still read.
TEST_F(ReaderBombTest, ContentLeftOutIsSaid) {
    const struct {
        const char* what;
        const char* file;
        std::string (*make)();
        std::vector<std::string> head;
        const char* output;
        std::vector<const char*> said;  // in what the reader writes
    } cases[] = {
        {"import-drawing, a chain of 40 blocks", "chain40.dxf", [] { return DxfChain(40); }, {"import-drawing"}, "o.imp",
         {"block \"B32\"", "deeper than 32"}},
        // Both CadReader roads, one INSERT of a 2000 x 2000 array: read
        // whole or refused, naming the block and the bound (the own readers
        // cut it at 2.04 million copies).
        {"cadread --own, a 2000^2 array", "array2000.dxf", [] { return DxfHugeArray(2000, 2000); }, {"cadread", "--own"},
         nullptr, {"block \"A\"", "2000000"}},
        {"cadread, a 2000^2 array", "array2000.dxf", [] { return DxfHugeArray(2000, 2000); }, {"cadread"}, "o.prt",
         {"block \"A\"", "3000000"}},
        {"cadread, an IGES array of 3000^2", "array.igs", [] { return IgesArray(3000, 3000); }, {"cadread"}, "o.prt",
         {"3000 x 3000", "1000000 copies"}},
    };
    for (const auto& c : cases) {
        const fs::path input = dir_ / c.file;
        std::ofstream(input, std::ios::binary) << c.make();
        std::vector<std::string> args = c.head;
        args.push_back(input.string());
        if (c.output) args.push_back((dir_ / c.output).string());
        const Outcome o = RunLimited(dir_, args);
        SCOPED_TRACE(std::string(c.what) + "\n" + o.err + o.out);
        EXPECT_FALSE(o.overTime);
        EXPECT_FALSE(o.overMemory) << o.peakKb << " KB";
        for (const char* text : c.said) EXPECT_NE((o.err + o.out).find(text), std::string::npos) << text;
        if (o.status == 0 && c.output) { EXPECT_TRUE(fs::exists(dir_ / c.output)); }
        if (o.status != 0) { EXPECT_TRUE(o.status == 1 || o.status == 2) << o.status; }
    }
    // The chain's 32 upper lines are written.
    const Outcome o = RunLimited(dir_, {"import-drawing", (dir_ / "chain40.dxf").string(), (dir_ / "o.imp").string()});
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("lines: 32\n"), std::string::npos) << o.out;
}
