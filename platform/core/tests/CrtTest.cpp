// C-locale numbers, Windows exponents, text-mode lines and the _xxx helpers.
#include "platform/core/Crt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

#include "platform/core/Process.h"
#include "platform/core/tests/TempRoot.h"

namespace plat {
namespace {

namespace fs = std::filesystem;
using CrtTest = test::TempRoot;

TEST(CrtNumbers, WindowsExponentsHaveThreeDigits) {
    EXPECT_EQ(FormatWinExp(1500.0), "1.500000e+003");
    EXPECT_EQ(FormatWinExp(-0.00025, 3), "-2.500e-004");
    EXPECT_EQ(FormatWinExp(1e200, 2, true), "1.00E+200");
    EXPECT_EQ(FormatWinExp(0.0, 1), "0.0e+000");
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"1.5e+03 2.0e-10", "1.5e+003 2.0e-010"},
        {"x=3e+05;", "x=3e+005;"},
        {"1.0e+100", "1.0e+100"},    // already three digits
        {"beta e+05 name", "beta e+05 name"},  // not after a mantissa
        {"1e+5", "1e+5"},
        {"12", "12"},
    };
    // A zero is added only where a mantissa comes before an exponent of exactly two digits, the
    // form printf writes here. "e+05" after a space and the single digit of "1e+5" are therefore
    // left alone.
    for (const auto& c : cases) EXPECT_EQ(WidenExponents(c.in), c.out) << c.in;
}

TEST(CrtNumbers, ParseAndFormatInTheCLocale) {
    double d = 0;
    std::size_t used = 0;
    ASSERT_TRUE(ParseDouble("  -12.5e1xyz", d, &used));
    EXPECT_EQ(d, -125.0);
    // The count includes the two leading spaces: 2 plus the 7 characters of "-12.5e1" is 9, and
    // parsing stops at the "x".
    EXPECT_EQ(used, 9u);
    EXPECT_FALSE(ParseDouble("abc", d));
    EXPECT_FALSE(ParseDouble("", d));
    long l = 0;
    ASSERT_TRUE(ParseLong("42 rest", l, &used));
    EXPECT_EQ(l, 42);
    EXPECT_EQ(used, 2u);
    // A value too large for long is a failure, not a clamped maximum as strtol would return.
    EXPECT_FALSE(ParseLong("99999999999999999999", l));
    // FormatC settles only the locale; the exponent keeps its two digits, and widening is left to
    // the other functions.
    EXPECT_EQ(FormatC("%.6f|%g|%d", 0.5, 1e-5, -3), "0.500000|1e-05|-3");
    int a = 0;
    double b = 0;
    EXPECT_EQ(SScanfC("7 2.25", "%d %lf", &a, &b), 2);
    EXPECT_EQ(b, 2.25);
}

TEST_F(CrtTest, ProcessLocaleDoesNotLeakIn) {
    // Needs a locale with a decimal comma: an installed one, else one built
    // into the temporary root with localedef.
    const char* set = nullptr;
    // setlocale returns null for a locale that is not installed, so the loop stops at the first
    // one that takes effect.
    for (const char* n : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if ((set = std::setlocale(LC_NUMERIC, n))) break;
    if (!set && !FindProgram("localedef").empty()) {
        const std::string out = (Root() / "de_DE.UTF-8").string();
        const int pid = StartProgram({"localedef", "-i", "de_DE", "-f", "UTF-8", out});
        if (pid > 0 && WaitProgram(pid) <= 1) {  // 1: built, with warnings
            ::setenv("LOCPATH", Root().c_str(), 1);
            set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        }
    }
    if (!set) GTEST_SKIP() << "no locale with a decimal comma available";
    ASSERT_EQ(FormatC("%.2f", 1.5).size(), 4u);
    char raw[16];
    // Plain snprintf is the control: if it printed a point, the checks after it would pass without
    // showing anything.
    std::snprintf(raw, sizeof raw, "%.2f", 1.5);
    EXPECT_STREQ(raw, "1,50");  // the process locale is really in effect
    EXPECT_EQ(FormatC("%.2f", 1.5), "1.50");
    EXPECT_EQ(FormatWinExp(1500.0, 1), "1.5e+003");
    double d = 0;
    EXPECT_TRUE(ParseDouble("2.75", d));
    EXPECT_EQ(d, 2.75);
    double e = 0;
    EXPECT_EQ(SScanfC("3.5", "%lf", &e), 1);
    EXPECT_EQ(e, 3.5);
    // Later tests in the same process would otherwise print and parse with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
}

TEST_F(CrtTest, TextModeLines) {
    const fs::path p = Root() / "c" / "lines.txt";
    // Mixes both line ends, an empty line and a last line without an end, so five lines are
    // expected.
    WriteText(p, "one\r\ntwo\nthree\r\n\r\nlast");
    std::FILE* f = FOpen("c:\\LINES.TXT", "rt");
    ASSERT_NE(f, nullptr);
    std::string line;
    std::vector<std::string> lines;
    while (ReadLine(f, line)) lines.push_back(line);
    std::fclose(f);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "", "last"}));

    f = FOpen("c:\\lines.txt", "r");
    char buf[64];
    ASSERT_NE(FGets(buf, sizeof buf, f), nullptr);
    EXPECT_STREQ(buf, "one\n");
    // A buffer that ends right after the CR still gives "\n", and the next
    // read starts on the next line.
    char four[5];
    ASSERT_NE(FGets(four, 5, f), nullptr);
    EXPECT_STREQ(four, "two\n");
    ASSERT_NE(FGets(four, 5, f), nullptr);
    // A full buffer returns the start of the line without a newline: 5 bytes hold "thre" and the
    // terminator, and the next call delivers the rest.
    EXPECT_STREQ(four, "thre");
    ASSERT_NE(FGets(four, 5, f), nullptr);
    EXPECT_STREQ(four, "e\n");
    std::fclose(f);

    LineReader r;
    ASSERT_TRUE(r.Open(p));
    while (r.Next(line)) {
    }
    // The Next call that fails at the end of the file does not add to the count.
    EXPECT_EQ(r.LineNumber(), 5);
    std::string error;
    EXPECT_FALSE(r.Open(Root() / "none.txt", &error));
    EXPECT_NE(error.find("none.txt"), std::string::npos);
}

