// Output files replaced only whole: failed, abandoned or crashed writes
// leave the previous file.
#include "platform/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/core/CFile.h"
#include "platform/core/tests/TempRoot.h"

namespace plat {
namespace {

namespace fs = std::filesystem;
using AtomicFileTest = test::TempRoot;

// Runs the atomic writers against a real temporary folder: a test typically plants a previous
// file, link or FIFO, makes one write succeed, fail or break off, then reads the target back.
// Counting the folder's entries is what exposes a temporary left beside the target, which a
// content check alone would miss. The expected counts include whatever links, folders and nodes
// the test itself created, so adding a fixture entry means raising the number. Failure cases also
// look for the path in the error text, because the caller has only that string to show.
int EntriesIn(const fs::path& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

TEST_F(AtomicFileTest, CommitReplacesTheFile) {
    const fs::path p = Root() / "out.txt";
    WriteText(p, "old");
    // Narrowed to 0600 before the write, so the later check can tell a kept mode from one the new
    // file got by default.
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
        // Written through the raw stdio stream, so the abandoned text may still sit in the
        // stream's buffer when the destructor runs.
        std::fprintf(f.Stream(), "half of the new");
        // going out of scope without Commit
    }
    EXPECT_EQ(ReadText(p), "previous");
    EXPECT_EQ(EntriesIn(Root()), 1);

    // The same abandonment reached by stack unwinding: the throw leaves the lambda before any
    // Commit, and f's destructor has to discard the partial text.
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
    // A real child process is needed because _exit runs no destructors, so none of AtomicFile's
    // own cleanup can take part in keeping the old file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFile f(p);
        f.Open();
        f.Write(std::string(100000, 'x'));
        // _exit does not flush stdio either. Without this flush part of the 100000 bytes could die
        // in memory, and the crash would not happen with the data already handed to the system.
        std::fflush(f.Stream());
        ::_exit(0);  // dies before Commit, as a crash would
    }
    int status = 0;
    // Waiting first makes sure the child is gone before the file is read. Entries are not counted
    // here, since a writer killed this way may leave its temporary behind.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(ReadText(p), "previous");
}

TEST_F(AtomicFileTest, UnwritableFolderIsReportedWithThePath) {
    std::string error;
    // The parent folder does not exist and is not created on demand, so the write has to fail and
    // name its target.
    EXPECT_FALSE(WriteFileAtomic(Root() / "missing" / "x.txt", std::string_view("x"), &error));
    EXPECT_NE(error.find("x.txt"), std::string::npos);
    std::vector<std::uint8_t> bytes;
    // The error string still holds the earlier message, but that one has no "missing.bin" in it,
    // so old text cannot satisfy the next check.
    EXPECT_FALSE(ReadFileBytes(Root() / "missing.bin", bytes, &error));
    EXPECT_NE(error.find("missing.bin"), std::string::npos);
}

TEST_F(AtomicFileTest, WritingThroughALinkReplacesItsTarget) {
    WriteText(Root() / "real.txt", "old");
    fs::create_symlink(Root() / "real.txt", Root() / "link.txt");
    ASSERT_TRUE(WriteFileAtomic(Root() / "link.txt", std::string_view("new")));
    // A rename onto the link's own name would turn the link into a regular file and leave real.txt
    // old. The link has to be resolved before the replacement.
    EXPECT_TRUE(fs::is_symlink(Root() / "link.txt"));
    EXPECT_EQ(ReadText(Root() / "real.txt"), "new");
}

TEST_F(AtomicFileTest, CFileCreatedForWritingIsAtomicToo) {
    const fs::path p = Root() / "c" / "part.prt";
    WriteText(p, "previous");
    auto failingSave = [] {
        // The drive path maps to the folder "c" under the root, and the upper-case name must find
        // the existing part.prt. If it made a second file instead, "previous" would survive
        // without proving anything.
        CFile f("c:\\PART.PRT", CFile::modeCreate | CFile::modeWrite);
        f.Write("new", 3);
        // It is the exception that drops the write, not the missing Close: CArchiveTest lets CFile
        // objects go out of scope normally without Close and then finds their data on disk.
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

// An output named after a FIFO or a device node replaced the node
// with a world-writable regular file.
TEST_F(AtomicFileTest, FifoTargetIsWrittenInPlaceAndKept) {
    const fs::path fifo = Root() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] {
        // This open blocks until a writer opens the other end, and the read loop ends when that
        // writer closes it, so the thread needs no other stop signal.
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        char buf[64];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
    });
    // The writer's non-blocking open fails until the reader has the FIFO open.
    std::string error;
    bool written = false;
    // Up to 200 tries with 10 ms between them give the reader thread about two seconds to reach
    // its open.
    for (int i = 0; i < 200 && !written; ++i) {
        written = WriteFileAtomic(fifo, std::string_view("through the pipe"), &error);
        if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The join must come before got is looked at, because the reader thread appends to it without
    // a lock.
    reader.join();
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(got, "through the pipe");
    struct stat st;
    // lstat looks at the name itself, so a link or regular file put in the FIFO's place would show
    // up here.
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(EntriesIn(Root()), 1);  // no temporary left beside it
}

TEST_F(AtomicFileTest, FifoWithoutReaderIsRefusedAtOnce) {
    const fs::path fifo = Root() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    // An ordinary blocking open for writing would wait for a reader that never comes, so the fact
    // that this call returns is part of the check.
    EXPECT_FALSE(WriteFileAtomic(fifo, std::string_view("x"), &error));
    EXPECT_NE(error.find("pipe"), std::string::npos) << error;
    struct stat st;
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(AtomicFileTest, DeviceTargetIsNeverReplaced) {
    // Through a link, so the test needs no right to make device nodes; the
    // device is the harmless /dev/null.
    fs::create_symlink("/dev/null", Root() / "null");
    std::string error;
    ASSERT_TRUE(WriteFileAtomic(Root() / "null", std::string_view("discarded"), &error)) << error;
    struct stat st;
    // Looks at the device itself, while the next check looks at the link: neither end of the chain
    // may have been swapped for a regular file.
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_TRUE(fs::is_symlink(Root() / "null"));
    EXPECT_EQ(EntriesIn(Root()), 1);
}

TEST_F(AtomicFileTest, TargetsThatAreNoFileAreRefused) {
    fs::create_directories(Root() / "folder");
    // Joining an empty component gives "folder/", whose last part is empty. So an existing folder
    // is refused with one message when named plainly and with another when a slash follows, and a
    // trailing slash is refused even where nothing exists yet.
    const struct {
        fs::path target;
        const char* says;
    } cases[] = {
        {Root() / "folder", "is a folder"},
        {Root() / "folder" / "", "is not a file name"},
        {fs::path((Root() / "new.prt").string() + "/"), "is not a file name"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(WriteFileAtomic(c.target, std::string_view("x"), &error)) << c.target;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.target << ": " << error;
    }
    EXPECT_TRUE(fs::is_directory(Root() / "folder"));
    EXPECT_FALSE(fs::exists(Root() / "new.prt"));
    EXPECT_EQ(EntriesIn(Root()), 1);
}

// Names of 245-255 bytes failed because the temporary's name
// passed the folder entry limit.
TEST_F(AtomicFileTest, LongestLegalNamesAreWritten) {
    // A folder entry may take 255 bytes on the usual file systems. Length 255 means 251 N's plus
    // the 4 of ".prt", leaving no room for a temporary's suffix; 244 and 245 sit on both sides of
    // the point where that began to matter.
    for (std::size_t length : {200u, 244u, 245u, 251u, 255u}) {
        const fs::path p = Root() / (std::string(length - 4, 'N') + ".prt");
        std::string error;
        ASSERT_TRUE(WriteFileAtomic(p, std::string_view("part"), &error)) << length << ": " << error;
        EXPECT_EQ(ReadText(p), "part");
        fs::remove(p);
    }
    EXPECT_EQ(EntriesIn(Root()), 0);
}

// Whole-file reads had no bar and doubled their buffer on the way.
TEST_F(AtomicFileTest, ReadsPastTheBarAreRefusedBeforeReading) {
    const fs::path big = Root() / "big.dxf";
    {
        // Sparse: 1 GB that takes no disk.
        const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
        ::close(fd);
    }
    std::string text, error;
    EXPECT_FALSE(ReadFileText(big, text, &error));
    EXPECT_NE(error.find("big.dxf"), std::string::npos) << error;
    // 2^30 bytes divided by 2^20 is the 1024 MB in the message; 512 MB is the limit that applies
    // when the caller passes none.
    EXPECT_NE(error.find("file too large: 1024 MB, the most is 512 MB"), std::string::npos) << error;
    EXPECT_TRUE(text.empty());

    WriteText(Root() / "small.txt", "0123456789");
    std::vector<std::uint8_t> bytes;
    // The limit is inclusive: ten bytes are refused at 9 and accepted at 10.
    EXPECT_FALSE(ReadFileBytes(Root() / "small.txt", bytes, &error, 9));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    ASSERT_TRUE(ReadFileBytes(Root() / "small.txt", bytes, &error, 10)) << error;
    EXPECT_EQ(bytes.size(), 10u);
}

// A run's several outputs are all or nothing.
TEST_F(AtomicFileTest, FileSetIsWrittenAllOrNothing) {
    WriteText(Root() / "a.svg", "old a");
    WriteText(Root() / "b.svg", "old b");
    std::string error;
    // The bad target comes last, so two good files have already been handled when it fails. Had
    // each been committed in turn, a.svg and b.svg would already hold the new text.
    EXPECT_FALSE(WriteFilesAtomic({{Root() / "a.svg", "new a"}, {Root() / "b.svg", "new b"},
                                   {Root() / "missing" / "c.svg", "new c"}},
                                  &error));
    EXPECT_NE(error.find("c.svg"), std::string::npos) << error;
    EXPECT_EQ(ReadText(Root() / "a.svg"), "old a");
    EXPECT_EQ(ReadText(Root() / "b.svg"), "old b");
    EXPECT_EQ(EntriesIn(Root()), 2);

    ASSERT_TRUE(WriteFilesAtomic({{Root() / "a.svg", "new a"}, {Root() / "b.svg", "new b"}}, &error)) << error;
    EXPECT_EQ(ReadText(Root() / "a.svg"), "new a");
    EXPECT_EQ(ReadText(Root() / "b.svg"), "new b");
    EXPECT_EQ(EntriesIn(Root()), 2);
}

}  // namespace
}  // namespace plat
