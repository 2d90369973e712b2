// Speed of DXF reading: a generated drawing of about 30 MB to wireframe
// text, 100k LINEs on 2000 layers against one layer, a SPLINE of 2000
// control points, and a closed LWPOLYLINE of 5000 points.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "apps/import/readers/ImpDxf.h"
#include "apps/import/readers/ImpOut.h"
#include "apps/import/readers/Impfile.h"
#include "lib/importgeom/GeomList.h"

using namespace imp;

namespace {

// The process id in the name keeps benchmark runs going on at the same time from overwriting each
// other's files.
std::string Temp(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("dxfbench-") + std::to_string(::getpid()) + name))
        .string();
}

std::string Lines(int n, int layers) {
    std::ostringstream s;
    s << "  0\nSECTION\n  2\nENTITIES\n";
    // The fixed seed gives the same coordinates on each run, so timings stay comparable.
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(0, 1000);
    for (int i = 0; i < n; ++i)
        s << "  0\nLINE\n  8\nL" << (i % layers) << "\n 10\n" << u(rng) << "\n 20\n" << u(rng) << "\n 30\n0.0\n 11\n"
          << u(rng) << "\n 21\n" << u(rng) << "\n 31\n0.0\n";
    s << "  0\nENDSEC\n  0\nEOF\n";
    return s.str();
}

// Reads path until Read() returns true at the end of the drawing. With a null out the text is not
// written, so the reading alone is timed.
void ReadToEnd(const std::string& path, const std::string* out) {
    Impfile f(path);
    ImpDxf reader(&f, 1, 1);
    while (!reader.Read()) {
    }
    auto list = reader.TakeGeometry();
    if (out) {
        ImpOut w(*out, ImpOut::kText, 1);
        // The settings go on a copy of the reader's result. SetGeometry gets a bare pointer, so
        // list must stay alive until Write is done.
        ImpResult r = *reader.Result();
        r.SetUnits(0);
        r.SetGeometry(list.get());
        w.SetResult(r);
        w.Write(1);
    }
    benchmark::DoNotOptimize(list->GetCount());
}

void Large(benchmark::State& state) {
    const std::string path = Temp("large.dxf"), out = Temp("large.imp");
    const std::string text = Lines(220000, 40);
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the timed loop opens it.
    std::ofstream(path) << text;
    for (auto _ : state) ReadToEnd(path, &out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    std::remove(path.c_str());
    std::remove(out.c_str());
}
BENCHMARK(Large)->Unit(benchmark::kMillisecond);

void Layers(benchmark::State& state) {
    const std::string path = Temp("layers.dxf");
    // The number of LINEs stays fixed and only their spread changes: 2000 layers get 50 each,
    // while an argument of 1 puts them all on L0.
    std::ofstream(path) << Lines(100000, static_cast<int>(state.range(0)));
    for (auto _ : state) ReadToEnd(path, nullptr);
    std::remove(path.c_str());
}
BENCHMARK(Layers)->Arg(1)->Arg(2000)->Unit(benchmark::kMillisecond);

void Spline(benchmark::State& state) {
    const int n = 2000, degree = 3;
    std::ostringstream s;
    s << "  0\nSPLINE\n 71\n3\n";
    // Clamped knots, n + degree + 1 = 2004 of them: i = 0 to 3 give 0, then they rise by one, and
    // i = 2000 to 2003 all give 1997.
    for (int i = 0; i < n + degree + 1; ++i) s << " 40\n" << std::min(std::max(i - degree, 0), n - degree) << "\n";
    for (int i = 0; i < n; ++i) s << " 10\n" << i << "\n 20\n" << (i % 7) << "\n 30\n0\n";
    s << "  0\nEOF\n";
    const std::string path = Temp("spline.dxf");
    std::ofstream(path) << s.str();
    for (auto _ : state) ReadToEnd(path, nullptr);
    std::remove(path.c_str());
}
BENCHMARK(Spline)->Unit(benchmark::kMillisecond);

void Polyline(benchmark::State& state) {
    std::ostringstream s;
    s << "  0\nLWPOLYLINE\n 90\n5000\n 70\n1\n";
    // Only odd vertices carry a bulge, so arcs and straight sides alternate around the circle of
    // radius 100.
    for (int i = 0; i < 5000; ++i)
        s << " 10\n" << 100 * std::cos(i * 6.2831853 / 5000) << "\n 20\n" << 100 * std::sin(i * 6.2831853 / 5000)
          << "\n" << (i % 2 ? " 42\n0.1\n" : "");
    s << "  0\nEOF\n";
    const std::string path = Temp("lwpoly.dxf");
    std::ofstream(path) << s.str();
    for (auto _ : state) ReadToEnd(path, nullptr);
    std::remove(path.c_str());
}
BENCHMARK(Polyline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
