// Model display and stroke font benchmarks: redraw of a large flat model to
// a device that draws nothing, with and without the bin tree; element picks
// with and without bins; a long text laid out.
//
// A model database names at most 65535 records per table (every element
// needs its own GEOMETRY points), so the large model is 30000 elements,
// about the most one flat pattern can hold.
#include <cstdio>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "apps/sheetsolver/model/ModelVisitor.h"
#include "apps/sheetsolver/display/view/DisplayVisitor.h"
#include "apps/sheetsolver/display/view/ModelTextTarget.h"
#include "apps/sheetsolver/display/view/tests/DisplayTestSupport.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

constexpr int kElements = 30000;

void Tolerances() {
    static ToleranceSet set(1e-9, 1e-9, 1e-9, 1e-9, 1e-9);
    SetToleranceSet(&set);
    SetGlobalTolerance(1e-9, 1e-9);
}

// Takes every pen and every drawing call, and draws nothing.
class NullDevice : public OutputDevice {
public:
    int SetPenByCode(std::int16_t, double, std::int32_t) override { return 1; }
    int SetPenByColor(std::int16_t, double, std::uint32_t) override { return 1; }
    int DrawLine(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint32_t) override { return ++calls, 1; }
    int DrawArc(double, double, double, double, double, double, double, double, double, double, std::uint32_t) override {
        return ++calls, 1;
    }
    int DrawEllipse(double, double, double, double, double, double, double, double, std::uint32_t) override {
        return ++calls, 1;
    }
    int DrawMarker(std::int32_t, std::int32_t, std::uint32_t) override { return ++calls, 1; }
    long calls = 0;
};

ModelDb& Model(bool bins) {
    Tolerances();
    static auto with = displaytest::RandomModel(4, kElements, true, 21, 10000);
    static auto without = displaytest::RandomModel(4, kElements, false, 21, 10000);
    return bins ? *with : *without;
}

// range(0): bins; range(1): 1 the whole model in view, 0 a tenth of it.
void BM_RedrawFlat(benchmark::State& state) {
    ModelDb& db = Model(state.range(0) != 0);
    NullDevice device;
    DisplayVisitor d(&db, nullptr);
    d.SetDevice(&device);
    d.SetFlatView(nullptr, nullptr);
    d.Zoom(Point2d(0, 0), Point2d(800, 800), 0);
    if (state.range(1) == 0) d.SetCentre(Point3d(3000, 6000, 0), d.Radius() / 10);
    for (auto _ : state) benchmark::DoNotOptimize(d.DrawAll());
    state.counters["elements"] = static_cast<double>(db.Count(1));
    state.counters["drawn/pass"] = static_cast<double>(device.calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RedrawFlat)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"bins", "whole"})->Unit(benchmark::kMillisecond);

void BM_PickFlat(benchmark::State& state) {
    ModelDb& db = Model(state.range(0) != 0);
    DisplayVisitor d(&db, nullptr);
    d.SetFlatView(nullptr, nullptr);
    d.Zoom(Point2d(0, 0), Point2d(800, 800), 0);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> pos(0, 10000);
    for (auto _ : state) benchmark::DoNotOptimize(d.PickNearestFlat(Point2d(pos(rng), pos(rng)), d.PixelsToModel(1)));
    state.counters["elements"] = static_cast<double>(db.Count(1));
}
BENCHMARK(BM_PickFlat)->Arg(0)->Arg(1)->ArgName("bins")->Unit(benchmark::kMicrosecond);

class CountSegments : public ModelVisitor {
public:
    int VisitEntity2d(ModelDb*, std::int32_t, const Entity2d*, int) override { return ++n, 1; }
    long n = 0;
};

void BM_LayOutText(benchmark::State& state) {
    Tolerances();
    const std::string path = std::string(SUITE_DISPLAY_DATA) + "/font.txt";
    StrokeFont font(std::fopen(path.c_str(), "r"), 2, 0, 0, 0, 25, 50, 0, 0, path.c_str());
    if (!font.Loaded()) {
        state.SkipWithError(font.LoadError().c_str());
        return;
    }
    std::string text;
    for (int i = 0; i < 10000; ++i) text.push_back(static_cast<char>(32 + i % 95));
    CountSegments sink;
    ModelTextTarget target;
    target.SetTarget(font, nullptr, &sink, nullptr);
    for (auto _ : state) {
        font.SetText(Point2d(0, 0), text.data(), static_cast<int>(text.size()), 0, 5, 0, 0);
        benchmark::DoNotOptimize(font.Draw(0));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(text.size()));
    state.counters["segments/pass"] = static_cast<double>(sink.n) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LayOutText)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
