// The relation sweep against the direct overlap test and the Boost.Geometry
// oracle, and its edge cases.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/Offset.h"
#include "nesting/tessala/geometry/OverlapTest.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/geometry/tests/GeometryTestSupport.h"

namespace tsltest {
namespace {

using namespace tsl;

class RelationSweepTest : public CleanEngine {
protected:
    int Relation(const Pts& a, const Pts& b, int mode = 1, int collect = 0) {
        NestPolygon* pa = MakePolygon(a);
        NestPolygon* pb = MakePolygon(b);
        NestSweep* s = NewSweep();
        LoadSweep(mode, s, pa, pb);
        const int r = TestPolygonRelation(collect, s, pa, pb);
        FreeSweep(s);
        FreePolygonList(pa);
        FreePolygonList(pb);
        return r;
    }
    int Direct(const Pts& a, const Pts& b) {
        NestPolygon* pa = MakePolygon(a);
        NestPolygon* pb = MakePolygon(b);
        const int r = PolygonOverlapState(pa, pb);
        FreePolygonList(pa);
        FreePolygonList(pb);
        return r;
    }
};

TEST_F(RelationSweepTest, SpecCases) {
    const Pts sq = Rect(0, 0, 1, 1);
    struct Case {
        const char* what;
        Pts a, b;
        int expected;
    } cases[] = {
        {"shared edge", sq, Rect(1, 0, 2, 1), 2},
        {"shared corner", sq, Rect(1, 1, 2, 2), 2},
        {"apart", sq, Rect(1.5, 0, 2.5, 1), 0},
        {"crossing", sq, Rect(0.5, 0.5, 1.5, 1.5), 1},
        {"contained", Rect(0, 0, 10, 10), Rect(2, 2, 3, 3), 1},
        {"inside a clockwise free area", Reversed(Rect(0, 0, 10, 10)), Rect(2, 2, 3, 3), 0},
        {"outside a clockwise free area", Reversed(Rect(0, 0, 10, 10)), Rect(12, 2, 13, 3), 1},
        {"corner on an edge", Rect(0, 0, 2, 2), {{3, 1}, {5, 0}, {5, 2}, {2, 1}}, 2},
        {"identical", sq, sq, 1},
        {"collinear edges running the same way", Rect(0, 0, 2, 1), Rect(1, 0, 3, 1), 1},
        {"collinear edges running opposite ways", Rect(0, 0, 2, 1), Rect(1, -1, 3, 0), 2},
        {"boxes 0.00009 apart still tested", sq, Rect(1.00009, 0, 2, 1), 2},
        {"boxes 0.0005 apart", sq, Rect(1.0005, 0, 2, 1), 0},
    };
    for (const Case& c : cases) {
        for (int mode = 1; mode <= 2; ++mode) {
            EXPECT_EQ(Relation(c.a, c.b, mode), c.expected) << c.what << " mode " << mode;
            EXPECT_EQ(Relation(c.b, c.a, mode), c.expected) << c.what << " swapped, mode " << mode;
        }
        // The direct test reads a clockwise operand as the region inside it.
        if (RingArea(c.a) > 0) {
            EXPECT_EQ(Direct(c.a, c.b), c.expected) << c.what << " (direct)";
        }
    }
}

TEST_F(RelationSweepTest, RunningALoadedSweepTwiceGivesTheSameResult) {
    NestPolygon* a = MakePolygon(Rect(0, 0, 1, 1));
    NestPolygon* b = MakePolygon(Rect(1, 0, 2, 1));
    NestSweep* s = NewSweep();
    LoadSweep(1, s, a, b);
    EXPECT_EQ(TestPolygonRelation(0, s, a, b), 2);
    EXPECT_EQ(TestPolygonRelation(0, s, a, b), 2);
    MovePolygonX(b, -0.5);
    RefreshSweep(s);
    EXPECT_EQ(TestPolygonRelation(0, s, a, b), 1);
    MovePolygonX(b, 1.0);
    RefreshSweep(s);
    EXPECT_EQ(TestPolygonRelation(0, s, a, b), 0);
    FreeSweep(s);
}

TEST_F(RelationSweepTest, CollectingModeKeepsContactsOfTouchingSquares) {
    NestPolygon* a = MakePolygon(Rect(0, 0, 1, 1));
    NestPolygon* b = MakePolygon(Rect(1, 0, 2, 1));
    NestSweep* s = NewSweep();
    LoadSweep(2, s, a, b);
    EXPECT_EQ(TestPolygonRelation(1, s, a, b), 2);
    int pairs = 0;
    for (SweepEdge* c = RelationState().keptCrossings; c; c = c->next) ++pairs;
    EXPECT_EQ(pairs, 2);
    FreeSweepResult();
    // A corner touching the middle of an edge is inserted into the other copy.
    NestPolygon* t = MakePolygon({{3, 1}, {5, 0}, {5, 2}, {2, 1}});
    NestPolygon* big = MakePolygon(Rect(0, 0, 2, 2));
    NestSweep* s2 = NewSweep();
    LoadSweep(2, s2, big, t);
    EXPECT_EQ(TestPolygonRelation(1, s2, big, t), 2);
    ASSERT_NE(RelationState().keptA, nullptr);
    EXPECT_EQ(RelationState().keptA->count, 5);
    FreeSweepResult();
    FreeSweep(s);
    FreeSweep(s2);
}

// Operand swaps wait for the next run; one swap exchanges the roles, two
// cancel. The collecting run inserts the contact corner into the copy of
// whichever polygon is operand 1 at the time it runs.
TEST_F(RelationSweepTest, SwappedOperandsTakeEffectWhenTheSweepRuns) {
    NestPolygon* t = MakePolygon({{3, 1}, {5, 0}, {5, 2}, {2, 1}});
    NestPolygon* big = MakePolygon(Rect(0, 0, 2, 2));
    NestSweep* s = NewSweep();
    LoadSweep(2, s, t, big);
    SwapSweepOperands(s);
    ResortSweepX(s);
    EXPECT_EQ(TestPolygonRelationBySweep(1, s, big, t), 2);
    ASSERT_NE(RelationState().keptA, nullptr);
    EXPECT_EQ(RelationState().keptA->count, 5);  // big, with t's corner
    EXPECT_EQ(RelationState().keptB->count, 4);
    FreeSweepResult();
    SwapSweepOperands(s);
    SwapSweepOperands(s);
    SwapSweepOperands(s);
    EXPECT_EQ(TestPolygonRelationBySweep(1, s, t, big), 2);
    ASSERT_NE(RelationState().keptB, nullptr);
    EXPECT_EQ(RelationState().keptB->count, 5);
    FreeSweepResult();
    FreeSweep(s);
}

// Degenerate outlines give an answer or the engine's error 652, never a
// crash or a hang.
TEST_F(RelationSweepTest, DegenerateInputGivesAResultOrAnError) {
    const Pts shapes[] = {
        {{0, 0}, {1, 0}, {2, 0}},                   // no area
        {{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}},   // a repeated corner
        {{0, 0}, {2, 0}, {2, 2}, {2, 2.00001}, {0, 2}},
        Rect(0, 0, 2, 2),                           // coincident with the next
        Rect(0, 0, 2, 2),
        {{0, 0}, {4, 0}, {4, 4}, {2, 0.00005}, {0, 4}},  // a spike nearly on an edge
    };
    for (const Pts& a : shapes) {
        for (const Pts& b : shapes) {
            const int rel = ErrorOf([&] { Relation(a, b); });
            EXPECT_TRUE(rel == -1 || rel == 652);
            const int direct = ErrorOf([&] { Direct(a, b); });
            EXPECT_TRUE(direct == -1 || direct == 652);
            const int merged = ErrorOf([&] {
                NestPolygon* pa = MakePolygon(a);
                NestPolygon* pb = MakePolygon(b);
                int status;
                FreePolygonList(MergePolygons(&pa, &pb, 1, &status));
            });
            EXPECT_TRUE(merged == -1 || merged == 652);
        }
        const int offset = ErrorOf([&] {
            NestPolygon* p = MakePolygon(a);
            ExpandPolygon(&p, 0.5);
        });
        EXPECT_TRUE(offset == -1 || offset == 652 || offset == 602);
    }
}

// Random pairs: overlapping, apart, and touching ones made by sliding one
// onto the other with the oracle (bisection on the contact shift).
TEST_F(RelationSweepTest, AgreesWithDirectTestAndOracleOnRandomPairs) {
    const unsigned seed = 20240611;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(-3, 3), ang(0, 2 * M_PI);
    std::uniform_int_distribution<int> nv(3, 14);
    int judged = 0, touching = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        Pts a = Rotated(RandomPolygon(rng, nv(rng), 0.5, 2), ang(rng));
        Pts b = Moved(Rotated(RandomPolygon(rng, nv(rng), 0.5, 2), ang(rng)), pos(rng), pos(rng));
        if (trial % 3 == 0) {
            // Slide b along +x from far left until it just touches a.
            double lo = -20, hi = 20;
            Pts far = Moved(b, lo, 0);
            if (OverlapArea(a, far) > 0 || Distance(a, far) == 0) continue;
            for (int k = 0; k < 80; ++k) {
                const double mid = (lo + hi) / 2;
                const Pts m = Moved(b, mid, 0);
                if (Distance(a, m) > 0)
                    lo = mid;
                else
                    hi = mid;
            }
            b = Moved(b, lo, 0);
        }
        const int oracle = OracleRelation(a, b);
        if (oracle < 0) continue;
        ++judged;
        touching += oracle == 2;
        const int mode = 1 + trial % 2;
        EXPECT_EQ(Relation(a, b, mode), oracle) << "seed " << seed << " trial " << trial;
        EXPECT_EQ(Direct(a, b), oracle) << "seed " << seed << " trial " << trial;
    }
    EXPECT_GT(judged, 2500);
    EXPECT_GT(touching, 300);
}


// A full re-sort of the sweep's events sorts when the coordinates allow and
// inserts one by one otherwise; both must give the insertions' order (a new
// event before the first it does not follow: primaries apart by 1e-8 or
// more, the smaller first, else the smaller or equal secondary first, with
// the search started 1e-6 below), ties, near ties and chains of near values
// included.
TEST_F(RelationSweepTest, ResortGivesTheOrderOfTheInsertions) {
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> pick(0, 5), jitter(0, 3);
    const double offsets[] = {0, 0.4e-8, 0.8e-8, 1.3e-8};
    auto value = [&] { return pick(rng) * 10.0 + offsets[jitter(rng)]; };
    auto insertions = [](int mode, const std::vector<SweepEvent*>& in) {
        auto primary = [mode](const SweepEvent* e) { return mode == 1 ? e->vertex->y : e->vertex->x; };
        auto secondary = [mode](const SweepEvent* e) { return mode == 1 ? e->vertex->x : e->vertex->y; };
        std::vector<SweepEvent*> v;
        for (SweepEvent* e : in) {
            const double np = primary(e), ns = secondary(e);
            auto lo = std::lower_bound(v.begin(), v.end(), np - 1e-6,
                                       [&](SweepEvent* a, double key) { return primary(a) < key; });
            for (; lo != v.end(); ++lo) {
                const double ep = primary(*lo);
                if (std::fabs(np - ep) >= 1e-8 ? np < ep : ns <= secondary(*lo)) break;
            }
            v.insert(lo, e);
        }
        return v;
    };
    for (int round = 0; round < 300; ++round) {
        Pts a, b;
        for (int i = 0; i < 12; ++i) a.push_back({value(), value()});
        for (int i = 0; i < 12; ++i) b.push_back({value(), value()});
        NestPolygon* pa = MakePolygon(a);
        NestPolygon* pb = MakePolygon(b);
        for (int mode : {1, 2}) {
            NestSweep* s = NewSweep();
            LoadSweep(mode, s, pa, pb);
            std::vector<SweepEvent*> order;
            for (SweepEvent* e = s->events; e; e = e->next) order.push_back(e);
            std::shuffle(order.begin(), order.end(), rng);
            for (std::size_t i = 0; i < order.size(); ++i) order[i]->next = i + 1 < order.size() ? order[i + 1] : nullptr;
            s->events = order.front();
            const std::vector<SweepEvent*> expected = insertions(mode, order);
            if (mode == 1) ResortSweepX(s);
            else ResortSweepY(s);
            SettleSweepOrder(s);
            std::vector<SweepEvent*> got;
            for (SweepEvent* e = s->events; e; e = e->next) got.push_back(e);
            EXPECT_EQ(got, expected) << "round " << round << " mode " << mode;
            FreeSweep(s);
        }
        FreePolygonList(pa);
        FreePolygonList(pb);
    }
}

// The order repair after a move must make the moves of the plain walk from
// the head (an event greater than its successor by 1e-4 has the successor
// put back before the first greater event from the head, then is looked at
// again), on lists from sorted to scrambled, with ties, values within and
// just beyond the 1e-4 tolerance and a far-off event early in the list.
TEST_F(RelationSweepTest, OrderRepairMakesTheMovesOfTheWalkFromTheHead) {
    std::mt19937 rng(4711);
    std::uniform_int_distribution<int> pick(0, 6), jitter(0, 4), swaps(0, 30);
    const double offsets[] = {0, 0.5e-4, 0.99e-4, 1.01e-4, 2.5e-4};
    auto value = [&] { return pick(rng) * 3.0 + offsets[jitter(rng)]; };
    auto walk = [](int mode, std::vector<SweepEvent*> v) {
        auto greater = [mode](const SweepEvent* a, const SweepEvent* b) {
            const double ap = mode == 1 ? a->vertex->y : a->vertex->x, bp = mode == 1 ? b->vertex->y : b->vertex->x;
            const double as = mode == 1 ? a->vertex->x : a->vertex->y, bs = mode == 1 ? b->vertex->x : b->vertex->y;
            if (ap > bp + 0.0001) return true;
            return std::fabs(ap - bp) <= 0.0001 && as > bs + 0.0001;
        };
        std::size_t i = 0;
        while (i + 1 < v.size()) {
            if (!greater(v[i], v[i + 1])) {
                ++i;
                continue;
            }
            SweepEvent* s = v[i + 1];
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            std::size_t k = 0;
            while (k < v.size() && !greater(v[k], s)) ++k;
            v.insert(v.begin() + static_cast<std::ptrdiff_t>(k), s);
            if (k <= i) ++i;
        }
        return v;
    };
    int movedRounds = 0;
    for (int round = 0; round < 400; ++round) {
        Pts a, b;
        for (int i = 0; i < 14; ++i) a.push_back({value(), value()});
        for (int i = 0; i < 14; ++i) b.push_back({value(), value()});
        if (round % 5 == 0) b[3] = {90, 90};  // greater than everything, early in the list below
        NestPolygon* pa = MakePolygon(a);
        NestPolygon* pb = MakePolygon(b);
        for (int mode : {1, 2}) {
            NestSweep* s = NewSweep();
            LoadSweep(mode, s, pa, pb);
            std::vector<SweepEvent*> order;
            for (SweepEvent* e = s->events; e; e = e->next) order.push_back(e);
            // From nearly sorted (a few swaps) to scrambled.
            if (round % 4 == 3) {
                std::shuffle(order.begin(), order.end(), rng);
            } else {
                std::uniform_int_distribution<std::size_t> at(0, order.size() - 1);
                for (int k = swaps(rng); k > 0; --k) std::swap(order[at(rng)], order[at(rng)]);
            }
            if (round % 5 == 0) {
                auto far = std::find_if(order.begin(), order.end(), [](SweepEvent* e) { return e->vertex->x == 90; });
                std::rotate(order.begin() + 1, far, far + 1);
            }
            for (std::size_t i = 0; i < order.size(); ++i) order[i]->next = i + 1 < order.size() ? order[i + 1] : nullptr;
            s->events = order.front();
            const std::vector<SweepEvent*> expected = walk(mode, order);
            movedRounds += expected != order;
            if (mode == 1) PruneSweepEdgesX(s);
            else PruneSweepEdgesY(s);
            std::vector<SweepEvent*> got;
            for (SweepEvent* e = s->events; e; e = e->next) got.push_back(e);
            EXPECT_EQ(got, expected) << "round " << round << " mode " << mode;
            FreeSweep(s);
        }
        FreePolygonList(pa);
        FreePolygonList(pb);
    }
    EXPECT_GT(movedRounds, 600);
}

}  // namespace
}  // namespace tsltest
