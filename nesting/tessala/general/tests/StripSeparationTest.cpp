// The separation phase of the general placement: shorter strips than the
// bottom-left trials reach, exact layouts, the same result on any thread
// count under a trial limit, a stop that reaches it, and searches side by
// side that never end below the one a single thread runs (and near the
// deadline go on from any shorter layout beside them), with timed trials
// on several threads that take the next genome as each thread frees.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "nesting/tessala/general/detail/BottomLeft.h"
#include "nesting/tessala/general/detail/CoreGate.h"
#include "nesting/tessala/general/detail/StripSeparation.h"
#include "nesting/tessala/general/tests/PolyFixtures.h"
#include "nesting/tessala/general/tests/SeparationFixtures.h"

namespace g = tsl::general;

namespace {

using tsl::general::testing::ExpectClear;
using tsl::general::testing::MakePoly;
using tsl::general::testing::PartCopies;
using tsl::general::testing::ProblemOf;

// One part type per outline, one copy each, at the given quarter turns.
g::Problem StripOf(double width, const std::vector<g::Poly>& parts, const std::vector<int>& quarters) {
    std::vector<PartCopies> one;
    for (const g::Poly& p : parts) one.push_back({p, 1});
    return ProblemOf(width, 1000, one, quarters);
}

g::Poly Rect(double w, double h) { return MakePoly({{0, 0}, {w, 0}, {w, h}, {0, h}}); }

// Sixteen rectangles cut from a 10 x 20 strip.
g::Problem CutRectangles() {
    const double sizes[][2] = {{2, 1}, {2, 2}, {1, 2}, {1, 2}, {4, 5}, {3, 5}, {1, 4}, {1, 1},
                               {4, 7}, {6, 7}, {2, 4}, {8, 4}, {1, 4}, {7, 4}, {2, 2}, {2, 2}};
    std::vector<g::Poly> parts;
    for (const auto& s : sizes) parts.push_back(Rect(s[0], s[1]));
    return StripOf(10, parts, {0, 1});
}

// Four T and four L tetrominoes (unit cells): they fill a 4-wide strip 8
// long exactly, the Ts as a 4 x 4 square, the Ls as two 2 x 4 bars.
g::Problem Tetrominoes() {
    const g::Poly t = MakePoly({{0, 0}, {3, 0}, {3, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}});
    const g::Poly l = MakePoly({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {0, 2}});
    return StripOf(4, {t, t, t, t, l, l, l, l}, {0, 1, 2, 3});
}

// A strip job as a shop draws it: rectangles, L brackets and trapezoids of
// sizes drawn from the seed, free to take any quarter turn.
g::Problem DrawnParts(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> size(1.0, 4.0);
    std::vector<g::Poly> parts;
    const int n = 9 + static_cast<int>(rng() % 5);
    for (int i = 0; i < n; ++i) {
        const double w = size(rng), h = size(rng);
        const unsigned kind = rng() % 3;
        if (kind == 0) {
            parts.push_back(Rect(w, h));
        } else if (kind == 1) {
            const double a = 0.4 * w, b = 0.4 * h;
            parts.push_back(MakePoly({{0, 0}, {w, 0}, {w, b}, {a, b}, {a, h}, {0, h}}));
        } else {
            const double s = 0.3 * w;
            parts.push_back(MakePoly({{0, 0}, {w, 0}, {w - s, h}, {s, h}}));
        }
    }
    return StripOf(10, parts, {0, 1, 2, 3});
}

void ExpectSameLayout(const g::Trial& a, const g::Trial& b, const std::string& what) {
    ASSERT_EQ(a.placed.size(), b.placed.size()) << what;
    for (std::size_t i = 0; i < a.placed.size(); ++i) {
        EXPECT_EQ(a.placed[i].orientation, b.placed[i].orientation) << what << " " << i;
        EXPECT_EQ(a.placed[i].x, b.placed[i].x) << what << " " << i;
        EXPECT_EQ(a.placed[i].y, b.placed[i].y) << what << " " << i;
    }
}

// Every copy once, in an orientation of its type, inside the strip up to
// its used length and clear of the others by the exact outline test.
void ExpectExact(const g::Problem& pr, const g::Trial& t, const std::string& what) {
    ASSERT_EQ(t.placed.size(), pr.types.size()) << what;
    for (int s : ExpectClear(pr, t, t.usedLength, what)) EXPECT_EQ(s, 1) << what;
}

}  // namespace

