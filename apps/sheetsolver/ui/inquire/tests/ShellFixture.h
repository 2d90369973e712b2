// The real frame with a part of flanges and a bend loaded (the L part of
// the hidden-line tests written as a text part), driven through the
// program's script lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "apps/sheetsolver/display/hidden/tests/HiddenTestParts.h"
#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/ui/shell/MainWindow.h"
#include "apps/sheetsolver/ui/shell/ScriptRunner.h"
#include "apps/sheetsolver/ui/shell/SheetSolverApp.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "apps/sheetsolver/ui/windows/tests/HatFrameFixture.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/View3d.h"
#include "platform/win/Dialog.h"

namespace shelltest {

inline shell::SheetSolverApp& App() {
    static shell::SheetSolverApp app;
    return app;
}

struct ShellFixture : ScratchFrame {
    ShellFixture()
        : ScratchFrame(App(),
                       "shell-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-",
                       ToleranceSet(1e-9, 1e-9, 1e-9, 1e-9, 1e-9)) {}
    void SetUp() override {
        ScratchFrame::SetUp();
        const std::string part = (root / "l.3d").string();
        {
            std::ofstream f(part);
            f << Part();
        }
        Run("open " + part);
        g = frame->Graphics();
        db = frame->Model()->ModelDb();
        doc = frame->Document();
    }
    void TearDown() override {
        win::SetMessageBoxHook(nullptr);
        ScratchFrame::TearDown();
    }
    virtual std::string Part() const { return hiddentest::kLPart; }
    // The pixel (library coordinates) of a model point in a window.
    static IntPoint PixelOf(WorkWindow* w, const Point3d& p) {
        const Point3d q = w->ProjectPoint(p);
        return w->ViewWindow::WorldToPixel(Point2d(q.x(), q.y()));
    }
    // The first element of the type whose entity passes the test.
    template <class F>
    std::int32_t Find(int type, F&& test) const {
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(db->Count(1)); ++id) {
            Entity3d e;
            if (db->ReadElementEntity3d(&e, id, 0, nullptr) && e.Type() == type && test(e)) return id;
        }
        return 0;
    }

    ModelDb* db = nullptr;
    sheetfiles::PartDocument* doc = nullptr;
};

}  // namespace shelltest
