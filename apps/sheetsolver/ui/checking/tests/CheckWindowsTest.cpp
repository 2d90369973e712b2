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
#include "apps/sheetsolver/ui/checking/ErrorsDialog.h"
#include "apps/sheetsolver/ui/checking/PartCheckDriver.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/ui/checking/ResolveWindow.h"
#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/JournalledStore.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/ui/shell/MainWindow.h"
#include "apps/sheetsolver/ui/shell/ScriptRunner.h"
#include "apps/sheetsolver/ui/shell/SheetSolverApp.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/core/Paths.h"
#include "lib/window/PromptWind.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace {

using shell::CMainWindow;

shell::SheetSolverApp theApp;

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

int CountFlanges(ModelDb* db, int type) {
    int n = 0;
    for (std::uint32_t i = 1; db && i <= db->Count(4); ++i) {
        FlangeHandle h(db, static_cast<std::int32_t>(i));
        if (h.Id() > 0 && h.Buffer().Type() == type) ++n;
        h.Release(0);
    }
    return n;
}

// Live lines of the model from a to b (either way round).
int LinesBetween(ModelDb* db, const Point3d& a, const Point3d& b) {
    int n = 0;
    JournalledStore* elements = db->Table(1);
    for (std::uint32_t i = 1; elements && i <= elements->Count(); ++i) {
        std::int32_t state = 0;
        elements->TrailerWords(static_cast<std::int32_t>(i), &state, nullptr);
        Entity3d e;
        if (state > 0 || !GetElementEntity3d(db, static_cast<std::int32_t>(i), &e) || e.Type() != Entity3d::LINE)
            continue;
        const Point3d s = *e.StartPoint(), t = *e.EndPoint();
        auto same = [](const Point3d& p, const Point3d& q) { return Distance3d(p, q) < 1e-6; };
        if ((same(s, a) && same(t, b)) || (same(s, b) && same(t, a))) ++n;
    }
    return n;
}

const Point3d kCornerOut(60, 0, 0), kCornerIn(60, 0, 1.5);

