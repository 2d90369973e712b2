// Eight clients insert orders for a while; the server is killed once in the
// middle. Every key a client logged after Update answered S_OK must be in the
// database exactly once: no committed row is lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "jobdb/schema/Schema.h"
#include "platform/core/Process.h"

namespace {

namespace fs = std::filesystem;
const std::string kBin = JOBSTORE_BIN_DIR;

// JobStore servers started for this test's runtime folder.
std::vector<int> Servers(const std::string& runtime) {
    std::vector<int> pids;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream cmd(e.path() / "cmdline", std::ios::binary), env(e.path() / "environ", std::ios::binary);
        std::string c((std::istreambuf_iterator<char>(cmd)), {}), v((std::istreambuf_iterator<char>(env)), {});
        if (c.find("/JobStore") == std::string::npos || c.find("-Embedding") == std::string::npos) continue;
        if (v.find("XDG_RUNTIME_DIR=" + runtime + std::string(1, '\0')) == std::string::npos) continue;
        pids.push_back(std::stoi(name));
    }
    return pids;
}

TEST(JobStoreReliability, NoCommittedRowIsLostWhenTheServerIsKilled) {
    const char* env = std::getenv("JOBSTORE_STRESS_SECONDS");
    const int seconds = env ? std::atoi(env) : 60;
    std::string t = (fs::temp_directory_path() / "jobstore-rel-XXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    ::setenv("KORVEN_ROOT", t.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", t.c_str(), 1);
    ASSERT_EQ(plat::WaitProgram(plat::StartProgram({kBin + "/JobStore", "-RegServer"})), 0);
    const fs::path db = fs::path(t) / "quillor.sch";
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, jobdb::schema::ScheduleScript(), nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    std::vector<int> clients;
    for (int i = 1; i <= 8; ++i)
        clients.push_back(plat::StartProgram({kBin + "/JobStoreStressClient", std::to_string(i), db.string(),
                                              t + "/client" + std::to_string(i) + ".log", std::to_string(seconds)}));
    std::this_thread::sleep_for(std::chrono::milliseconds(seconds * 500));
    const auto servers = Servers(t);
    ASSERT_EQ(servers.size(), 1u) << "one server for all clients";
    auto loggedLines = [&] {
        std::size_t n = 0;
        for (int i = 1; i <= 8; ++i) {
            std::ifstream in(t + "/client" + std::to_string(i) + ".log");
            n += std::size_t(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
        }
        return n;
    };
    ::kill(servers[0], SIGKILL);
    const std::size_t atKill = loggedLines();
    for (int pid : clients) EXPECT_EQ(plat::WaitProgram(pid), 0);
    EXPECT_GT(loggedLines(), atKill + 50) << "the clients went on with a new server";

    std::set<long> stored;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "SELECT OrderID FROM [Order]", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) stored.insert(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(raw);
    std::map<long, int> logged;
    for (int i = 1; i <= 8; ++i) {
        std::ifstream in(t + "/client" + std::to_string(i) + ".log");
        long key;
        while (in >> key) ++logged[key];
    }
    ASSERT_GT(logged.size(), 100u);
    std::size_t lost = 0;
    for (const auto& [key, n] : logged) {
        EXPECT_EQ(n, 1) << key;
        lost += stored.count(key) == 0;
    }
    EXPECT_EQ(lost, 0u) << "of " << logged.size() << " logged keys";
    const auto after = Servers(t);
    for (int pid : after) ::kill(pid, SIGKILL);  // the restarted one, if it still waits
    std::error_code ec;
    fs::remove_all(t, ec);
}

}  // namespace
