// Costs of the grid nester's main geometry steps: no-fit polygons (the n·m
// contact lines and their noding are the engine's main preparation cost),
// unions of many outlines and the simplification of long outlines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "nesting/packwise/geometry/NoFit.h"
#include "nesting/packwise/geometry/Simplification.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace {

using namespace packwise;

// A lobed outline of n vertices: long concave and convex stretches, the way
// part outlines are non-convex.
CQXPolygon Lobed(int n, double r, int lobes, double depth, double phase) {
  CQXPolygon p;
  for (int i = 0; i < n; ++i) {
    const double a = i * kTwoPi / n;
    const double rr = r * (1 + depth * std::sin(lobes * a + phase));
    p.emplace_back(rr * std::cos(a), rr * std::sin(a));
  }
  return p;
}

// A star of n vertices with random radii: every vertex turns the other way,
// so nearly every vertex-edge pair is a contact (the worst case).
CQXPolygon Outline(int n, double cx, double cy, double r, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> jitter(0.6, 1.0);
  CQXPolygon p;
  for (int i = 0; i < n; ++i) {
    const double a = i * kTwoPi / n;
    const double rr = r * jitter(rng);
    p.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  return p;
}

void BM_NoFitPolygon200(benchmark::State& state) {
  const CQXPolygon A = Lobed(200, 50, 5, 0.25, 0), B = Lobed(200, 40, 3, 0.3, 1);
  CQXPolygon out;
  for (auto _ : state) {
    NoFitPolygon(A, B, out, true);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["vertices"] = out.Count();
}
BENCHMARK(BM_NoFitPolygon200)->Unit(benchmark::kMillisecond);

void BM_NoFitPolygon200Jagged(benchmark::State& state) {
  const CQXPolygon A = Outline(200, 0, 0, 50, 1), B = Outline(200, 0, 0, 40, 2);
  CQXPolygon out;
  for (auto _ : state) {
    NoFitPolygon(A, B, out, true);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["vertices"] = out.Count();
}
BENCHMARK(BM_NoFitPolygon200Jagged)->Unit(benchmark::kMillisecond);

void BM_UnionOfMany50x100(benchmark::State& state) {
  std::vector<CQXPolygon> list;
  for (int i = 0; i < 50; ++i) list.push_back(Outline(100, (i % 10) * 15.0, (i / 10) * 15.0, 10, 10 + i));
  CQXPolygon out;
  for (auto _ : state) {
    UnionOfMany(list, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["vertices"] = out.Count();
}
BENCHMARK(BM_UnionOfMany50x100)->Unit(benchmark::kMillisecond);

void BM_SimplifyPolygon10000(benchmark::State& state) {
  const CQXPolygon in = Outline(10000, 0, 0, 100, 3);
  for (auto _ : state) {
    CQXPolygon p = in;
    SimplifyPolygon(0.00003, p, true);
    benchmark::DoNotOptimize(p.data());
    state.counters["vertices"] = p.Count();
  }
}
BENCHMARK(BM_SimplifyPolygon10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
