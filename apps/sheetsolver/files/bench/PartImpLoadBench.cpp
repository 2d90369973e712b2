// Loading a wireframe part.imp into the 3D model on one core, records per
// second: 60,000 records in chains of a hundred lines (about as large as a
// part can be: a model table names at most 65535 records), and a file of
// 100,000 records, which is read whole, found too large and refused with
// the previous part kept.
#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "apps/sheetsolver/files/PartFiles.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/win/Dialog.h"

namespace {

std::string MakeFile(int records) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("partimp_bench_" + std::to_string(records) + ".imp")).string();
    std::FILE* f = std::fopen(path.c_str(), "w");
    for (int i = 0; i < records; ++i) {
        const int chain = i / 100, at = i % 100;
        const double y = chain * 2.0, x = at * 0.5;
        const int type = at == 0 ? 3 : at == 99 ? 5 : 4;
        std::fprintf(f, "%d %.6f %.6f 0.0 0.5 0.0 0.0\n", type, x, y);
    }
    std::fclose(f);
    return path;
}

struct Quiet {
    Quiet() {
        SetToleranceSet(&tol);
        win::SetMessageBoxHook([](win::HWND, const std::string&, const std::string&, unsigned) { return 1; });
    }
    ~Quiet() {
        win::SetMessageBoxHook(nullptr);
        SetToleranceSet(nullptr);
    }
    ToleranceSet tol{0.001, 0.001047, 1e-6, 1e-6, 0.05};
};

void BM_LoadPartImp60k(benchmark::State& state) {
    Quiet quiet;
    const std::string path = MakeFile(60000);
    for (auto _ : state) {
        PartModel part(nullptr, nullptr);
        sheetfiles::PartFiles files(nullptr, nullptr, nullptr, &part, nullptr);
        if (files.ReadImported(path) != 1 || part.ModelDb()->Count(1) != 60000u)
            state.SkipWithError("the file did not load whole");
    }
    state.SetItemsProcessed(state.iterations() * 60000);
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadPartImp60k)->Unit(benchmark::kMillisecond);

void BM_RefusePartImp100k(benchmark::State& state) {
    Quiet quiet;
    const std::string path = MakeFile(100000);
    for (auto _ : state) {
        PartModel part(nullptr, nullptr);
        sheetfiles::PartFiles files(nullptr, nullptr, nullptr, &part, nullptr);
        if (files.ReadImported(path) != 0 || part.ModelDb()->Count(1) != 0u)
            state.SkipWithError("a file past the tables was not refused");
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    std::filesystem::remove(path);
}
BENCHMARK(BM_RefusePartImp100k)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