struct Unfold : ::testing::Test {
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("shell-check-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        ::setenv("KORVEN_ROOT", root.c_str(), 1);
        {
            std::ofstream ini(root / "win.ini");
            ini << "[Morvalen]\nFONTPATH=" << kSource << "/lib/strokefont/data/\nPCHECK_PATH=" << CHECK_TABLES_DIR
                << "\nTMP=" << root.string() << "/\n";
        }
        // The held-out part: the sample with its thickness line at (60, 0)
        // written twice.
        {
            std::ifstream in(kSource + "/samples/sheetsolver/hat.imp");
            std::ofstream out(root / "doubled.imp");
            out << in.rdbuf() << "1 60 0 0 0 0 1.5\n";
        }
        SetToleranceSet(&tolerances);
        frame = std::make_unique<CMainWindow>(&tolerances);
        theApp.m_pMainWnd = frame.get();
        script = std::make_unique<shell::ScriptRunner>(frame.get(), [] { return theApp.PumpWaiting(); }, out);
        g = frame->Graphics();
    }
    void TearDown() override {
        script.reset();
        theApp.m_pMainWnd = nullptr;
        frame.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void Run(const std::string& line) { ASSERT_TRUE(script->Run(line)) << line << ": " << script->Error(); }
    // Opens the part and picks its first brim's free edge, outer then inner.
    void PickBase(const std::string& part) {
        Run("open " + part);
        Run("command 1312");
        Run("command 1310");
        Run("command 14023");
        Run("click-model 30,0,0");
        Run("click-model 30,0,1.5");
    }
    PartCheckDriver* Driver() const { return g->CheckDriver(); }
    ErrorsDialog* Dialog() const { return Driver() ? Driver()->ErrorsDialog() : nullptr; }
    ModelDb* Db() const { return frame->Model()->ModelDb(); }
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
    GraphicsWindow* g = nullptr;
};

TEST_F(Unfold, TwoPicksRunTheUnfoldAndTheSavedFlatPatternHasTheHandComputedOutline) {
    Run("open " + kSource + "/samples/sheetsolver/hat.imp");
    ASSERT_NE(Driver(), nullptr);
    ASSERT_NE(Driver()->Checker(), nullptr) << "tables from PCHECK_PATH";
    Run("command 1312");
    Run("command 1310");
    Run("command 14023");
    EXPECT_EQ(frame->StatusLine()->Message(), 2032);
    Run("click-model 30,0,0");
    EXPECT_EQ(g->GetReference(1), 1) << "record 1: the outer free edge";
    EXPECT_EQ(g->GetReference(0), 0);
    EXPECT_EQ(frame->StatusLine()->Message(), 2033);
    EXPECT_EQ(CountFlanges(Db(), 9), 0) << "one pick starts nothing";
    Run("click-model 30,0,1.5");
    EXPECT_EQ(g->GetReference(0), 2);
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
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    int lines = 0;
    for (std::string l; std::getline(in, l);) {
        std::istringstream w(l);
        int kind = 0;
        double x, y, z, dx, dy, dz;
        if (!(w >> kind >> x >> y >> z >> dx >> dy >> dz) || kind != 1) continue;
        ++lines;
        x0 = std::min({x0, x, x + dx}), x1 = std::max({x1, x, x + dx});
        y0 = std::min({y0, y, y + dy}), y1 = std::max({y1, y, y + dy});
    }
    ASSERT_GT(lines, 0);
    EXPECT_NEAR(x1 - x0, 60.0, 1e-4);
    EXPECT_NEAR(y1 - y0, kFlatLength, 1e-4);

    // A second arming runs again from the kept references, without picks.
    EXPECT_EQ(g->GetReference(1), 1);
}

std::string ItemText(win::HWND dialog, int id) {
    char text[260] = {};
    win::GetWindowText(win::GetDlgItem(dialog, id), text, sizeof text);
    return text;
}

TEST_F(Unfold, DuplicatedThicknessLineStopsAtTheErrorsDialogWhereATrialChangesNothing) {
    PickBase((root / "doubled.imp").string());
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Driver()->DialogOpen());
    EXPECT_EQ(Listing(),
              "dialog \"1:  Minor Error 1001: Duplicated Geometry\": [Simulate Solution?] [Zoom Error] [Ignore] "
              "[Delete]\n")
        << "Ignore before Delete, nothing else offered";
    EXPECT_EQ(ItemText(Dialog()->Handle(), ErrorsDialog::kLine1),
              "Two geometries lie on top of each other at the highlighted vertex.");
    EXPECT_EQ(ItemText(Dialog()->Handle(), ErrorsDialog::kLine2), "Delete the duplicate to go on.");
    EXPECT_EQ(Driver()->CheckCompleted(), 0);
    // Zoom Error cycles from level 2 through the marker points (3), the part
    // box (1) and the listed element (2), into its own Errors Window.
    int levels[3];
    for (int& level : levels) {
        Run("press Zoom Error");
        level = Dialog()->ZoomLevel();
    }
    EXPECT_EQ(std::vector<int>(levels, levels + 3), (std::vector<int>{3, 1, 2}));
    ASSERT_NE(Dialog()->ErrorsWindow(), nullptr);
    EXPECT_EQ(Dialog()->ErrorsWindow()->Title(), "Errors Window");
    // It was put above the band the open dialog takes along the bottom of
    // the part window, not under the dialog.
    IntPoint at;
    Extent size;
    Dialog()->ErrorsWindow()->PlaceChild(&at, &size);
    EXPECT_EQ(at.X(), 0);
    EXPECT_EQ(at.Y(), Dialog()->Size().Height());
    win::RECT dialogRect, windowRect;
    win::GetWindowRect(Dialog()->Handle(), &dialogRect);
    win::GetWindowRect(Dialog()->ErrorsWindow()->Handle(), &windowRect);
    EXPECT_LE(windowRect.bottom, dialogRect.top + 1) << "the Errors Window stands above the dialog";
    out.str("");
    Run("menu-state 14037 14027");
    EXPECT_EQ(out.str(), "14037 grayed\n14027 enabled\n") << "the unfold menu waits for the dialog";
    CheckIssue* issue = Dialog()->CurrentIssue();
    ASSERT_NE(issue, nullptr);
    ASSERT_EQ(issue->ElementCount(), 1);

    // Simulate, then Delete: the trial is shown in the Errors Window only.
    EXPECT_EQ(LinesBetween(Db(), kCornerOut, kCornerIn), 2);
    const std::string model = Snapshot(Db()), flat = Snapshot(frame->Model()->FlatDb());
    Run("press Simulate Solution?");
    EXPECT_EQ(frame->StatusLine()->Message(), 2164);
    Run("press Delete");
    EXPECT_EQ(Snapshot(Db()), model) << "the trial stored nothing";
    EXPECT_EQ(Snapshot(frame->Model()->FlatDb()), flat);
    ASSERT_NE(Dialog(), nullptr);
    ASSERT_NE(Dialog()->ErrorsWindow(), nullptr) << "the trial is shown zoomed";
    EXPECT_EQ(Dialog()->ErrorsWindow()->Title(), "Errors Window");
    EXPECT_EQ(Dialog()->CurrentIssue()->Code(), 1001);

