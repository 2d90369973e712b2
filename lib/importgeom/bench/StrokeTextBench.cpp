// Stroke text at size, one core: 10^5 characters of the shipped font laid
// out into a geometry list (characters per second, records written).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/StrokeText.h"

namespace {

void BM_StrokeText(benchmark::State& state) {
    const auto font = imp::ReadStrokeFont(std::string(SUITE_SOURCE_DIR) + "/lib/strokefont/data/font.txt");
    if (!font) {
        state.SkipWithError("no font");
        return;
    }
    std::vector<std::int32_t> codes;
    for (int i = 0; i < 100000; ++i) codes.push_back(33 + i % 94);
    long records = 0;
    for (auto _ : state) {
        imp::StrokeText text(font, 2.5, 0, 0.3, 0, 0, 0, 0);
        text.SetText(Point3d(0, 0, 0), codes.data(), static_cast<int>(codes.size()), 0, 0, 0);
        imp::GeomList list;
        benchmark::DoNotOptimize(text.Generate(list));
        records = list.GetCount();
    }
    state.counters["chars_per_s"] =
        benchmark::Counter(static_cast<double>(codes.size()) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_StrokeText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
