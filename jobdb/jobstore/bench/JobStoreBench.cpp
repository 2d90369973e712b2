// Reading 10,000 rows of 10 fields through the socket, one call per field
// (goal: 2,000 rows per second or more on one core), the latency of one
// call, and the rows eight clients at once commit per second (each client a
// process of its own, the benchmark program started again as a client),
// through JobStore and, beside it in the same run, through plain SQLite
// connections doing the same commits; each with the count of failed
// commits, which must be 0.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jobdb/jobstore/JobStore.h"
#include "jobdb/schema/Schema.h"
#include "platform/com/Com.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"

namespace {

namespace fs = std::filesystem;
using namespace win;
using namespace jobstore;

// Measures the server from outside, as its clients see it. Fixture prepares a scratch folder, a
// registered server and a 10,000-row table, and F() shares this one setup among the benchmarks.
// The reading benchmarks use its open record set directly. The writing ones start this same
// executable eight times; main recognises the client arguments, runs WriteClient or SqliteClient,
// and each client leaves its counts in a file that EightWriters adds up.
struct Fixture {
    IDBDataSource* ds = nullptr;
    IMaterialRS* rs = nullptr;
    std::string root;
    ~Fixture() {
        // The record set goes before the data source it was associated with, and both before their
        // files are deleted.
        if (rs) rs->Release();
        if (ds) ds->Release();
        std::error_code ec;
        // The error_code form does not throw for a file system error, which matters inside a
        // destructor.
        fs::remove_all(root, ec);
    }
    Fixture() {
        std::string t = (fs::temp_directory_path() / "jobstore-bench-XXXXXX").string();
        ::mkdtemp(t.data());
        // mkdtemp replaces the X characters inside t, so the copy is made afterwards to hold the
        // real folder name.
        root = t;
        ::setenv("KORVEN_ROOT", t.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", t.c_str(), 1);
        // COM and the server are started only after both environment variables are set, so they
        // run with the scratch folder.
        CoInitialize(nullptr);
        // Waits for registration to end, since CoCreateInstance below needs the class keys.
        plat::WaitProgram(plat::StartProgram({(plat::ExecutableFolder().parent_path() / "bin" / "JobStore").string(),
                                              "-RegServer"}));
        const std::string db = t + "/quillor.sch";
        sqlite3* raw = nullptr;
        sqlite3_open(db.c_str(), &raw);
        sqlite3_exec(raw, jobdb::schema::ScheduleScript(), nullptr, nullptr, nullptr);
        // Counts x from 1 to 10000. Row 23, for example, becomes 23, 3, 2, 1, 2, 3, 23, 1250.0,
        // 2500.0, 0, 'r23', 's23'. The INSERT names no columns, so the values must follow the
        // number and order of the table's columns.
        sqlite3_exec(raw,
                     "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 10000) "
                     "INSERT INTO Material SELECT x, x % 20, x % 7, 1, 2, 3, x, 1250.0, 2500.0, 0, 'r' || x, "
                     "'s' || x FROM n",
                     nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        const CLSID dsId = {0x1DCDEE12, 0x1666, 0x4A9E, {0xAC, 0x00, 0xD8, 0xEE, 0x68, 0x1C, 0xEE, 0x72}};
        const CLSID rsId = {0xA3BDEBD2, 0x3B5B, 0x4274, {0xB2, 0x05, 0x23, 0x59, 0xB2, 0xF3, 0x80, 0x55}};
        CoCreateInstance(dsId, nullptr, CLSCTX_LOCAL_SERVER, IID_IDBDataSource, reinterpret_cast<void**>(&ds));
        CoCreateInstance(rsId, nullptr, CLSCTX_LOCAL_SERVER, IID_IMaterialRS, reinterpret_cast<void**>(&rs));
        // Leaves the pointers as they are; the benchmarks test rs and report that the server could
        // not be started.
        if (!ds || !rs) return;
        BSTR path = plat::com::AllocBstr(std::string_view(db));
        ds->ConfigureConnectString(path, 0, 1);
        SysFreeString(path);
        // The source must be open before rs->Open, which refuses a source that has no adapter yet.
        ds->Open();
        rs->AssociateWithDB(ds);
        BSTR sql = plat::com::AllocBstr(std::string_view(
            "SELECT MaterialID, MaterialTypeID, JobID, QtyCommitted, QtyAvailable, QtyToOrder, ShelfNo, Width, "
            "Length, PathSknFile FROM Material"));
        // The ten selected columns are the ones the reading benchmark addresses as 0 to 9.
        rs->Open(sql);
        SysFreeString(sql);
    }
};

Fixture& F() {
    // Built on first use and destroyed at exit. Client processes never call F(), so they make no
    // scratch folder of their own.
    static Fixture f;
    return f;
}

// Each row costs twelve calls: IsEOF, ten GetFieldValue and MoveNext. A full pass over 10,000 rows
// is 120,002 calls with MoveFirst and the last IsEOF.
void BM_ReadRowsFieldByField(benchmark::State& state) {
    IMaterialRS* rs = F().rs;
    if (!rs) {
        state.SkipWithError("JobStore could not be started");
        return;
    }
    VARIANT key, v;
    VariantInit(&key);
    VariantInit(&v);
    key.vt = VT_I4;
    long rows = 0;
    for (auto _ : state) {
        rs->MoveFirst();
        // Compares with S_FALSE exactly, so a failing IsEOF ends the loop as well instead of
        // repeating forever.
        while (rs->IsEOF() == S_FALSE) {
            for (LONG c = 0; c < 10; ++c) {
                key.lVal = c;
                rs->GetFieldValue(key, &v);
                // Frees a text value before v is used for the next field.
                VariantClear(&v);
            }
            rs->MoveNext();
            ++rows;
        }
    }
    state.SetItemsProcessed(rows);  // rows per second
}

void BM_OneCall(benchmark::State& state) {
    IMaterialRS* rs = F().rs;
    if (!rs) {
        state.SkipWithError("JobStore could not be started");
        return;
    }
    // The reading benchmark leaves the shared record set behind its last row; a property needs a
    // current one.
    rs->MoveFirst();
    double width = 0;
    for (auto _ : state) {
        rs->get_Width(&width);
        benchmark::DoNotOptimize(width);
    }
}

const CLSID kDataSource = {0x1DCDEE12, 0x1666, 0x4A9E, {0xAC, 0x00, 0xD8, 0xEE, 0x68, 0x1C, 0xEE, 0x72}};
const CLSID kOrderRS = {0x71D88953, 0x925A, 0x4B97, {0x89, 0xD6, 0x81, 0xE0, 0x5A, 0x83, 0xD1, 0x2A}};

// One writing client: inserts orders for a while through its own data
// source and writes how many Update accepted and how many it refused.
int WriteClient(int id, const std::string& db, double seconds, const std::string& out) {
    CoInitialize(nullptr);
    IDBDataSource* ds = nullptr;
    IOrderRS* rs = nullptr;
    long rows = 0, failed = 0;
    if (SUCCEEDED(CoCreateInstance(kDataSource, nullptr, CLSCTX_LOCAL_SERVER, IID_IDBDataSource,
                                   reinterpret_cast<void**>(&ds))) &&
        SUCCEEDED(CoCreateInstance(kOrderRS, nullptr, CLSCTX_LOCAL_SERVER, IID_IOrderRS, reinterpret_cast<void**>(&rs)))) {
        BSTR path = plat::com::AllocBstr(std::string_view(db));
        // Keys written here are positive, so this selects no row. It serves only to open a record
        // set with the table's columns for adding.
        BSTR sql = plat::com::AllocBstr(std::string_view("SELECT * FROM [Order] WHERE [OrderID] = -1"));
        const bool open = SUCCEEDED(ds->ConfigureConnectString(path, 0, 1)) && SUCCEEDED(ds->Open()) &&
                          SUCCEEDED(rs->AssociateWithDB(ds)) && SUCCEEDED(rs->Open(sql));
        SysFreeString(path);
        SysFreeString(sql);
        // A failed setup counts as one failure, so it cannot pass as a client that merely wrote
        // nothing.
        failed += !open;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Gives each client its own key range: client 3 writes 3000001, 3000002 and so on. Ranges
        // stay apart as long as a client adds fewer than a million rows.
        LONG key = id * 1000000;
        while (open && std::chrono::steady_clock::now() < end) {
            HRESULT hr = rs->AddNew();
            if (SUCCEEDED(hr)) hr = rs->put_OrderID(++key);
            if (SUCCEEDED(hr)) hr = rs->put_CustomerID(id);
            if (SUCCEEDED(hr)) hr = rs->Update();
            // The first failing step skips the rest, and the attempt counts once as failed. Only
            // S_OK counts as a row.
            if (hr == S_OK) ++rows;
            else ++failed;
        }
    } else {
        ++failed;
    }
    // Interface pointers have to be released before CoUninitialize.
    if (rs) rs->Release();
    if (ds) ds->Release();
    CoUninitialize();
    // The parent reads these two numbers, in this order, once the process has ended.
    std::ofstream(out) << rows << " " << failed << "\n";
    return 0;
}

// The same commits through a plain SQLite connection of the client's own,
// waiting for the lock as long as the server's clients may.
int SqliteClient(int id, const std::string& db, double seconds, const std::string& out) {
    sqlite3* raw = nullptr;
    long rows = 0, failed = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_busy_timeout(raw, 60000) == SQLITE_OK &&
        sqlite3_prepare_v2(raw, "INSERT INTO [Order] ([OrderID], [CustomerID]) VALUES (?1, ?2)", -1, &st, nullptr) ==
            SQLITE_OK) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        long key = long(id) * 1000000;
        while (std::chrono::steady_clock::now() < end) {
            sqlite3_bind_int64(st, 1, ++key);
            sqlite3_bind_int(st, 2, id);
            // No transaction is opened, so SQLite commits each insert by itself, giving one commit
            // per row.
            if (sqlite3_step(st) == SQLITE_DONE) ++rows;
            else ++failed;
            // A statement that has run must be reset before new values can be bound to it.
            sqlite3_reset(st);
        }
    } else {
        ++failed;
    }
    // Finalised before closing, because sqlite3_close refuses a connection with live statements.
    // Both calls accept null, so a failed setup may pass through here too.
    sqlite3_finalize(st);
    sqlite3_close(raw);
    std::ofstream(out) << rows << " " << failed << "\n";
    return 0;
}

// Eight client processes of the given kind writing one fresh file for two
// seconds: rows committed per second, and the failed commits.
void EightWriters(benchmark::State& state, const char* kind) {
    if (!F().rs) {
        state.SkipWithError("JobStore could not be started");
        return;
    }
    // The link is resolved to a real path here, since in a child /proc/self would mean the child.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    long total = 0, failed = 0;
    // Shared by both writing benchmarks, so each pass gets a file name not used before in this
    // folder.
    static int run = 0;
    for (auto _ : state) {
        const std::string db = F().root + "/writes" + std::to_string(++run) + ".sch";
        sqlite3* raw = nullptr;
        sqlite3_open(db.c_str(), &raw);
        sqlite3_exec(raw, jobdb::schema::ScheduleScript(), nullptr, nullptr, nullptr);
        // SQLite records this mode in the file itself, so the clients' later connections use it
        // without asking.
        sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        std::vector<int> pids;
        // With the program name these make six arguments, the number main checks for. "2" is the
        // writing time in seconds.
        for (int i = 1; i <= 8; ++i)
            pids.push_back(plat::StartProgram(
                {self, kind, std::to_string(i), db, "2", db + ".client" + std::to_string(i)}));
        // All clients are started before the first wait, so they write at the same time. Their
        // count files are complete only after they end.
        for (int pid : pids) plat::WaitProgram(pid);
        for (int i = 1; i <= 8; ++i) {
            long n = 0, f = 0;
            std::ifstream(db + ".client" + std::to_string(i)) >> n >> f;
            total += n;
            failed += f;
        }
    }
    state.SetItemsProcessed(total);  // rows committed per second by all eight
    state.counters["failed_commits"] = double(failed);
}

void BM_RowsCommittedByEightClientsThroughJobStore(benchmark::State& state) { EightWriters(state, "--write-client"); }
void BM_RowsCommittedByEightPlainSqliteClients(benchmark::State& state) { EightWriters(state, "--sqlite-client"); }

BENCHMARK(BM_ReadRowsFieldByField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneCall)->Unit(benchmark::kMicrosecond);
// Wall-clock time is used because the work happens in other processes, whose processor time is not
// this one's. One iteration is enough, as a pass already writes for two seconds.
BENCHMARK(BM_RowsCommittedByEightClientsThroughJobStore)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RowsCommittedByEightPlainSqliteClients)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Client mode is decided before the benchmark library sees the arguments, which it would
    // reject as unrecognised.
    if (argc == 6 && std::string(argv[1]) == "--write-client")
        return WriteClient(std::atoi(argv[2]), argv[3], std::atof(argv[4]), argv[5]);
    if (argc == 6 && std::string(argv[1]) == "--sqlite-client")
        return SqliteClient(std::atoi(argv[2]), argv[3], std::atof(argv[4]), argv[5]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
