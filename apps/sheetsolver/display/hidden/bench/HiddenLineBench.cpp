// Hidden-line display: building the face tree and redrawing a 300-face part
// (151 flanges, 150 bends) at 1920 x 1080, and 1,000 polygon regions
// combined and filled. Goal: a redraw under 50 ms on one core.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "apps/sheetsolver/display/hidden/HiddenLineModel.h"
#include "apps/sheetsolver/display/hidden/HiddenLineView.h"
#include "apps/sheetsolver/fold/tests/BentPartFixture.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/win/Gdi.h"

using namespace sheetdisplay;

namespace {

ToleranceSet tolerances(0.001, 1e-6, 1e-6, 1e-6, 0.05);

struct Scene {
    PartModel part{nullptr, nullptr};
    AppSettings settings;
    std::unique_ptr<HiddenLineView> view;
    Scene() {
        GlobalToleranceSet = &tolerances;
        // The text part reader takes at most 100 flanges: the stair is
        // written the way the part model builder writes one.
        part.SetModelDb(nullptr);
        foldtest::BuildPart(part, foldtest::ZStair(150, 10.0, 1.0, 1.0, 0.44));
        view = std::make_unique<HiddenLineView>(1920, 1080);
        view->Fit(part.ModelDb()->Extent(), Vector3d(1, -2, 1.5), Vector3d(0, 0, 1));
    }
};

Scene& TheScene() {
    static Scene s;
    return s;
}

void BM_BuildTree300Faces(benchmark::State& state) {
    Scene& s = TheScene();
    state.counters["faces"] = static_cast<double>(s.part.ModelDb()->Count(4));
    for (auto _ : state) {
        HiddenLineModel model;
        model.SetPartModel(&s.part);
        model.SetSettings(&s.settings);
        model.Build();
        benchmark::DoNotOptimize(model.Nodes().size());
    }
}
BENCHMARK(BM_BuildTree300Faces)->Unit(benchmark::kMillisecond);

void BM_Redraw300Faces1920x1080(benchmark::State& state) {
    Scene& s = TheScene();
    HiddenLineModel model;
    model.SetPartModel(&s.part);
    model.SetSettings(&s.settings);
    model.Build();
    model.Draw(s.view.get());  // reads the face geometry once
    for (auto _ : state) {
        model.SetSettings(&s.settings);
        model.Draw(s.view.get());
    }
}
BENCHMARK(BM_Redraw300Faces1920x1080)->Unit(benchmark::kMillisecond);

// Zoomed in on the middle of the stair: the faces fill the window and
// those outside it are rejected on their boxes.
void BM_Redraw300FacesZoomed(benchmark::State& state) {
    Scene& s = TheScene();
    HiddenLineModel model;
    model.SetPartModel(&s.part);
    model.SetSettings(&s.settings);
    model.Build();
    HiddenLineView view(1920, 1080);
    view.SetView(s.part.ModelDb()->Extent().Center(), Vector3d(1, -2, 1.5), Vector3d(0, 0, 1), 12.0);
    model.Draw(&view);
    for (auto _ : state) {
        model.SetSettings(&s.settings);
        model.Draw(&view);
    }
}
BENCHMARK(BM_Redraw300FacesZoomed)->Unit(benchmark::kMillisecond);

void BM_ThousandPolygonRegions(benchmark::State& state) {
    Scene& s = TheScene();
    std::srand(7);
    std::vector<std::vector<win::POINT>> polygons(1000);
    for (auto& p : polygons) {
        const int x = std::rand() % 1800, y = std::rand() % 1000;
        for (int k = 0; k < 6; ++k) p.push_back({x + std::rand() % 120, y + std::rand() % 80});
    }
    win::HDC dc = win::GetDC(s.view->Handle());
    win::HBRUSH brush = win::CreateSolidBrush(0x00FF00);
    for (auto _ : state) {
        win::HRGN all = win::CreateRectRgn(0, 0, 0, 0);
        for (auto& p : polygons) {
            win::HRGN r = win::CreatePolygonRgn(p.data(), static_cast<int>(p.size()), win::WINDING);
            win::CombineRgn(all, all, r, win::RGN_OR);
            win::DeleteObject(r);
        }
        win::FillRgn(dc, all, brush);
        win::DeleteObject(all);
    }
    win::DeleteObject(brush);
    win::ReleaseDC(s.view->Handle(), dc);
}
BENCHMARK(BM_ThousandPolygonRegions)->Unit(benchmark::kMillisecond);

// The same regions made and released alone: the share of the polygon scan.
void BM_ThousandPolygonRegionsMadeOnly(benchmark::State& state) {
    std::srand(7);
    std::vector<std::vector<win::POINT>> polygons(1000);
    for (auto& p : polygons) {
        const int x = std::rand() % 1800, y = std::rand() % 1000;
        for (int k = 0; k < 6; ++k) p.push_back({x + std::rand() % 120, y + std::rand() % 80});
    }
    for (auto _ : state) {
        for (auto& p : polygons) win::DeleteObject(win::CreatePolygonRgn(p.data(), static_cast<int>(p.size()), win::WINDING));
    }
}
BENCHMARK(BM_ThousandPolygonRegionsMadeOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