TEST(StripSeparation, ShortensLayoutsTheTrialsLeaveLong) {
    struct Case {
        const char* name;
        g::Problem problem;
        double optimum;
        bool trialsFindIt;  // the trials alone reach it within the budget
    };
    const Case cases[] = {{"tetrominoes", Tetrominoes(), 8, false}, {"rectangles", CutRectangles(), 20, true}};
    for (const Case& c : cases) {
        std::atomic<bool> stop{false};
        const g::Trial base = g::RunTrial(c.problem, g::BaseGenome(c.problem), stop);
        ASSERT_GT(base.usedLength, c.optimum + 0.5) << c.name;
        if (!c.trialsFindIt) {
            // From the first bottom-left layout, the phase alone finds the fill.
            g::SeparationLimits sl;
            sl.moves = 4000;
            sl.seed = 3;
            const g::SeparationOutcome sep = g::SeparateStrip(c.problem, base, sl, stop);
            EXPECT_TRUE(sep.improved) << c.name;
            EXPECT_NEAR(sep.best.usedLength, c.optimum, 1e-6) << c.name;
            ExpectExact(c.problem, sep.best, c.name);
        }
        // Within one trial budget the search with the phase ends at the fill,
        // where the trials alone end a whole unit longer (tetrominoes), and
        // it never loses what the trials found (rectangles: an exact tiling
        // without slack, which the trials find and overlap moves do not).
        for (uint64_t seed = 1; seed <= 3; ++seed) {
            g::SearchLimits lim;
            lim.trials = 40;
            lim.seed = seed;
            g::Problem alone = c.problem;
            alone.separate = false;
            const g::SearchOutcome without = g::Search(alone, lim, {});
            const g::SearchOutcome with = g::Search(c.problem, lim, {});
            const std::string what = std::string(c.name) + " seed " + std::to_string(seed);
            if (c.trialsFindIt) EXPECT_LE(with.best.usedLength, without.best.usedLength + 1e-9) << what;
            else EXPECT_LT(with.best.usedLength, without.best.usedLength - 0.5) << what;
            EXPECT_NEAR(with.best.usedLength, c.optimum, 1e-6) << what;
            ExpectExact(c.problem, with.best, what);
        }
    }
}

