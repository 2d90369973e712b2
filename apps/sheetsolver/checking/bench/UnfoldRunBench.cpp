// The whole automatic unfold of a synthetic part: a staircase of 50 flanges
// joined by 49 alternating right-angle bends, each flange with seven
// rectangular cut-outs, about 5,000 elements written as a solid modeller
// exports them, in the models the program makes (no root box set by hand).
// Reported per run: the time (goal: under 2 s on one core), the vertex
// searches and the bin elements visited per search.
#include <memory>

#include <benchmark/benchmark.h>

#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/tools/ProfileWireframe.h"
#include "apps/sheetsolver/checking/tools/UnfoldModels.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

void BM_UnfoldFiftyFlanges(benchmark::State& state) {
    ToleranceSet tolerances(0.001, 1e-6, 1e-6, 1e-6, 0.05);
    ToleranceSet* previous = GlobalToleranceSet;
    GlobalToleranceSet = &tolerances;
    const unfoldprofile::Profile profile = unfoldprofile::StairProfile(49, 7);
    const unfoldprofile::Wireframe wire = unfoldprofile::Build(profile);
    double searches = 0, visited = 0;
    int result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto models = std::make_unique<unfoldprofile::UnfoldModels>();
        auto model = std::make_unique<PartModel>(models->part.get(), models->flat.get());
        std::vector<std::int32_t> ids;
        unfoldprofile::Load(*models->part, wire, &ids);
        PartChecker checker(model.get(), nullptr, CHECK_TABLES_DIR);
        state.ResumeTiming();
        checker.SetBaseFlange(ids[wire.baseOuter - 1], ids[wire.baseInner - 1]);
        result = checker.Dudevu(1);
        state.PauseTiming();
        searches = static_cast<double>(checker.VertexSearches());
        visited = static_cast<double>(checker.ElementsVisited());
        state.ResumeTiming();
    }
    state.counters["elements"] = static_cast<double>(wire.edges.size());
    state.counters["result"] = result;
    state.counters["vertex_searches"] = searches;
    state.counters["visited_per_search"] = searches > 0 ? visited / searches : 0;
    GlobalToleranceSet = previous;
}
BENCHMARK(BM_UnfoldFiftyFlanges)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
