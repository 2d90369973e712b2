// Speed of the IGES and CADL readers and of the figure grouping: an IGES
// file of 50k entities (lines, arcs and B-spline curves), one B-spline curve
// of 1000 control points, a CADL file of 100k statements, and 10k circles
// with 2k rectangles grouped into figures against half as many.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "apps/import/readers/FigGeomList.h"
#include "apps/import/readers/ImpCadl.h"
#include "apps/import/readers/Impfile.h"
#include "apps/import/readers/Impiges.h"
#include "lib/importgeom/GeomList.h"

using namespace imp;

namespace {

// Times the readers on generated drawings: each reader benchmark builds its text in memory, writes
// it to a temporary file, reads that file in the timed loop and removes it at the end. The process
// id in the file name keeps runs side by side apart. Iges lays out the fixed-format sections,
// Curve supplies spline parameters and ReadIges steps a reader to its end. The grouping benchmark
// needs no file and works on a geometry list filled beforehand.
std::string Temp(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("drawbench-") + std::to_string(::getpid()) + name))
        .string();
}

std::string Seq(long v) {
    char b[16];
    std::snprintf(b, sizeof b, "%07ld", v);
    return b;
}

// A fixed-format file of the given parameter records (type first).
std::string Iges(const std::vector<std::pair<int, std::string>>& entities) {
    // The Directory section precedes the Parameter section in the file, but its entries need the
    // parameter line numbers, so both are gathered side by side in d and p and joined at the end.
    std::ostringstream out, d, p;
    char line[96];
    std::snprintf(line, sizeof line, "%-72sS%s\n", "bench", Seq(1).c_str());
    out << line;
    const std::string g = ",,4Hb,4Hb,4Hb,4Hb,32,38,6,308,15,4Hb,1.,2,2HMM,1,0.1,13H260101.000000,1E-06,100.,4Hb,4Hb,11,0;";
    for (std::size_t i = 0, n = 1; i < g.size(); i += 72, ++n) {
        std::snprintf(line, sizeof line, "%-72sG%s\n", g.substr(i, 72).c_str(), Seq(static_cast<long>(n)).c_str());
        out << line;
    }
    long pl = 1;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const std::string text = std::to_string(entities[i].first) + "," + entities[i].second + ";";
        // A parameter line carries 64 columns of data, so the count rounds up: 100 characters give
        // (100 + 63) / 64 = 2 lines.
        const long lines = static_cast<long>((text.size() + 63) / 64);
        // Each entity takes two directory lines, so entity 0 has numbers 1 and 2 and entity 1 has
        // 3 and 4. The eight zeros in columns 65 to 72 make it visible and independent, which
        // keeps ImpIDir::Read from dropping it.
        std::snprintf(line, sizeof line, "%8d%8ld%8d%8d%8d%8d%8d%8d%08dD%s\n", entities[i].first, pl, 0, 1, 1, 0, 0, 0, 0,
                      Seq(static_cast<long>(2 * i + 1)).c_str());
        d << line;
        std::snprintf(line, sizeof line, "%8d%8d%8d%8ld%8d%32sD%s\n", entities[i].first, 0, 0, lines, 0, "",
                      Seq(static_cast<long>(2 * i + 2)).c_str());
        d << line;
        for (std::size_t k = 0; k < text.size(); k += 64) {
            // Columns 65 to 72 point back to the entity's first directory line, while pl runs on
            // through the whole section.
            std::snprintf(line, sizeof line, "%-64s%8ldP%s\n", text.substr(k, 64).c_str(), static_cast<long>(2 * i + 1),
                          Seq(pl++).c_str());
            p << line;
        }
    }
    out << d.str() << p.str();
    // Impiges::Read takes a file without a Terminate line for one cut short.
    std::snprintf(line, sizeof line, "%-72sT%s\n", "S      1", Seq(1).c_str());
    out << line;
    return out.str();
}

std::string Curve(int controls, double phase) {
    std::ostringstream s;
    // K is the last control point index, M the degree and N the number of spans. For 8 control
    // points K is 7 and N is 5, and the clamped knots are 0,0,0,0,1,2,3,4,5,5,5,5, which is 8 + 3
    // + 1 = 12 values.
    const int K = controls - 1, M = 3, N = K - M + 1;
    s << K << "," << M << ",0,0,1,0";
    for (int i = 0; i <= N + 2 * M; ++i) s << "," << std::max(0, std::min(N, i - M));
    for (int i = 0; i <= K; ++i) s << ",1.";
    for (int i = 0; i <= K; ++i) s << "," << i << "." << "," << std::sin(i * 0.7 + phase) * 5 << ",0.";
    s << ",0.," << N << ".";
    return s.str();
}