TEST(StripSeparation, SameLayoutWhateverTheThreadCount) {
    const g::Problem pr = Tetrominoes();
    std::vector<g::Placed> first;
    for (int threads : {1, 3}) {
        g::SearchLimits lim;
        lim.trials = 12;
        lim.threads = threads;
        lim.seed = 7;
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

TEST(StripSeparation, StopEndsThePhase) {
    // At the fill the phase never runs out of shorter strips to try: only
    // the stop (the deadline is far) ends it.
    const g::Problem pr = CutRectangles();
    std::atomic<bool> stop{false};
    const g::Trial base = g::RunTrial(pr, g::BaseGenome(pr), stop);
    g::SeparationLimits sl;
    sl.deadline = g::Now() + 600;
    const auto began = std::chrono::steady_clock::now();
    std::thread stopper([&]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    const g::SeparationOutcome sep = g::SeparateStrip(pr, base, sl, stop);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(60));
    EXPECT_GT(sep.moves, 0);
    // What it found before the stop is still exact.
    ExpectExact(pr, sep.best, "stopped");
    // In the search, a stop during the phase stops the run.
    // (The trials hand over at 0.36 s, the run would end at 1.2 s.)
    g::SearchLimits lim;
    lim.seconds = 1.2;
    const double start = g::Now();
    const g::SearchOutcome out = g::Search(pr, lim, [&]() { return g::Now() > start + 0.7; });
    EXPECT_TRUE(out.stopped);
}

TEST(StripSeparation, RunsSideBySideShareTheShortestStrip) {
    const g::Problem pr = Tetrominoes();
    std::atomic<bool> stop{false};
    const g::Trial base = g::RunTrial(pr, g::BaseGenome(pr), stop);
    g::SharedStrip shared;
    g::SeparationLimits sl;
    sl.moves = 4000;
    sl.seed = 3;
    sl.shared = &shared;
    const g::SeparationOutcome first = g::SeparateStrip(pr, base, sl, stop);
    ASSERT_TRUE(first.improved);
    // What it cleared is offered to the others...
    std::vector<g::Placed> kept;
    double keptLength = 0;
    ASSERT_TRUE(shared.Take(base.usedLength, kept, keptLength));
    EXPECT_NEAR(keptLength, first.best.usedLength, 1e-9);
    EXPECT_FALSE(shared.Take(keptLength, kept, keptLength));
    // ...and one that starts behind, with a budget far too small to get
    // there alone, goes on from it.
    sl.moves = 1;
    sl.seed = 11;
    const g::SeparationOutcome second = g::SeparateStrip(pr, base, sl, stop);
    EXPECT_TRUE(second.improved);
    EXPECT_LE(second.best.usedLength, first.best.usedLength + 1e-9);
    ExpectExact(pr, second.best, "taken");
    // One that only offers runs as it would alone.
    sl.takeShared = false;
    const g::SeparationOutcome offering = g::SeparateStrip(pr, base, sl, stop);
    sl.shared = nullptr;
    const g::SeparationOutcome alone = g::SeparateStrip(pr, base, sl, stop);
    EXPECT_EQ(offering.moves, alone.moves);
    EXPECT_EQ(offering.best.usedLength, alone.best.usedLength);
    EXPECT_GT(offering.best.usedLength, first.best.usedLength + 1e-9);
}

TEST(StripSeparation, TakesASharedStripThatGroupsTheCopiesOtherwise) {
    // Four unit squares in a 2-wide strip, also laid two by two as a 2 x 1
    // pair: a run that laid them one by one in a column goes on from a
    // shared layout of two pairs, which has fewer items.
    g::Problem pr = ProblemOf(2, 100, {{Rect(1, 1), 4}}, {0});
    g::Orientation pair;
    pair.type = 0;
    pair.copies = 2;
    pair.poly = Rect(2, 1);
    pr.types[0].pairs = {static_cast<int>(pr.orientations.size())};
    pr.orientations.push_back(pair);
    g::Trial column;
    for (int k = 0; k < 4; ++k) column.placed.push_back({0, 0, static_cast<double>(k)});
    column.complete = true;
    g::MeasureTrial(pr, column);
    ASSERT_NEAR(column.usedLength, 4, 1e-9);
    g::SharedStrip shared;
    shared.Offer({{1, 0, 0}, {1, 0, 1}}, 2);
    g::SeparationLimits sl;
    sl.moves = 200;
    sl.seed = 5;
    sl.shared = &shared;
    std::atomic<bool> stop{false};
    const g::SeparationOutcome sep = g::SeparateStrip(pr, column, sl, stop);
    EXPECT_TRUE(sep.improved);
    EXPECT_NEAR(sep.best.usedLength, 2, 1e-6);
    int copies = 0;
    for (const g::Placed& q : sep.best.placed) copies += pr.orientations[q.orientation].copies;
    EXPECT_EQ(copies, 4);
    const std::vector<int> laid = ExpectClear(pr, sep.best, sep.best.usedLength, "pairs");
    EXPECT_EQ(laid[0], static_cast<int>(sep.best.placed.size()));
}

TEST(StripSeparation, NearTheDeadlineARunTakesASharedStripOnlyLittleShorter) {
    // Four unit squares in a column of a 2-wide strip (4 long); the shared
    // strip holds them staggered, 3.98 long: shorter, but by less than a
    // run's margin for going on from another's layout.
    const g::Problem pr = ProblemOf(2, 100, {{Rect(1, 1), 4}}, {0});
    g::Trial column;
    for (int k = 0; k < 4; ++k) column.placed.push_back({0, 0, static_cast<double>(k)});
    column.complete = true;
    g::MeasureTrial(pr, column);
    ASSERT_NEAR(column.usedLength, 4, 1e-9);
    const std::vector<g::Placed> staggered = {{0, 0, 0}, {0, 1, 0.99}, {0, 0, 1.98}, {0, 1, 2.98}};
    g::SharedStrip shared;
    shared.Offer(staggered, 3.98);
    g::SeparationLimits sl;
    sl.moves = 1;
    sl.seed = 7;
    std::atomic<bool> stop{false};
    const g::SeparationOutcome alone = g::SeparateStrip(pr, column, sl, stop);
    ASSERT_GT(alone.best.usedLength, 3.98 + 1e-6) << "one move alone already gets past the shared strip";
    sl.shared = &shared;
    // Within the margin a run keeps to its own layout...
    const g::SeparationOutcome own = g::SeparateStrip(pr, column, sl, stop);
    EXPECT_EQ(own.moves, alone.moves);
    EXPECT_EQ(own.best.usedLength, alone.best.usedLength);
    // ...and near the deadline goes on from any shorter one.
    sl.takeAnyShorter = true;
    const g::SeparationOutcome taken = g::SeparateStrip(pr, column, sl, stop);
    EXPECT_TRUE(taken.improved);
    EXPECT_LE(taken.best.usedLength, 3.98 + 1e-9);
    EXPECT_EQ(ExpectClear(pr, taken.best, taken.best.usedLength, "taken near the deadline")[0], 4);
}

TEST(StripSeparation, LanesNeverEndBelowTheSingleThreadSearch) {
    // Under a trial limit lane 0 is the single-thread search to the bit;
    // the other lanes only ever replace it by a better layout.
    struct Case {
        const char* name;
        g::Problem problem;
        int trials;
    };
    const Case cases[] = {{"tetrominoes", Tetrominoes(), 1}, {"tetrominoes", Tetrominoes(), 3},
                          {"rectangles", CutRectangles(), 2}, {"rectangles", CutRectangles(), 6}};
    int ahead = 0;
    for (const Case& c : cases)
        for (uint64_t seed = 1; seed <= 3; ++seed) {
            const std::string what = std::string(c.name) + " trials " + std::to_string(c.trials) + " seed " +
                                     std::to_string(seed);
            g::SearchLimits lim;
            lim.trials = c.trials;
            lim.seed = seed;
            const g::SearchOutcome one = g::Search(c.problem, lim, {});
            const g::SearchOutcome lane = g::SearchLanes(c.problem, lim, {1}, {});
            ASSERT_EQ(lane.best.placed.size(), one.best.placed.size()) << what;
            for (std::size_t i = 0; i < one.best.placed.size(); ++i) {
                EXPECT_EQ(lane.best.placed[i].orientation, one.best.placed[i].orientation) << what << " " << i;
                EXPECT_EQ(lane.best.placed[i].x, one.best.placed[i].x) << what << " " << i;
                EXPECT_EQ(lane.best.placed[i].y, one.best.placed[i].y) << what << " " << i;
            }
            // Six lanes of one thread, and the split a time limit uses.
            for (const std::vector<int>& threads : {std::vector<int>(6, 1), std::vector<int>{1, 5}}) {
                const std::string how = what + " lanes " + std::to_string(threads.size());
                const g::SearchOutcome six = g::SearchLanes(c.problem, lim, threads, {});
                EXPECT_FALSE(g::Better(one.best, six.best)) << how;
                EXPECT_LE(six.best.usedLength, one.best.usedLength + 1e-9) << how;
                EXPECT_GE(six.trials, static_cast<int>(threads.size()) * one.trials) << how;
                ExpectExact(c.problem, six.best, how);
                if (g::Better(six.best, one.best)) ++ahead;
            }
        }
    // The other lanes' seeds do find better layouts.
    EXPECT_GT(ahead, 0);
}

TEST(StripSeparation, TheSteadySearchTakesOneRoadWhateverItsThreads) {
    // Under a time limit alone the search's choices count its work: one seed
    // gives one layout after a given number of steps, on one thread or on
    // several, and going further along that road never ends on a worse one.
    // So a run on more threads, which gets further by its deadline, never
    // ends below a run on one. (Here the steps end the runs, the time limit
    // only sizes their slices, so nothing depends on the machine's speed.)
    struct Case {
        std::string name;
        g::Problem problem;
    };
    std::vector<Case> cases = {{"tetrominoes", Tetrominoes()}, {"rectangles", CutRectangles()}};
    for (uint32_t s = 1; s <= 3; ++s) cases.push_back({"drawn " + std::to_string(s), DrawnParts(s)});
    int further = 0, separated = 0;
    for (const Case& c : cases)
        for (uint64_t seed = 1; seed <= 2; ++seed) {
            std::atomic<bool> stop{false};
            const g::Trial base = g::RunTrial(c.problem, g::BaseGenome(c.problem), stop);
            g::SearchLimits lim;
            lim.seconds = 0.5;
            lim.seed = seed;
            g::Trial before;
            for (int steps : {3, 40}) {
                const std::string what = c.name + " seed " + std::to_string(seed) + " steps " + std::to_string(steps);
                lim.steps = steps;
                lim.threads = 1;
                const g::SearchOutcome one = g::Search(c.problem, lim, {});
                EXPECT_FALSE(one.stopped) << what;
                ExpectExact(c.problem, one.best, what);
                EXPECT_FALSE(g::Better(base, one.best)) << what;
                for (int threads : {2, 5}) {
                    lim.threads = threads;
                    const g::SearchOutcome many = g::SearchLanes(c.problem, lim, {threads}, {});
                    ExpectSameLayout(one.best, many.best, what + " threads " + std::to_string(threads));
                    EXPECT_EQ(many.trials, one.trials) << what << " threads " << threads;
                }
                if (steps > 3) {
                    EXPECT_FALSE(g::Better(before, one.best)) << what;
                    if (g::Better(one.best, before)) ++further;
                }
                if (one.best.usedLength < base.usedLength - 1e-9) ++separated;
                before = one.best;
            }
        }
    // The later steps do find better layouts, and the runs get shorter than
    // the first trial.
    EXPECT_GT(further, 0);
    EXPECT_GT(separated, 0);
}

// The same road on a machine busy with other work: a search's lanes start
// late there, and the time their start took came off the limit that sizes
// the steady search's slices, so a run on several threads took slices a
// few moves shorter than the run on one and went another road.
TEST(StripSeparation, TheSteadySearchTakesOneRoadOnABusyMachine) {
    std::atomic<bool> done{false};
    std::vector<std::thread> busy;
    // Four busy threads for each core this process may run on (a machine's
    // count would put all of a large machine's on a test pinned to two).
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int usable = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
    const unsigned hogs = 4 * unsigned(std::max(1, usable > 0 ? usable : int(std::thread::hardware_concurrency())));
    for (unsigned i = 0; i < hogs; ++i)
        busy.emplace_back([&done] {
            volatile double x = 1;
            while (!done.load(std::memory_order_relaxed)) x = x * 1.0000001 + 1e-9;
        });
    const g::Problem problem = DrawnParts(2);
    g::SearchLimits lim;
    lim.seconds = 0.5;
    lim.seed = 2;
    lim.steps = 40;
    lim.threads = 1;
    const g::SearchOutcome one = g::Search(problem, lim, {});
    for (int round = 0; round < 2; ++round)
        for (int threads : {2, 5}) {
            lim.threads = threads;
            const g::SearchOutcome many = g::SearchLanes(problem, lim, {threads}, {});
            ExpectSameLayout(one.best, many.best, "threads " + std::to_string(threads));
            EXPECT_EQ(many.trials, one.trials) << "threads " << threads;
        }
    done = true;
    for (std::thread& t : busy) t.join();
}

TEST(CoreGate, HelpersRunOnlyOnTheCoresTheLeadLeavesIdle) {
    g::CoreGate gate(2);
    std::atomic<int> stage{0};
    auto waitFor = [&](int s) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (stage.load() < s && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return stage.load() >= s;
    };
    // A helper at work while the lead takes both cores gives its own back
    // at its next pause, and goes on once the lead leaves one idle.
    gate.HelperBegin();
    gate.LeadBegin();
    gate.LeadBegin();
    std::atomic<bool> leadHasBoth{false};
    std::thread helper([&]() {
        gate.Yield();
        stage = 1;
        gate.HelperEnd();
        while (!leadHasBoth.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // No core is free while the lead has two at work.
        gate.HelperBegin();
        stage = 2;
        gate.HelperEnd();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(stage.load(), 0);
    gate.LeadEnd();
    ASSERT_TRUE(waitFor(1));
    gate.LeadBegin();
    leadHasBoth = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(stage.load(), 1);
    gate.LeadEnd();
    EXPECT_TRUE(waitFor(2));
    helper.join();
    gate.LeadEnd();
    // The lead never waits, and a helper's pause with a core free is none.
    gate.HelperBegin();
    gate.LeadBegin();
    gate.Yield();
    gate.LeadBegin();
    gate.LeadEnd();
    gate.LeadEnd();
    gate.HelperEnd();
}

TEST(StripSeparation, TimedTrialsOnSeveralThreadsStayExactAndStop) {
    // Under a time limit alone a helper lane of several threads, beside the
    // steady search, runs its trials without waiting for a batch's last
    // one: each thread takes the next genome as it is done, and the strip
    // shortens under running trials. With the separation off, the trials
    // have the whole limit.
    struct Case {
        const char* name;
        g::Problem problem;
        int threads;
    };
    g::Problem tetrominoes = Tetrominoes(), rectangles = CutRectangles();
    tetrominoes.separate = rectangles.separate = false;
    const Case cases[] = {{"tetrominoes", tetrominoes, 2}, {"tetrominoes", tetrominoes, 5},
                          {"rectangles", rectangles, 3}, {"rectangles", rectangles, 6}};
    for (const Case& c : cases) {
        const std::string what = std::string(c.name) + " threads " + std::to_string(c.threads);
        std::atomic<bool> stop{false};
        const g::Trial base = g::RunTrial(c.problem, g::BaseGenome(c.problem), stop);
        g::SearchLimits lim;
        lim.seconds = 0.4;
        lim.seed = 7;
        const g::SearchOutcome out = g::SearchLanes(c.problem, lim, {1, c.threads}, {});
        EXPECT_FALSE(out.stopped) << what;
        // More than a batch's results came in and were judged.
        EXPECT_GT(out.trials, 8) << what;
        EXPECT_FALSE(g::Better(base, out.best)) << what;
        EXPECT_LE(out.best.usedLength, base.usedLength + 1e-9) << what;
        ExpectExact(c.problem, out.best, what);
        // A stop while the trials run ends the search before its limit.
        lim.seconds = 600;
        const double start = g::Now();
        const g::SearchOutcome stopped =
            g::SearchLanes(c.problem, lim, {1, c.threads}, [&]() { return g::Now() > start + 0.2; });
        EXPECT_TRUE(stopped.stopped) << what;
        EXPECT_LT(g::Now() - start, 60) << what;
    }
}
