// Path mapping onto the root folder and the path helpers.
#include "platform/core/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/core/RuntimeDir.h"

#include "platform/core/tests/TempRoot.h"

namespace plat {
namespace {

namespace fs = std::filesystem;
using PathsTest = test::TempRoot;

TEST_F(PathsTest, WindowsPathsMapUnderTheRoot) {
    struct Case {
        const char* in;
        const char* under;  // relative to the root
    };
    const Case cases[] = {
        {"c:\\debug.txt", "c/debug.txt"},
        {"C:\\KORVEN3D\\MORVALEN\\", "c/KORVEN3D/MORVALEN"},
        {"\\korven3d\\morvalen\\font.txt", "c/korven3d/morvalen/font.txt"},
        {"d:/data/part.prt", "d/data/part.prt"},
        {"c:x\\y.dat", "c/x/y.dat"},
        {"c:\\a\\.\\b\\..\\c.txt", "c/a/c.txt"},
        // ".." stops at the top of the drive: no escape from the root.
        {"c:\\..\\..\\etc\\passwd", "c/etc/passwd"},
    };
    for (const Case& c : cases) EXPECT_EQ(MapPath(c.in), Root() / c.under) << c.in;
}

TEST_F(PathsTest, PosixAndRelativePathsPassThrough) {
    EXPECT_EQ(MapPath("/usr/share/x.txt"), fs::path("/usr/share/x.txt"));
    EXPECT_EQ(MapPath("sub\\file.txt"), fs::path("sub/file.txt"));
    EXPECT_EQ(MapPath("debug.txt"), fs::path("debug.txt"));
    EXPECT_EQ(MapPath(""), fs::path());
}

TEST_F(PathsTest, ExistingFilesAreFoundWithoutRegardToCase) {
    WriteText(Root() / "c" / "X" / "y.dat", "1");
    WriteText(Root() / "c" / "parts" / "VIRTUAL.DIR", "2");
    EXPECT_EQ(MapPath("C:/x/Y.DAT"), Root() / "c" / "X" / "y.dat");
    EXPECT_EQ(MapPath("c:\\PARTS\\virtual.dir"), Root() / "c" / "parts" / "VIRTUAL.DIR");
    // A missing tail keeps the caller's spelling after the part that exists.
    EXPECT_EQ(MapPath("c:\\x\\New\\File.txt"), Root() / "c" / "X" / "New" / "File.txt");
}

TEST_F(PathsTest, LinuxPathsOutsideTheRootAreTakenAsSpelt) {
    // Two files whose names differ in case are two files on Linux: a name the
    // user typed never resolves to the other one (an export to CASE.dxf
    // overwrote case.dxf).
    char pattern[] = "/tmp/paths-case-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path outside = pattern;
    WriteText(outside / "case.dxf", "old");
    EXPECT_EQ(MapPath((outside / "CASE.dxf").string()), outside / "CASE.dxf");
    EXPECT_EQ(MapPath((outside / "case.dxf").string()), outside / "case.dxf");
    // Inside the root, where the Windows drives live, names are found
    // whatever their case, as Windows finds them.
    WriteText(Root() / "c" / "Jobs" / "JOB.INI", "1");
    EXPECT_EQ(MapPath((Root() / "c" / "jobs" / "job.ini").string()), Root() / "c" / "Jobs" / "JOB.INI");
    fs::remove_all(outside);
}

TEST_F(PathsTest, ALinuxNameEndingInASeparatorNamesAFolder) {
    EXPECT_FALSE(MapPath("out/o.png/").has_filename());
    EXPECT_FALSE(MapPath("/tmp/o.pdf/").has_filename());
    EXPECT_EQ(MapPath("/tmp/dir/"), fs::path("/tmp/dir/"));
    // A stored Windows folder setting still maps to its folder.
    EXPECT_EQ(MapPath("C:\\JOBS\\"), Root() / "c" / "JOBS");
    // Such a name is refused, and no folder is made for it.
    const fs::path asked = Root() / "o.pdf";
    std::string error;
    EXPECT_FALSE(EnsureParentFolder(MapPath(asked.string() + "/"), &error));
    EXPECT_NE(error.find("folder"), std::string::npos);
    EXPECT_FALSE(fs::exists(asked));
}

TEST_F(PathsTest, DriveFolderInUpperCaseIsFound) {
    WriteText(Root() / "C" / "a.txt", "1");
    EXPECT_EQ(MapPath("c:\\A.TXT"), Root() / "C" / "a.txt");
}

TEST_F(PathsTest, RootFolderFollowsTheEnvironment) {
    EXPECT_EQ(RootFolder(), Root());
    ::unsetenv("KORVEN_ROOT");
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
    EXPECT_EQ(RootFolder(), fs::path("/tmp/xdg-data/korven"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(RootFolder().filename(), "korven");
    EXPECT_EQ(RootFolder().parent_path().filename(), "share");
    ::setenv("KORVEN_ROOT", Root().c_str(), 1);
}

TEST_F(PathsTest, EnsureFolderCreatesOnDemandOnly) {
    const fs::path p = MapPath("c:\\new\\deep\\file.txt");
    EXPECT_FALSE(fs::exists(p.parent_path()));
    std::string error;
    ASSERT_TRUE(EnsureParentFolder(p, &error)) << error;
    EXPECT_TRUE(fs::is_directory(Root() / "c" / "new" / "deep"));
    WriteText(Root() / "plain", "x");
    EXPECT_FALSE(EnsureFolder(Root() / "plain" / "sub", &error));
    EXPECT_NE(error.find("plain"), std::string::npos);
}

TEST(PathNames, PlainFileNamesAndJoinInside) {
    for (const char* ok : {"a.txt", "VIRTUAL.DIR", "..x", "a b"}) EXPECT_TRUE(IsPlainFileName(ok)) << ok;
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:x", "../x"}) EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    // Control bytes from inside a file became file names.
    for (const char* bad : {"a\x1b[31mX\nb", "tab\tname", "bell\a", "del\x7f"})
        EXPECT_FALSE(IsPlainFileName(bad)) << Printable(bad);
    EXPECT_TRUE(IsPlainFileName("Zahnrad-Gr\xc3\xb6\xc3\x9f" "e"));  // UTF-8 stays a name
    EXPECT_EQ(Printable("a\x1b[31mX\nb"), "a\\x1b[31mX\\x0ab");
    EXPECT_EQ(Printable("plain \xc3\xa4"), "plain \xc3\xa4");
    EXPECT_EQ(JoinInside("/srv/data", "part.prt"), fs::path("/srv/data/part.prt"));
    EXPECT_TRUE(JoinInside("/srv/data", "..\\..\\etc\\passwd").empty());
}

TEST(PathNames, SplitAndJoinLikeTheRuntime) {
    struct Case {
        const char* path;
        PathParts parts;
    };
    const Case cases[] = {
        {"c:\\korven3d\\morvalen\\font.txt", {"c:", "\\korven3d\\morvalen\\", "font", ".txt"}},
        {"part.prt", {"", "", "part", ".prt"}},
        {"dir/sub/name", {"", "dir/sub/", "name", ""}},
        {"a.b\\c", {"", "a.b\\", "c", ""}},
        {"c:file.tar.gz", {"c:", "", "file.tar", ".gz"}},
        {"\\folder\\", {"", "\\folder\\", "", ""}},
    };
    for (const Case& c : cases) {
        const PathParts p = SplitPath(c.path);
        EXPECT_EQ(p.drive, c.parts.drive) << c.path;
        EXPECT_EQ(p.dir, c.parts.dir) << c.path;
        EXPECT_EQ(p.fname, c.parts.fname) << c.path;
        EXPECT_EQ(p.ext, c.parts.ext) << c.path;
        EXPECT_EQ(JoinPath(p), c.path);  // split then join gives the path back
    }
    EXPECT_EQ(JoinPath("c", "\\tmp", "x", "dat"), "c:\\tmp\\x.dat");
    EXPECT_EQ(JoinPath("", "out/dir", "x", ".txt"), "out/dir/x.txt");
}

TEST(PathNames, ExecutableFolderHoldsThisTest) {
    EXPECT_TRUE(fs::exists(ExecutablePath()));
    EXPECT_EQ(ExecutablePath().parent_path(), ExecutableFolder());
}

// Qt warned "XDG_RUNTIME_DIR not set" on every start of a program.
TEST(RuntimeDir, APrivateFolderStandsInWhenTheSessionGivesNone) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::filesystem::path before = RuntimeFolder();
    EnsureRuntimeDir();
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(set, nullptr);
    struct stat st {};
    ASSERT_EQ(::stat(set, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    // Locks stay where programs started without the variable look for them.
    EXPECT_EQ(RuntimeFolder(), before);
    if (old) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace plat
