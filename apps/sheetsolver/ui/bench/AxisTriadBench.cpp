// Drag rotation of a 5,000-element wireframe at 1920 x 1080 on one core:
// a press on the triad, 200 mouse moves each followed by the triad and a
// redisplay of the model, and the release (goal: under 30 ms per move).
#include <benchmark/benchmark.h>

#include <ostream>

#include "apps/sheetsolver/ui/bench/BenchFrame.h"
#include "apps/sheetsolver/ui/commands/AxisTriad.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "lib/geometry/View3d.h"
#include "lib/window/WinEvent.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// 5,000 lines: a 50 x 50 grid of corners on one level, two lines each.
void WriteWireframe(std::ostream& out) {
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 50; ++j) {
            const double x = i * 10.0, y = j * 10.0, z = (i + j) % 3 * 5.0;
            out << "1 " << x << ' ' << y << ' ' << z << " 8 0 0\n";
            out << "1 " << x << ' ' << y << ' ' << z << " 0 8 0\n";
        }
}

void BM_DragRotation(benchmark::State& state) {
    shellbench::BenchFrame frame(state, "shell-triad-bench-", "grid5k.imp", 1e-9, WriteWireframe, kWidth, kHeight);
    GraphicsWindow* g = frame.Graphics();
    if (!g) return;
    for (auto _ : state) {
        g->GetView()->SetStandard(View3d::ISOMETRIC);
        g->ZoomAll(true, nullptr);
        g->Command(14032);
        AxisTriad* t = g->GlobalAxes();
        const IntPoint p = t->ScreenPos();
        g->MouseButtonDown(MouseEvent(0, IntPoint(p.X() + t->ArmPixels(), p.Y())));
        for (int i = 0; i < 200; ++i) {
            g->MouseMove(MouseEvent(0, IntPoint(p.X() + 100 - i, p.Y() + i)));
            g->Redisplay();
        }
        g->MouseButtonUp(MouseEvent(0, IntPoint(p.X(), p.Y() + 100)));
    }
    state.counters["s_per_move"] = benchmark::Counter(static_cast<double>(state.iterations()) * 200.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DragRotation)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
