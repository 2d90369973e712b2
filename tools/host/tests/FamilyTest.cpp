// The program family across processes: members are host processes running
// family-member; each test has a registry folder of its own.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// One member process with its standard output on a pipe.
class Member {
public:
    explicit Member(std::vector<std::string> args) {
        const std::string exe = (plat::ExecutableFolder() / "host").string();
        args.insert(args.begin(), {exe, "family-member"});
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        fd_ = fds[0];
    }
    ~Member() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    // The next line, or "" after the timeout or at the end.
    // pump: run this process's own messages while waiting (a member may ask
    // this process's windows to come to the front).
    std::string Line(int timeoutMs = 20000, bool pump = false) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const std::size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return "";
            pollfd p{fd_, POLLIN, 0};
            if (pump) {
                win::MSG m;
                while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&m);
                if (::poll(&p, 1, 20) <= 0) continue;
            } else if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return "";
            }
            char chunk[256];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n <= 0) return "";
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
};

class FamilyTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "family-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        ::chmod(dir_.c_str(), 0700);
        if (const char* was = std::getenv("XDG_RUNTIME_DIR")) saved_ = was;
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    // The run's own folder back first: this process's window peer finds its
    // folder again as it ends, and would make the removed one anew.
    void TearDown() override {
        if (saved_) ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::optional<std::string> saved_;
};

}  // namespace

TEST_F(FamilyTest, ASecondCopyRaisesTheFirstAndEnds) {
    Member first({"1"});
    ASSERT_EQ(first.Line(), "family IMPORT: start");
    Member second({"1"});
    EXPECT_EQ(second.Line(), "family IMPORT: end");
    EXPECT_EQ(second.Wait(), 0);
    Member other({"2", "--seconds", "20"});
    EXPECT_EQ(other.Line(), "family DUDEVU: start");
    EXPECT_EQ(first.Line(), "family IMPORT: closed");
}

TEST_F(FamilyTest, OnlyTheFirstMemberInNumberOrderIsClosed) {
    Member unfold({"2", "--unchecked"});
    Member mender({"3", "--unchecked"});
    ASSERT_EQ(unfold.Line(), "family DUDEVU: start");
    ASSERT_EQ(mender.Line(), "family LINEMENDER: start");
    Member importer({"1"});
    EXPECT_EQ(importer.Line(), "family IMPORT: start");
    EXPECT_EQ(unfold.Line(), "family DUDEVU: closed");
    EXPECT_EQ(mender.Line(1000), "") << "LineMender keeps running";
    EXPECT_GT(::kill(mender.Pid(), 0), -1);
}

TEST_F(FamilyTest, PartCommitIsNeverClosed) {
    {
        Member commit({"5", "--unchecked"});
        Member importer({"1", "--unchecked"});
        ASSERT_EQ(commit.Line(), "family PARTCOMMIT: start");
        ASSERT_EQ(importer.Line(), "family IMPORT: start");
        Member tune({"4"});
        EXPECT_EQ(tune.Line(), "family SHAPETUNE: start");
        EXPECT_EQ(importer.Line(), "family IMPORT: closed");
    }
    {
        Member commit({"5", "--unchecked"});
        ASSERT_EQ(commit.Line(), "family PARTCOMMIT: start");
        Member tune({"4"});
        EXPECT_EQ(tune.Line(), "family SHAPETUNE: end");
    }
    Member fetch({"6", "--unchecked"});
    ASSERT_EQ(fetch.Line(), "family PARTFETCH: start");
    Member commit({"5"});
    EXPECT_EQ(commit.Line(), "family PARTCOMMIT: start");
    EXPECT_EQ(fetch.Line(), "family PARTFETCH: closed");
}

// #18: a member whose user cancels the close stays alone: the new program
// ends instead of running beside it.
TEST_F(FamilyTest, AMemberThatStaysOpenIsRaisedAndTheNewProgramEnds) {
    Member stubborn({"2", "--unchecked", "--refuse-close"});
    ASSERT_EQ(stubborn.Line(), "family DUDEVU: start");
    Member importer({"1"});
    EXPECT_EQ(stubborn.Line(), "family DUDEVU: refused");
    EXPECT_EQ(importer.Line(), "family IMPORT: end");
}

// #18: a copy still starting (its lock held, no marked frame yet) is waited
// for and raised, instead of a second copy starting beside it.
TEST_F(FamilyTest, ACopyStillStartingIsWaitedFor) {
    plat::NamedMutex lock("IMPORT");
    ASSERT_TRUE(lock.TryLock());
    Member importer({"1"});
    win::Sleep(700);
    win::WNDCLASS wc;
    wc.lpszClassName = "StartingCopy";
    wc.lpfnWndProc = win::DefWindowProc;
    win::RegisterClass(&wc);
    const win::HWND frame = win::CreateWindowEx(0, "StartingCopy", "importer", win::WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                                nullptr, nullptr, nullptr, nullptr);
    win::ShowWindow(frame, win::SW_SHOW);
    win::SetProp(frame, "IMPORT", reinterpret_cast<win::HANDLE>(1));
    EXPECT_EQ(importer.Line(20000, true), "family IMPORT: end");
    win::DestroyWindow(frame);
}
