// Eight clients insert orders with logged keys; the server is SIGKILLed once
// at a random moment, on a database file and on a PostgreSQL server. Before
// the kill, others open the same database as in a shop: an outside reader
// (the sqlite3 program, psql), a second user's own JobStore server, and
// JobDbMigrate. Restarted, every key a client logged after Update answered
// S_OK must be stored exactly once.
//   JOBSTORE_STRESS_SECONDS  the clients' run (default 5)
//   JOBSTORE_CRASH_SEEDS     the seeds of the kill moments (default 1,2,3)
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "jobdb/rowlink/RowLink.h"
#include "jobdb/rowlink/tests/PgServer.h"
#include "jobdb/schema/Schema.h"
#include "platform/core/Process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
const std::string kBin = JOBSTORE_BIN_DIR;

// JobStore servers started for a runtime folder.
std::vector<int> Servers(const std::string& runtime) {
    std::vector<int> pids;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string c, v;
        try {  // a process that ends while it is read fails the read
            std::ifstream cmd(e.path() / "cmdline", std::ios::binary), env(e.path() / "environ", std::ios::binary);
            c.assign(std::istreambuf_iterator<char>(cmd), {});
            v.assign(std::istreambuf_iterator<char>(env), {});
        } catch (const std::exception&) {
            continue;
        }
        if (c.find("/JobStore") == std::string::npos || c.find("-Embedding") == std::string::npos) continue;
        if (v.find("XDG_RUNTIME_DIR=" + runtime + std::string(1, '\0')) == std::string::npos) continue;
        pids.push_back(std::stoi(name));
    }
    return pids;
}

// Waits until no server of the folder runs (they end when their clients
// have gone); kills what is left after the time.
void AwaitServersGone(const std::string& runtime, std::chrono::milliseconds within) {
    const auto end = Clock::now() + within;
    while (!Servers(runtime).empty() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int pid : Servers(runtime)) ::kill(pid, SIGKILL);
}

std::vector<unsigned> Seeds() {
    std::vector<unsigned> seeds;
    const char* env = std::getenv("JOBSTORE_CRASH_SEEDS");
    std::stringstream in(env && *env ? env : "1,2,3");
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) seeds.push_back(unsigned(std::strtoul(item.c_str(), nullptr, 10)));
    return seeds;
}

std::map<long, int> LoggedKeys(const std::vector<std::string>& logs) {
    std::map<long, int> logged;
    for (const auto& log : logs) {
        std::ifstream in(log);
        long key;
        while (in >> key) ++logged[key];
    }
    return logged;
}

class JobStoreCrash : public ::testing::TestWithParam<const char*> {
protected:
    bool Server() const { return std::string(GetParam()) == "server"; }

    void SetUp() override {
        if (Server()) {
            auto& pg = rowlink::test::PgServer::Instance();
            if (pg.Host().empty()) GTEST_SKIP() << pg.Error();
        } else if (plat::FindProgram("sqlite3").empty()) {
            GTEST_SKIP() << "the sqlite3 program is not installed (scripts/deps)";
        }
    }

    // The stored order keys, read by a program of the database's own.
    bool StoredKeys(const std::string& where, std::set<long>& stored, std::string& error) {
        if (!Server()) {
            sqlite3* raw = nullptr;
            bool ok = sqlite3_open_v2(where.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
            sqlite3_busy_timeout(raw, 10000);  // a server still closing holds the file a moment
            sqlite3_stmt* st = nullptr;
            ok = ok && sqlite3_prepare_v2(raw, "SELECT OrderID FROM [Order]", -1, &st, nullptr) == SQLITE_OK;
            int rc = SQLITE_DONE;
            while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) stored.insert(sqlite3_column_int64(st, 0));
            ok = ok && rc == SQLITE_DONE;
            if (!ok) error = sqlite3_errmsg(raw);
            sqlite3_finalize(st);
            sqlite3_close(raw);
            return ok;
        }
        const std::string out = root_ + "/stored.txt";
        const int rc = plat::WaitProgram(plat::StartProgram(
            {"sh", "-c", "\"$0\" -X -A -t -q -h \"$1\" -U postgres -d \"$2\" -c 'SELECT orderid FROM \"order\"' > \"$3\"",
             rowlink::test::PgServer::Instance().Program("psql"), rowlink::test::PgServer::Instance().Host(), where,
             out}));
        if (rc != 0) {
            error = "psql failed";
            return false;
        }
        std::ifstream in(out);
        long key;
        while (in >> key) stored.insert(key);
        return true;
    }

