// Several client processes of one server writing one job database at once,
// on SQLite and on a throwaway PostgreSQL server: inserts, deletes, edits of
// a row of each client's own and of one row all of them edit. Every call is
// served; the only refusal is a stale copy of the shared row, as such; every
// acknowledged row is stored, nothing else is, and the shared row holds one
// of the values written to it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "jobdb/jobstore/JobStore.h"
#include "jobdb/rowlink/tests/PgServer.h"
#include "jobdb/schema/Schema.h"
#include "platform/com/Com.h"
#include "platform/com/Marshal.h"
#include "platform/core/Process.h"

namespace {

namespace fs = std::filesystem;
using namespace win;
using namespace jobstore;
using plat::com::ComPtr;
using Clock = std::chrono::steady_clock;

// Set by the build; SetUp starts the JobStore program from this directory to register it.
const std::string kBin = JOBSTORE_BIN_DIR;
// Client 3's fifth insert gets 3 * 1000000 + 5 = 3000005. Keys of different clients stay apart
// while n is below kKeyBase, and all lie above the seeded rows 0..clients.
constexpr long kKeyBase = 1000000;  // a client's inserted keys: id * kKeyBase + n

// Searches the table by name and gives null when nothing matches. Callers dereference the result
// unchecked, so the name must be one in kJobStoreCoclasses.
const plat::com::CoclassInfo* Coclass(const char* name) {
    for (const auto& c : kJobStoreCoclasses)
        if (std::string(c.name) == name) return &c;
    return nullptr;
}

// Owns one string for a scope: b may be lent to a call only while the object lives, and a copy
// would free it twice.
struct Bstr {
    BSTR b;
    explicit Bstr(const std::string& s) : b(plat::com::AllocBstr(std::string_view(s))) {}
    ~Bstr() { SysFreeString(b); }
};

// Wall-clock time, because the start moment goes to other processes as a number that each compares
// with its own reading. Durations use the steady Clock instead.
long long EpochMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// An unset variable and an empty one both read as "", which atol and atoll turn into 0.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// One client, in a process of its own (a process has one connection to the
// server). It logs every answer: "I key", "D key", "O value", "S value",
// "X" for a refused stale copy of the shared row, "F what" for a failure.
TEST(ConcurrentClientHelper, Write) {
    // In an ordinary run of the test binary this variable is unset and the test skips; Round sets
    // it to turn the process into a client.
    const std::string out = Env("JOBSTORE_CONC_OUT");
    if (out.empty()) GTEST_SKIP() << "run by ConcurrentWriters";
    const long id = std::atol(Env("JOBSTORE_CONC_ID").c_str());
    const bool server = Env("JOBSTORE_CONC_SERVER") == "1";
    std::ofstream log(out);
    CoInitialize(nullptr);
    {
        // Failures are logged, not asserted, so the helper still exits with 0 and the parent
        // learns of them only from the "F" lines.
        auto fail = [&](const std::string& what, HRESULT hr) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08x", unsigned(hr));
            log << "F " << what << " " << code << " " << plat::com::TakeError().description << "\n";
        };
        ComPtr<IDBDataSource> ds;
        HRESULT hr = CoCreateInstance(Coclass("DBDataSource")->clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDBDataSource,
                                      ds.PutVoid());
        if (FAILED(hr)) return fail("create", hr);
        Bstr src(Env("JOBSTORE_CONC_SOURCE"));
        hr = ds->ConfigureConnectString(src.b, server ? 1 : 0, server ? 0 : 1);
        if (SUCCEEDED(hr)) hr = ds->Open();
        if (FAILED(hr)) return fail("open", hr);
        // Each call runs only if the one before succeeded, so the code logged is that of the first
        // failure.
        auto recordSet = [&](const std::string& sql, ComPtr<IOrderRS>& rs) {
            HRESULT h = CoCreateInstance(Coclass("OrderRS")->clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IOrderRS,
                                         rs.PutVoid());
            if (SUCCEEDED(h)) h = rs->AssociateWithDB(ds.Get());
            Bstr q(sql);
            if (SUCCEEDED(h)) h = rs->Open(q.b);
            if (FAILED(h)) fail("open " + sql, h);
            return SUCCEEDED(h);
        };
        // Declared inside the inner block, like ds, so that all are released before CoUninitialize
        // runs.
        ComPtr<IOrderRS> added, own, shared;
        const std::string sharedSql = "SELECT * FROM [Order] WHERE [OrderID] = 0";
        // No row has the key -1, so this set opens empty and serves only to add rows.
        if (!recordSet("SELECT * FROM [Order] WHERE [OrderID] = -1", added) ||
            !recordSet("SELECT * FROM [Order] WHERE [OrderID] = " + std::to_string(id), own) ||
            !recordSet(sharedSql, shared))
            return;
        // Connecting and opening are done before this wait, so the clients' writes begin together
        // and overlap.
        const long long start = std::atoll(Env("JOBSTORE_CONC_START").c_str());
        while (EpochMs() < start) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The time is checked only at the top of the loop, so a round once begun is finished and
        // all its answers are logged.
        const auto end = Clock::now() + std::chrono::milliseconds(std::atol(Env("JOBSTORE_CONC_MS").c_str()));
        // n starts at 1 because the parent takes a last own value of 0 to mean that the client
        // wrote nothing.
        for (long n = 1; Clock::now() < end; ++n) {
            const long key = id * kKeyBase + n;
            hr = added->AddNew();
            if (SUCCEEDED(hr)) hr = added->put_OrderID(key);
            if (SUCCEEDED(hr)) hr = added->put_CustomerID(LONG(n));
            if (SUCCEEDED(hr)) hr = added->Update();
            // Only S_OK counts as an acknowledgement; any other success code is logged as a
            // failure.
            if (hr == S_OK) {
                log << "I " << key << "\n";
                // A client that gets through 10 rounds deletes the rows of n = 4 and 8 and keeps
                // eight. A deleted key has both an "I" and a "D" line, so it ends up in both of
                // the parent's sets.
                if (n % 4 == 0) {  // the new row is current: some go again at once
                    hr = added->Delete();
                    if (hr == S_OK) log << "D " << key << "\n";
                    else fail("delete", hr);
                }
            } else {
                fail("insert", hr);
            }
            // No other client touches this row, so no refusal is acceptable here, a stale copy
            // included.
            hr = own->Edit();
            if (SUCCEEDED(hr)) hr = own->put_CustomerID(LONG(n));
            if (SUCCEEDED(hr)) hr = own->Update();
            if (hr == S_OK) log << "O " << n << "\n";
            else fail("own edit", hr);

            Bstr q(sharedSql);
            hr = shared->Open(q.b);  // read again, then edited: only a change in between refuses it
            if (SUCCEEDED(hr)) hr = shared->Edit();
            // The key is unique to client and round, so the value left in the row can be traced to
            // a single write.
            if (SUCCEEDED(hr)) hr = shared->put_CustomerID(LONG(key));
            if (SUCCEEDED(hr)) hr = shared->Update();
            if (hr == S_OK) {
                log << "S " << key << "\n";
            } else {
                // When two clients have read row 0 and one updates it first, the other's update is
                // refused with this text. That is the expected answer; any other error counts as a
                // failure.
                const std::string e = plat::com::TakeError().description;
                if (e.find("changed by another user") != std::string::npos) log << "X\n";
                else log << "F shared edit " << e << "\n";
            }
            // Flushed each round, so that a client that dies still leaves the answers of its
            // finished rounds.
            log.flush();
        }
    }
    CoUninitialize();
}

