// Speed of the importer's geometry lists: writing and walking chains,
// picking (first pick builds the tree, later picks search it), duplicate
// removal on spread-out segments against lines that all cross the centre,
// and end-point linking of chains in order against shuffled ones.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "lib/importgeom/ElementPicker.h"
#include "lib/importgeom/FigureList.h"
#include "lib/importgeom/GeomList.h"

using namespace imp;

namespace {

void Chains(GeomList& l, int elements) {
    for (int i = 0; i < elements; ++i) {
        // Elements go in runs of ten: i = 0 gets mode 0, 1 to 8 get mode 1, 9 gets mode 2, and 10
        // begins the next run.
        const int mode = i % 10 == 0 ? 0 : (i % 10 == 9 ? 2 : 1);
        const double x = i * 0.01;
        l.AddLinePoints(Point3d(x, 0, 0), Point3d(x + 0.01, (i % 3) * 0.1, 0), mode, 0);
    }
}

void WriteAndWalk(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    long records = 0;
    for (auto _ : state) {
        // Made anew in each iteration so that filling the list is timed along with the walk; its
        // destruction is timed too.
        GeomList l;
        Chains(l, n);
        l.Rewind();
        int lines = 0;
        for (int k = l.NextElement(0); k != GDONE; k = l.NextElement(0)) lines += k == GLINE;
        benchmark::DoNotOptimize(lines);
        // Each record counts twice, once for being written and once for being walked.
        records += 2L * l.GetCount();
    }
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}
BENCHMARK(WriteAndWalk)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The seed fixes the layout: both pick benchmarks pass 1 and so search the same elements, about
// one in seven of them an arc.
void Spread(GeomList& l, int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1000), d(-2, 2);
    for (int i = 0; i < n; ++i) {
        const Point3d a(u(rng), u(rng), 0);
        if (i % 7 == 0) {
            l.AddArc(GeomArc(a, Point3d(a.x() + 1, a.y(), 0), Point3d(a.x(), a.y() + 1, 0)), CHAIN_SINGLE);
        } else {
            l.AddLinePoints(a, Point3d(a.x() + d(rng), a.y() + d(rng), 0), CHAIN_SINGLE, 0);
        }
    }
}

void FirstPick(benchmark::State& state) {
    GeomList l;
    Spread(l, static_cast<int>(state.range(0)), 1);
    l.ComputeExtents(0);
    for (auto _ : state) {
        // A new picker per iteration makes every timed pick a first one; with the picker kept
        // outside the loop, later iterations would find the tree already built.
        ElementPicker p(&l);
        benchmark::DoNotOptimize(p.FindNearest(Point3d(500, 500, 0), 0.001, Point3d(500, 500, 0), 710, 5));
    }
}
BENCHMARK(FirstPick)->Arg(200000)->Unit(benchmark::kMillisecond);

void LaterPick(benchmark::State& state) {
    GeomList l;
    Spread(l, static_cast<int>(state.range(0)), 1);
    l.ComputeExtents(0);
    ElementPicker p(&l);
    // This untimed pick builds the tree, so that the loop measures searching alone.
    p.FindNearest(Point3d(500, 500, 0), 0.001, Point3d(500, 500, 0), 710, 5);
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(0, 1000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.FindNearest(Point3d(u(rng), u(rng), 0), 0.001, Point3d(500, 500, 0), 710, 5));
    }
}
// With five repetitions the sorted copy's index 5 / 2 = 2 is the middle value.
BENCHMARK(LaterPick)->Arg(200000)->Unit(benchmark::kMillisecond)->ComputeStatistics("median", [](const std::vector<double>& v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
})->Repetitions(5);

void Duplicates(benchmark::State& state) {
    const bool crossing = state.range(1) != 0;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The removal changes the list, so each iteration needs a new one; building it and the
        // picker stays off the clock.
        state.PauseTiming();
        GeomList l;
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> u(0, 1000), a(0, 3.14159);
        for (int i = 0; i < n; ++i) {
            Point3d s, e;
            if (crossing) {
                // Every line through the centre: all of them stay at the root.
                const double t = a(rng), r = 10 + u(rng) / 2;
                s = Point3d(500 + r * std::cos(t), 500 + r * std::sin(t), 0);
                e = Point3d(500 - r * std::cos(t), 500 - r * std::sin(t), 0);
            } else {
                s = Point3d(u(rng), u(rng), 0);
                e = Point3d(s.x() + 1, s.y() + 0.5, 0);
            }
            l.AddLinePoints(s, e, CHAIN_SINGLE, 0);
            // Every tenth line is added again with its ends swapped, so n = 100000 puts 110000
            // lines in the list.
            if (!crossing && i % 10 == 0) l.AddLinePoints(e, s, CHAIN_SINGLE, 0);
        }
        ElementPicker p(&l);
        state.ResumeTiming();
        int removed = 0;
        p.RemoveDuplicates(5, &removed);
        benchmark::DoNotOptimize(removed);
    }
    // The inverted rate reads as time per element, counted by n without the added reversed lines.
    state.counters["per element"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(Duplicates)->Args({100000, 0})->Args({20000, 1})->Unit(benchmark::kMillisecond);

void Linking(benchmark::State& state) {
    const bool shuffled = state.range(1) != 0;
    const int n = static_cast<int>(state.range(0));
    // Outlines of 20 segments each, spread over the drawing.
    std::vector<std::pair<Point3d, Point3d>> pieces;
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(0, 1000);
    while (static_cast<int>(pieces.size()) < n) {
        const Point3d c(u(rng), u(rng), 0);
        for (int k = 0; k < 20; ++k) {
            // Neighbours share a corner exactly, since the end angle of k and the start angle of k
            // + 1 come from the same expression. The last corner meets the first only to about
            // 2e-8, as 6.2831853 is a rounded full turn.
            const double a0 = 6.2831853 * k / 20, a1 = 6.2831853 * (k + 1) / 20;
            pieces.push_back({Point3d(c.x() + 3 * std::cos(a0), c.y() + 3 * std::sin(a0), 0),
                              Point3d(c.x() + 3 * std::cos(a1), c.y() + 3 * std::sin(a1), 0)});
        }
    }
    if (shuffled) std::shuffle(pieces.begin(), pieces.end(), rng);
    for (auto _ : state) {
        // Centres from 0 to 1000 with radius 3 reach from -3 to 1003, inside this box.
        FigureList f(Point3d(-5, -5, 0), Point3d(1005, 1005, 0), 5, 0);
        int adr = 1;
        for (const auto& [s, e] : pieces) {
            // Segments run in all directions around an outline, so min and max sort the box
            // corners, while s and e keep the drawn direction.
            f.AddFigure(adr, Point3d(std::min(s.x(), e.x()), std::min(s.y(), e.y()), 0),
                        Point3d(std::max(s.x(), e.x()), std::max(s.y(), e.y()), 0), s, e, 0.0, 1);
            adr += 2;
        }
        benchmark::DoNotOptimize(f.Count());
    }
}
BENCHMARK(Linking)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