    void OutsideRead(const std::string& where) {
        std::vector<std::string> argv;
        if (Server())
            argv = {rowlink::test::PgServer::Instance().Program("psql"), "-X", "-q", "-h",
                    rowlink::test::PgServer::Instance().Host(), "-U", "postgres", "-d", where, "-c",
                    "SELECT count(*) FROM \"order\""};
        else
            argv = {"sqlite3", "-cmd", ".timeout 5000", where, "SELECT count(*) FROM [Order]"};
        argv.insert(argv.begin(), {"sh", "-c", "\"$@\" > /dev/null", "sh"});  // its count is not wanted
        EXPECT_EQ(plat::WaitProgram(plat::StartProgram(argv)), 0) << "the outside reader";
    }

    void RunOnce(unsigned seed, int seconds);

    std::string root_;
};

void JobStoreCrash::RunOnce(unsigned seed, int seconds) {
    std::string t = (fs::temp_directory_path() / "jobstore-rel-XXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    root_ = t;
    const std::string other = t + "/u2";  // the second user's session
    fs::create_directories(other);
    ::setenv("KORVEN_ROOT", t.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", t.c_str(), 1);
    ::setenv("KORVEN_COM_IDLE_MS", "300", 1);
    ASSERT_EQ(plat::WaitProgram(plat::StartProgram({kBin + "/JobStore", "-RegServer"})), 0);
    const std::vector<std::string> asOther = {"env", "KORVEN_ROOT=" + other, "XDG_RUNTIME_DIR=" + other};
    auto otherArgv = [&](std::vector<std::string> argv) {
        argv.insert(argv.begin(), asOther.begin(), asOther.end());
        return argv;
    };
    ASSERT_EQ(plat::WaitProgram(plat::StartProgram(otherArgv({kBin + "/JobStore", "-RegServer"}))), 0);

    // The database: a pair made by JobDbMigrate, or a fresh server database.
    std::string source, where;
    if (Server()) {
        auto& pg = rowlink::test::PgServer::Instance();
        where = pg.NewDatabase();
        ASSERT_FALSE(where.empty());
        source = "host=" + pg.Host() + " user=postgres dbname=" + where;
        CDataBaseAdapter db(0);
        ASSERT_EQ(db.Open(u"Provider='sqloledb';Data Source='" + plat::com::Utf16(source) + u"';"), 1);
        for (const auto& s : jobdb::schema::Statements(jobdb::schema::ScheduleScript()))
            ASSERT_EQ(db.Execute(plat::com::Utf16(s).c_str()), 1) << s;
    } else {
        ASSERT_EQ(plat::WaitProgram(plat::StartProgram({kBin + "/JobDbMigrate", "--folder", t, "--create"})), 0);
        where = t + "/quillor.sch";
        source = where;
    }
    auto client = [&](int id, int secs) {
        std::vector<std::string> argv = {kBin + "/JobStoreStressClient", std::to_string(id), source,
                                         t + "/client" + std::to_string(id) + ".log", std::to_string(secs)};
        if (Server()) argv.push_back("server");
        return argv;
    };

    std::mt19937 rng(seed);
    const double killAt = std::uniform_real_distribution<double>(0.6, 0.85)(rng) * seconds;
    std::printf("[ seed %u ] %s: the server is killed %.2f s into a %d s run\n", seed, GetParam(), killAt, seconds);
    std::fflush(stdout);
    const auto start = Clock::now();
    auto at = [&](double s) { std::this_thread::sleep_until(start + std::chrono::milliseconds(long(s * 1000))); };
    // The clients run until told to stop (a file "stop"), at most a minute
    // past the run: a loaded machine may take longer over the outside steps.
    struct StopAtEnd {
        std::string file;
        ~StopAtEnd() { std::ofstream(file) << "stop\n"; }  // also when a check ends the run early
    } stopAtEnd{t + "/stop"};
    std::vector<int> clients;
    for (int i = 1; i <= 8; ++i) clients.push_back(plat::StartProgram(client(i, seconds + 60)));

    // Others open the database while the server writes to it.
    at(0.2 * seconds);
    OutsideRead(where);
    const int second = plat::StartProgram(otherArgv(client(9, 1)));  // another user's own server
    EXPECT_EQ(plat::WaitProgram(second), 0);
    AwaitServersGone(other, std::chrono::seconds(5));
    if (!Server()) {
        // Refused while the server writes ("database is locked") or done: either way it opened the file.
        const int rc = plat::WaitProgram(plat::StartProgram({kBin + "/JobDbMigrate", "--folder", t}));
        EXPECT_TRUE(rc == 0 || rc == 1) << rc;
    }
    OutsideRead(where);

    at(killAt);
    const auto servers = Servers(t);
    ASSERT_EQ(servers.size(), 1u) << "one server for all clients";
    ::kill(servers[0], SIGKILL);
    std::vector<std::string> logs;
    for (int i = 1; i <= 9; ++i) logs.push_back(t + "/client" + std::to_string(i) + ".log");
    auto loggedLines = [&] {
        std::size_t lines = 0;
        for (const auto& [k, n] : LoggedKeys(logs)) lines += std::size_t(n);
        return lines;
    };
    const std::size_t atKill = loggedLines();
    // The clients go on with a new server for the rest of the run, and at
    // least until they wrote some more.
    at(seconds);
    const auto moreBy = Clock::now() + std::chrono::seconds(20);
    while (loggedLines() < atKill + 20 && Clock::now() < moreBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ofstream(t + "/stop") << "stop\n";
    for (int pid : clients) EXPECT_EQ(plat::WaitProgram(pid), 0) << "4: a call of the client failed (its texts are above)";
    AwaitServersGone(t, std::chrono::seconds(10));

    const auto logged = LoggedKeys(logs);
    std::set<long> stored;
    std::string error;
    ASSERT_TRUE(StoredKeys(where, stored, error)) << error;
    EXPECT_GT(logged.size(), atKill) << "the clients went on with a new server";
    ASSERT_GT(logged.size(), 50u);
    std::size_t lost = 0;
    for (const auto& [key, n] : logged) {
        EXPECT_EQ(n, 1) << key;
        lost += stored.count(key) == 0;
    }
    std::printf("[ seed %u ] %s: %zu keys acknowledged, %zu stored, %zu lost\n", seed, GetParam(), logged.size(),
                stored.size(), lost);
    EXPECT_EQ(lost, 0u) << "of " << logged.size() << " acknowledged keys (seed " << seed << ")";
    std::error_code ec;
    fs::remove_all(t, ec);
}

// The file back-end dropped SQLite's lock on every open, so an
// outside reader, a second server or JobDbMigrate took the log away from the
// server, and the rows it acknowledged afterwards were lost at a crash; the
// final read also ignored "database is locked" and reported every row lost.
TEST_P(JobStoreCrash, NoAcknowledgedRowIsLostWhenTheServerIsKilled) {
    const char* env = std::getenv("JOBSTORE_STRESS_SECONDS");
    const int seconds = env ? std::max(2, std::atoi(env)) : 5;
    for (unsigned seed : Seeds()) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RunOnce(seed, seconds);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, JobStoreCrash, ::testing::Values("file", "server"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