class ConcurrentWriters : public ::testing::TestWithParam<const char*> {
protected:
    // Compared as a std::string, since comparing the two const char* would compare addresses.
    bool Server() const { return std::string(GetParam()) == "server"; }

    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so t must be writable and holds the real name only
        // after the call.
        std::string t = (fs::temp_directory_path() / "jobstore-conc-XXXXXX").string();
        ASSERT_NE(::mkdtemp(t.data()), nullptr);
        root_ = t;
        ::setenv("KORVEN_ROOT", t.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", t.c_str(), 1);
        ::setenv("KORVEN_COM_IDLE_MS", "300", 1);
        CoInitialize(nullptr);
        ASSERT_EQ(plat::WaitProgram(plat::StartProgram({kBin + "/JobStore", "-RegServer"})), 0);
        // The "file" case never reaches PgServer, so it runs even where no PostgreSQL server can
        // be started.
        if (Server() && rowlink::test::PgServer::Instance().Host().empty())
            GTEST_SKIP() << rowlink::test::PgServer::Instance().Error();
    }
    void TearDown() override {
        CoUninitialize();
        // With an error code remove_all does not throw, so a failed clean-up cannot fail the test.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // A fresh job database with the shared row 0 and a row 1..clients for
    // each client; its source text.
    std::string MakeDatabase(int clients, int round) {
        // For two clients the values are (0, 0), (1, 0), (2, 0): each customer starts at 0, which
        // no client ever writes.
        std::string seed = "INSERT INTO [Order] ([OrderID], [CustomerID]) VALUES (0, 0)";
        for (int i = 1; i <= clients; ++i) seed += ", (" + std::to_string(i) + ", 0)";
        if (!Server()) {
            const fs::path file = root_ / ("jobs" + std::to_string(round) + ".sch");
            sqlite3* db = nullptr;
            EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, jobdb::schema::ScheduleScript(), nullptr, nullptr, nullptr), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, seed.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
            where_ = file.string();
            return where_;
        }
        auto& pg = rowlink::test::PgServer::Instance();
        // where_ is the bare database name here, for psql, while the clients get the full source
        // text. For SQLite both are the file's path.
        where_ = pg.NewDatabase();
        const std::string source = "host=" + pg.Host() + " user=postgres dbname=" + where_;
        ComPtr<IDBDataSource> ds;
        EXPECT_EQ(CoCreateInstance(Coclass("DBDataSource")->clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDBDataSource,
                                   ds.PutVoid()),
                  S_OK);
        if (!ds) return source;
        Bstr src(source);
        EXPECT_EQ(ds->ConfigureConnectString(src.b, 1, 0), S_OK);
        EXPECT_EQ(ds->Open(), S_OK) << plat::com::TakeError().description;
        std::vector<std::string> script = jobdb::schema::Statements(jobdb::schema::ScheduleScript());
        // The seed goes last because it needs the tables that the script creates.
        script.push_back(seed);
        for (const auto& s : script) {
            Bstr sql(s);
            EXPECT_EQ(ds->Execute(sql.b), S_OK) << s << plat::com::TakeError().description;
        }
        return source;
    }

