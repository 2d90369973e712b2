// The unfold of a staircase, in the models the program makes
// (the part's tree up before the wireframe loads, no root box set by
// hand), grows linearly: a vertex search visits about as many elements on
// a long part as on a short one. It visited 78 % of all elements, every
// element lying outside a root box taken from the empty extent.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/tools/ProfileWireframe.h"
#include "apps/sheetsolver/checking/tools/UnfoldModels.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

struct StairRun {
    int result = 0;
    double visitsPerSearch = 0;
    std::size_t elements = 0;
};

StairRun UnfoldStair(int bends, int cutouts) {
    StairRun r;
    unfoldprofile::UnfoldModels models;
    const unfoldprofile::Wireframe wire = unfoldprofile::Build(unfoldprofile::StairProfile(bends, cutouts));
    std::vector<std::int32_t> ids;
    EXPECT_TRUE(unfoldprofile::Load(*models.part, wire, &ids));
    r.elements = ids.size();
    PartModel model(models.part.get(), models.flat.get());
    PartChecker checker(&model, nullptr, CHECK_TABLES_DIR);
    checker.SetBendDefaults(0.44, 0);
    if (!checker.SetBaseFlange(ids[wire.baseOuter - 1], ids[wire.baseInner - 1])) return r;
    r.result = checker.Dudevu(1);
    if (checker.VertexSearches() > 0)
        r.visitsPerSearch = static_cast<double>(checker.ElementsVisited()) / static_cast<double>(checker.VertexSearches());
    return r;
}

TEST(UnfoldGrowth, VisitsPerVertexSearchStayFlatFromOneHundredToFiveHundredBends) {
    ToleranceSet tolerances(0.001, 1e-6, 1e-6, 1e-6, 0.05);
    ToleranceSet* previous = GlobalToleranceSet;
    GlobalToleranceSet = &tolerances;
    // The parts with cut-outs are measured by the benchmark
    // (sheetsolver_unfold_program_bench): too long a run for a test.
    const StairRun small = UnfoldStair(100, 0);
    const StairRun large = UnfoldStair(500, 0);
    EXPECT_EQ(small.result, -2);
    EXPECT_EQ(large.result, -2);
    ASSERT_GT(small.visitsPerSearch, 0);
    EXPECT_LE(large.visitsPerSearch, 2 * small.visitsPerSearch)
        << "100 bends " << small.visitsPerSearch << ", 500 bends " << large.visitsPerSearch;
    EXPECT_LT(large.visitsPerSearch, 0.05 * static_cast<double>(large.elements)) << "of " << large.elements;
    GlobalToleranceSet = previous;
}

}  // namespace