    // Simulate off, Delete for real: the run goes on from the vertex and ends.
    Run("press Simulate Solution?");
    Run("press Delete");
    EXPECT_EQ(Dialog(), nullptr) << "the checking has finished";
    EXPECT_EQ(g->FirstChild(), nullptr) << "the Errors Window went with the dialog";
    EXPECT_EQ(LinesBetween(Db(), kCornerOut, kCornerIn), 1) << "the duplicate was deleted";
    EXPECT_EQ(CountFlanges(Db(), 9), 5);
    EXPECT_EQ(CountFlanges(Db(), 11), 4);
    EXPECT_EQ(Driver()->CheckCompleted(), 1);
    out.str("");
    Run("menu-state 14037");
    EXPECT_EQ(out.str(), "14037 enabled\n") << "menus updated when the checking ended";
}

TEST_F(Unfold, AnEditWhileAnIssueIsShownAsksAndAcceptRestartsFromTheBaseLines) {
    PickBase((root / "doubled.imp").string());
    ASSERT_NE(Dialog(), nullptr);
    const std::int32_t duplicate = Dialog()->CurrentIssue()->Element(1)->Id();
    ASSERT_GT(CountFlanges(Db(), 9), 0);

    int warnings = 0;
    win::SetModalHook([&warnings](win::HWND dialog) {
        ++warnings;
        win::PostMessage(dialog, win::WM_COMMAND, 3321, 0);
    });
    // The duplicate is loose geometry; deleting it by hand changes
    // nothing the recognised faces hold and asks nothing.
    Db()->NewStep(1);
    ASSERT_EQ(Db()->DeleteEntity(duplicate, 1), 1);
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(Dialog()->ChangeAnswer(), 0);
    // A line the user adds does ask; the warning is answered Accept.
    Entity3d added;
    added.SetLine(Point3d(100, 100, 100), Point3d(110, 100, 100));
    std::int32_t none = 0;
    Db()->NewStep(1);
    Db()->SetCurrent(&none, &none, &none);
    ASSERT_GT(Db()->AddElement3d(added, 1, 1), 0);
    win::SetModalHook(nullptr);
    script = std::make_unique<shell::ScriptRunner>(frame.get(), [] { return theApp.PumpWaiting(); }, out);
    EXPECT_EQ(warnings, 1);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->ChangeAnswer(), 3321);
    EXPECT_EQ(Dialog()->RestartFlag(), 1);

    // The next button undoes every flange and starts again from the two
    // base lines; without the duplicate the run goes to the added line,
    // which is deleted as the stray it is.
    EXPECT_EQ(LinesBetween(Db(), kCornerOut, kCornerIn), 1);
    Run("press Ignore");
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_NE(Listing().find("Dangling Geometry"), std::string::npos) << out.str();
    Run("press Delete");
    EXPECT_EQ(Dialog(), nullptr) << Listing();
    EXPECT_EQ(CountFlanges(Db(), 9), 5);
    EXPECT_EQ(CountFlanges(Db(), 11), 4);
    EXPECT_EQ(g->GetReference(1), 1);
    EXPECT_EQ(g->GetReference(0), 2);
}

