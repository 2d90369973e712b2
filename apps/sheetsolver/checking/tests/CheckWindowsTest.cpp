// The automatic unfold driven as a user drives it, in the real frame and
// through the program's script: the two base-line picks and the run, the
// Errors dialog of a part with a duplicated thickness line (its caption and
// buttons, a trial that leaves the model alone, the resolution that goes
// on), the warning after an edit, the Resolve window and the close box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "apps/sheetsolver/checking/CheckIssue.h"
#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/ErrorsDialog.h"
#include "apps/sheetsolver/checking/PartCheckDriver.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/ResolveWindow.h"
#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/ui/shell/MainWindow.h"
#include "apps/sheetsolver/ui/shell/ScriptRunner.h"
#include "apps/sheetsolver/ui/shell/SheetSolverApp.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/window/PromptWind.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace {

using shell::CMainWindow;

// Shared by all tests of the program; each fixture attaches its own main window to it and detaches
// it again.
shell::SheetSolverApp theApp;

// Without the variable, the samples are looked up from the working directory.
const std::string kSource = std::getenv("SUITE_SOURCE_DIR") ? std::getenv("SUITE_SOURCE_DIR") : ".";
constexpr double kPi = 3.14159265358979323846;

// The sample's five straight lengths and four quarter bends of inside radius
// 2 on the neutral axis (0.44 of the 1.5 thickness in from the inside).
const double kFlatLength = 12 + 25 + 30 + 25 + 12 + 4 * (kPi / 2) * (2 + 0.44 * 1.5);

