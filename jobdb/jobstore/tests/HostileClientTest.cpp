// The job database server against clients that would run it out
// of memory - many connections each holding most of a large frame, a client
// that never reads its replies, many large record sets held open at once -
// under a 512 MB address-space limit (without the sanitizers; with them,
// whose shadow memory cannot live under such a limit, the server's peak
// resident size is held to it instead); a slow client beside a fast one,
// both writing; and the server's resident size once large results closed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "jobdb/jobstore/JobStore.h"
#include "jobdb/schema/Schema.h"
#include "platform/com/Com.h"
#include "platform/com/Marshal.h"
#include "platform/com/detail/Wire.h"
#include "platform/core/Process.h"
#include "platform/core/Profile.h"

namespace {

namespace fs = std::filesystem;
using namespace win;
using namespace jobstore;
using plat::com::ComPtr;
using Clock = std::chrono::steady_clock;
using plat::com::detail::Kind;
using plat::com::detail::Writer;

const std::string kBin = JOBSTORE_BIN_DIR;
constexpr std::size_t kLimitMB = 512;
constexpr std::uint32_t kLen = plat::com::detail::kMaxFrame;  // a hostile frame's length

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const plat::com::CoclassInfo* Coclass(const char* name) {
    for (const auto& c : kJobStoreCoclasses)
        if (std::string(c.name) == name) return &c;
    return nullptr;
}

BSTR B(const std::string& s) { return plat::com::AllocBstr(std::string_view(s)); }

// A status line of /proc/<pid>/status, in kB.
long StatusKb(pid_t pid, const std::string& key) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    return -1;
}

bool SendAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= std::size_t(k);
    }
    return true;
}

bool RecvAll(int fd, void* out, std::size_t n) {
    char* p = static_cast<char*>(out);
    while (n > 0) {
        const ssize_t k = ::recv(fd, p, n, 0);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= std::size_t(k);
    }
    return true;
}

// The payload of the next reply frame ("" when the connection ended).
std::string ReadFrame(int fd) {
    std::uint32_t n = 0;
    if (!RecvAll(fd, &n, 4) || n == 0 || n > plat::com::detail::kMaxFrame) return "";
    std::string body(n, '\0');
    return RecvAll(fd, body.data(), n) ? body : "";
}

