// The main frame for the graphics benchmarks: a settings root of its own,
// every message box answered OK, a wireframe opened from the root and its
// graphics window sized to width x height and zoomed to all.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>

#include "apps/sheetsolver/ui/shell/MainWindow.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/window/tests/WindowTestSupport.h"
#include "platform/win/Dialog.h"

namespace shellbench {

class BenchFrame {
public:
    // The root is the temporary folder `tag` plus the process id; `write`
    // puts the wireframe's lines into `file` there; every tolerance is
    // `tolerance`. When the wireframe does not load, the state is skipped
    // with an error and Graphics() is null.
    BenchFrame(benchmark::State& state, const std::string& tag, const std::string& file, double tolerance,
               const std::function<void(std::ostream&)>& write, int width, int height)
        : root_(std::filesystem::temp_directory_path() / (tag + std::to_string(::getpid()))),
          tolerances_(tolerance, tolerance, tolerance, tolerance, tolerance) {
        std::filesystem::create_directories(root_);
        ::setenv("KORVEN_ROOT", root_.c_str(), 1);
        win::SetMessageBoxHook([](win::HWND, const std::string&, const std::string&, unsigned) { return 1; });
        SetToleranceSet(&tolerances_);
        {
            std::ofstream out(root_ / file);
            write(out);
        }
        frame_ = std::make_unique<shell::CMainWindow>(&tolerances_);
        if (!frame_->OpenPath((root_ / file).string())) {
            state.SkipWithError("the wireframe did not load");
            return;
        }
        g_ = frame_->Graphics();
        window_test::SetClientSize(g_->Handle(), width, height);
        g_->ZoomAll(false, nullptr);
    }
    // The frame goes while message boxes are still answered.
    ~BenchFrame() {
        frame_.reset();
        win::SetMessageBoxHook(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    BenchFrame(const BenchFrame&) = delete;
    BenchFrame& operator=(const BenchFrame&) = delete;

    GraphicsWindow* Graphics() const { return g_; }

private:
    std::filesystem::path root_;
    ToleranceSet tolerances_;
    std::unique_ptr<shell::CMainWindow> frame_;
    GraphicsWindow* g_ = nullptr;
};

}  // namespace shellbench