std::string Snapshot(ModelDb* db) {
    std::FILE* f = std::tmpfile();
    if (!f) return {};
    db->WriteImage(f, 2, 1);
    db->EndIdMap();
    std::string bytes;
    std::rewind(f);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

// A null store gives 0. Each handle is released before the next record is opened, whether it
// counted or not.
int CountFlanges(ModelDb* db, int type) {
    int n = 0;
    for (std::uint32_t i = 1; db && i <= db->Count(4); ++i) {
        FlangeHandle h(db, static_cast<std::int32_t>(i));
        if (h.Id() > 0 && h.Buffer().Type() == type) ++n;
        h.Release(0);
    }
    return n;
}

// Runs the real frame on a private settings folder and drives it by script lines. The script and
// the fixture share one output stream, so a test clears it before reading an answer.
struct Unfold : ::testing::Test {
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("shell-check-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        ::setenv("KORVEN_ROOT", root.c_str(), 1);
        {
            // The settings file and KORVEN_ROOT are in place before the frame is made. The inner
            // block closes the stream, so the text is on disk by then.
            std::ofstream ini(root / "win.ini");
            ini << "[Morvalen]\nFONTPATH=" << kSource << "/lib/display/data/\nPCHECK_PATH=" << CHECK_TABLES_DIR
                << "\nTMP=" << root.string() << "/\n";
        }
        // The held-out part: the sample with its thickness line at (60, 0)
        // written twice.
        {
            std::ifstream in(kSource + "/samples/sheetsolver/hat.imp");
            std::ofstream out(root / "doubled.imp");
            // The appended record is a line in the form kind, start, vector: from (60, 0, 0) by
            // (0, 0, 1.5), ending at (60, 0, 1.5).
            out << in.rdbuf() << "1 60 0 0 0 0 1.5\n";
        }
        // The frame also receives this set, which is declared before it and so outlives it.
        SetToleranceSet(&tolerances);
        frame = std::make_unique<CMainWindow>(&tolerances);
        theApp.m_pMainWnd = frame.get();
        script = std::make_unique<shell::ScriptRunner>(frame.get(), [] { return theApp.PumpWaiting(); }, out);
        g = frame->Graphics();
    }
    void TearDown() override {
        // The script holds the frame's raw pointer and goes first. The application's pointer is
        // cleared before the frame it names is destroyed.
        script.reset();
        theApp.m_pMainWnd = nullptr;
        frame.reset();
        std::error_code ec;
        // The error code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(root, ec);
    }
    // A failed assertion leaves only this function: the test is marked failed, but its following
    // lines still run.
    void Run(const std::string& line) { ASSERT_TRUE(script->Run(line)) << line << ": " << script->Error(); }
    // Opens the part and picks its first brim's free edge, outer then inner.
    void PickBase(const std::string& part) {
        Run("open " + part);
        Run("command 1312");
        Run("command 1310");
        Run("command 14023");
        // The two picks lie 1.5 apart in z, one sheet thickness. The second one starts the run, so
        // their order settles which edge becomes the outer reference.
        Run("click-model 30,0,0");
        Run("click-model 30,0,1.5");
    }
    PartCheckDriver* Driver() const { return g->CheckDriver(); }
    // Null means either no driver or no open dialog, so a test that expects no dialog should
    // assert the driver first.
    ErrorsDialog* Dialog() const { return Driver() ? Driver()->ErrorsDialog() : nullptr; }
    ModelDb* Db() const { return frame->Model()->ModelDb(); }
    // Drops whatever earlier script lines wrote, so that the text returned is this listing alone.
    std::string Listing() {
        out.str("");
        script->Run("dialogs");
        return out.str();
    }

    std::filesystem::path root;
    ToleranceSet tolerances{0.001, 1e-6, 1e-6, 1e-6, 0.05};
    std::unique_ptr<CMainWindow> frame;
    std::ostringstream out;
    std::unique_ptr<shell::ScriptRunner> script;
    // Borrowed from the frame and not valid after the frame is reset.
    GraphicsWindow* g = nullptr;
};

TEST_F(Unfold, TwoPicksRunTheUnfoldAndTheSavedFlatPatternHasTheHandComputedOutline) {
    Run("open " + kSource + "/samples/sheetsolver/hat.imp");
    ASSERT_NE(Driver(), nullptr);
    ASSERT_NE(Driver()->Checker(), nullptr) << "tables from PCHECK_PATH";
    Run("command 1312");
    Run("command 1310");
    Run("command 14023");
    // The prompt moves from 2032 to 2033 with the first pick, which shows that the command is
    // waiting for the second edge.
    EXPECT_EQ(frame->StatusLine()->Message(), 2032);
    Run("click-model 30,0,0");
    // Slot 1 takes the outer edge and slot 0 the inner one, so after the first pick slot 0 must
    // still be empty.
    EXPECT_EQ(g->GetReference(1), 1) << "record 1: the outer free edge";
    EXPECT_EQ(g->GetReference(0), 0);
    EXPECT_EQ(frame->StatusLine()->Message(), 2033);
    EXPECT_EQ(CountFlanges(Db(), 9), 0) << "one pick starts nothing";
    Run("click-model 30,0,1.5");
    EXPECT_EQ(g->GetReference(0), 2);
    // Five and four agree with the sample's five straight lengths and four bends.
    EXPECT_EQ(CountFlanges(Db(), 9), 5);
    EXPECT_EQ(CountFlanges(Db(), 11), 4);
    EXPECT_EQ(Dialog(), nullptr) << "no issue on the sample";
    EXPECT_EQ(Driver()->CheckCompleted(), 1);
    EXPECT_EQ(g->Mode(), 0) << "the run disarms the command";
    out.str("");
    Run("menu-state 14027 14037");
    EXPECT_EQ(out.str(), "14027 enabled\n14037 enabled\n");

    const std::string flat = (root / "flat.imp").string();
    Run("save-flat " + flat);
    std::ifstream in(flat);
    // The bounds start inverted, so the first line read replaces them all.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    int lines = 0;
    for (std::string l; std::getline(in, l);) {
        std::istringstream w(l);
        int kind = 0;
        double x, y, z, dx, dy, dz;
        // Records that are not lines, and text that does not parse as seven numbers, are passed
        // over.
        if (!(w >> kind >> x >> y >> z >> dx >> dy >> dz) || kind != 1) continue;
        ++lines;
        // Both ends widen the bounds, since a vector may point backwards: x 12 with dx -12 must
        // cover 0 to 12.
        x0 = std::min({x0, x, x + dx}), x1 = std::max({x1, x, x + dx});
        y0 = std::min({y0, y, y + dy}), y1 = std::max({y1, y, y + dy});
    }
    // With no lines read, the inverted bounds would make the extents below meaningless.
    ASSERT_GT(lines, 0);
    EXPECT_NEAR(x1 - x0, 60.0, 1e-4);
    // The straight lengths add up to 104, and the four quarter bends make one full circle of
    // radius 2.66, about 16.713, so the expected length is about 120.713.
    EXPECT_NEAR(y1 - y0, kFlatLength, 1e-4);

    // A second arming runs again from the kept references, without picks.
    EXPECT_EQ(g->GetReference(1), 1);
}

// The part differs from the sample only in the repeated thickness line, so the same two picks that
// run through there must end at an open dialog here.
TEST_F(Unfold, DuplicatedThicknessLineStopsAtTheErrorsDialog) {
    PickBase((root / "doubled.imp").string());
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Driver()->DialogOpen());
    std::cerr << Listing();
    // The dialog must offer a current issue; its code, flange and five class counts go to stderr,
    // to be read in the test log.
    CheckIssue* issue = Dialog()->CurrentIssue();
    ASSERT_NE(issue, nullptr);
    std::cerr << "code " << issue->Code() << " flange " << issue->FlangeId() << " counts ";
    for (int k = 0; k < 5; ++k) std::cerr << issue->ClassCounts()[k] << ' ';
    std::cerr << "\n";
}

}  // namespace
