// The importer's display at size, one core, offscreen: a 100k-element
// wireframe (lines and arcs in chains) shown for the first time (the load,
// the display structures, the fit and the first drawing; goal under 1 s),
// redrawn (goal under 0.3 s), and one pick with its highlight after the
// first pick built the search tree (goal under 10 ms).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "apps/import/ui/ImportIds.h"
#include "apps/import/ui/ImportScript.h"
#include "apps/import/ui/MainWindow.h"
#include "platform/core/Profile.h"
#include "platform/win/Afx.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"

namespace importer_ui {
int ImportResourcesLinked();
}

using namespace importer_ui;
namespace fs = std::filesystem;

namespace {

win::CWinApp theApp("ImportBench");
constexpr int kElements = 100000;

struct Fixture {
    fs::path root;
    std::string file;
    std::unique_ptr<CMainWindow> frame;

    Fixture() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ImportResourcesLinked();
        root = fs::temp_directory_path() / ("import-bench-" + std::to_string(::getpid()));
        fs::create_directories(root);
        ::setenv("KORVEN_ROOT", root.c_str(), 1);
        win::WriteProfileString("Morvalen", "TMP", root.c_str());
        // Chains of four: three lines and a quarter arc, on a grid.
        file = (root / "big.imp").string();
        std::FILE* f = std::fopen(file.c_str(), "w");
        for (int i = 0; i < kElements / 4; ++i) {
            const double x = (i % 250) * 10.0, y = (i / 250) * 10.0;
            std::fprintf(f, "3 %f %f 0 4 0 0\n4 %f %f 0 0 4 0\n4 %f %f 0 -4 0 0\n", x, y, x + 4, y, x + 4, y + 4);
            std::fprintf(f, "8 %f %f 0 0 0 1 0 -2 0 2 1.570796\n", x, y + 2);
        }
        std::fclose(f);
        Script().active = true;
        win::SetMessageBoxHook([](win::HWND, const std::string&, const std::string&, UINT) {
            return static_cast<int>(win::IDNO);
        });
        frame = std::make_unique<CMainWindow>();
        theApp.m_pMainWnd = frame.get();
    }
    ~Fixture() {
        theApp.m_pMainWnd = nullptr;
        if (frame) frame->MainView()->CloseDrawing();
        frame.reset();
        fs::remove_all(root);
    }
    void Load() {
        Script().file = file;
        Script().answer = win::IDNO;
        win::SendMessage(frame->Handle(), win::WM_COMMAND, win::MAKEWPARAM(kCmdLoad, 0), 0);
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

void BM_FirstDisplay(benchmark::State& state) {
    Fixture& f = F();
    for (auto _ : state) {
        f.Load();
        benchmark::DoNotOptimize(f.frame->MainView()->HasGeometry());
    }
    state.counters["elements"] = kElements;
}
BENCHMARK(BM_FirstDisplay)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Redraw(benchmark::State& state) {
    Fixture& f = F();
    if (!f.frame->MainView()->HasGeometry()) f.Load();
    for (auto _ : state) f.frame->MainView()->Refresh();
}
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PickAndHighlight(benchmark::State& state) {
    Fixture& f = F();
    if (!f.frame->MainView()->HasGeometry()) f.Load();
    ImportWindow& v = *f.frame->MainView();
    win::SendMessage(f.frame->Handle(), win::WM_COMMAND, win::MAKEWPARAM(kCmdTop, 0), 0);
    win::SendMessage(f.frame->Handle(), win::WM_COMMAND, win::MAKEWPARAM(kCmdInquire, 0), 0);
    const int h = v.ClientArea().Top();
    auto click = [&](double x, double y) {
        const Point3d p = v.ProjectPoint(Point3d(x, y, 0));
        const IntPoint px = v.WorldToPixel(Point2d(p.x(), p.y()));
        const win::LPARAM at = win::MAKELPARAM(px.X(), h - px.Y());
        win::SendMessage(v.Handle(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
        win::SendMessage(v.Handle(), win::WM_LBUTTONUP, 0, at);
    };
    click(1202, 1200);  // the first pick builds the search tree
    int i = 0;
    for (auto _ : state) {
        click(1202 + 10.0 * (i % 7), 1200 + 10.0 * (i % 5));
        ++i;
    }
}
BENCHMARK(BM_PickAndHighlight)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
