// Speed of the geometry core: relation tests and slide distances per second
// on 200-vertex pairs, and how the relation test, the direct overlap test
// and the contour merge scale with the vertex count.
#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "nesting/tessala/engine/Pool.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/OverlapTest.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/Sweep.h"

namespace {

using namespace tsl;

// A star-shaped polygon of n vertices around (cx, cy).
NestPolygon* Blob(int n, double r, double cx, double cy, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> ur(0.8 * r, r);
    NestPolygon* p = NewPolygon();
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double rr = ur(rng);
        PolyVertex* v = NewVertex();
        v->x = cx + rr * std::cos(a);
        v->y = cy + rr * std::sin(a);
        AppendVertex(p, v);
    }
    p->count = n;
    ComputePolygonArea(p);
    return p;
}

// Relation tests of a loaded sweep with b moved between calls: apart,
// overlapping and near positions in turn.
void RelationTests(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    NestPolygon* a = Blob(n, 10, 0, 0, 1);
    NestPolygon* b = Blob(n, 10, 19, 3, 2);
    NestSweep* s = NewSweep();
    LoadSweep(1, s, a, b);
    const double steps[3] = {-2.0, 1.0, 1.0};
    int k = 0;
    for (auto _ : state) {
        MovePolygonX(b, steps[k++ % 3]);
        RefreshSweep(s);
        benchmark::DoNotOptimize(TestPolygonRelation(0, s, a, b));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(n);
    FreeSweep(s);
    FreeHeapList();
}
BENCHMARK(RelationTests)->Arg(200)->Name("RelationTest/200");
BENCHMARK(RelationTests)->RangeMultiplier(2)->Range(50, 1600)->Complexity(benchmark::oNLogN);

void DirectOverlap(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    NestPolygon* a = Blob(n, 10, 0, 0, 1);
    NestPolygon* b = Blob(n, 10, 19, 3, 2);
    for (auto _ : state) benchmark::DoNotOptimize(PolygonOverlapState(a, b));
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(n);
    FreeHeapList();
}
BENCHMARK(DirectOverlap)->RangeMultiplier(2)->Range(50, 1600)->Complexity(benchmark::oNLogN);

void SlideDistances(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    NestPolygon* a = Blob(n, 10, 0, 0, 1);
    NestPolygon* b = Blob(n, 10, 30, 3, 2);
    NestSweep* s = NewSweep();
    LoadSweep(1, s, a, b);
    for (auto _ : state) {
        double d = 0;
        SlideDistanceX(s, a, b, &d);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
    FreeSweep(s);
    FreeHeapList();
}
BENCHMARK(SlideDistances)->Arg(200)->Name("SlideDistance/200");

void ClearanceShifts(benchmark::State& state) {
    NestPolygon* a = Blob(200, 10, 0, 0, 1);
    NestPolygon* b = Blob(200, 10, 30, 3, 2);
    for (auto _ : state) {
        double d = 0;
        benchmark::DoNotOptimize(ClearanceShiftX(a, b, &d));
    }
    state.SetItemsProcessed(state.iterations());
    FreeHeapList();
}
BENCHMARK(ClearanceShifts)->Name("ClearanceShiftX/200");

void Merge(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    NestPolygon* a = Blob(n, 10, 0, 0, 1);
    NestPolygon* b = Blob(n, 10, 12, 3, 2);
    for (auto _ : state) {
        NestPolygon* ca = CopyPolygon(a);
        NestPolygon* cb = CopyPolygon(b);
        int status = 0;
        NestPolygon* r = MergePolygons(&ca, &cb, 0, &status);
        // The area is read through a const reference: DoNotOptimize on a
        // pointer lvalue is miscompiled together with the sanitizers.
        const double area = r ? r->area : 0.0;
        benchmark::DoNotOptimize(area);
        FreePolygonList(r);
    }
    state.SetComplexityN(n);
    FreeHeapList();
}
BENCHMARK(Merge)->RangeMultiplier(2)->Range(50, 1600)->Complexity();

}  // namespace

BENCHMARK_MAIN();