TEST_F(CrtTest, RuntimeFileHelpersMapPaths) {
    WriteText(Root() / "c" / "dir" / "f.dat", "0123456789");
    EXPECT_EQ(win::_access("c:\\DIR\\F.DAT", 0), 0);
    // Mode 0 asks only whether the file exists; 6 asks for reading and writing.
    EXPECT_EQ(win::_access("c:\\dir\\f.dat", 6), 0);
    EXPECT_EQ(win::_access("c:\\dir\\missing", 0), -1);

    const int fd = ::open((Root() / "c" / "dir" / "f.dat").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(win::_chsize(fd, 4), 0);
    EXPECT_EQ(win::_chsize(fd, 6), 0);  // grows with zeros
    EXPECT_EQ(win::_chsize(fd, -1), -1);
    ::close(fd);
    // Cut to four bytes and then grown to six, so two zeros follow "0123". The explicit length
    // keeps them in the expected string.
    EXPECT_EQ(ReadText(Root() / "c" / "dir" / "f.dat"), std::string("0123\0\0", 6));

    // An array rather than a pointer to a literal, because _mktemp writes the new name over the
    // X's. The drive form of the path is kept.
    char templ[] = "c:\\dir\\tmpXXXXXX";
    ASSERT_NE(win::_mktemp(templ), nullptr);
    EXPECT_EQ(std::strncmp(templ, "c:\\dir\\tmp", 10), 0);
    EXPECT_EQ(std::strchr(templ, 'X'), nullptr);
    // _mktemp only picks a free name and creates nothing, unlike GetTempFileName in the next test.
    EXPECT_EQ(win::_access(templ, 0), -1);  // a name not yet taken
    char bad[] = "c:\\dir\\tmp";
    EXPECT_EQ(win::_mktemp(bad), nullptr);

    char cwd[4096];
    ASSERT_NE(win::_getcwd(cwd, sizeof cwd), nullptr);
    // Kept so that the test can leave the folder again; the working directory is shared by the
    // whole process.
    const std::string before = cwd;
    ASSERT_EQ(win::_chdir("c:\\Dir"), 0);
    char now[4096];
    ASSERT_NE(win::_getcwd(now, sizeof now), nullptr);
    // The system reports the working directory with links resolved, so the expected path must be
    // resolved too.
    EXPECT_EQ(fs::path(now), fs::canonical(Root() / "c" / "dir"));
    char tiny[2];
    EXPECT_EQ(win::_getcwd(tiny, sizeof tiny), nullptr);
    EXPECT_EQ(win::_chdir("c:\\nowhere"), -1);
    ASSERT_EQ(win::_chdir(before.c_str()), 0);
    EXPECT_EQ(win::_unlink("c:\\dir\\f.dat"), 0);
    EXPECT_EQ(win::_unlink("c:\\dir\\f.dat"), -1);
}

TEST_F(CrtTest, TemporaryFileNames) {
    ::setenv("TEMP", "c:\\temp", 1);
    std::filesystem::create_directories(Root() / "c" / "temp");
    char folder[300];
    const unsigned n = win::GetTempPath(sizeof folder, folder);
    EXPECT_EQ(std::string(folder), (Root() / "c" / "temp").string() + "/");
    EXPECT_EQ(n, std::strlen(folder));
    char tiny[4];
    // With too small a buffer the result is the size needed including the terminator, one more
    // than the length returned on success.
    EXPECT_EQ(win::GetTempPath(sizeof tiny, tiny), n + 1);  // the size it needs

    char a[300], b[300];
    // The number 0 asks the function to choose a unique one and create the file, so two calls with
    // equal arguments give different names.
    const unsigned ua = win::GetTempFileName(folder, "exporter.twu", 0, a);
    const unsigned ub = win::GetTempFileName(folder, "exporter.twu", 0, b);
    ASSERT_NE(ua, 0u);
    ASSERT_NE(ub, 0u);
    EXPECT_STRNE(a, b);
    EXPECT_TRUE(fs::exists(a));  // created, so no one else takes the name
    // Only the first three characters of the prefix are used: "exporter.twu" gives "exp".
    EXPECT_EQ(fs::path(a).filename().string().substr(0, 3), "exp");
    EXPECT_EQ(fs::path(a).extension(), ".TMP");
    // A number other than 0 is used as given and returned; it appears in the name in hexadecimal.
    EXPECT_EQ(win::GetTempFileName(folder, "x", 0x1234, a), 0x1234u);
    EXPECT_EQ(fs::path(a).filename(), "x1234.TMP");
    ::unsetenv("TEMP");
}

}  // namespace
}  // namespace plat
