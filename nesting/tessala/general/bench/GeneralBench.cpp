// The general placement's geometry: no-fit polygons of concave outlines
// (convex pieces, sums, the union's boundary) and whole bottom-left trials
// of mixed parts on a strip, no-fit cache cold and warm; the separation
// phase from the first trial's layout for a fixed number of moves (the
// length it reaches is its quality figure, the time its speed).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "nesting/tessala/general/detail/BottomLeft.h"
#include "nesting/tessala/general/detail/NoFit.h"
#include "nesting/tessala/general/detail/StripSeparation.h"
#include "nesting/tessala/general/tests/PolyFixtures.h"

namespace g = tsl::general;

namespace {

using tsl::general::testing::MakePoly;

// A comb of `teeth` teeth: deep concavities, many convex pieces.
g::Poly Comb(int teeth) {
    std::vector<g::Pt> v = {{0, 0}, {20.0 * teeth, 0}};
    for (int k = teeth; k > 0; --k) {
        const double x = 20.0 * k;
        v.push_back({x, 60});
        v.push_back({x - 10, 60});
        v.push_back({x - 10, 20});
        v.push_back({x - 20, 20});
    }
    v.back().y = 60;
    return MakePoly(v);
}

g::Poly Star(double r, int points) {
    std::vector<g::Pt> v;
    for (int k = 0; k < 2 * points; ++k) {
        const double a = k * 3.14159265358979323846 / points, rr = k % 2 ? r * 0.45 : r;
        v.push_back({rr * std::cos(a), rr * std::sin(a)});
    }
    return MakePoly(v);
}

void BM_NoFitOfTwoCombs(benchmark::State& state) {
    const g::Poly a = Comb(static_cast<int>(state.range(0))), b = Comb(static_cast<int>(state.range(0)));
    const auto pa = g::ConvexPieces(a), pb = g::ConvexPieces(b);
    std::size_t segments = 0;
    for (auto _ : state) {
        const g::NoFit f = g::MakeNoFit(pa, pb, 1e-3);
        segments = f.boundary.size();
        benchmark::DoNotOptimize(segments);
    }
    state.counters["pieces"] = static_cast<double>(pa.size() * pb.size());
    state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_NoFitOfTwoCombs)->Arg(3)->Arg(8);

// 60 parts of four concave kinds, two angles each, on a 400 wide strip.
g::Problem MixedStrip() {
    g::Problem pr;
    pr.width = 400;
    pr.length = 4000;
    const std::vector<g::Poly> kinds = {Comb(3), Star(30, 5), MakePoly({{0, 0}, {80, 0}, {80, 20}, {20, 20}, {20, 70}, {0, 70}}),
                                        MakePoly({{0, 0}, {90, 0}, {45, 60}})};
    for (const g::Poly& k : kinds) {
        g::TypeInfo t;
        t.area = k.area;
        t.count = 15;
        for (int turn = 0; turn < 2; ++turn) {
            g::Orientation o;
            o.type = static_cast<int>(pr.types.size());
            o.angle = turn * 3.14159265358979323846;
            o.poly = k;
            if (turn)
                for (g::Pt& q : o.poly.v) q = {-q.x, -q.y};
            g::Normalise(o.poly);
            t.orientations.push_back(static_cast<int>(pr.orientations.size()));
            pr.orientations.push_back(o);
        }
        pr.types.push_back(t);
    }
    return pr;
}

void BM_TrialOnAStrip(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    const g::Problem base = MixedStrip();
    g::Problem pr = base;
    std::atomic<bool> stop{false};
    double used = 0;
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            pr = base;  // a new, empty no-fit cache
            state.ResumeTiming();
        }
        const g::Trial t = g::RunTrial(pr, g::BaseGenome(pr), stop);
        used = t.usedLength;
    }
    state.counters["length"] = used;
}
BENCHMARK(BM_TrialOnAStrip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SeparationOnAStrip(benchmark::State& state) {
    const g::Problem pr = MixedStrip();
    std::atomic<bool> stop{false};
    const g::Trial base = g::RunTrial(pr, g::BaseGenome(pr), stop);
    g::SeparationLimits sl;
    sl.moves = state.range(0);
    double used = 0;
    for (auto _ : state) {
        const g::SeparationOutcome out = g::SeparateStrip(pr, base, sl, stop);
        used = out.best.usedLength;
    }
    state.counters["first"] = base.usedLength;
    state.counters["length"] = used;
}
BENCHMARK(BM_SeparationOnAStrip)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
