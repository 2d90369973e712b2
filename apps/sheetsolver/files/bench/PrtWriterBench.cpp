// The part file writer over a flat flange of 50,000 loose lines (one record
// each): goal under 50 ms per write on one core.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "apps/sheetsolver/files/PrtWriter.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

void BM_Write50kRecords(benchmark::State& state) {
    ToleranceSet tol(0.001, 1e-6, 1e-6, 1e-6, 1e-6);
    SetToleranceSet(&tol);
    ModelDb db(4, 5, 1.0);
    db.Append(4);
    for (int i = 0; i < 50000; ++i) {
        Entity2d e;
        e.SetLine(Point2d(0, i), Point2d(5, i));
        db.AddElement2d(e, 1, 1);
    }
    db.Flush(4);
    db.Flush(4);
    const std::string path = (std::filesystem::temp_directory_path() / "prtwriter_bench.prt").string();
    for (auto _ : state) {
        sheetfiles::PrtWriter w(&db, path, 1, 0);
        benchmark::DoNotOptimize(w.Write(1));
    }
    state.SetItemsProcessed(state.iterations() * 50000);
    std::filesystem::remove(path);
    SetToleranceSet(nullptr);
}
BENCHMARK(BM_Write50kRecords)->Unit(benchmark::kMillisecond);

// A flange whose running index total is 65,536, one past the file's 16-bit
// count (16,384 lines of four steps; a model flange cannot hold 65,536
// elements, so the index totals are what a large part passes first): the
// refusal must come without writing anything.
void BM_RefusePastTheCounts(benchmark::State& state) {
    ToleranceSet tol(0.001, 1e-6, 1e-6, 1e-6, 1e-6);
    SetToleranceSet(&tol);
    ModelDb db(4, 5, 1.0);
    db.Append(4);
    for (int i = 0; i < 16384; ++i) {
        Entity2d e;
        e.SetLine(Point2d(0, i), Point2d(5, i));
        db.AddElement2d(e, 1, 1);
    }
    db.Flush(4);
    db.Flush(4);
    const std::string path = (std::filesystem::temp_directory_path() / "prtwriter_refused.prt").string();
    std::filesystem::remove(path);
    for (auto _ : state) {
        sheetfiles::PrtWriter w(&db, path, 1, 0);
        if (w.Write(1) != 1) state.SkipWithError("a part past the counts was not refused");
    }
    if (std::filesystem::exists(path)) state.SkipWithError("a refused part left a file");
    SetToleranceSet(nullptr);
}
BENCHMARK(BM_RefusePastTheCounts)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
