// PartCommit's run: the export through its window with the save dialog
// answered or cancelled, the messages of a missing or broken part.3d, the
// settings it reads and writes; then both programs run headless in a row,
// PartFetch opening what PartCommit handed over.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "apps/partbridge/PartStore.h"
#include "apps/partbridge/tests/TextParts.h"
#include "apps/partcommit/tests/CommitTestSupport.h"
#include "apps/partcommit/ui/CommitFrame.h"
#include "lib/prtfile/CamPartFile.h"
#include "lib/window/AppFamily.h"
#include "platform/core/Process.h"
#include "platform/core/Profile.h"
#include "platform/win/Afx.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

namespace partcommit_ui {
int CommitResourcesLinked();
}

using namespace partcommit_ui;
using namespace textparts;
using partcommit_test::PixelsOf;
namespace fs = std::filesystem;

namespace {

win::CWinApp theApp("PartCommitTest");

const std::string kSource = std::getenv("SUITE_SOURCE_DIR") ? std::getenv("SUITE_SOURCE_DIR") : ".";
const std::string kBracket = kSource + "/samples/partbridge/bracket.3d";

std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class CommitApp : public ::testing::Test {
protected:
    void SetUp() override {
        CommitResourcesLinked();
        root = partcommit_test::MakeScratchRoot("partcommit-app-" + std::to_string(::getpid()));
        CommitScript() = CommitScriptState{};
        CommitScript().active = true;
        // The pause after the export passes at once.
        plat::SetTickSource([this] { return ticks += 1000; });
        win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string& caption, UINT) {
            boxes.push_back(caption + ": " + text);
            return static_cast<int>(win::IDOK);
        });
        std::ofstream(root / "c" / "work" / "part.3d") << Slurp(kBracket);
        frame = std::make_unique<CommitFrame>();
        ASSERT_TRUE(frame->Ready());
    }
    void TearDown() override {
        frame.reset();
        win::SetMessageBoxHook(nullptr);
        plat::SetTickSource(nullptr);
        CommitScript() = CommitScriptState{};
        partbridge::ForgetSetupFolder();
        fs::remove_all(root);
    }
    std::string HandOver() { return Slurp(root / "c" / "mrv" / "parm" / "CURRENTF.ILE"); }

    fs::path root;
    std::unique_ptr<CommitFrame> frame;
    std::vector<std::string> boxes;
    std::uint32_t ticks = 0;
};

