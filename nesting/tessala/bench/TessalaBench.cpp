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

// 300,000 records of one kind in one replay file: appends and duplicate
// checks must not walk the lists (the goal is well under a second each).
const char* const kLongListKinds[] = {"tool locations", "outline lines", "parts", "stock sheets",
                                      "clamps", "tools", "irregular stocks"};

std::string LongListReplay(int kind, int count) {
    std::string text = "long lists\n";
    if (kind <= 1) text += "7 1 P\n1 1 0 0 1 0\n";
    if (kind == 0) text += "6 3\n";
    char line[96];
    for (int i = 0; i < count; ++i) {
        switch (kind) {
            case 0: std::snprintf(line, sizeof line, "5 %d 0.5 0\n", i); break;
            case 1: std::snprintf(line, sizeof line, "1 1 %d 0 1 0\n", i); break;
            case 2: std::snprintf(line, sizeof line, "7 1 P%d\n1 1 0 0 1 0\n", i); break;
            case 3: std::snprintf(line, sizeof line, "8 1 %d 1000\n", 10 + i); break;
            case 4: std::snprintf(line, sizeof line, "9 %d 0 1 1 0\n", i); break;
            case 5: std::snprintf(line, sizeof line, "6 %d\n1 0 0 1 0\n", i + 1); break;
            default: std::snprintf(line, sizeof line, "13 1 S%d\n1 1 0 0 1 0\n", i); break;
        }
        text += line;
    }
    return text;
}

void BM_TslReplayLongList(benchmark::State& state) {
    tsltest::TempJob job;
    const int kind = static_cast<int>(state.range(0));
    constexpr int kRecords = 300000;
    state.SetLabel(kLongListKinds[kind]);
    const auto path = job.Root() / "long.tsl";
    tsltest::WriteFile(path, LongListReplay(kind, kRecords));
    for (auto _ : state) {
        NInitNest(job.SysText().c_str(), job.WorkText().c_str());
        if (NReadTsl(path.c_str()) != -1) state.SkipWithError("the replay failed");
    }
    NEndNest();
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_TslReplayLongList)->DenseRange(0, 6)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
