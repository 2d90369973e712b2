// The main frame in a settings root of its own (fonts from the source tree,
// the part checker's tables and scratch files inside the root), driven by
// the program's script lines; and the same frame with the hat wireframe
// opened: the setting of the tests that drive the graphics window.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "apps/sheetsolver/ui/shell/MainWindow.h"
#include "apps/sheetsolver/ui/shell/ScriptRunner.h"
#include "apps/sheetsolver/ui/shell/SheetSolverApp.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "lib/geometry/ToleranceSet.h"

namespace shelltest {

class ScratchFrame : public ::testing::Test {
protected:
    // The root is the temporary folder `tag` plus the process id.
    ScratchFrame(shell::SheetSolverApp& app, std::string tag, const ToleranceSet& tolerances)
        : tolerances(tolerances), app_(app), tag_(std::move(tag)) {}

    void SetUp() override {
        root = std::filesystem::temp_directory_path() / (tag_ + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        // The check tables where PCHECK_PATH points, so the part checker is there.
        for (const char* t : {"pcerror.dat", "pctable1.dat", "pctable2.dat"})
            std::filesystem::copy_file(Source() + "/apps/sheetsolver/checking/data/" + t, root / t,
                                       std::filesystem::copy_options::overwrite_existing);
        ::setenv("KORVEN_ROOT", root.c_str(), 1);
        {
            std::ofstream ini(root / "win.ini");
            ini << "[Morvalen]\nFONTPATH=" << Source() << "/lib/strokefont/data/\nPCHECK_PATH=" << root.string()
                << "/\nTMP=" << root.string() << "/\n";
        }
        SetToleranceSet(&tolerances);
        frame = std::make_unique<shell::CMainWindow>(&tolerances);
        app_.m_pMainWnd = frame.get();
        script = std::make_unique<shell::ScriptRunner>(frame.get(), [this] { return app_.PumpWaiting(); }, out);
        g = frame->Graphics();
    }
    void TearDown() override {
        script.reset();
        app_.m_pMainWnd = nullptr;
        frame.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void Run(const std::string& line) { ASSERT_TRUE(script->Run(line)) << line << ": " << script->Error(); }
    static std::string Source() {
        const char* dir = std::getenv("SUITE_SOURCE_DIR");
        return dir ? dir : ".";
    }

    std::filesystem::path root;
    ToleranceSet tolerances;
    std::unique_ptr<shell::CMainWindow> frame;
    std::ostringstream out;
    std::unique_ptr<shell::ScriptRunner> script;
    GraphicsWindow* g = nullptr;

private:
    shell::SheetSolverApp& app_;
    std::string tag_;
};

class HatFrame : public ScratchFrame {
protected:
    // Every tolerance of the set is `tolerance`.
    HatFrame(shell::SheetSolverApp& app, std::string tag, double tolerance)
        : ScratchFrame(app, std::move(tag), ToleranceSet(tolerance, tolerance, tolerance, tolerance, tolerance)) {}

    void SetUp() override {
        ScratchFrame::SetUp();
        Run("open " + Source() + "/samples/sheetsolver/hat.imp");
        g = frame->Graphics();
    }
};

}  // namespace shelltest
