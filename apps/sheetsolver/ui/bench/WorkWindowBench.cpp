// Work windows at 1920 x 1080: 1,000 moves of a rubber box drawn and erased
// with NOT-XOR (goal: under 100 ms in all), and the redisplay of a
// 10,000-element wireframe (goal: under 50 ms), on one core.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "apps/sheetsolver/ui/shell/MainWindow.h"
#include "apps/sheetsolver/ui/windows/BoxInputHandler.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/window/ViewWindow.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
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

void BM_RubberBoxMoves(benchmark::State& state) {
    ViewWindow window(nullptr, 0, 2);
    SizeClient(window.Handle(), kWidth, kHeight);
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
std::string WriteWireframe(const std::filesystem::path& folder) {
    std::ofstream out(folder / "grid.imp");
    int n = 0;
    for (int level = 0; level < 2; ++level)
        for (int i = 0; i < 50; ++i)
            for (int j = 0; j < 50; ++j) {
                const double x = i * 10.0, y = j * 10.0, z = level * 20.0;
                out << "1 " << x << ' ' << y << ' ' << z << " 8 0 0\n";
                out << "1 " << x << ' ' << y << ' ' << z << " 0 8 0\n";
                n += 2;
            }
    return (folder / "grid.imp").string();
}

void BM_RedisplayTenThousandElements(benchmark::State& state) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("shell-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    ::setenv("KORVEN_ROOT", root.c_str(), 1);
    win::SetMessageBoxHook([](win::HWND, const std::string&, const std::string&, unsigned) { return 1; });
    ToleranceSet tolerances(1e-15, 1e-15, 1e-15, 1e-15, 1e-15);
    SetToleranceSet(&tolerances);
    {
        shell::CMainWindow frame(&tolerances);
        const std::string wire = WriteWireframe(root);
        if (!frame.OpenPath(wire)) {
            state.SkipWithError("the wireframe did not load");
            return;
        }
        GraphicsWindow* g = frame.Graphics();
        SizeClient(g->Handle(), kWidth, kHeight);
        g->ZoomAll(false, nullptr);
        for (auto _ : state) g->Redisplay();
    }
    win::SetMessageBoxHook(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_RedisplayTenThousandElements)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
