// Loop walks and intersections over outlines of up to 10^5 segments, and a
// long run of paged-store deletes: each should grow linearly with N.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "lib/geometry/Arc2d.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Intersect2d.h"
#include "lib/geometry/LOOP_SEG_STORE.h"
#include "lib/geometry/Line2d.h"
#include "lib/geometry/Loop2d.h"
#include "lib/geometry/PatRingStore.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/VirStore.h"

namespace {

// Times four workloads at N of 1000, 10000 and 100000, and fits each against linear growth from
// the N it reports. The loop benchmarks share one pattern: a Stores object sets the tolerances and
// creates the segment stores, Outline fills a closed loop, and Release gives the loop back before
// Stores destroys them. The delete benchmark works on a VirStore of its own and needs none of that
// setup.
constexpr double kPi = 3.141592653589793;

// Kept at namespace scope because SetToleranceSet is handed its address, so it must outlive every
// benchmark.
ToleranceSet tolerances(1e-9, 1e-9, 1e-9, 1e-9, 1e-9);

// Declared first in each loop benchmark, so that it is destroyed last, after the loops and
// segments that depend on the stores.
struct Stores {
    Stores() {
        SetToleranceSet(&tolerances);
        CreateLoopSegStore();
        CreatePatRingStore();
    }
    ~Stores() {
        DestroyLoopSegStore();
        DestroyPatRingStore();
    }
};

// A wavy closed outline of n segments, lines and small arcs in turn.
Loop2d Outline(int n) {
    Loop2d loop;
    auto at = [n](int i) {
        const double a = 2 * kPi * i / n;
        // The radius alternates between 1000 and 1003, which makes the outline wavy. An even n
        // keeps the alternation intact across the closing segment.
        const double r = 1000 + ((i % 2) ? 3 : 0);
        return Point2d(r * std::cos(a), r * std::sin(a));
    };
    for (int i = 0; i < n; ++i) {
        // The modulo closes the outline: for n = 1000 the segment at i = 999 ends at point 0.
        const Point2d p = at(i), q = at((i + 1) % n);
        if (i % 2) {
            // The chord's midpoint is pushed sideways, since three points on one line would not
            // define an arc.
            const Point2d mid = (p + q) * 0.5 + Vector2d(q - p).Perpendicular() * 0.05;
            loop.Append(Arc2d(p, mid, q));
        } else {
            loop.Append(Line2d(p, q));
        }
    }
    return loop;
}

void BM_LoopWalk(benchmark::State& state) {
    Stores stores;
    const int n = static_cast<int>(state.range(0));
    Loop2d loop = Outline(n);
    for (auto _ : state) {
        double length = 0;
        StoreHandle h = loop.Head();
        // Count ends the walk, not the value of the handle.
        for (int i = 0; i < loop.Count(); ++i, h = loop.Next(h)) {
            std::unique_ptr<Seg2d> s = loop.SegmentAt(h);
            length += s ? s->Length() : 0.0;
        }
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(loop.Box());
        benchmark::DoNotOptimize(loop.IsClockwise());
    }
    state.SetComplexityN(n);
    loop.Release();
}
BENCHMARK(BM_LoopWalk)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

void BM_LoopBuildCopyRelease(benchmark::State& state) {
    Stores stores;
    const int n = static_cast<int>(state.range(0));
    // Building is timed here too. Copy and original are both released in each pass, so segments do
    // not pile up in the stores from one pass to the next.
    for (auto _ : state) {
        Loop2d loop = Outline(n);
        std::unique_ptr<Pattern2d> copy = loop.ClonePattern2d();
        copy->Release();
        loop.Release();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_LoopBuildCopyRelease)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

void BM_OutlineIntersections(benchmark::State& state) {
    Stores stores;
    const int n = static_cast<int>(state.range(0));
    Loop2d loop = Outline(n);
    Entity2d cut;
    cut.SetLine(Point2d(-2000, 10), Point2d(2000, 37));
    for (auto _ : state) {
        int hits = 0;
        // One intersector holds the cutting line for the whole pass, and each segment is tested
        // against it.
        Intersect2d x(&cut);
        StoreHandle h = loop.Head();
        for (int i = 0; i < loop.Count(); ++i, h = loop.Next(h)) {
            std::unique_ptr<Seg2d> s = loop.SegmentAt(h);
            Entity2d e;
            if (s->Type() == Seg2d::LineType) {
                e.SetLine(s->StartPoint(), s->EndPoint());
            } else {
                const Arc2d& a = static_cast<const Arc2d&>(*s);
                e.SetArcByAngle(a.StartPoint(), a.Loc(), a.MoveAng());
            }
            const int code = x.With(&e);
            // Codes 1 and 2 double as the number of points to read; any other code counts as no
            // hit.
            for (int k = 0; k < (code == 1 || code == 2 ? code : 0); ++k)
                if (e.IsPointOn(x.Points()[k]) > 0) ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetComplexityN(n);
    loop.Release();
}
BENCHMARK(BM_OutlineIntersections)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

// Deleting every item from the front of an indexed store.
void BM_VirStoreFrontDeletes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        VirStore s(16, 8000, 1);
        char item[16] = {};
        // Every third item, starting with item 0, goes to the front and the others to the end.
        for (int i = 0; i < n; ++i) s.Insert(item, i % 3 ? VirStore::PlaceEnd : VirStore::PlaceFront);
        // Timing covers the deletes and the destruction of the emptied store, but not the filling.
        state.ResumeTiming();
        while (s.Count() > 0) s.Delete(1);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_VirStoreFrontDeletes)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
