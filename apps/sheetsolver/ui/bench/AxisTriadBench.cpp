// Drag rotation of a 5,000-element wireframe at 1920 x 1080 on one core:
// a press on the triad, 200 mouse moves each followed by the triad and a
// redisplay of the model, and the release (goal: under 30 ms per move).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "apps/sheetsolver/ui/commands/AxisTriad.h"
#include "apps/sheetsolver/ui/shell/MainWindow.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/View3d.h"
#include "lib/window/WinEvent.h"
#include "platform/win/Dialog.h"
#include "platform/win/Window.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

void SizeClient(win::HWND h, int w, int hgt) {
    win::RECT frame, client;
    win::GetWindowRect(h, &frame);
    win::GetClientRect(h, &client);
    win::SetWindowPos(h, nullptr, 0, 0, w + (frame.right - frame.left) - client.right,
                      hgt + (frame.bottom - frame.top) - client.bottom,
                      win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

// 5,000 lines: a 50 x 50 grid of corners on one level, two lines each.
std::string WriteWireframe(const std::filesystem::path& folder) {
    std::ofstream out(folder / "grid5k.imp");
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 50; ++j) {
            const double x = i * 10.0, y = j * 10.0, z = (i + j) % 3 * 5.0;
            out << "1 " << x << ' ' << y << ' ' << z << " 8 0 0\n";
            out << "1 " << x << ' ' << y << ' ' << z << " 0 8 0\n";
        }
    return (folder / "grid5k.imp").string();
}

void BM_DragRotation(benchmark::State& state) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("shell-triad-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    ::setenv("KORVEN_ROOT", root.c_str(), 1);
    win::SetMessageBoxHook([](win::HWND, const std::string&, const std::string&, unsigned) { return 1; });
    ToleranceSet tolerances(1e-9, 1e-9, 1e-9, 1e-9, 1e-9);
    SetToleranceSet(&tolerances);
    {
        shell::CMainWindow frame(&tolerances);
        if (!frame.OpenPath(WriteWireframe(root))) {
            state.SkipWithError("the wireframe did not load");
            return;
        }
        GraphicsWindow* g = frame.Graphics();
        SizeClient(g->Handle(), kWidth, kHeight);
        g->ZoomAll(false, nullptr);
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
        state.counters["s_per_move"] = benchmark::Counter(
            static_cast<double>(state.iterations()) * 200.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    win::SetMessageBoxHook(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_DragRotation)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
