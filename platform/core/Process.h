// Process facilities: named mutexes across processes, starting a program by
// name, the millisecond tick counter, local time fields, the heap of a run
// that builds a large model and the thread's last-error code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A mutex shared by every process of the user that names it: an flock on
// <RuntimeFolder>/<name>.lock. The kernel drops the lock when the holder
// dies, however it dies. Not recursive; two objects with the same name in one
// process exclude each other too. Characters other than letters, digits,
// '.', '-' and '_' in the name become '_' (names such as "Global\\X" stay
// inside the folder).
class NamedMutex {
public:
    explicit NamedMutex(std::string_view name);
    ~NamedMutex();  // releases if held
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    bool TryLock();  // false when another holder has it (or on error)
    bool Lock();     // waits; false only on error
    void Unlock();
    bool IsHeld() const { return held_; }
    const std::string& Error() const { return error_; }  // of the last failure

    static std::string LockFileName(std::string_view name);

private:
    bool OpenFile();
    std::string name_;
    int fd_ = -1;
    bool held_ = false;
    std::string error_;
};

// Starts argv[0] with the arguments as given, without a shell. A program
// name without a folder is looked up beside the running program first, then
// along PATH; one with a folder goes through MapPath. Returns the pid, or -1
// with a message.
int StartProgram(const std::vector<std::string>& argv, std::string* error = nullptr);
// Waits for a started program; its exit status, 128+signal when killed, -1 on error.
int WaitProgram(int pid);
// Where StartProgram would find the program; empty when it would not.
std::string FindProgram(std::string_view name);

// The tick counter's source, for tests: a function returning milliseconds.
// An empty function restores the monotonic clock.
void SetTickSource(std::function<std::uint32_t()> source);

// Local calendar fields of a time (seconds since 1970 UTC), honouring TZ.
struct LocalTime {
    int year  = 1970;
    int month  = 1;      // 1-12
    int day  = 1;        // 1-31
    int hour  = 0;
    int minute  = 0;
    int second  = 0;
    int dayOfWeek  = 5;  // 1 = Sunday ... 7 = Saturday
    int dayOfYear  = 1;  // 1-366
    bool dst = false;
};
LocalTime ToLocalTime(std::int64_t secondsSince1970);
// The inverse (mktime); dst < 0 lets the library decide. -1 when unrepresentable.
std::int64_t FromLocalTime(int year, int month, int day, int hour, int minute, int second,
                           int dst = -1);
std::int64_t NowSeconds();

// Gives the calling thread `steps` levels less of the processor than it had
// when others want it too (its nice value raised; threads it starts keep
// it). It cannot be given back. False when the system refuses.
bool LowerThreadPriority(int steps);

// For a program that builds one large model and ends (a command-line run):
// readies the heap for about `bytes` of it, before the model is made. Each
// page the process touches first costs a fault, which on a virtual machine
// is far dearer than the work done on the page; so the allocator keeps what
// is freed for the next allocation instead of handing it back and faulting
// it in again, takes large blocks (a growing vector) from the heap too
// instead of mapping each afresh, and the kernel is asked to back the
// reserved range with large pages (one fault for 2 MB instead of 512).
// Nothing is touched: what is not used costs address space only. Beyond the
// reserve the heap grows as usual. False, nothing changed, where the
// allocator takes no such settings (the sanitizers' own).
bool ReserveHeap(std::size_t bytes);

}  // namespace plat

namespace win {

// Milliseconds since an arbitrary start, 32 bits: wraps after 49.7 days, so
// compare ticks by unsigned difference, never by '<'.
std::uint32_t GetTickCount();
void Sleep(std::uint32_t milliseconds);

// Windows result codes: above 31 success, 2 file not found, 0 out of resources.
inline constexpr unsigned kWinExecOk  = 33;
inline constexpr unsigned kWinExecFileNotFound  = 2;
inline constexpr unsigned kWinExecOutOfResources  = 0;
// show is accepted for the callers' sake; there is no window to show here.
unsigned WinExec(const std::vector<std::string>& argv, int show  = 1);

// Thread-local last error, as GetLastError/SetLastError.
inline constexpr std::uint32_t ERROR_SUCCESS = 0;
inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr std::uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr std::uint32_t ERROR_ALREADY_EXISTS = 183;
std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);

}  // namespace win