    // The stored orders, key to customer, read by the database's own program
    // or library.
    std::map<long, long> Stored() {
        std::map<long, long> rows;
        if (!Server()) {
            sqlite3* db = nullptr;
            EXPECT_EQ(sqlite3_open_v2(where_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            // Waits up to 10 s for a lock. Without it a busy database would end the step loop
            // below early, and the missing rows would look like lost writes.
            sqlite3_busy_timeout(db, 10000);
            sqlite3_stmt* st = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT OrderID, CustomerID FROM [Order]", -1, &st, nullptr), SQLITE_OK);
            while (sqlite3_step(st) == SQLITE_ROW) rows[sqlite3_column_int64(st, 0)] = sqlite3_column_int64(st, 1);
            sqlite3_finalize(st);
            sqlite3_close(db);
            return rows;
        }
        auto& pg = rowlink::test::PgServer::Instance();
        const std::string out = (root_ / "stored.txt").string();
        // The program, host, database and output file are passed as $0 to $3, so the shell does
        // not parse their text. Unaligned, tuples-only output gives lines such as "3000005 5",
        // which the loop below reads in pairs.
        EXPECT_EQ(plat::WaitProgram(plat::StartProgram(
                      {"sh", "-c",
                       "\"$0\" -X -A -t -q -F ' ' -h \"$1\" -U postgres -d \"$2\" -c "
                       "'SELECT orderid, customerid FROM \"order\"' > \"$3\"",
                       pg.Program("psql"), pg.Host(), where_, out})),
                  0);
        std::ifstream in(out);
        long k, v;
        while (in >> k >> v) rows[k] = v;
        return rows;
    }

    void Round(int clients, int round, int ms);

    fs::path root_;
    std::string where_;
};

// Starts the clients, waits for them all, rebuilds from their logs what the database must hold and
// compares that with Stored(). A failed ASSERT leaves only this function, so the caller has to
// check for it.
void ConcurrentWriters::Round(int clients, int round, int ms) {
    const std::string source = MakeDatabase(clients, round);
    ASSERT_FALSE(where_.empty());
    // The clients are this same test binary, started again with a filter that picks the helper
    // alone.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // 420 ms ahead for 2 clients, 780 ms for 8.
    const long long start = EpochMs() + 300 + 60 * clients;  // all have connected by then
    std::vector<int> pids;
    // The shell only sends the client's test output to /dev/null; exec then replaces it, so the
    // pid waited for is the client's own.
    for (int i = 1; i <= clients; ++i)
        pids.push_back(plat::StartProgram(
            {"sh", "-c", "exec \"$@\" > /dev/null", "sh", "env", "JOBSTORE_CONC_ID=" + std::to_string(i), "JOBSTORE_CONC_SOURCE=" + source,
             std::string("JOBSTORE_CONC_SERVER=") + (Server() ? "1" : "0"),
             "JOBSTORE_CONC_OUT=" + (root_ / ("client" + std::to_string(i) + ".out")).string(),
             "JOBSTORE_CONC_START=" + std::to_string(start), "JOBSTORE_CONC_MS=" + std::to_string(ms), self,
             "--gtest_filter=ConcurrentClientHelper.Write"}));
    for (int pid : pids) EXPECT_EQ(plat::WaitProgram(pid), 0);

    // 0 is the seeded value of the shared row and so counts as a valid one.
    std::set<long> inserted, deleted, sharedValues = {0};
    std::map<long, long> lastOwn;
    int stale = 0, sharedWrites = 0;
    for (int i = 1; i <= clients; ++i) {
        std::ifstream in(root_ / ("client" + std::to_string(i) + ".out"));
        std::string line;
        int failures = 0;
        lastOwn[i] = 0;
        while (std::getline(in, line)) {
            std::istringstream f(line);
            std::string kind;
            long v = 0;
            // An "X" line carries no number; v is then 0 and goes unused.
            f >> kind >> v;
            // Any line of an unlisted kind counts as a failure; the first three of each client are
            // shown, the rest only counted.
            if (kind == "I") inserted.insert(v);
            else if (kind == "D") deleted.insert(v);
            else if (kind == "O") lastOwn[i] = v;
            else if (kind == "S") sharedValues.insert(v), ++sharedWrites;
            else if (kind == "X") ++stale;
            else if (++failures <= 3) ADD_FAILURE() << "client " << i << ": " << line;
        }
        EXPECT_EQ(failures, 0) << "client " << i << " had failed calls";
        EXPECT_GT(lastOwn[i], 0) << "client " << i << " wrote nothing";
    }
    const auto rows = Stored();
    std::size_t lost = 0, phantom = 0;
    // The two tests must differ: a kept key is stored and not deleted, a deleted one the reverse.
    // If 3000004 was deleted and is still stored, both are true and it counts as lost.
    for (long k : inserted)
        if ((rows.count(k) != 0) == (deleted.count(k) != 0)) ++lost;  // kept and not there, or deleted and there
    // Keys up to clients are the seeded rows, which no client logs as inserted.
    for (const auto& [k, v] : rows)
        if (k > clients && inserted.count(k) == 0) ++phantom;
    EXPECT_EQ(lost, 0u) << "of " << inserted.size() << " acknowledged inserts (" << deleted.size() << " deleted)";
    EXPECT_EQ(phantom, 0u) << "rows stored that no client had acknowledged";
    for (int i = 1; i <= clients; ++i) {
        // Fatal, because at() on the next line would throw for a missing row.
        ASSERT_EQ(rows.count(i), 1u);
        EXPECT_EQ(rows.at(i), lastOwn[i]) << "client " << i << "'s own row holds what it wrote last";
    }
    ASSERT_EQ(rows.count(0), 1u);
    EXPECT_EQ(sharedValues.count(rows.at(0)), 1u) << "the shared row holds " << rows.at(0) << ", which nobody wrote";
    // Stale refusals are only printed, as their number depends on timing, but some shared edits
    // must get through.
    EXPECT_GT(sharedWrites, 0);
    std::printf("[ %s, %d clients ] %zu inserts, %zu deletes, %d shared edits, %d stale copies refused\n", GetParam(),
                clients, inserted.size(), deleted.size(), sharedWrites, stale);
}

TEST_P(ConcurrentWriters, EveryClientsWritesAreServed) {
    int round = 0;
    // Each count gets a database of its own, named by round for SQLite, so no rows carry over from
    // the round before.
    for (int clients : {2, 4, 8}) {
        SCOPED_TRACE(std::to_string(clients) + " clients");
        Round(clients, ++round, 1200);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, ConcurrentWriters, ::testing::Values("file", "server"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
