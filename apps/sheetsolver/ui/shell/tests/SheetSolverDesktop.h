// SheetSolver on a desktop as a user has it (Xvfb with openbox), started on
// the hat sample: the desktop every walk shares and the fixture that starts
// the program for each test in a scratch folder of its own. The walks are
// split over two executables, each with a server of its own, so that they
// run side by side.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/testing/Desktop.h"
#include "platform/win/testing/DialogChecks.h"

namespace sheetsolver_desktop_road {

inline xtest::Desktop g_desktop;

inline std::string ScratchRoot() {
    char tmpl[] = "/tmp/sheetsolver-desktop-XXXXXX";
    const char* d = ::mkdtemp(tmpl);
    return d ? d : "";
}

class SheetSolverDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_desktop.Ready()) << g_desktop.Error();
        root_ = ScratchRoot();
        ASSERT_FALSE(root_.empty());
        std::filesystem::create_directories(root_ + "/xdg");
        std::filesystem::permissions(root_ + "/xdg", std::filesystem::perms::owner_all);
        program_ = std::make_unique<xtest::Program>(
            g_desktop, SHEETSOLVER, std::vector<std::string>{std::string(SHEETSOLVER_SAMPLES) + "/hat.imp"},
            std::map<std::string, std::string>{{"KORVEN_ROOT", root_}, {"XDG_RUNTIME_DIR", root_ + "/xdg"}},
            root_ + "/program.log");
        main_ = g_desktop.WaitWindow("Plianta :: hat", xtest::Desktop::kFirstWindowMs, program_->Pid());
        ASSERT_TRUE(main_) << "no main window; log:\n" << program_->Log();
        // The manager has decorated it and the program has drawn it.
        xtest::WaitFor([&] { return (main_ = g_desktop.Find("Plianta :: hat")) && main_->frameTop > 0; }, 5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        main_ = g_desktop.Find("Plianta :: hat");
    }
    void TearDown() override {
        program_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void Report(const std::vector<std::string>& faults) {
        for (const std::string& f : faults) ADD_FAILURE() << f;
        if (!faults.empty()) {
            xtest::SavePng(g_desktop.Grab(), ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                                 std::string(".png"));
            ADD_FAILURE() << "log:\n" << program_->Log();
        }
    }
    std::string root_;
    std::unique_ptr<xtest::Program> program_;
    std::optional<xtest::TopWindow> main_;
};

}  // namespace sheetsolver_desktop_road