TEST_F(CommitApp, TheExportWritesThePartAndHandsItsNameOver) {
    EXPECT_EQ(win::GetWindowTextString(frame->Handle()), "Export To VORDA CAD/CAM");
    win::WriteProfileString("Morvalen", "WorldRect", nullptr);
    CommitScript().file = "C:\\PARTS\\BRACKET1";  // typed without extension
    EXPECT_EQ(frame->RunExport(), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(CommitScript().dialogs, 1);
    const fs::path out = root / "c" / "parts" / "BRACKET1.prt";
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(HandOver(), "BRACKET1");
    EXPECT_EQ(win::GetWindowTextString(frame->Handle()), "Export To VORDA CAD/CAM - BRACKET1");
    EXPECT_EQ(win::GetProfileString("Morvalen", "WorldRect", ""), "-20.0,-20.0,20.0,20.0");
    const std::string bytes = Slurp(out);
    prt::CamPartFile parsed;
    std::string error;
    ASSERT_TRUE(prt::ReadCamPart({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, parsed, &error))
        << error;
    // Two circles and a slot, four boundary lines, two bend lines.
    std::vector<int> kinds;
    int construction = 0;
    for (const auto& r : parsed.records) {
        kinds.push_back(r.kind);
        construction += r.attr == 0x0040;
    }
    EXPECT_EQ(kinds, (std::vector<int>{1, 1, 6, 4, 4, 4, 4, 4, 4}));
    EXPECT_EQ(construction, 2);
}

TEST_F(CommitApp, NothingIsWrittenWhenThereIsNothingToWrite) {
    const struct {
        const char* name;
        std::string part3d;  // empty: no file
        std::optional<std::string> answer;
        const char* message;  // empty: none
        int dialogs;
    } cases[] = {
        {"cancelled dialog", Slurp(kBracket), std::nullopt, "", 1},
        {"missing part.3d", "", std::string("C:\\PARTS\\X.prt"), "Error!: Part.3d does not exist !", 0},
        {"a flange whose parent is not there",
         Header(1) + FlangeText(1, 0, Loop(0, Rect(0, 0, 10, 10))) + FlangeText(2, 9, Loop(0, Rect(0, 0, 10, 5))),
         std::string("C:\\PARTS\\X.prt"), "Error!: Error saving VORDA CAD/CAM file !", 1},
        {"a part of no flange", Header(1), std::string("C:\\PARTS\\X.prt"), "Error!: Error saving VORDA CAD/CAM file !",
         1},
        {"a folder that is not there", Slurp(kBracket), std::string("C:\\NOWHERE\\X.prt"),
         "Error!: Error opening VORDA CAD/CAM file !", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(root / "c" / "work" / "part.3d");
        if (!c.part3d.empty()) std::ofstream(root / "c" / "work" / "part.3d") << c.part3d;
        boxes.clear();
        CommitScript().dialogs = 0;
        CommitScript().file = c.answer;
        frame->RunExport();
        EXPECT_EQ(CommitScript().dialogs, c.dialogs);
        if (*c.message) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.message);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_TRUE(fs::is_empty(root / "c" / "parts"));
        EXPECT_FALSE(fs::exists(root / "c" / "mrv" / "parm" / "CURRENTF.ILE"));
    }
}

TEST_F(CommitApp, WithoutTheWorkFolderKeyThePartIsTakenFromTheCurrentFolder) {
    // Without TMP the part was looked for under drive C's copy of
    // the current folder's path.
    win::WriteProfileString("Morvalen", "TMP", nullptr);
    fs::remove(root / "c" / "work" / "part.3d");
    const fs::path here = root / "here";
    fs::create_directories(here);
    std::ofstream(here / "part.3d") << Slurp(kBracket);
    const fs::path kept = fs::current_path();
    fs::current_path(here);
    CommitScript().file = std::string("C:\\PARTS\\HERE1.prt");
    const int message = frame->RunExport();
    fs::current_path(kept);
    EXPECT_EQ(message, 0);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
    EXPECT_TRUE(fs::exists(root / "c" / "parts" / "HERE1.prt"));
    EXPECT_EQ(HandOver(), "HERE1");
}

TEST_F(CommitApp, ATargetThatCannotBeOpenedIsSaidSo) {
    // A folder as the target said "Error saving" instead of
    // "Error opening VORDA CAD/CAM file !".
    fs::create_directories(root / "c" / "parts" / "DIR.prt");
    for (const std::string& part3d : {Slurp(kBracket), Header(1)}) {
        std::ofstream(root / "c" / "work" / "part.3d") << part3d;
        boxes.clear();
        CommitScript().file = std::string("C:\\PARTS\\DIR.prt");
        frame->RunExport();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Error!: Error opening VORDA CAD/CAM file !");
        EXPECT_TRUE(fs::is_directory(root / "c" / "parts" / "DIR.prt"));
        EXPECT_TRUE(fs::is_empty(root / "c" / "parts" / "DIR.prt"));
        EXPECT_FALSE(fs::exists(root / "c" / "mrv" / "parm" / "CURRENTF.ILE"));
    }
}

TEST_F(CommitApp, ThePatternAndThePromptStayInViewThroughThePause) {
    // The flat pattern was never visible during the pause (the
    // first repaint erased it), and the prompt line showed no text.
    const win::COLORREF blue = win::RGB(0, 0, 255), black = win::RGB(0, 0, 0);
    int stage = 0;
    long drawn = 0, afterRepaint = 0, promptText = 0;
    std::string promptShown;
    // The clock of the pause: 100 ms a look. Once the pattern is seen, the
    // view and the prompt line are uncovered (as by another window going
    // away); at the next look, after the pause has run the loop, both must
    // show their content again.
    plat::SetTickSource([&] {
        CommitView* v = frame->View();
        if (v && stage < 2) {
            if (stage == 0 && (drawn = PixelsOf(v->Handle(), blue)) > 0) {
                win::InvalidateRect(v->Handle(), nullptr, TRUE);
                win::InvalidateRect(v->PromptLine()->Handle(), nullptr, TRUE);
                stage = 1;
            } else if (stage == 1) {
                afterRepaint = PixelsOf(v->Handle(), blue);
                promptText = PixelsOf(v->PromptLine()->Handle(), black);
                promptShown = v->PromptLine()->ShownText();
                stage = 2;
            }
        }
        return ticks += 100;
    });
    CommitScript().file = "C:\\PARTS\\BRACKET1.prt";
    EXPECT_EQ(frame->RunExport(), 0);
    ASSERT_EQ(stage, 2);
    EXPECT_GT(drawn, 50);
    EXPECT_EQ(afterRepaint, drawn);
    EXPECT_FALSE(promptShown.empty());
    EXPECT_GT(promptText, 10) << promptShown;
}

int RunProgram(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(CommitApp, BothProgramsRunHeadlessOneAfterTheOther) {
    frame.reset();
    win::WriteProfileString("Morvalen", "QXZ_DEFAULT_SETUP_PATH", "C:\\MRV\\PARM\\");
    const fs::path script = root / "fetch.txt";
    std::ofstream(script) << "screenshot " << (root / "fetch.png").string() << "\nquit\n";
    const std::string env = "KORVEN_ROOT=" + root.string() + " QT_QPA_PLATFORM=offscreen ";
    ASSERT_EQ(RunProgram(env + PARTCOMMIT_PROGRAM + " 'C:\\MRV\\PARTS\\BRACKET2.prt'"), 0);
    EXPECT_EQ(HandOver(), "BRACKET2");
    ASSERT_EQ(RunProgram(env + PARTFETCH_PROGRAM + " --script " + script.string()), 0);
    const std::string views = Slurp(root / "c" / "work" / "VIEWLIFTER.IMP");
    ASSERT_FALSE(views.empty());
    // Fourteen segments: the six lines of the outline and the two bend
    // lines, the slot's two lines and two arcs, the halves of the circles.
    EXPECT_EQ(views.substr(0, views.find("\r\n")), "14 8 6");
    EXPECT_TRUE(fs::exists(root / "fetch.png"));
}

}  // namespace

namespace {

struct Started {
    int status = -1;
    double seconds = 0;
    std::string err;
};

// Runs a program with an end set far beyond the family's waits; what it
// said on stderr and how long it took.
Started RunTimed(const std::string& env, const std::string& command, const fs::path& errFile) {
    const auto began = std::chrono::steady_clock::now();
    Started s;
    s.status = RunProgram(env + "timeout 40 " + command + " 2> " + errFile.string());
    s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    s.err = Slurp(errFile);
    return s;
}

win::LRESULT StandInProc(win::HWND h, UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProc(h, m, w, l); }

}  // namespace

// A second PartCommit ended at once with exit 0, and a scripted
// PartCommit or PartFetch waited without bound while another member did not
// answer (its user being asked). This process plays the other program: its
// windows carry the family marks, and while a program runs it answers
// nothing, as a program whose user has a question in front of him.
TEST_F(CommitApp, AProgramThatMayNotStartSaysSoWithinTheFamilyWaits) {
    win::WNDCLASS wc;
    wc.lpszClassName = "FamilyStandIn";
    wc.lpfnWndProc = StandInProc;
    win::RegisterClass(&wc);
    const win::HWND viewer = win::CreateWindowEx(0, "FamilyStandIn", "stand-in", win::WS_OVERLAPPEDWINDOW, 20, 20,
                                                 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(viewer, nullptr);
    win::ShowWindow(viewer, win::SW_SHOW);
    const fs::path script = root / "fetch.txt";
    std::ofstream(script) << "quit\n";
    const std::string env = "KORVEN_ROOT=" + root.string() + " QT_QPA_PLATFORM=offscreen ";
    const std::string commit = std::string(PARTCOMMIT_PROGRAM) + " 'C:\\PARTS\\TWICE.prt'";
    const std::string fetch = std::string(PARTFETCH_PROGRAM) + " --script " + script.string();
    const struct {
        const char* name;
        bool copyRuns;  // this process holds PartCommit's lock and its marked frame
        int member;     // the member this process's stand-in window plays, 0: none
        std::string command;
        const char* program;
    } cases[] = {
        {"a second PartCommit", true, 0, commit, "PartCommit"},
        {"PartCommit while another member asks its user", false, 7, commit, "PartCommit"},
        {"scripted PartFetch while another member asks its user", false, 7, fetch, "PartFetch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<plat::NamedMutex> lock;
        if (c.copyRuns) {
            lock = std::make_unique<plat::NamedMutex>(AppFamilyName(kAppFamilyPartCommit));
            ASSERT_TRUE(lock->TryLock());
            ASSERT_TRUE(MarkAppFamilyFrame(frame->Handle(), kAppFamilyPartCommit));
        } else {
            UnmarkAppFamilyFrame(frame->Handle(), kAppFamilyPartCommit);
        }
        if (c.member) {
            ASSERT_TRUE(MarkAppFamilyFrame(viewer, c.member));
        }
        const Started s = RunTimed(env, c.command, root / "err.txt");
        if (c.member) UnmarkAppFamilyFrame(viewer, c.member);
        EXPECT_EQ(s.status, 1) << s.err;
        EXPECT_LT(s.seconds, 20);
        EXPECT_NE(s.err.find(std::string(c.program) + ": not started"), std::string::npos) << s.err;
        EXPECT_FALSE(fs::exists(root / "c" / "parts" / "TWICE.prt"));
        EXPECT_FALSE(fs::exists(root / "c" / "work" / "VIEWLIFTER.IMP"));
    }
    win::DestroyWindow(viewer);
}
