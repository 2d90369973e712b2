// Loading a wireframe part.imp of 100,000 records (loose lines, three-line
// chains and arcs) into the 3D model: records per second on one core.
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

constexpr int kRecords = 100000;

std::string MakeFile() {
    const std::string path = (std::filesystem::temp_directory_path() / "partimp_bench.imp").string();
    std::FILE* f = std::fopen(path.c_str(), "w");
    for (int i = 0; i < kRecords; ++i) {
        const double y = i * 0.01;
        switch (i % 5) {
        case 0: std::fprintf(f, "1 0.0 %.6f 0.0 1.0 0.0 0.0\n", y); break;
        case 1: std::fprintf(f, "3 0.0 %.6f 0.0 1.0 0.0 0.0\n", y); break;
        case 2: std::fprintf(f, "4 1.0 %.6f 0.0 0.0 0.005 0.0\n", y); break;
        case 3: std::fprintf(f, "5 1.0 %.6f 0.0 -1.0 0.0 0.0\n", y + 0.005); break;
        default:
            std::fprintf(f, "2 5.0 %.6f 0.0 0.0 0.0 1.0 0.004 0.0 0.0 0.004 3.141593\n", y);
            break;
        }
    }
    std::fclose(f);
    return path;
}

void BM_LoadPartImp100k(benchmark::State& state) {
    ToleranceSet tol(0.001, 0.001047, 1e-6, 1e-6, 0.05);
    SetToleranceSet(&tol);
    win::SetMessageBoxHook([](win::HWND, const std::string&, const std::string&, unsigned) { return 1; });
    const std::string path = MakeFile();
    for (auto _ : state) {
        PartModel part(nullptr, nullptr);
        sheetfiles::PartFiles files(nullptr, nullptr, nullptr, &part, nullptr);
        if (files.ReadImported(path) != 1 || part.ModelDb()->Count(1) != kRecords)
            state.SkipWithError("the file did not load");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    std::filesystem::remove(path);
    win::SetMessageBoxHook(nullptr);
    SetToleranceSet(nullptr);
}
BENCHMARK(BM_LoadPartImp100k)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