class HostileClients : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "jobstore-hostile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(t.data()), nullptr);
        root_ = t;
        ::setenv("KORVEN_ROOT", t.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", t.c_str(), 1);
        ::setenv("KORVEN_COM_IDLE_MS", "500", 1);
        CoInitialize(nullptr);
        ASSERT_EQ(plat::WaitProgram(plat::StartProgram({kBin + "/JobStore", "-RegServer"})), 0);
        file_ = root_ / "quillor.sch";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, jobdb::schema::ScheduleScript(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    void TearDown() override {
        if (server_ > 0) {
            ::kill(server_, SIGKILL);
            ::waitpid(server_, nullptr, 0);
        }
        CoUninitialize();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Starts the server by hand, under the address-space limit, and waits for its socket.
    void StartServer(const std::string& bufferMB, bool limitAddressSpace = true) {
        const std::string program = kBin + "/JobStore";
        server_ = ::fork();
        if (server_ == 0) {
            if (!limitAddressSpace) {
            } else if (!kSanitized) {
                const rlimit as{rlim_t(kLimitMB) << 20, rlim_t(kLimitMB) << 20};
                ::setrlimit(RLIMIT_AS, &as);
            } else {
                // Freed blocks are not held back for long: the resident size is what is measured.
                std::string o = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
                ::setenv("ASAN_OPTIONS", (o + (o.empty() ? "" : ":") + "quarantine_size_mb=16").c_str(), 1);
            }
            ::setenv("KORVEN_COM_BUFFER_MB", bufferMB.c_str(), 1);
            ::setenv("KORVEN_COM_IDLE_MS", "3000", 1);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(server_, 0);
        const fs::path folder = root_ / "korven" / "com";
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < end && socket_.empty()) {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(folder, ec))
                if (e.path().extension() == ".sock") socket_ = e.path().string();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_FALSE(socket_.empty()) << "the server made no socket";
    }

    int Connect(bool nonBlocking = false) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, socket_.c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    ComPtr<IDBDataSource> NewSource() {
        ComPtr<IDBDataSource> ds;
        EXPECT_EQ(CoCreateInstance(Coclass("DBDataSource")->clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDBDataSource,
                                   ds.PutVoid()),
                  S_OK);
        if (!ds) return ds;
        BSTR src = B(file_.string());
        EXPECT_EQ(ds->ConfigureConnectString(src, 0, 1), S_OK);
        SysFreeString(src);
        EXPECT_EQ(ds->Open(), S_OK) << plat::com::TakeError().description;
        return ds;
    }

    long PeakKb() const { return StatusKb(server_, "VmHWM"); }

    fs::path root_, file_;
    pid_t server_ = -1;
    std::string socket_;
};

TEST_F(HostileClients, PartialFramesAReaderThatNeverReadsAndOpenRecordSetsStayWithinTheServersBudgets) {
    ASSERT_TRUE(win::WriteProfileString("JobStore", "MaxTotalResultMB", "48"));
    ASSERT_NO_FATAL_FAILURE(StartServer("160"));
    ComPtr<IDBDataSource> ds = NewSource();
    ASSERT_TRUE(ds);

    // 30 connections, each sending all of a 64 MiB frame but its last byte:
    // those the buffer budget holds are read, the others are dropped.
    constexpr int kHolders = 30;
    std::vector<int> holders;
    std::atomic<int> sentWhole{0};
    {
        std::vector<std::thread> senders;
        const std::string chunk(1 << 20, 'x');
        for (int i = 0; i < kHolders; ++i) {
            const int fd = Connect();
            ASSERT_GE(fd, 0);
            holders.push_back(fd);
            senders.emplace_back([fd, &chunk, &sentWhole] {
                if (!SendAll(fd, reinterpret_cast<const char*>(&kLen), 4)) return;
                std::size_t left = kLen - 1;
                while (left > 0) {
                    const std::size_t n = std::min(left, chunk.size());
                    if (!SendAll(fd, chunk.data(), n)) return;
                    left -= n;
                }
                ++sentWhole;
            });
        }
        for (auto& t : senders) t.join();
    }
    EXPECT_GE(sentWhole.load(), 1) << "a large frame within the budget is read";
    EXPECT_LE(sentWhole.load(), 3) << "160 MB holds two frames of 64 MiB";
    EXPECT_EQ(::kill(server_, 0), 0) << "the server ended";

    // A client that sends requests and never reads the replies: the server
    // stops reading it, so its sends block, and every request is answered
    // once it reads.
    const int lazy = Connect();
    ASSERT_GE(lazy, 0);
    Writer create;
    create.U8(std::uint8_t(Kind::Create));
    create.Guid(Coclass("DBDataSource")->clsid);
    create.Guid(IID_IDBDataSource);
    const std::string cf = create.Frame();
    ASSERT_TRUE(SendAll(lazy, cf.data(), cf.size()));
    const std::string created = ReadFrame(lazy);
    ASSERT_GE(created.size(), 13u);
    HRESULT hr;
    std::uint64_t handle;
    std::memcpy(&hr, created.data() + 1, 4);
    std::memcpy(&handle, created.data() + 5, 8);
    ASSERT_EQ(hr, S_OK);
    Writer query;
    query.U8(std::uint8_t(Kind::Query));
    query.U64(handle);
    query.Guid(IID_IDBDataSource);
    std::string batch;
    for (int i = 0; i < 1000; ++i) batch += query.Frame();
    const std::size_t frame = query.Frame().size();
    std::size_t sent = 0;
    auto blockedSince = Clock::time_point{};
    const auto giveUp = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < giveUp) {
        const ssize_t k = ::send(lazy, batch.data() + sent % batch.size(), batch.size() - sent % batch.size(),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k > 0) {
            sent += std::size_t(k);
            blockedSince = {};
            continue;
        }
        ASSERT_TRUE(k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) << std::strerror(errno);
        if (blockedSince == Clock::time_point{}) blockedSince = Clock::now();
        if (Clock::now() - blockedSince > std::chrono::seconds(1)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(blockedSince, Clock::time_point{}) << "the server read " << sent << " bytes of requests unanswered";
    EXPECT_LT(sent, std::size_t(16) << 20);

    // Twelve record sets of about 10 MB each held open: the total budget
    // refuses those past it, for their caller alone, naming its setting.
    const std::string wide =
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000) "
        "SELECT x AS CustomerID, printf('%0200d', x) AS CustomerName FROM c";
    std::vector<ComPtr<ICustomerRS>> sets;
    int opened = 0, refused = 0;
    for (int i = 0; i < 12; ++i) {
        ComPtr<ICustomerRS> rs;
        ASSERT_EQ(CoCreateInstance(Coclass("CustomerRS")->clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_ICustomerRS,
                                   rs.PutVoid()),
                  S_OK);
        ASSERT_EQ(rs->AssociateWithDB(ds.Get()), S_OK);
        BSTR sql = B(wide);
        const HRESULT got = rs->Open(sql);
        SysFreeString(sql);
        if (got == S_OK) {
            ++opened;
        } else {
            ++refused;
            EXPECT_EQ(got, E_FAIL);
            const auto e = plat::com::TakeError();
            EXPECT_NE(e.description.find("MaxTotalResultMB"), std::string::npos) << e.description;
        }
        sets.push_back(std::move(rs));
    }
    EXPECT_GE(opened, 3);
    EXPECT_LE(opened, 6);
    EXPECT_GE(refused, 6);
    EXPECT_EQ(opened + refused, 12);
    // A record set given back makes room for another.
    sets.front().Reset();
    {
        BSTR sql = B(wide);
        EXPECT_EQ(sets.back()->Open(sql), S_OK) << plat::com::TakeError().description;
        SysFreeString(sql);
    }

    // The lazy client reads at last: every request was answered, in order.
    std::size_t replies = 0;
    const std::size_t asked = sent / frame;
    while (replies < asked) {
        const std::string r = ReadFrame(lazy);
        if (r.empty()) break;
        std::memcpy(&hr, r.data() + 1, 4);
        if (hr != S_OK) break;
        ++replies;
    }
    EXPECT_EQ(replies, asked);
    ::close(lazy);

    // The holders go; a legitimate large frame (a 24 MB statement) is served.
    for (int fd : holders) ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the server sees them go
    {
        std::string big = "SELECT 1 /*" + std::string(std::size_t(12) << 20, '-') + "*/";
        BSTR sql = B(big);
        EXPECT_EQ(ds->Execute(sql), S_OK) << plat::com::TakeError().description;
        SysFreeString(sql);
    }

    const long peak = PeakKb();
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, long(kLimitMB) << 10) << "the server's peak resident size, kB";

    // Everything released, the server ends by itself, normally.
    sets.clear();
    ds.Reset();
    int status = -1;
    ASSERT_EQ(::waitpid(server_, &status, 0), server_);
    server_ = -1;
    EXPECT_TRUE(WIFEXITED(status)) << "the server died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (WIFEXITED(status)) { EXPECT_EQ(WEXITSTATUS(status), 0); }
}

// A client of the test below, in a process of its own: opens the whole
// Customer table, closes it at once, says so on the descriptor it is given
// and stays connected until that descriptor ends.
TEST(HostileClientsHelper, LargeResultThenIdle) {
    const char* file = std::getenv("JOBSTORE_LARGE_FILE");
    const char* fd = std::getenv("JOBSTORE_LARGE_FD");
    if (!file || !fd) GTEST_SKIP() << "run by ResultMemoryIsGivenBackWhenResultsClose";
    CoInitialize(nullptr);
    {
        ComPtr<IDBDataSource> ds;
        ASSERT_EQ(CoCreateInstance(Coclass("DBDataSource")->clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDBDataSource,
                                   ds.PutVoid()),
                  S_OK);
        BSTR src = B(file);
        ASSERT_EQ(ds->ConfigureConnectString(src, 0, 1), S_OK);
        SysFreeString(src);
        ASSERT_EQ(ds->Open(), S_OK);
        ComPtr<ICustomerRS> rs;
        ASSERT_EQ(CoCreateInstance(Coclass("CustomerRS")->clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_ICustomerRS,
                                   rs.PutVoid()),
                  S_OK);
        ASSERT_EQ(rs->AssociateWithDB(ds.Get()), S_OK);
        BSTR all = B("SELECT * FROM [Customer]");
        const HRESULT hr = rs->Open(all);
        SysFreeString(all);
        ASSERT_EQ(hr, S_OK) << plat::com::TakeError().description;
        ASSERT_EQ(rs->Close(), S_OK);
        const int out = std::atoi(fd);
        ASSERT_EQ(::write(out, "g", 1), 1);
        char c;
        while (::read(out, &c, 1) > 0) {
        }
    }
    CoUninitialize();
}

// Each connection's calls run on a thread of their own, and the memory of a
// large result freed there stayed with that thread's pool: idle connections
// that had each opened and closed one large result held the server at many
// times the results' total bound, none of it in use. Once the results are
// closed the server's resident size is back near where it started.
TEST_F(HostileClients, ResultMemoryIsGivenBackWhenResultsClose) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers' allocator keeps what is freed; measured without them";
    constexpr int kClients = 8, kRows = 100000;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        const std::string fill = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                                 std::to_string(kRows) +
                                 ") INSERT INTO [Customer] ([CustomerName]) SELECT printf('%0200d', x) FROM c";
        ASSERT_EQ(sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    StartServer("64", false);
    const long startKb = StatusKb(server_, "VmRSS");
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<pid_t> clients;
    std::vector<int> ends;
    for (int i = 0; i < kClients; ++i) {
        int p[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, p), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(p[1], 100);
            const int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0) ::dup2(quiet, 1);
            ::setenv("JOBSTORE_LARGE_FD", "100", 1);
            ::setenv("JOBSTORE_LARGE_FILE", file_.c_str(), 1);
            ::execl(self.c_str(), self.c_str(), "--gtest_filter=HostileClientsHelper.LargeResultThenIdle",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(pid, 0);
        ::close(p[1]);
        clients.push_back(pid);
        ends.push_back(p[0]);
        char go = 0;
        ASSERT_EQ(::read(p[0], &go, 1), 1) << "client " << i << " did not get its result";
    }
    const long peakKb = PeakKb();
    const long idleKb = StatusKb(server_, "VmRSS");
    std::printf("server resident: %ld kB at the start, %ld kB at the peak, %ld kB with %d idle clients\n", startKb,
                peakKb, idleKb, kClients);
    // One result took (peak - start); the idle server holds well under two.
    EXPECT_LT(idleKb - startKb, 2 * (peakKb - startKb) / 3 + 16 * 1024)
        << "the closed results' memory stayed with the server";
    for (int fd : ends) ::close(fd);
    for (pid_t pid : clients) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// The slow client of the test below, in a process of its own (a process
// has one connection to a server): after writing a byte to the descriptor it
// is given, adds rows for a while beside the fast client's writes (every
// Update must succeed), then runs one long statement on the database.
TEST(HostileClientsHelper, SlowStatement) {
    const char* file = std::getenv("JOBSTORE_SLOW_FILE");
    const char* fd = std::getenv("JOBSTORE_SLOW_FD");
    if (!file || !fd) GTEST_SKIP() << "run by SlowClientDoesNotHoldUpAFastOne";
    CoInitialize(nullptr);
    {
        ComPtr<IDBDataSource> ds;
        ASSERT_EQ(CoCreateInstance(Coclass("DBDataSource")->clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDBDataSource,
                                   ds.PutVoid()),
                  S_OK);
        BSTR src = B(file);
        ASSERT_EQ(ds->ConfigureConnectString(src, 0, 1), S_OK);
        SysFreeString(src);
        ASSERT_EQ(ds->Open(), S_OK);
        ASSERT_EQ(::write(std::atoi(fd), "g", 1), 1);
        ComPtr<ICustomerRS> rs;
        ASSERT_EQ(CoCreateInstance(Coclass("CustomerRS")->clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_ICustomerRS,
                                   rs.PutVoid()),
                  S_OK);
        ASSERT_EQ(rs->AssociateWithDB(ds.Get()), S_OK);
        BSTR none = B("SELECT * FROM [Customer] WHERE [CustomerID] = -1");
        ASSERT_EQ(rs->Open(none), S_OK);
        SysFreeString(none);
        const auto until = Clock::now() + std::chrono::milliseconds(1500);
        for (int i = 0; Clock::now() < until; ++i) {
            ASSERT_EQ(rs->AddNew(), S_OK);
            BSTR name = B("Slow " + std::to_string(i));
            ASSERT_EQ(rs->put_CustomerName(name), S_OK);
            SysFreeString(name);
            ASSERT_EQ(rs->Update(), S_OK) << "write " << i << ": " << plat::com::TakeError().description;
        }
        BSTR sql = B("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) "
                     "SELECT count(*) FROM c");
        const HRESULT hr = ds->Execute(sql);
        SysFreeString(sql);
        EXPECT_EQ(hr, E_FAIL);
        EXPECT_NE(plat::com::TakeError().description.find("MaxQuerySeconds"), std::string::npos);
    }
    CoUninitialize();
}

// One client's statement of several seconds holds up no other client: a
// second client's calls, writes among them, still answer within a second
// each meanwhile, and both clients' writes beside each other all succeed.
TEST_F(HostileClients, SlowClientDoesNotHoldUpAFastOne) {
    ASSERT_TRUE(win::WriteProfileString("JobStore", "MaxQuerySeconds", "6"));
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const pid_t slow = ::fork();
    if (slow == 0) {
        ::dup2(p[1], 100);
        ::setenv("JOBSTORE_SLOW_FD", "100", 1);
        ::setenv("JOBSTORE_SLOW_FILE", file_.c_str(), 1);
        ::execl(self.c_str(), self.c_str(), "--gtest_filter=HostileClientsHelper.SlowStatement",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(slow, 0);
    ::close(p[1]);
    char go = 0;
    ASSERT_EQ(::read(p[0], &go, 1), 1) << "the slow client did not start";
    ::close(p[0]);
    auto t0 = Clock::now();
    ComPtr<IDBDataSource> ds = NewSource();
    ASSERT_TRUE(ds);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count(), 1000)
        << "opening a data source waited for the slow client";
    // The slow client writes for 1.5 s, then its statement runs.
    const auto until = Clock::now() + std::chrono::seconds(4);
    int calls = 0;
    while (Clock::now() < until) {
        t0 = Clock::now();
        BSTR sql = B("INSERT INTO [Customer] ([CustomerName]) VALUES ('Fast " + std::to_string(calls) + "')");
        EXPECT_EQ(ds->Execute(sql), S_OK) << plat::com::TakeError().description;
        SysFreeString(sql);
        ComPtr<ICustomerRS> rs;
        ASSERT_EQ(CoCreateInstance(Coclass("CustomerRS")->clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_ICustomerRS,
                                   rs.PutVoid()),
                  S_OK);
        ASSERT_EQ(rs->AssociateWithDB(ds.Get()), S_OK);
        BSTR all = B("SELECT * FROM [Customer]");
        EXPECT_EQ(rs->Open(all), S_OK);
        SysFreeString(all);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
        EXPECT_LT(took.count(), 1000) << "call " << calls << " waited for the slow client";
        ++calls;
    }
    EXPECT_GE(calls, 3);
    int status = 0;
    EXPECT_EQ(::waitpid(slow, &status, WNOHANG), 0) << "the slow statement ended before the fast calls did";
    ASSERT_EQ(::waitpid(slow, &status, 0), slow);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the slow client failed";
}

}  // namespace
