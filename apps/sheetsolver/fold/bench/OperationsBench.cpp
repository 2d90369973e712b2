// Whole-part edits on staircases of Z bends: the flat pattern with every
// strip bounded by its bend lines plus the export outline (each bend and the
// flange after it spliced into the collecting record as the walk goes; the
// time should grow with the bends, not their square: the 200/50 ratio is
// reported against a goal of at most 6), the export outline alone on a built
// flat pattern (its 200/50 ratio against the same goal, beside the join of
// all pieces at once after the walk, as the export did it before), and a new
// factor given to every bend of a 100-bend part.
#include <chrono>

#include <benchmark/benchmark.h>

#include "apps/sheetsolver/fold/OperationVisitor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/tests/BentPartFixture.h"
#include "apps/sheetsolver/fold/tests/ExportReference.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

constexpr double kHalf = 1.5707963267948966;

void Tolerances() {
    static ToleranceSet t(0.001, 1e-6, 1e-6, 1e-6, 0.01);
    GlobalToleranceSet = &t;
}

// One BuildFlat and CollectFlatLoops of a fresh part; false on failure.
bool BuildAndCollect(int bends) {
    PartModel part(nullptr, nullptr);
    if (!foldtest::BuildPart(part, foldtest::ZStair(bends, 10, 2, 1, 0.5))) return false;
    OperationVisitor op(&part, nullptr);
    return op.BuildFlat() == 0 && op.CollectFlatLoops(1, 0, 0, 0) != 0;
}

void BM_BuildFlatAndCollect(benchmark::State& state) {
    Tolerances();
    const int bends = static_cast<int>(state.range(0));
    for (auto _ : state)
        if (!BuildAndCollect(bends)) state.SkipWithError("build or export failed");
    state.counters["bends"] = bends;
}

void BM_BuildFlatAndCollectRatio(benchmark::State& state) {
    Tolerances();
    double small = 0, large = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!BuildAndCollect(50)) state.SkipWithError("50 bends failed");
        const auto t1 = std::chrono::steady_clock::now();
        if (!BuildAndCollect(200)) state.SkipWithError("200 bends failed");
        const auto t2 = std::chrono::steady_clock::now();
        small += std::chrono::duration<double>(t1 - t0).count();
        large += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio_200_50"] = small > 0 ? large / small : 0;
    state.counters["goal"] = 6;
}

// The time of the export's outline alone (the part built and unfolded
// outside the clock), in seconds; negative on failure. allAtOnce: the
// pieces joined at once after the walk instead (the export before).
double CollectSeconds(int bends, bool allAtOnce) {
    PartModel part(nullptr, nullptr);
    if (!foldtest::BuildPart(part, foldtest::ZStair(bends, 10, 2, 1, 0.5))) return -1;
    OperationVisitor op(&part, nullptr);
    if (op.BuildFlat() != 0) return -1;
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = allAtOnce ? foldtest::ExportAllAtOnce(part, 0) != 0 : op.CollectFlatLoops(1, 0, 0, 0) != 0;
    const auto t1 = std::chrono::steady_clock::now();
    return ok ? std::chrono::duration<double>(t1 - t0).count() : -1;
}

void BM_CollectRatio(benchmark::State& state) {
    Tolerances();
    double small = 0, large = 0, oldSmall = 0, oldLarge = 0;
    for (auto _ : state) {
        const double s = CollectSeconds(50, false), l = CollectSeconds(200, false);
        const double os = CollectSeconds(50, true), ol = CollectSeconds(200, true);
        if (s < 0 || l < 0 || os < 0 || ol < 0) state.SkipWithError("export failed");
        small += s;
        large += l;
        oldSmall += os;
        oldLarge += ol;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["collect_50_ms"] = 1000 * small / n;
    state.counters["collect_200_ms"] = 1000 * large / n;
    state.counters["ratio_200_50"] = small > 0 ? large / small : 0;
    state.counters["at_once_50_ms"] = 1000 * oldSmall / n;
    state.counters["at_once_200_ms"] = 1000 * oldLarge / n;
    state.counters["at_once_ratio"] = oldSmall > 0 ? oldLarge / oldSmall : 0;
    state.counters["goal"] = 6;
}

void BM_ModifyBendOthers(benchmark::State& state) {
    Tolerances();
    const int bends = static_cast<int>(state.range(0));
    PartModel part(nullptr, nullptr);
    foldtest::BuiltPart built;
    foldtest::BuildPart(part, foldtest::ZStair(bends, 10, 2, 1, 0.5), &built);
    OperationVisitor op(&part, nullptr);
    if (op.BuildFlat() != 0) state.SkipWithError("build failed");
    double factor = 0.45;
    for (auto _ : state) {
        if (op.ModifyBend(built.bend[1], 2, 0, kHalf, factor, 0, 1, 0, 0, 0) != 0)
            state.SkipWithError("modify failed");
        factor = factor == 0.45 ? 0.5 : 0.45;
    }
    state.counters["bends"] = bends;
}

BENCHMARK(BM_BuildFlatAndCollect)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFlatAndCollectRatio)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CollectRatio)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ModifyBendOthers)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
