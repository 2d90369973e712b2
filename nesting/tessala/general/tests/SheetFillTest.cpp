// The sheet fill of the general placement: copies the bottom-left trials
// leave over added by insertion and separation, exact layouts inside the
// sheet, the same result on any thread count under a trial limit, and a
// stop that reaches it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "nesting/tessala/general/detail/BottomLeft.h"
#include "nesting/tessala/general/detail/SheetFill.h"
#include "nesting/tessala/general/tests/PolyFixtures.h"
#include "nesting/tessala/general/tests/SeparationFixtures.h"

namespace g = tsl::general;

namespace {

using tsl::general::testing::ExpectClear;
using tsl::general::testing::MakePoly;
using tsl::general::testing::PartCopies;
using tsl::general::testing::ProblemOf;

// Four T and four L tetrominoes (unit cells) for a 4 x 8 sheet, which they
// fill exactly; bottom-left orders leave at least one over.
g::Problem Tetrominoes() {
    const g::Poly t = MakePoly({{0, 0}, {3, 0}, {3, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}});
    const g::Poly l = MakePoly({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {0, 2}});
    return ProblemOf(4, 8, {{t, 4}, {l, 4}}, {0, 1, 2, 3});
}

// Inside the sheet, clear of each other by the exact outline test, no type
// laid more often than it has copies.
void ExpectExact(const g::Problem& pr, const g::Trial& t, const std::string& what) {
    const std::vector<int> seen = ExpectClear(pr, t, pr.length, what);
    for (std::size_t k = 0; k < seen.size(); ++k) EXPECT_LE(seen[k], pr.types[k].count) << what << " type " << k;
}

}  // namespace

TEST(SheetFill, PlacesMoreThanTheTrialsAlone) {
    const g::Problem pr = Tetrominoes();
    for (uint64_t seed = 1; seed <= 3; ++seed) {
        g::SearchLimits lim;
        lim.trials = 40;
        lim.seed = seed;
        g::Problem alone = pr;
        alone.separate = false;
        const g::SearchOutcome without = g::Search(alone, lim, {});
        const g::SearchOutcome with = g::Search(pr, lim, {});
        const std::string what = "seed " + std::to_string(seed);
        EXPECT_LT(without.best.placed.size(), 8u) << what;
        // Every copy: the sheet filled exactly.
        EXPECT_NEAR(with.best.placedArea, 32, 1e-9) << what;
        ExpectExact(pr, with.best, what);
    }
}

TEST(SheetFill, ExchangesALaidCopyForALargerOne) {
    // Three unit squares laid in an L in a 2 x 3 sheet leave no room for
    // the 2 x 2 square, whose area alone exceeds what is free: only taking
    // out a unit square lets it in, and the two left fill the last row.
    g::Problem pr = ProblemOf(2, 3, {{MakePoly({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), 1}, {MakePoly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 3}}, {0});
    g::Trial start;
    start.placed = {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}};
    start.complete = true;
    g::MeasureTrial(pr, start);
    std::atomic<bool> stop{false};
    g::FillLimits fl;
    fl.moves = 5000;
    const g::FillOutcome fill = g::FillSheet(pr, start, fl, stop);
    EXPECT_NEAR(fill.best.placedArea, 6, 1e-9);
    ExpectExact(pr, fill.best, "exchanged");
    // A more urgent unit square is never taken out for it.
    pr.types[1].priority = -1;
    const g::FillOutcome kept = g::FillSheet(pr, start, fl, stop);
    EXPECT_FALSE(kept.improved);
}

TEST(SheetFill, SameLayoutWhateverTheThreadCount) {
    const g::Problem pr = Tetrominoes();
    std::vector<g::Placed> first;
    for (int threads : {1, 3}) {
        g::SearchLimits lim;
        lim.trials = 12;
        lim.threads = threads;
        lim.seed = 5;
        const g::SearchOutcome out = g::Search(pr, lim, {});
        ASSERT_FALSE(out.best.placed.empty());
        if (first.empty()) {
            first = out.best.placed;
            continue;
        }
        ASSERT_EQ(out.best.placed.size(), first.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(out.best.placed[i].orientation, first[i].orientation) << i;
            EXPECT_EQ(out.best.placed[i].x, first[i].x) << i;
            EXPECT_EQ(out.best.placed[i].y, first[i].y) << i;
        }
    }
}

TEST(SheetFill, StopEndsTheFill) {
    // Four 2 x 2 squares fill a 5 x 5 sheet, a fifth and sixth fit by area
    // alone: the fill never runs out of tries, only the stop (the deadline
    // is far) ends it.
    const g::Problem pr = ProblemOf(5, 5, {{MakePoly({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), 6}}, {0});
    std::atomic<bool> stop{false};
    const g::Trial base = g::RunTrial(pr, g::BaseGenome(pr), stop);
    ASSERT_EQ(base.placed.size(), 4u);
    ASSERT_TRUE(g::CanFill(pr, base));
    g::FillLimits fl;
    fl.deadline = g::Now() + 600;
    const auto began = std::chrono::steady_clock::now();
    std::thread stopper([&]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    const g::FillOutcome fill = g::FillSheet(pr, base, fl, stop);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(60));
    EXPECT_GT(fill.moves, 0);
    EXPECT_FALSE(fill.improved);
    ExpectExact(pr, fill.best, "stopped");
    // In the search, a stop during the fill stops the run (the trials hand
    // over at 0.36 s, the run would end at 1.2 s).
    g::SearchLimits lim;
    lim.seconds = 1.2;
    const double start = g::Now();
    const g::SearchOutcome out = g::Search(pr, lim, [&]() { return g::Now() > start + 0.7; });
    EXPECT_TRUE(out.stopped);
}

TEST(SheetFill, FillsSideBySideShareTheFullestLayout) {
    const g::Problem pr = Tetrominoes();
    std::atomic<bool> stop{false};
    const g::Trial base = g::RunTrial(pr, g::BaseGenome(pr), stop);
    g::SharedFill shared;
    g::FillLimits fl;
    fl.moves = 20000;
    fl.seed = 3;
    fl.shared = &shared;
    const g::FillOutcome first = g::FillSheet(pr, base, fl, stop);
    ASSERT_TRUE(first.improved);
    std::vector<g::Placed> kept;
    double keptArea = 0;
    ASSERT_TRUE(shared.Take(base.placedArea, kept, keptArea));
    EXPECT_NEAR(keptArea, first.best.placedArea, 1e-9);
    EXPECT_FALSE(shared.Take(keptArea, kept, keptArea));
    // One that starts behind with a budget far too small goes on from it.
    fl.moves = 1;
    fl.seed = 11;
    const g::FillOutcome second = g::FillSheet(pr, base, fl, stop);
    EXPECT_TRUE(second.improved);
    EXPECT_GE(second.best.placedArea, first.best.placedArea - 1e-9);
    ExpectExact(pr, second.best, "taken");
}
