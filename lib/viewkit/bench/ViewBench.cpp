// Drawing at size, one core: 500k elements (two lines to one arc) through
// a work window's view with the stop poll before each element, as the
// exporter's display loop does. The window is 1 x 1 pixel and hidden, so
// the figures are the view library's and the poll's, not the rasteriser's.
// Counters: elements per second, and poll_share, the part of the loop the
// stop poll takes (the goal is below 5 %).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "lib/geometry/View3d.h"
#include "lib/viewkit/PollStopRequest.h"
#include "lib/viewkit/ViewDraw.h"
#include "lib/window/View3dWindow.h"

namespace {

constexpr int kElements = 500000;

std::unique_ptr<View3dWindow> Window() {
    auto w = std::make_unique<View3dWindow>(nullptr, 0, 2);
    w->GetView()->SetStandard(View3d::TOP);
    w->SetWorldWindow(Rect2d(-1000, -1000, 1000, 1000));
    return w;
}

void DrawOne(View3dWindow& w, int i) {
    const double x = (i % 1000) - 500.0, y = (i / 1000 % 1000) - 500.0;
    if (i % 3 == 2)
        viewkit::DrawArc3d(w, Point3d(x, y, 0), Point3d(x + 3, y, 0), Vector3d(0, 0, 1), M_PI / 2);
    else
        viewkit::DrawLine3d(w, Point3d(x, y, 0), Point3d(x + 4, y + 1, 0));
}

void BM_DrawWithPoll(benchmark::State& state) {
    auto w = Window();
    double pollSeconds = 0, loopSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        double poll = 0;
        for (int i = 0; i < kElements; ++i) {
            const auto p0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(viewkit::PollStopRequest(w.get(), viewkit::kPollDisplay));
            poll += std::chrono::duration<double>(std::chrono::steady_clock::now() - p0).count();
            DrawOne(*w, i);
        }
        loopSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        pollSeconds += poll;
    }
    state.counters["elements_per_s"] =
        benchmark::Counter(static_cast<double>(kElements) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["poll_share"] = loopSeconds > 0 ? pollSeconds / loopSeconds : 0;
}
BENCHMARK(BM_DrawWithPoll)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DrawWithoutPoll(benchmark::State& state) {
    auto w = Window();
    for (auto _ : state)
        for (int i = 0; i < kElements; ++i) DrawOne(*w, i);
    state.counters["elements_per_s"] =
        benchmark::Counter(static_cast<double>(kElements) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawWithoutPoll)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
