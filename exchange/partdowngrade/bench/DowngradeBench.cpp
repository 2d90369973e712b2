// The downgrade of a large part: 30,000 elements (lines, circles, arcs and
// some V shapes) with 10,000 dimensions. Goal: under 50 ms on one core.
#include <benchmark/benchmark.h>

#include "exchange/partdowngrade/PartConverter.h"
#include "exchange/partdowngrade/tests/Part52Builder.h"

namespace {

// Every 60th element is a V shape, giving 500 of them among 9,500 circles, 10,000 lines and 10,000
// arcs. Dimension references run from 1 to 29998 in steps of 3, so they fit 16 bits and land on
// circles or, for each 20th dimension, on a V shape.
std::vector<std::uint8_t> LargePart() {
    std::vector<part52::Elem> e;
    std::vector<part52::Dim> d;
    for (int i = 0; i < 30000; ++i) {
        const float x = static_cast<float>(i % 200), y = static_cast<float>(i / 200);
        if (i % 60 == 0)
            e.push_back({9, 0, 0, x, y, {0.4f, 0.3f, 0, 0, 1.2f}});
        else if (i % 3 == 0)
            e.push_back({1, 0, 0, x, y, {0.25f}});
        else if (i % 3 == 1)
            e.push_back({4, 0, 0, x, y, {0.5f, 0.25f}});
        else
            e.push_back({5, 0, 0, x, y, {0.3f, 0.1f, 1.5f}});
    }
    for (int i = 0; i < 10000; ++i) {
        const auto ref = static_cast<std::int16_t>(1 + (i * 3) % 30000);
        d.push_back(part52::MakeDim(i % 50 == 0 ? 1 : 10, ref, 1, static_cast<std::int16_t>(ref + 1), 0));
    }
    return part52::Build(e, d);
}

// The part is built once outside the timed loop, while converter and output are new in each pass,
// so their allocations are timed too. Throughput counts input bytes, not those written.
void BM_Downgrade30kElements10kDimensions(benchmark::State& state) {
    const auto in = LargePart();
    for (auto _ : state) {
        partdowngrade::PartConverter c;
        std::vector<std::uint8_t> out;
        if (!c.ConvertBytes(in, true, out)) state.SkipWithError(c.Error().c_str());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(in.size()));
}
BENCHMARK(BM_Downgrade30kElements10kDimensions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
