// PolyExpand on long outlines given in shuffled order: the chaining's
// end-point index keeps it from going quadratic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geomlibs/polyexpand/PolyExpand.h"

namespace {

void BM_PolyExpand(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // A lobed outline, concave and convex stretches, segments shuffled.
  std::vector<double> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    const double a = i * 6.283185307179586 / n, r = 100 * (1 + 0.2 * std::sin(7 * a));
    x[i] = r * std::cos(a);
    y[i] = r * std::sin(a);
  }
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  int32_t count = 0;
  for (auto _ : state) {
    Reset();
    for (int i : order) {
      const int j = (i + 1) % n;
      AddLine(x[i], y[i], x[j] - x[i], y[j] - y[i], 1.0);
    }
    count = GetExpandedPolygon(0, nullptr, nullptr);
    benchmark::DoNotOptimize(count);
  }
  state.counters["points"] = count;
}
BENCHMARK(BM_PolyExpand)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
