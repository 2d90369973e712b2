// Reading speed of the DXF reader: 100,000 LINEs, and the same count of
// arcs inside an arrayed block.
#include "exchange/drawport/DrawPortCore.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Line i runs from (i * 0.5, 0) to (i * 0.5 + 0.25, 10): for i = 3, from (1.5, 0) to (1.75, 10),
// so no two lines coincide.
std::string Lines(int n) {
    std::string t = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < n; ++i) {
        t += "0\nLINE\n8\nCUT\n10\n" + std::to_string(i * 0.5) + "\n20\n0.0\n30\n0.0\n11\n" +
             std::to_string(i * 0.5 + 0.25) + "\n21\n10.0\n31\n0.0\n";
    }
    return t + "0\nENDSEC\n0\nEOF\n";
}

void BM_ReadLines(benchmark::State& state) {
    std::string text = Lines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Fresh collections each round keep the lists from growing over the iterations; building
        // and freeing them is part of the measured time.
        CPatternCollection pc;
        CDimCollection dims;
        std::string error;
        bool ok = drawport::ImportText(text, pc, &dims, nullptr, {}, error);
        benchmark::DoNotOptimize(ok);
    }
    // Counts the input text once per iteration, so the report also shows bytes read per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadLines)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ArrayedBlock(benchmark::State& state) {
    // One INSERT, turned by 30 degrees, repeats a quarter arc in 316 columns and 316 rows: 99,856
    // arcs from a few lines of text, so the time goes into expanding the block and hardly into
    // parsing.
    std::string text =
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n30\n0\n0\nARC\n10\n0\n20\n0\n40\n1\n50\n0\n51\n90\n"
        "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n10\n0\n20\n0\n50\n30\n70\n316\n71\n316\n"
        "44\n3\n45\n3\n0\nENDSEC\n0\nEOF\n";
    for (auto _ : state) {
        CPatternCollection pc;
        std::string error;
        bool ok = drawport::ImportText(text, pc, nullptr, nullptr, {}, error);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_ArrayedBlock)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
