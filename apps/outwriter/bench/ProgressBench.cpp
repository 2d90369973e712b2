// OutWriter's window loading a wireframe of 30,000 lines and exporting it as
// CADL, with the progress line of both (goal: the load and the export each
// well under a second, as the importer reads the same drawing; drawing the
// progress line for every record made them take several seconds).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "apps/outwriter/ui/ExportWindow.h"
#include "apps/outwriter/ui/MainWindow.h"
#include "apps/outwriter/ui/OutWriterIds.h"
#include "apps/outwriter/ui/ScriptState.h"
#include "platform/win/Afx.h"
#include "platform/win/testing/AppLoop.h"

namespace outwriter_ui {
int OutWriterResourcesLinked();
}

using namespace outwriter_ui;

namespace {

namespace fs = std::filesystem;

win::CWinApp theApp("OutWriterBench");

struct Frame {
    Frame() {
        OutWriterResourcesLinked();
        root = fs::temp_directory_path() / ("outwriter-bench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        ::setenv("KORVEN_ROOT", root.c_str(), 1);
        wireframe = root / "big.imp";
        std::ofstream out(wireframe);
        for (int i = 0; i < 30000; ++i) out << "1 " << i % 173 << " " << i / 173 << " 0 0.5 0.25 0\n";
        Script() = ScriptState{};
        Script().active = true;
        frame = std::make_unique<CMainWindow>();
        theApp.m_pMainWnd = frame.get();
        apploop::Pump(theApp);
    }
    ~Frame() {
        theApp.m_pMainWnd = nullptr;
        frame.reset();
        Script() = ScriptState{};
        fs::remove_all(root);
    }
    void Command(unsigned id, const fs::path& file) {
        Script().file = file.string();
        apploop::Menu(theApp, frame->Handle(), id);
    }
    fs::path root, wireframe;
    std::unique_ptr<CMainWindow> frame;
};

void BM_LoadThirtyThousandRecords(benchmark::State& state) {
    Frame f;
    for (auto _ : state) {
        f.frame->MainView()->SetExported(1);  // no question before the drawing is replaced
        f.Command(kCmdLoadDrawing, f.wireframe);
    }
}
BENCHMARK(BM_LoadThirtyThousandRecords)->Unit(benchmark::kMillisecond);

void BM_ExportThirtyThousandEntities(benchmark::State& state) {
    Frame f;
    f.Command(kCmdLoadDrawing, f.wireframe);
    const fs::path out = f.root / "big.cdl";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(out);  // no question about a file that is there
        state.ResumeTiming();
        f.Command(kCmdExport, out);
    }
}
BENCHMARK(BM_ExportThirtyThousandEntities)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
