// Named mutexes on flock, program start with posix_spawn, the tick counter,
// local time fields and the thread's last error.
#include "platform/core/Process.h"
#include "platform/core/Clock.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/core/Paths.h"

// StartProgram hands this to posix_spawn, so a started program inherits the environment as it is
// then, setenv changes included.
extern char** environ;

namespace fs = std::filesystem;

namespace plat {

// The ranges are spelt out rather than left to isalnum, so the locale cannot change a lock's name.
// "Global\X" gives "Global_X.lock" and an empty name "_.lock". Names that differ only in replaced
// characters, such as "a:b" and "a_b", share one lock.
std::string NamedMutex::LockFileName(std::string_view name) {
    std::string out;
    for (char c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        out += keep ? c : '_';
    }
    return (out.empty() ? std::string("_") : out) + ".lock";
}

// Touches no file: the first TryLock or Lock opens it, so a failure to open shows up there and in
// Error().
NamedMutex::NamedMutex(std::string_view name) : name_(name) {}

NamedMutex::~NamedMutex() {
    Unlock();
    if (fd_ >= 0) ::close(fd_);
}

// Opens once and keeps the descriptor across Unlock, so later attempts reuse it. O_CLOEXEC matters
// because an flock belongs to the open file: a started program that inherited the descriptor could
// keep the lock alive after this process is gone.
bool NamedMutex::OpenFile() {
    if (fd_ >= 0) return true;
    const fs::path path = RuntimeFolder() / LockFileName(name_);
    // The lock file is never removed: deleting it while another process
    // waits on the old inode would let two holders in at once.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        error_ = "cannot open lock file " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Locks are not counted: a second call on a held object just returns true, and one Unlock releases
// it. held_ and fd_ are plain members, so threads must not use one object at the same time.
bool NamedMutex::TryLock() {
    if (held_) return true;
    if (!OpenFile()) return false;
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return true;
    }
    // EWOULDBLOCK is the ordinary "busy" answer, also given when another NamedMutex in this same
    // process holds the file.
    error_ = errno == EWOULDBLOCK ? "held by another owner" : std::strerror(errno);
    return false;
}

bool NamedMutex::Lock() {
    if (held_) return true;
    if (!OpenFile()) return false;
    for (;;) {
        if (::flock(fd_, LOCK_EX) == 0) {
            held_ = true;
            return true;
        }
        // A signal handler can interrupt the wait; that is no failure, so the loop asks again.
        if (errno != EINTR) {
            error_ = std::strerror(errno);
            return false;
        }
    }
}

void NamedMutex::Unlock() {
    if (!held_) return;
    ::flock(fd_, LOCK_UN);
    held_ = false;
}

namespace {

// stat follows symbolic links, so a link to a program counts. The regular-file test is needed
// because a folder with search permission passes X_OK too.
bool IsExecutable(const fs::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// "editor.exe" is the same program as "editor" here.
std::string WithoutExe(std::string_view name) {
    std::string n(name);
    // The length test keeps a name that is nothing but ".exe" from becoming empty. "Editor.EXE"
    // becomes "Editor": only the ending is compared without case.
    if (n.size() > 4) {
        std::string tail = n.substr(n.size() - 4);
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".exe") n.resize(n.size() - 4);
    }
    return n;
}

}  // namespace

// Tries the name as given before the one without ".exe", so a real file called "editor.exe" wins
// over "editor" in the same folder.
std::string FindProgram(std::string_view name) {
    if (name.empty()) return {};
    // A name with a folder is settled here and never falls back to the PATH search.
    if (name.find_first_of("/\\") != std::string_view::npos) {
        fs::path p = MapPath(name);
        if (IsExecutable(p)) return p.string();
        fs::path bare = MapPath(WithoutExe(name));
        return IsExecutable(bare) ? bare.string() : std::string();
    }
    const std::string candidates[2] = {std::string(name), WithoutExe(name)};
    for (const std::string& c : candidates) {
        fs::path beside = ExecutableFolder() / c;
        if (IsExecutable(beside)) return beside.string();
    }
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = rest.find(':');
        // With no colon left, substr runs to the end and yields the last folder. An empty entry
        // means the current folder: "/a::/b" searches "/a", "." and "/b".
        std::string_view dir = rest.substr(0, colon);
        for (const std::string& c : candidates) {
            fs::path p = fs::path(dir.empty() ? "." : std::string(dir)) / c;
            if (IsExecutable(p)) return p.string();
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return {};
}

int StartProgram(const std::vector<std::string>& argv, std::string* error) {
    if (argv.empty() || argv[0].empty()) {
        if (error) *error = "no program named";
        return -1;
    }
    const std::string program = FindProgram(argv[0]);
    if (program.empty()) {
        if (error) *error = "program not found: " + argv[0];
        return -1;
    }
    std::vector<char*> args;
    // posix_spawn wants char* but does not write to the strings. The pointers refer to argv's own
    // storage, and args[0] stays as the caller wrote it, while the file started is the path found
    // above.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, args.data(), environ);
    // posix_spawn returns the error number instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        if (error) *error = "cannot start " + program + ": " + std::strerror(rc);
        return -1;
    }
    // The caller now owns the child and must pass the pid to WaitProgram, or it stays a zombie
    // after it ends.
    return pid;
}

int WaitProgram(int pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // The shell's convention: a program killed by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

namespace {

// One mutex guards both the tick source and the clock source. Being a local static, it is ready
// even when called while other globals are still being constructed.
std::mutex& TickMutex() {
    static std::mutex m;
    return m;
}

std::function<std::uint32_t()>& TickSource() {
    static std::function<std::uint32_t()> source;
    return source;
}

}  // namespace

// The source is later called with TickMutex held, so it must not call GetTickCount, NowSeconds or
// either setter: the mutex is not recursive.
void SetTickSource(std::function<std::uint32_t()> source) {
    std::lock_guard<std::mutex> guard(TickMutex());
    TickSource() = std::move(source);
}

LocalTime ToLocalTime(std::int64_t secondsSince1970) {
    const time_t t = static_cast<time_t>(secondsSince1970);
    struct tm tm {};
    // localtime_r need not read TZ again by itself; without this a change of TZ could go
    // unnoticed.
    tzset();
    LocalTime lt;
    // On failure the defaults go back: Thursday, 1 January 1970.
    if (!::localtime_r(&t, &tm)) return lt;
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    lt.dayOfWeek = tm.tm_wday + 1;
    lt.dayOfYear = tm.tm_yday + 1;
    lt.dst = tm.tm_isdst > 0;
    return lt;
}

// mktime normalises fields out of range: month 13 is January of the next year, day 0 the last day
// of the month before. A result of -1 is also the valid second before 1970 began in UTC.
std::int64_t FromLocalTime(int year, int month, int day, int hour, int minute, int second, int dst) {
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = dst;
    tzset();
    const time_t t = ::mktime(&tm);
    return static_cast<std::int64_t>(t);
}

namespace {
std::function<std::int64_t()>& ClockSource() {
    static std::function<std::int64_t()> source;
    return source;
}
}  // namespace

void SetClockSource(std::function<std::int64_t()> source) {
    std::lock_guard<std::mutex> guard(TickMutex());
    ClockSource() = std::move(source);
}

std::int64_t NowSeconds() {
    {
        std::lock_guard<std::mutex> guard(TickMutex());
        // An empty function tests false, which is how passing one to SetClockSource brings the
        // system clock back.
        if (ClockSource()) return ClockSource()();
    }
    return static_cast<std::int64_t>(::time(nullptr));
}

bool LowerThreadPriority(int steps) {
    if (steps <= 0) return true;
    // Linux keeps a nice value per thread, named by its thread id.
    const id_t self = static_cast<id_t>(::syscall(SYS_gettid));
    // -1 is also a valid nice value, so only errno, cleared beforehand, tells an error from it.
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, self);
    if (now == -1 && errno != 0) return false;
    // 19 is the weakest nice value: from 15, ten steps end at 19, not 25.
    return ::setpriority(PRIO_PROCESS, self, std::min(19, now + steps)) == 0;
}

}  // namespace plat

namespace win {

std::uint32_t GetTickCount() {
    {
        std::lock_guard<std::mutex> guard(plat::TickMutex());
        if (plat::TickSource()) return plat::TickSource()();
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Truncation to 32 bits is the wrap every caller must already handle.
    return static_cast<std::uint32_t>(ms.count());
}

void Sleep(std::uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

unsigned WinExec(const std::vector<std::string>& argv, int /*show*/) {
    // Looked up here as well as in StartProgram, so that a missing program gets its own code,
    // apart from a failed start.
    if (argv.empty() || plat::FindProgram(argv[0]).empty()) return kWinExecFileNotFound;
    const int pid = plat::StartProgram(argv);
    if (pid < 0) return kWinExecOutOfResources;
    // Nobody waits for the program (as with WinExec): reap it in the
    // background so it does not linger as a zombie.
    std::thread([pid] { plat::WaitProgram(pid); }).detach();
    return kWinExecOk;
}

namespace {
// Each thread starts at 0 and sees only the codes it set itself.
thread_local std::uint32_t lastError = 0;
}

std::uint32_t GetLastError() { return lastError; }
void SetLastError(std::uint32_t code) { lastError = code; }

}  // namespace win
