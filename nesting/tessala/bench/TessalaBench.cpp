// Benchmarks of the engine's foundation: the size-class pool against the
// system allocator, and a whole job's input replayed from a TSL file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "nesting/tessala/Tessala.h"
#include "nesting/tessala/engine/Pool.h"
#include "nesting/tessala/interface/TslReader.h"
#include "nesting/tessala/tests/TestSupport.h"

namespace {

// Small records made and dropped in bursts, as the placement search does.
void BM_PoolChurn(benchmark::State& state) {
    std::vector<void*> blocks(1024);
    for (auto _ : state) {
        for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i] = tsl::PoolAlloc(16 + 8 * (i % 8));
        for (std::size_t i = 0; i < blocks.size(); ++i) tsl::PoolFree(blocks[i], 16 + 8 * (i % 8));
    }
    tsl::FreeHeapList();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(blocks.size()));
}
BENCHMARK(BM_PoolChurn);

void BM_MallocChurn(benchmark::State& state) {
    std::vector<void*> blocks(1024);
    for (auto _ : state) {
        for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i] = std::calloc(1, 16 + 8 * (i % 8));
        for (void* b : blocks) std::free(b);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(blocks.size()));
}
BENCHMARK(BM_MallocChurn);

// A job of `parts` parts with 40 outline elements each, written once with
// the replay writer and read back per iteration.
void BM_TslReplay(benchmark::State& state) {
    tsltest::TempJob job;
    const int parts = static_cast<int>(state.range(0));
    NInitNest(job.SysText().c_str(), job.WorkText().c_str());
    NAddStockSheet(10, 1500, 3000, 1, -999);
    for (int p = 0; p < parts; ++p) {
        char name[32];
        std::snprintf(name, sizeof name, "P%d", p);
        NAddPart(name, 5, 0, 0, nullptr, 0, 1, -999, 0);
        for (int e = 0; e < 40; ++e) NAddLine(e * 1.25, e * 0.5, 1.25, 0.5, 1);
        NEndPart();
    }
    std::string error;
    const std::string path = (job.Root() / "bench.tsl").string();
    if (!tsl::WriteTslFile(path, &error)) state.SkipWithError(error.c_str());
    for (auto _ : state) {
        NInitNest(job.SysText().c_str(), job.WorkText().c_str());
        benchmark::DoNotOptimize(NReadTsl(path.c_str()));
    }
    NEndNest();
    state.SetItemsProcessed(state.iterations() * parts * 41);
}
// The replay runs on the library's worker thread: measure wall time.
BENCHMARK(BM_TslReplay)->Arg(10)->Arg(200)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
