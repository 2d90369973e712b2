// Model database benchmarks: appends and random reads of a journalled
// store, and element inserts, box searches and deletions with the bin tree
// up. Each reports time per record at several sizes, so growth faster than
// n log n shows as a rising per-item time.
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "apps/sheetsolver/model/BinQuery.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

// The set is static because SetToleranceSet is handed its address: that address must stay valid
// for as long as any database or geometry call may use it. Scene and Contour both call this first
// in their constructor bodies, before they make any geometry; repeated calls set the same values
// again.
ToleranceSet& Tolerances() {
    static ToleranceSet set(0.001, 1e-6, 1e-6, 1e-6, 1e-6);
    SetToleranceSet(&set);
    SetGlobalTolerance(0.001, 1e-6);
    return set;
}

// The store is made and destroyed inside the timed loop, so each iteration grows from empty and
// its time includes construction and teardown.
void BM_JournalledAppend(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    std::uint8_t payload[44] = {1};
    for (auto _ : state) {
        JournalledStore s(44, nullptr);
        s.EnableJournal(1);
        for (std::int32_t i = 0; i < n; ++i) benchmark::DoNotOptimize(s.Write(payload, 0));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_JournalledAppend)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_JournalledRandomRead(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    JournalledStore s(44, nullptr);
    std::uint8_t payload[44] = {1};
    for (std::int32_t i = 0; i < n; ++i) s.Write(payload, 0);
    std::mt19937 rng(7);
    // The fill loop above appended n records to a new store and ids start at 1, so each pick names
    // an existing record. The fixed seed repeats the same id sequence on each run.
    std::uniform_int_distribution<std::int32_t> pick(1, n);
    for (auto _ : state) benchmark::DoNotOptimize(s.Read(payload, pick(rng)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JournalledRandomRead)->Arg(1000000);

// A 3D model of n short random lines with its bin tree up.
struct Scene {
    // Starts lie within 990 of the origin on each axis and a line adds at most 5, so the furthest
    // end is 995 and the whole scene stays inside the root box of 1000. The table and the root box
    // are set up before the first line is added.
    explicit Scene(int n) : db(8, 5, 0.02) {
        Tolerances();
        Box3d root;
        root.Set(Point3d(-1000, -1000, -1000), Point3d(1000, 1000, 1000));
        db.GetTable(5, 1);
        db.SetRootBox(&root);
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> pos(-990, 990), len(0.1, 5);
        for (int i = 0; i < n; ++i) {
            Entity3d e;
            const Point3d a(pos(rng), pos(rng), pos(rng));
            e.SetLine(a, Point3d(a.x() + len(rng), a.y() + len(rng), a.z()));
            db.AddElement3d(e, 0, 0);
        }
    }
    ModelDb db;
};

// The whole scene is built on the clock, so the time per item also covers the random numbers and
// the database's own construction and destruction.
void BM_BinInsert(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Scene s(n);
        benchmark::DoNotOptimize(s.db.Count(1));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BinInsert)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

struct CountQuery : BinQuery {
    explicit CountQuery(const Box3d& b) : box(b) {}
    // The 0.001 margin lets in bins that just touch the box. Elements are then counted without a
    // test of their own boxes, so found is the number of candidates, not of exact overlaps.
    int TestBox(const Box3d* r, std::uint16_t) override { return !r->IsOutsideBox(&box, 0.001); }
    int VisitBinElement(std::int32_t) override {
        ++found;
        return 1;
    }
    Box3d box;
    long found = 0;
};

void BM_BinSearch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene s(n);
    std::mt19937 rng(5);
    // The upper limit of 950 leaves room for the 40 added to each side: a query box ends at 990 at
    // most and stays inside the root.
    std::uniform_real_distribution<double> pos(-990, 950);
    // One work array is passed to all searches, so they can share its storage.
    BinWorkArray work;
    long found = 0;
    for (auto _ : state) {
        for (int q = 0; q < 10000; ++q) {
            const Point3d a(pos(rng), pos(rng), pos(rng));
            Box3d b;
            b.Set(a, Point3d(a.x() + 40, a.y() + 40, a.z() + 40));
            CountQuery query(b);
            s.db.SearchBox(b, 0, &query, &work);
            found += query.found;
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_BinSearch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Deleting uses the scene up, so each iteration needs a new one, built with the clock stopped. The
// scene goes out of scope after ResumeTiming, so its destruction is timed.
void BM_DeleteEveryElement(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Scene s(n);
        state.ResumeTiming();
        JournalledStore* el = s.db.Table(1);
        // This relies on the n lines having taken ids 1 to n in a new database.
        for (std::int32_t id = 1; id <= n; ++id) el->Delete(id);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DeleteEveryElement)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A flange with one contour of n lines (at most 65535: references name
// records 1-65535), the bin tree up.
struct Contour {
    // The flange and the figure are appended before the lines that belong to them and flushed
    // after the last one. The bin table is asked for at the end, the reverse of Scene's order.
    explicit Contour(int n) : db(8, 5, 0.02) {
        Tolerances();
        db.Append(4);
        db.Append(2);
        for (int i = 0; i < n; ++i) {
            Entity3d e;
            e.SetLine(Point3d(i, 0, 0), Point3d(i + 1, (i % 7) * 0.1, 0));
            db.AddElement3d(e, 0, 1);
        }
        db.Flush(2);
        db.Flush(4);
        db.GetTable(5, 1);
    }
    ModelDb db;
};

void BM_ImageWrite(benchmark::State& state) {
    Contour c(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::FILE* f = std::tmpfile();
        benchmark::DoNotOptimize(c.db.WriteImage(f, 2, 1));
        // Each WriteImage is paired with EndIdMap before the next write begins.
        c.db.EndIdMap();
        std::fclose(f);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImageWrite)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond);

void BM_ImageRead(benchmark::State& state) {
    Contour c(static_cast<int>(state.range(0)));
    std::FILE* f = std::tmpfile();
    c.db.WriteImage(f, 2, 1);
    c.db.EndIdMap();
    for (auto _ : state) {
        // The image is written once; each read leaves the position behind it, so the file must be
        // rewound. A new database takes each read, and its construction and destruction are timed
        // too.
        std::rewind(f);
        ModelDb back(8, 5, 0.02);
        benchmark::DoNotOptimize(back.ReadImage(f));
    }
    std::fclose(f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImageRead)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond);

void BM_WalkMode2(benchmark::State& state) {
    Contour c(static_cast<int>(state.range(0)));
    struct Count : ModelVisitor {
        int VisitElement(ModelDb*, std::int32_t, ElementRecord*, void*, int) override {
            ++n;
            return 2;
        }
        long n = 0;
    } v;
    for (auto _ : state) {
        // The visitor outlives the loop and is reset before each walk. Both references name figure
        // record 1, the one Contour appended.
        v.Reset(3);
        benchmark::DoNotOptimize(c.db.WalkFigure(&v, EntityRef(2, 1, 0), EntityRef(2, 1, 0), 2, 0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WalkMode2)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
