// The IGES reader on drawings of many subfigure instances: 1,000 to 10,000
// singular instances of one definition of a few curves, each recorded as a
// block. The block bookkeeping must stay linear: the time per instance
// does not grow with the count.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/cadreader/readers/Impiges.h"
#include "exchange/cadreader/tests/IgesFixture.h"

namespace {

namespace fs = std::filesystem;

std::string Instances(int n) {
    using igesfixture::De;
    std::vector<igesfixture::Entity> e = {{110, "0.,0.,0.,4.,0.,0.", 0, 0, 1},
                                          {110, "4.,0.,0.,4.,2.,0.", 0, 0, 1},
                                          {100, "0.,2.,2.,4.,2.,0.,2.", 0, 0, 1},
                                          {308, "0,4HPART,3,1,3,5", 0, 0, 1}};
    for (int i = 0; i < n; ++i)
        e.push_back({408, std::to_string(De(3)) + "," + std::to_string(10 * (i % 100)) + "." + "," +
                              std::to_string(10 * (i / 100)) + ".,0.,1."});
    return igesfixture::Write(e);
}

void BM_SubfigureInstances(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / "cadreader-iges-bench";
    fs::create_directories(dir);
    const std::string path = (dir / "instances.igs").string();
    std::ofstream(path, std::ios::binary) << Instances(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        cadreader::Impfile file;
        file.Open(path.c_str());
        cadreader::Impiges reader(&file, 1, 1);
        igesfixture::Taken taken;
        taken.From(reader.Stores());
        while (!reader.Read()) {
        }
        benchmark::DoNotOptimize(reader.Stores().blocks->Count());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    fs::remove_all(dir);
}
BENCHMARK(BM_SubfigureInstances)->Arg(1000)->Arg(4000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
