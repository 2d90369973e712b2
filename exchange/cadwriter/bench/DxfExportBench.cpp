// DXF export of a part of 10^6 elements (lines, quarter arcs and circles
// stored as half arcs, placed by repeat records), one core, in MB/s of
// output: the writer alone on the loaded and merged list, and the whole
// export call (load, merge, write through the temporary and rename).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/cadwriter/LoadExp.h"
#include "lib/prtfile/CamPartFile.h"
#include "platform/win/Dialog.h"

namespace {

namespace fs = std::filesystem;

fs::path Scratch(const std::string& name) {
    return fs::temp_directory_path() / ("cadwriter-bench-" + std::to_string(::getpid()) + "-" + name);
}

// 400,000 lines, 300,000 quarter arcs, 150,000 circles (300,000 half arcs).
const fs::path& LargePart() {
    static const fs::path path = [] {
        prt::CamPartWriter w;
        w.Add(10, 0, 0, 0, std::vector<float>{0.001f, 0.0f, 400000});
        w.Add(4, 0, 0, 0, std::vector<float>{1, 2, 0, 0});
        w.Add(10, 0, 0, 10, std::vector<float>{0.001f, 0.0f, 300000});
        w.Add(5, 0, 0, 10, std::vector<float>{1.5f, 0.3f, 1.5707964f, 0, 0});
        w.Add(10, 0, 0, 20, std::vector<float>{0.002f, 0.0f, 150000});
        w.Add(1, 0, 0, 20, std::vector<float>{0.75f});
        const fs::path p = Scratch("large.prt");
        w.Save(p);
        return p;
    }();
    return path;
}

void BM_WriteDxf(benchmark::State& state) {
    cadwriter::CLoadExp job(LargePart().c_str(), "large.dxf");
    job.LoadPart();
    job.MergeHalfCircles();
    std::FILE* out = std::tmpfile();
    long bytes = 0;
    for (auto _ : state) {
        std::rewind(out);
        if (job.WriteDxf(out, 1, 0) != 1) state.SkipWithError("write failed");
        bytes = std::ftell(out);
    }
    std::fclose(out);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_WriteDxf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportCall(benchmark::State& state) {
    win::SetMessageBoxHook([](win::HWND, const std::string&, const std::string&, unsigned) { return 1; });
    const fs::path out = Scratch("export.dxf");
    for (auto _ : state)
        if (cadwriter::RunExport(LargePart().c_str(), out.c_str()) != 1) state.SkipWithError("export failed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(out)));
    fs::remove(out);
}
BENCHMARK(BM_ExportCall)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
