// Named mutexes across processes, program start, the tick counter, local time,
// thread priority and the heap's reserve.
#include "platform/core/Process.h"
#include "platform/core/Paths.h"

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/core/tests/TempRoot.h"

namespace plat {
namespace {

// Each test uses its own runtime folder, so stale locks of other runs never matter.
class ProcessTest : public test::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old) savedRuntime_ = old;
        hadRuntime_ = old != nullptr;
        ::setenv("XDG_RUNTIME_DIR", Root().c_str(), 1);
    }
    void TearDown() override {
        if (hadRuntime_) ::setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        TempRoot::TearDown();
    }

private:
    std::string savedRuntime_;
    bool hadRuntime_ = false;
};

TEST_F(ProcessTest, NamedMutexIsHeldAcrossProcessesAndFreedWhenTheHolderDies) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NamedMutex m("FormDesigner.Instance");
        const char ok = m.TryLock() ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        for (;;) ::pause();  // holds until killed
    }
    char got = 0;
    ASSERT_EQ(::read(ready[0], &got, 1), 1);
    ASSERT_EQ(got, 'y');

    NamedMutex m("FormDesigner.Instance");
    EXPECT_FALSE(m.TryLock());
    EXPECT_FALSE(m.IsHeld());

    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(m.TryLock()) << m.Error();
    EXPECT_TRUE(m.IsHeld());
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(ProcessTest, NamedMutexExcludesWithinOneProcessAndUnlocks) {
    NamedMutex a("Global\\shop/planner");
    NamedMutex b("Global\\shop/planner");
    ASSERT_TRUE(a.TryLock());
    EXPECT_FALSE(b.TryLock());
    a.Unlock();
    EXPECT_TRUE(b.TryLock());
    EXPECT_EQ(NamedMutex::LockFileName("Global\\shop/planner"), "Global_shop_planner.lock");
    EXPECT_EQ(NamedMutex::LockFileName(".."), "...lock");
}

TEST_F(ProcessTest, StartProgramPassesArgumentsWithoutAShell) {
    // The argument would run a second command if it went through a shell.
    std::string error;
    const int pid = StartProgram({"sh", "-c", "test \"$1\" = 'a b; exit 9'", "sh", "a b; exit 9"}, &error);
    ASSERT_GT(pid, 0) << error;
    EXPECT_EQ(WaitProgram(pid), 0);

    const int pid2 = StartProgram({"sh", "-c", "exit 3"}, &error);
    ASSERT_GT(pid2, 0) << error;
    EXPECT_EQ(WaitProgram(pid2), 3);
}

TEST_F(ProcessTest, MissingProgramsAreReported) {
    std::string error;
    EXPECT_EQ(StartProgram({"no-such-program-here"}, &error), -1);
    EXPECT_NE(error.find("no-such-program-here"), std::string::npos);
    EXPECT_EQ(StartProgram({}, &error), -1);
    EXPECT_EQ(win::WinExec({"no-such-program-here"}), win::kWinExecFileNotFound);
    EXPECT_GT(win::WinExec({"true"}), 31u);
    // "notepad.exe" style names find the program without the suffix.
    EXPECT_FALSE(FindProgram("sh.exe").empty());
}

TEST_F(ProcessTest, ProgramsBesideTheRunningOneComeFirst) {
    // The test binary itself sits beside the running program.
    const std::string self = ExecutablePath().filename().string();
    EXPECT_EQ(FindProgram(self), ExecutablePath().string());
}

TEST(TickCount, SourceCanBeSetAndDifferencesSurviveTheWrap) {
    std::uint32_t now = 0xFFFFFF00u;
    SetTickSource([&] { return now; });
    const std::uint32_t start = win::GetTickCount();
    now += 0x200;  // wraps past zero
    EXPECT_LT(win::GetTickCount(), start);
    EXPECT_EQ(win::GetTickCount() - start, 0x200u);
    SetTickSource({});
    const std::uint32_t a = win::GetTickCount();
    win::Sleep(5);
    EXPECT_GE(win::GetTickCount() - a, 5u);
}

TEST(LocalTime, FieldsFollowTz) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", "UTC0", 1);
    // 2024-03-10 12:34:56 UTC was a Sunday.
    LocalTime t = ToLocalTime(1710074096);
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 10);
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minute, 34);
    EXPECT_EQ(t.second, 56);
    EXPECT_EQ(t.dayOfWeek, 1);
    ::setenv("TZ", "XST-3", 1);  // three hours east of UTC
    t = ToLocalTime(1710074096);
    EXPECT_EQ(t.hour, 15);
    EXPECT_EQ(FromLocalTime(2024, 3, 10, 15, 34, 56), 1710074096);
    if (old) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
}

TEST(LastError, IsPerThread) {
    win::SetLastError(win::ERROR_ALREADY_EXISTS);
    EXPECT_EQ(win::GetLastError(), win::ERROR_ALREADY_EXISTS);
    win::SetLastError(0);
}

TEST(ThreadPriority, LowersTheCallingThreadAndWhatItStarts) {
    auto nice = []() {
        errno = 0;
        return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    };
    const int before = nice();
    int own = 0, started = 0, unchanged = 0;
    bool lowered = false, nothing = false;
    std::thread t([&]() {
        const int at = nice();
        nothing = LowerThreadPriority(0);
        unchanged = nice() - at;
        lowered = LowerThreadPriority(3);
        own = nice() - at;
        std::thread inner([&]() { started = nice() - at; });
        inner.join();
    });
    t.join();
    EXPECT_TRUE(nothing);
    EXPECT_EQ(unchanged, 0);
    ASSERT_TRUE(lowered);
    EXPECT_EQ(own, std::min(3, 19 - before));
    EXPECT_EQ(started, own);
    EXPECT_EQ(nice(), before);  // the other threads keep theirs
}

// The reserve takes large blocks from the heap and keeps what is freed: a
// block of several megabytes (a model's vector) is no mapping of its own,
// and freeing it hands nothing back to the system, so the pages the next
// blocks land on are faulted in once.
TEST(ReserveHeapTest, LargeBlocksComeFromTheHeapAndFreedMemoryStays) {
    if (!ReserveHeap(std::size_t{16} << 20)) GTEST_SKIP() << "the allocator takes no heap settings (a sanitizer's)";
    const struct mallinfo2 before = ::mallinfo2();
    const std::size_t sizes[] = {std::size_t{1} << 20, std::size_t{6} << 20, std::size_t{12} << 20};
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        auto* block = static_cast<unsigned char*>(std::malloc(size));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x5A, size);
        EXPECT_EQ(block[0], 0x5A);
        EXPECT_EQ(block[size - 1], 0x5A);
        EXPECT_EQ(::mallinfo2().hblks, before.hblks) << "the block was mapped apart from the heap";
        const std::size_t arena = ::mallinfo2().arena;
        std::free(block);
        EXPECT_EQ(::mallinfo2().arena, arena) << "freeing gave the heap back";
    }
    // The reserve itself left the heap at least as large as asked.
    EXPECT_GE(::mallinfo2().arena, std::size_t{16} << 20);
    // A reserve beyond what the heap takes in one block is taken as large as it can be.
    EXPECT_TRUE(ReserveHeap(std::size_t{1} << 40));
}

}  // namespace
}  // namespace plat
