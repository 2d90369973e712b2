// The DXF road: 100,000 LINEs through ConvertDXFToPart (reading, joining,
// writing), and 100,000 collinear dashes joined into one line.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "exchange/cadreader/CadReader.h"
#include "exchange/cadreader/geometry/JoinMaps.h"

namespace {

namespace fs = std::filesystem;

std::string LinesDxf(int n) {
    std::string t = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < n; ++i) {
        // A grid of short lines: most lie on lines of their own.
        int row = i / 300, col = i % 300;
        t += "0\nLINE\n8\nCUT\n10\n" + std::to_string(col * 3) + "\n20\n" + std::to_string(row * 2) + "\n11\n" +
             std::to_string(col * 3 + 2) + "\n21\n" + std::to_string(row * 2 + (col % 3)) + "\n";
    }
    return t + "0\nENDSEC\n0\nEOF\n";
}

void BM_ConvertLines(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / "cadreader-bench";
    fs::create_directories(dir);
    std::string text = LinesDxf(static_cast<int>(state.range(0)));
    std::string in = (dir / "lines.dxf").string(), out = (dir / "lines.prt").string();
    std::ofstream(in, std::ios::binary) << text;
    for (auto _ : state) benchmark::DoNotOptimize(ConvertDXFToPart(in.c_str(), out.c_str(), 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    fs::remove_all(dir);
}
BENCHMARK(BM_ConvertLines)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_JoinDashes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        cadreader::CFuncLinesMap m;
        for (int i = 0; i < n; ++i) {
            // Touching dashes given in an order that joins from both sides.
            int k = (i * 7919) % n;
            pattern_space::pattern_line l;
            l.start = cadreader::ComparablePoint2d(static_cast<float>(k), 5);
            l.dx = 1, l.dy = 0;
            m.AddLine(l);
        }
        benchmark::DoNotOptimize(m.GetCount());
    }
}
BENCHMARK(BM_JoinDashes)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
