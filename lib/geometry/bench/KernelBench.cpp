// Throughput of the hot paths of the kernel: a Space maps points both ways
// with one stored matrix each (no inversion per call), and a transformation
// chain skips the parts its types say do nothing.
#include <benchmark/benchmark.h>

#include "lib/geometry/Space.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/Transform3d.h"

namespace {

ToleranceSet tolerances(1e-9, 1e-6, 1e-9, 1e-9, 1e-9);

void BM_SpaceToLocalToGlobal(benchmark::State& state) {
    SetToleranceSet(&tolerances);
    const Point3d origin(10, -4, 3);
    const Vector3d z(1, 2, 2), x(2, -1, 0);
    const Space space(&origin, &z, &x);
    Point3d p(1, 2, 3);
    for (auto _ : state) {
        p = space.ToGlobal(space.ToLocal(p));
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_SpaceToLocalToGlobal);

void BM_Transform3dChain(benchmark::State& state) {
    Transform3d head(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0);
    head.AppendValues(0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0);
    head.AppendValues(1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0, 0);
    head.AppendValues(0, 0, 1, 0, 1, 0, -1, 0, 0, 1, 2, 3, 0);
    Point3d p(1, 2, 3);
    for (auto _ : state) {
        p = head.TransformPoint(p);
        benchmark::DoNotOptimize(p);
    }
    head.Truncate();
}
BENCHMARK(BM_Transform3dChain);

}  // namespace

BENCHMARK_MAIN();