long ReadIges(const std::string& path) {
    // The file is declared before the reader, which keeps a plain pointer to it, so it is
    // destroyed after the reader.
    Impfile f(path);
    Impiges reader(&f, 0, 0);
    while (!reader.Read()) {
    }
    auto list = reader.TakeGeometry();
    return list ? list->GetCount() : 0;
}

void BM_Iges50kEntities(benchmark::State& state) {
    std::vector<std::pair<int, std::string>> e;
    // The fixed seed gives the same drawing on each run, so times can be compared.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1000);
    for (int i = 0; i < 50000; ++i) {
        std::ostringstream s;
        // Of the 50000 entities, 5000 are curves, the 25000 with even i are lines and the
        // remaining 20000 are arcs.
        if (i % 10 == 9) {
            e.push_back({126, Curve(8, i)});
            continue;
        }
        if (i % 2 == 0)
            s << "0.," << u(rng) << "," << u(rng) << ",0.," << u(rng) << "," << u(rng) << ",0.";
        else {
            const double x = u(rng), y = u(rng);
            // Centre, start and end point of a quarter circle of radius 5.
            s << "0.," << x << "," << y << "," << x + 5 << "," << y << "," << x << "," << y + 5;
        }
        e.push_back({i % 2 == 0 ? 110 : 100, s.str()});
    }
    const std::string path = Temp("50k.igs");
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the first read.
    std::ofstream(path) << Iges(e);
    for (auto _ : state) benchmark::DoNotOptimize(ReadIges(path));
    state.SetItemsProcessed(state.iterations() * 50000);
    std::remove(path.c_str());
}
BENCHMARK(BM_Iges50kEntities)->Unit(benchmark::kMillisecond);

void BM_IgesBSpline1000(benchmark::State& state) {
    const std::string path = Temp("spline.igs");
    std::ofstream(path) << Iges({{126, Curve(1000, 0.0)}});
    for (auto _ : state) benchmark::DoNotOptimize(ReadIges(path));
    std::remove(path.c_str());
}
BENCHMARK(BM_IgesBSpline1000)->Unit(benchmark::kMillisecond);

void BM_Cadl100kStatements(benchmark::State& state) {
    std::ostringstream s;
    for (int i = 0; i < 100000; ++i) {
        if (i % 3 == 0)
            s << "LINE," << i << ",0,0," << i << ",1,0,,1,1," << (i % 7) << "," << (i % 3) << "\n";
        else if (i % 3 == 1)
            s << "CIRCLE," << i << ",5,0,1\n";
        else
            s << "ARC," << i << ",9,0,2,0,90\n";
    }
    s << "GROUP,\"G\",1,1\n";
    const std::string path = Temp("100k.cdl");
    std::ofstream(path) << s.str();
    for (auto _ : state) {
        Impfile f(path);
        ImpCadl reader(&f, 1, 1);
        while (!reader.Read()) {
        }
        benchmark::DoNotOptimize(reader.TakeGeometry());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    std::remove(path.c_str());
}
BENCHMARK(BM_Cadl100kStatements)->Unit(benchmark::kMillisecond);

// Circles and rectangles on a grid: the grouping must not link chains in
// quadratic time (compare the two sizes).
void BM_FigureGrouping(benchmark::State& state) {
    const int circles = static_cast<int>(state.range(0)), rectangles = circles / 5;
    GeomList list;
    const std::uint32_t attr = list.SetAttributes(0.0, 1, 1);
    for (int i = 0; i < circles; ++i) {
        // Rows of 100 at a pitch of 10 keep the circles of radius 1 apart: circle 250 is centred
        // at (500, 20). The rectangles lie below, from y = -20 down.
        const double x = (i % 100) * 10.0, y = (i / 100) * 10.0;
        list.AddArcAxis(Point3d(x + 1, y, 0), Vector3d(0, 0, 2 * M_PI), Point3d(x, y, 0), CHAIN_SINGLE, attr);
    }
    for (int i = 0; i < rectangles; ++i) {
        const double x = (i % 100) * 10.0, y = -20.0 - (i / 100) * 10.0;
        const Point3d q[4] = {{x, y, 0}, {x + 4, y, 0}, {x + 4, y + 2, 0}, {x, y + 2, 0}};
        // The modulo brings the fourth side back to q[0], which closes the rectangle.
        for (int k = 0; k < 4; ++k) list.AddLinePoints(q[k], q[(k + 1) % 4], k == 0 ? 0 : (k == 3 ? 2 : 1), attr);
    }
    list.EndChain();
    for (auto _ : state) {
        FigGeomList figures;
        figures.BuildFigures(list);
        benchmark::DoNotOptimize(figures.FigureCount());
    }
}
// Grouping in linear time takes about twice as long for the second size as for the first,
// quadratic time about four times.
BENCHMARK(BM_FigureGrouping)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
