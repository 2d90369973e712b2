// Opening and walking 100,000 rows of 10 fields through RowLink against the
// bare SQLite API in the same run (goal: RowLink within 3 times the bare time).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "jobdb/rowlink/RowLink.h"

namespace {

namespace fs = std::filesystem;

// The folder of the benchmark's database, removed at exit.
struct Folder {
    // Stays empty until File() has made the temporary folder, then holds its path for the
    // destructor.
    std::string path;
    ~Folder() {
        // The overload with an error code reports a failed removal there instead of throwing,
        // since an exception leaving a destructor would end the process.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The first call builds the database and later calls return the same path. Both benchmarks call it
// before their timed loop, so building the file is not measured and both read the same rows.
const std::string& File() {
    static Folder folder;
    static std::string path = [] {
        std::string t = (fs::temp_directory_path() / "rowlink-bench-XXXXXX").string();
        ::mkdtemp(t.data());
        folder.path = t;
        const std::string p = t + "/bench.db";
        sqlite3* db = nullptr;
        sqlite3_open(p.c_str(), &db);
        // The recursive query counts x from 1 to 100000 and derives each column from it: x = 1
        // gives a = 7, c = 0.5, e = 'part 1' and h = 36527.5, the OLE date of noon on 2 January
        // 2000.
        sqlite3_exec(db,
                     "CREATE TABLE t (id INTEGER PRIMARY KEY, a INTEGER, b SMALLINT, c DOUBLE, d SINGLE, "
                     "e VARCHAR(50), f VARCHAR(50), g YESNO, h DATETIME, i INTEGER);"
                     "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 100000) "
                     "INSERT INTO t SELECT x, x * 7, x % 100, x * 0.5, x * 0.25, 'part ' || x, 'customer', "
                     "x % 2, 36526.5 + x, x FROM n;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return p;
    }();
    return path;
}

void BM_BareSqlite(benchmark::State& state) {
    const std::string& p = File();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM t", -1, &st, nullptr);
        long long sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < 10; ++c) {
                // Columns 5 and 6 are the two VARCHAR columns and are fetched as text; the others
                // are read as integers, so the doubles are converted on the way.
                if (c == 5 || c == 6) sum += sqlite3_column_bytes(st, c), sqlite3_column_text(st, c);
                else sum += sqlite3_column_int64(st, c);
            }
        }
        // Keeps the compiler from dropping the reads, as sum has no other use.
        benchmark::DoNotOptimize(sum);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_RowLink(benchmark::State& state) {
    // The path is converted once, outside the timed loop.
    const std::u16string p = plat::com::Utf16(File());
    for (auto _ : state) {
        // 1 picks the file back-end whatever m_DBType holds, so both benchmarks run on SQLite.
        CDataBaseAdapter db(1);
        db.Open(p);
        CRecordSetAdapter rs(&db);
        rs.Open(u"SELECT * FROM t");
        long long sum = 0;
        win::VARIANT key, v;
        win::VariantInit(&key);
        win::VariantInit(&v);
        key.vt = win::VT_I4;
        while (!rs.IsEOF()) {
            for (int c = 0; c < 10; ++c) {
                key.lVal = c;
                rs.GetFieldValue(key, &v);
                sum += v.vt;
            }
            rs.MoveNext();
        }
        win::VariantClear(&v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

BENCHMARK(BM_BareSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowLink)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