// A critical issue has no answer of its own, so it offers no
// Continue that could only bring it back; once the wireframe is mended by
// hand and the warning accepted, Continue is there and the run goes on.
TEST_F(Unfold, ACriticalIssueOffersContinueOnlyAfterTheWireframeWasMended) {
    Run("open " + std::string(TEST_DATA_DIR) + "/l90_gap.imp");
    Run("command 1312");
    Run("command 1310");
    Run("command 14023");
    Run("click-model 22.5,0,0");
    Run("click-model 22.5,0,2");
    ASSERT_NE(Dialog(), nullptr);
    const std::string shown = Listing();
    EXPECT_NE(shown.find("3001"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("[Continue]"), std::string::npos) << shown;
    // Its finding is longer than a line: it goes on over the next line
    // instead of being cut in the middle of its box.
    const std::string detail = Dialog()->CurrentIssue()->Detail();
    win::RECT box;
    win::GetWindowRect(win::GetDlgItem(Dialog()->Handle(), ErrorsDialog::kLine1), &box);
    const int lineWidth = box.right - box.left;
    const std::string first = ItemText(Dialog()->Handle(), ErrorsDialog::kLine1);
    const std::string second = ItemText(Dialog()->Handle(), ErrorsDialog::kLine2);
    ASSERT_GT(Dialog()->GetTextExtent(detail.c_str()).Width(), lineWidth) << detail;
    EXPECT_EQ(first + " " + second, detail);
    EXPECT_LE(Dialog()->GetTextExtent(first.c_str()).Width(), lineWidth) << first;
    EXPECT_LE(Dialog()->GetTextExtent(second.c_str()).Width(), lineWidth) << second;

    win::SetModalHook([](win::HWND dialog) { win::PostMessage(dialog, win::WM_COMMAND, 3321, 0); });
    Entity3d side;
    side.SetLine(Point3d(0, 30, 5), Point3d(0, 30, 23));
    std::int32_t none = 0;
    Db()->NewStep(1);
    Db()->SetCurrent(&none, &none, &none);
    ASSERT_GT(Db()->AddElement3d(side, 1, 1), 0);
    win::SetModalHook(nullptr);
    script = std::make_unique<shell::ScriptRunner>(frame.get(), [] { return theApp.PumpWaiting(); }, out);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_NE(Listing().find("[Continue]"), std::string::npos) << out.str();
    Run("press Continue");
    EXPECT_EQ(Dialog(), nullptr) << Listing();
    EXPECT_EQ(CountFlanges(Db(), 9), 2);
    EXPECT_EQ(CountFlanges(Db(), 11), 1);
}

TEST_F(Unfold, TheResolveWindowMovesAMemberAndTheCloseBoxFinishesTheChecking) {
    PickBase((root / "doubled.imp").string());
    ASSERT_NE(Dialog(), nullptr);
    CheckIssue* issue = Dialog()->CurrentIssue();
    // The base flange's issue, as a decision of the tables raises it.
    issue->SetFlangeId(1);
    Dialog()->ShowIssue(issue);
    EXPECT_NE(Listing().find("[Delete] [Resolve]"), std::string::npos) << out.str();
    Run("press Resolve");
    ResolveWindow* resolve = Dialog()->Resolve();
    ASSERT_NE(resolve, nullptr);
    char caption[128] = {};
    win::GetWindowText(resolve->Handle(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Resolve Window for  Flange - 1");
    EXPECT_EQ(frame->StatusLine()->Message(), 2251);
    ASSERT_EQ(resolve->LineCount(), 1) << "the thickness line of the vertex";
    const std::int32_t* counts = issue->ClassCounts();
    ASSERT_EQ(counts[2], 1);
    const EntityRef member = resolve->MemberAt(2, 1);
    EXPECT_EQ(resolve->Line(0), "L " + std::to_string(member.Id()));

    ASSERT_TRUE(resolve->SelectLine(0));
    EXPECT_EQ(resolve->SelectedClass(), 2);
    EXPECT_EQ(frame->StatusLine()->Message(), 2252);
    // Inside: a thickness member becomes an inner one on the surface.
    Run("press Inside");
    EXPECT_EQ(resolve->SelectedClass(), 1);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 0);
    // It joins the two points of the vertex, so Thickness takes it back,
    // as the last member of class 2.
    Run("press Thickness");
    EXPECT_EQ(resolve->SelectedClass(), 2);
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[2], 1);
    EXPECT_EQ(resolve->MemberAt(2, 1).Id(), member.Id());

    // The Errors dialog's close box ends the checking.
    win::SimulateCloseBox(Dialog()->Handle());
    theApp.PumpWaiting();
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(Driver()->CheckCompleted(), 1);
    EXPECT_EQ(frame->Document()->ViewMode(), 1);
    EXPECT_EQ(frame->Model()->Checker(), nullptr) << "the checker no longer hears edits";
    out.str("");
    Run("menu-state 14037");
    EXPECT_EQ(out.str(), "14037 enabled\n");
    EXPECT_EQ(Listing(), "") << "no dialog left";
}

TEST_F(Unfold, SeveritiesSwitchedOffPassOverTheirIssues) {
    frame->Document()->Settings()->SetReportErrors(0, 0);
    PickBase((root / "doubled.imp").string());
    EXPECT_EQ(Dialog(), nullptr) << "a minor issue is settled as if accepted";
    EXPECT_EQ(CountFlanges(Db(), 9), 5);

    CheckIssue probe("");
    struct Case {
        int code, minor, serious, critical, reported;
    };
    for (const Case& c : {Case{1001, 0, 1, 1, 0}, Case{1999, 1, 0, 0, 1}, Case{2500, 1, 0, 1, 0},
                          Case{3001, 1, 1, 0, 0}, Case{4500, 0, 0, 0, 1}, Case{999, 0, 0, 0, 1}}) {
        AppSettings* s = frame->Document()->Settings();
        s->SetReportErrors(0, c.minor);
        s->SetReportErrors(1, c.serious);
        s->SetReportErrors(2, c.critical);
        probe.SetCode(c.code);
        EXPECT_EQ(Driver()->IsReported(probe), c.reported) << c.code;
    }
}

// Where the tables are looked for, and what happens when one is missing.
struct Folders : ::testing::Test {
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("shell-check-folders-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "shipped");
        ::setenv("KORVEN_ROOT", root.c_str(), 1);
        for (const char* t : PartCheckDriver::kTables)
            std::filesystem::copy_file(std::string(CHECK_TABLES_DIR) + "/" + t, root / "shipped" / t);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void Ini(const std::string& lines) {
        std::ofstream ini(root / "win.ini");
        ini << "[Morvalen]\n" << lines;
    }
    std::filesystem::path root;
};

TEST_F(Folders, AnEmptyOrMissingSettingUsesTheDefaultFolderElseTheShippedTables) {
    const std::string shipped = (root / "shipped").string();
    Ini("PCHECK_PATH=\n");
    EXPECT_EQ(PartCheckDriver::FindCheckFolder(shipped), shipped) << "empty: the default has no tables";
    Ini("");
    EXPECT_EQ(PartCheckDriver::FindCheckFolder(shipped), shipped);
    Ini("PCHECK_PATH=/some/folder\n");
    EXPECT_EQ(PartCheckDriver::FindCheckFolder(shipped), "/some/folder") << "a setting is taken as it is";
    // Once the default folder holds the tables it wins over the shipped ones.
    const std::filesystem::path standard = plat::MapPath(PartCheckDriver::kDefaultFolder);
    std::filesystem::create_directories(standard);
    for (const char* t : PartCheckDriver::kTables) std::filesystem::copy_file(root / "shipped" / t, standard / t);
    Ini("PCHECK_PATH=\n");
    EXPECT_EQ(PartCheckDriver::FindCheckFolder(shipped), PartCheckDriver::kDefaultFolder);
}

TEST_F(Folders, AMissingTableIsNamedOnceAndLeavesNoChecker) {
    std::filesystem::create_directories(root / "partial");
    std::filesystem::copy_file(root / "shipped" / "pctable1.dat", root / "partial" / "pctable1.dat");
    Ini("PCHECK_PATH=" + (root / "partial").string() + "\n");
    std::vector<std::string> messages;
    win::SetMessageBoxHook([&messages](win::HWND, const std::string& text, const std::string& caption, unsigned type) {
        messages.push_back(caption + "|" + text + "|" + std::to_string(type));
        return static_cast<int>(win::IDOK);
    });
    ToleranceSet tolerances{0.001, 1e-6, 1e-6, 1e-6, 0.05};
    SetToleranceSet(&tolerances);
    {
        CMainWindow frame(&tolerances);
        theApp.m_pMainWnd = &frame;
        ASSERT_NE(frame.Graphics()->CheckDriver(), nullptr);
        EXPECT_EQ(frame.Graphics()->CheckDriver()->Checker(), nullptr);
        std::vector<std::string> tableMessages;
        for (const std::string& m : messages)
            if (m.find("PCHECK_PATH") != std::string::npos) tableMessages.push_back(m);
        ASSERT_EQ(tableMessages.size(), 1u);
        EXPECT_EQ(tableMessages[0], "Plianta Message|Cannot find the file " + (root / "partial" / "pcerror.dat").string() +
                                        ". Check the PCHECK_PATH in your WIN.INI. No Part Checking will be "
                                        "available!|16")
            << "the first missing table, pcerror.dat, is named";
        // Without a checker the command arms and the picks do nothing more.
        shell::ScriptRunner script(&frame, [] { return theApp.PumpWaiting(); }, std::cerr);
        ASSERT_TRUE(script.Run("open " + kSource + "/samples/sheetsolver/hat.imp")) << script.Error();
        ASSERT_TRUE(script.Run("command 14023"));
        ASSERT_TRUE(script.Run("click-model 30,0,0"));
        ASSERT_TRUE(script.Run("click-model 30,0,1.5"));
        EXPECT_EQ(frame.Model()->ModelDb()->Count(4), 0u);
        theApp.m_pMainWnd = nullptr;
    }
    win::SetMessageBoxHook(nullptr);
}

}  // namespace
