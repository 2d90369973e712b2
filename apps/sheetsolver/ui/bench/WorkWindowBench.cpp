// Work windows at 1920 x 1080: 1,000 moves of a rubber box drawn and erased
// with NOT-XOR (goal: under 100 ms in all), and the redisplay of a
// 10,000-element wireframe (goal: under 50 ms), on one core.
#include <benchmark/benchmark.h>

#include <ostream>

#include "apps/sheetsolver/ui/bench/BenchFrame.h"
#include "apps/sheetsolver/ui/windows/BoxInputHandler.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "lib/window/ViewWindow.h"
#include "lib/window/tests/WindowTestSupport.h"
#include "platform/win/Input.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

void BM_RubberBoxMoves(benchmark::State& state) {
    ViewWindow window(nullptr, 0, 2);
    window_test::SetClientSize(window.Handle(), kWidth, kHeight);
    window.SetWorldWindow(Rect2d(0, 0, kWidth, kHeight));
    BoxInputHandler box(&window, BoxInputHandler::WorkWindow);
    for (auto _ : state) {
        box.MouseButtonDown(MouseEvent(0, IntPoint(100, 100)));
        for (int i = 0; i < 1000; ++i)
            box.MouseEvent5(MouseEvent(0, IntPoint(200 + i % 1500, 150 + (i * 7) % 900)));
        box.MouseButtonUp(MouseEvent(0, IntPoint(101, 101)));  // a click: nothing made
    }
}
BENCHMARK(BM_RubberBoxMoves)->Unit(benchmark::kMillisecond);

// A wireframe of 10,000 lines: a 50 x 50 grid of squares on two levels.
void WriteWireframe(std::ostream& out) {
    for (int level = 0; level < 2; ++level)
        for (int i = 0; i < 50; ++i)
            for (int j = 0; j < 50; ++j) {
                const double x = i * 10.0, y = j * 10.0, z = level * 20.0;
                out << "1 " << x << ' ' << y << ' ' << z << " 8 0 0\n";
                out << "1 " << x << ' ' << y << ' ' << z << " 0 8 0\n";
            }
}

void BM_RedisplayTenThousandElements(benchmark::State& state) {
    shellbench::BenchFrame frame(state, "shell-bench-", "grid.imp", 1e-15, WriteWireframe, kWidth, kHeight);
    GraphicsWindow* g = frame.Graphics();
    if (!g) return;
    for (auto _ : state) g->Redisplay();
}
BENCHMARK(BM_RedisplayTenThousandElements)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
