// A catalogue's worth of tools built into an inventory by sorted insertion
// and saved: the work of one maker in the inventory dialog.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "tooling/toolroster/InventoryBuilder.h"

namespace {
using namespace toolroster;

std::vector<Tool> RandomTools(int n) {
    std::mt19937 rng(7);
    const int shapes[] = {1, 3, 103, 104, 105, 106, 107, 109, 110};
    std::vector<Tool> tools(static_cast<std::size_t>(n));
    for (Tool& t : tools) {
        t.shapeType = shapes[rng() % 9];
        t.dimX = 0.1f + static_cast<float>(rng() % 1000) / 250.0f;
        t.dimY = static_cast<float>(rng() % 100) / 50.0f;
    }
    return tools;
}

void BM_BuildAndSave(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<Tool> tools = RandomTools(n);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("toolroster-bench-" + std::to_string(::getpid()) + ".inv")).string();
    for (auto _ : state) {
        ToolInventory inv;
        for (const Tool& t : tools) InsertToolSorted(inv, 1, t, nullptr);
        benchmark::DoNotOptimize(inv.Save(path));
    }
    std::filesystem::remove(path);
    state.SetComplexityN(n);
}
BENCHMARK(BM_BuildAndSave)->Arg(100)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Complexity();

// The sorted insertion alone: each insert scans the tools before its place.
void BM_SortedInsertion(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<Tool> tools = RandomTools(n);
    for (auto _ : state) {
        ToolInventory inv;
        for (const Tool& t : tools) InsertToolSorted(inv, 1, t, nullptr);
        benchmark::DoNotOptimize(inv.Count());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_SortedInsertion)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
