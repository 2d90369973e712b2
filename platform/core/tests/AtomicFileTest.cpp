// Output files replaced only whole: failed, abandoned or crashed writes
// leave the previous file.
#include "platform/core/AtomicFile.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/core/CFile.h"
#include "platform/core/tests/TempRoot.h"

namespace plat {
namespace {

namespace fs = std::filesystem;
using AtomicFileTest = test::TempRoot;

int EntriesIn(const fs::path& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

TEST_F(AtomicFileTest, CommitReplacesTheFile) {
    const fs::path p = Root() / "out.txt";
    WriteText(p, "old");
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
    std::string error;
    ASSERT_TRUE(WriteFileAtomic(p, std::string_view("new contents"), &error)) << error;
    EXPECT_EQ(ReadText(p), "new contents");
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(EntriesIn(Root()), 1);  // no temporary left behind
}

TEST_F(AtomicFileTest, AbandonedWriteLeavesThePreviousFile) {
    const fs::path p = Root() / "out.txt";
    WriteText(p, "previous");
    {
        AtomicFile f(p);
        ASSERT_TRUE(f.Open());
        std::fprintf(f.Stream(), "half of the new");
        // going out of scope without Commit
    }
    EXPECT_EQ(ReadText(p), "previous");
    EXPECT_EQ(EntriesIn(Root()), 1);

    auto writer = [&] {
        AtomicFile f(p);
        f.Open();
        f.Write("partial");
        throw std::runtime_error("writer failed half-way");
    };
    EXPECT_THROW(writer(), std::runtime_error);
    EXPECT_EQ(ReadText(p), "previous");
}

TEST_F(AtomicFileTest, CrashedWriterLeavesThePreviousFile) {
    const fs::path p = Root() / "out.txt";
    WriteText(p, "previous");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFile f(p);
        f.Open();
        f.Write(std::string(100000, 'x'));
        std::fflush(f.Stream());
        ::_exit(0);  // dies before Commit, as a crash would
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(ReadText(p), "previous");
}

TEST_F(AtomicFileTest, UnwritableFolderIsReportedWithThePath) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomic(Root() / "missing" / "x.txt", std::string_view("x"), &error));
    EXPECT_NE(error.find("x.txt"), std::string::npos);
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(ReadFileBytes(Root() / "missing.bin", bytes, &error));
    EXPECT_NE(error.find("missing.bin"), std::string::npos);
}

TEST_F(AtomicFileTest, WritingThroughALinkReplacesItsTarget) {
    WriteText(Root() / "real.txt", "old");
    fs::create_symlink(Root() / "real.txt", Root() / "link.txt");
    ASSERT_TRUE(WriteFileAtomic(Root() / "link.txt", std::string_view("new")));
    EXPECT_TRUE(fs::is_symlink(Root() / "link.txt"));
    EXPECT_EQ(ReadText(Root() / "real.txt"), "new");
}

TEST_F(AtomicFileTest, CFileCreatedForWritingIsAtomicToo) {
    const fs::path p = Root() / "c" / "part.prt";
    WriteText(p, "previous");
    auto failingSave = [] {
        CFile f("c:\\PART.PRT", CFile::modeCreate | CFile::modeWrite);
        f.Write("new", 3);
        throw std::runtime_error("serialisation failed");
    };
    EXPECT_THROW(failingSave(), std::runtime_error);
    EXPECT_EQ(ReadText(p), "previous");

    {
        CFile f("c:\\part.prt", CFile::modeCreate | CFile::modeWrite);
        f.Write("new", 3);
        EXPECT_EQ(ReadText(p), "previous");  // nothing visible before Close
        f.Close();
    }
    EXPECT_EQ(ReadText(p), "new");
}

}  // namespace
}  // namespace plat
