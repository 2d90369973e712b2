// Drawing at size, one core: 500k elements (two lines to one arc) through
// a work window's view with the stop poll before each element, as the
// exporter's display loop does. The window is 1 x 1 pixel and hidden, so
// the figures are the view library's and the poll's, not the rasteriser's.
// Counters: elements per second, and poll_share, the part of the loop the
// stop poll takes (the goal is below 5 %), from this thread's CPU time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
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

// This thread's CPU seconds: a loaded machine's preemptions do not count.
double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_DrawWithPoll(benchmark::State& state) {
    auto w = Window();
    double with = 0, without = 0;
    for (auto _ : state) {
        // The same loop without the poll first, so the share is the
        // difference in this thread's CPU time.
        double t0 = ThreadSeconds();
        for (int i = 0; i < kElements; ++i) DrawOne(*w, i);
        without += ThreadSeconds() - t0;
        t0 = ThreadSeconds();
        for (int i = 0; i < kElements; ++i) {
            benchmark::DoNotOptimize(viewkit::PollStopRequest(w.get(), viewkit::kPollDisplay));
            DrawOne(*w, i);
        }
        with += ThreadSeconds() - t0;
    }
    state.counters["elements_per_s"] = with > 0 ? static_cast<double>(kElements) * state.iterations() / with : 0;
    state.counters["poll_share"] = with > 0 ? std::max(0.0, (with - without) / with) : 0;
}
BENCHMARK(BM_DrawWithPoll)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DrawWithoutPoll(benchmark::State& state) {
    auto w = Window();
    for (auto _ : state)
        for (int i = 0; i < kElements; ++i) DrawOne(*w, i);
    state.counters["elements_per_s"] =
        benchmark::Counter(static_cast<double>(kElements) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawWithoutPoll)->Unit(benchmark::kMillisecond)->Iterations(1);

// One poll with nothing queued, the common case of a long loop.
void BM_PollNothingQueued(benchmark::State& state) {
    auto w = Window();
    for (auto _ : state) benchmark::DoNotOptimize(viewkit::PollStopRequest(w.get(), viewkit::kPollDisplay));
}
BENCHMARK(BM_PollNothingQueued);

}  // namespace

BENCHMARK_MAIN();
