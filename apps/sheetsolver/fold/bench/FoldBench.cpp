// Flat-pattern generation and refold of a staircase of Z bends (pairs of
// +90 and -90 degree bends), for 50, 100 and 200 bends: both runs should
// grow linearly with the element count (the per-element time is reported).
#include <benchmark/benchmark.h>

#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/FoldProcessor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/tests/BentPartFixture.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

// The static local outlives the call, so the global pointer set here stays valid for all geometry
// code run afterwards. Each benchmark calls this before building its part.
ToleranceSet& Tolerances() {
    static ToleranceSet t(0.001, 1e-6, 1e-6, 1e-6, 0.01);
    GlobalToleranceSet = &t;
    return t;
}

void BM_Dudevu(benchmark::State& state) {
    Tolerances();
    const int bends = static_cast<int>(state.range(0));
    PartModel part(nullptr, nullptr);
    foldtest::BuildPart(part, foldtest::ZStair(bends, 10, 2, 1, 0.5));
    const double elements = part.ModelDb()->Count(1);
    for (auto _ : state) {
        // Clears the flat database left by the previous pass, so that each pass unfolds from the
        // same state.
        part.SetFlatDb(nullptr);
        DudevuProcessor dudevu(&part);
        if (!dudevu.Dudevu(0)) state.SkipWithError("flat-pattern generation failed");
    }
    state.counters["elements"] = elements;
    // Inverting the rate gives seconds per element: 400 elements over 10 iterations in 0.2 s is
    // 20000 per second, shown as 50 microseconds.
    state.counters["per_element"] =
        benchmark::Counter(elements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Refold(benchmark::State& state) {
    Tolerances();
    const int bends = static_cast<int>(state.range(0));
    PartModel part(nullptr, nullptr);
    part.SetFlatDb(nullptr);
    foldtest::BuildPart(part, foldtest::ZStair(bends, 10, 2, 1, 0.5));
    DudevuProcessor dudevu(&part);
    // Unfolded once ahead of the timed loop, so only the refold is measured.
    dudevu.Dudevu(0);
    // Divides by the flat pattern's elements, whereas BM_Dudevu divides by the model's.
    const double elements = part.FlatDb()->Count(1);
    for (auto _ : state) {
        // The reset lies inside the timed loop, so its cost counts towards per_element.
        part.ModelDb()->Reset(7);
        FoldProcessor fold(&part);
        if (!fold.Fold()) state.SkipWithError("refold failed");
    }
    state.counters["flat_elements"] = elements;
    state.counters["per_element"] =
        benchmark::Counter(elements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Dudevu)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refold)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
