// PartCommit on a desktop as a user has it (Xvfb with openbox), driven by
// real X input only. One start is one export: the save dialog comes up, and
// each start answers it one way. Save (a click or Return after a name) draws
// the flat pattern on the screen, writes the part and ends the program with
// 0; Cancel and Esc end it with 0 and write nothing; the box for a name that
// is taken, answered No, leaves the dialog and the file as they were, and
// the files-of-type list closed with Esc leaves the dialog; Tab round the
// dialog then Esc writes nothing, and the question answered after a click
// on the dialog stays in front of it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apps/partcommit/tests/CommitTestSupport.h"
#include "platform/win/testing/Desktop.h"
#include "platform/win/testing/DialogChecks.h"

namespace fs = std::filesystem;

namespace {

xtest::Desktop g_desktop;

std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class PartCommitDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_desktop.Ready()) << g_desktop.Error();
        root_ = partcommit_test::MakeScratchRoot("partcommit-desktop-" + std::to_string(::getpid()));
        // The save dialog starts in the part store.
        win::WriteProfileString("Morvalen", "QXZ_DEFAULT_PART_PATH", "C:\\PARTS");
        fs::create_directories(root_ / "xdg");
        fs::permissions(root_ / "xdg", fs::perms::owner_all);
        std::ofstream(root_ / "c" / "work" / "part.3d") << Slurp(std::string(PARTCOMMIT_SAMPLES) + "/bracket.3d");
    }
    void TearDown() override {
        program_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // A start of the program: its save dialog once it shows its buttons and
    // holds still (the name field has the focus by then).
    std::optional<xtest::TopWindow> Start(int run) {
        g_desktop.MoveMouse(2, g_desktop.Grab().height - 2);
        program_ = std::make_unique<xtest::Program>(
            g_desktop, PARTCOMMIT_PROGRAM, std::vector<std::string>{},
            std::map<std::string, std::string>{{"KORVEN_ROOT", root_.string()}, {"XDG_RUNTIME_DIR", (root_ / "xdg").string()}},
            (root_ / ("program" + std::to_string(run) + ".log")).string());
        auto dlg = g_desktop.WaitWindow("Save As", xtest::Desktop::kFirstWindowMs, program_->Pid());
        if (!dlg) return dlg;
        buttons_ = xtest::WaitButtons(g_desktop, *dlg, 5000);
        Still(*dlg);
        return dlg;
    }
    // The window's pixels the same in two grabs in a row (up to 3 s).
    void Still(const xtest::TopWindow& w) {
        std::vector<std::uint32_t> last;
        xtest::WaitFor(
            [&] {
                const xtest::ScreenImage shot = g_desktop.Grab();
                std::vector<std::uint32_t> now;
                for (int y = std::max(0, w.y); y < w.y + w.height && y < shot.height; ++y)
                    for (int x = std::max(0, w.x); x < w.x + w.width && x < shot.width; ++x)
                        now.push_back(shot.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) +
                                                  static_cast<std::size_t>(x)]);
                const bool still = !now.empty() && now == last;
                last = std::move(now);
                return still;
            },
            3000);
    }
    bool Shown(unsigned id) const {
        for (const xtest::TopWindow& w : g_desktop.Windows())
            if (w.id == id && w.mapped) return true;
        return false;
    }
    // The share of the export window's client area (below its menu bar,
    // above its prompt line) that is drawn, at its most while the program
    // runs: the pattern stays in view for a moment after the export.
    double MostDrawn() {
        double most = 0;
        xtest::WaitFor(
            [&] {
                if (const auto w = g_desktop.Find("Export To VORDA", program_->Pid()))
                    most = std::max(most, xtest::DrawnShare(g_desktop.Grab(), xtest::Rect{w->x + 4, w->y + 30, w->x + w->width - 4,
                                                                                          w->y + w->height - 40}));
                return most > 0.002 || !program_->Running();
            },
            15000);
        return most;
    }
    // The Save and Cancel buttons: the dialog's right column.
    xtest::Rect Save() const { return buttons_.front(); }
    xtest::Rect Cancel() const {
        xtest::Rect c = buttons_.front();
        for (const xtest::Rect& b : buttons_)
            if (b.left >= c.left - 4 && b.top > c.top) c = b;
        return c;
    }

    fs::path root_;
    std::unique_ptr<xtest::Program> program_;
    std::vector<xtest::Rect> buttons_;
};

TEST_F(PartCommitDesktop, TheSaveDialogAnsweredEachWayOneStartEach) {
    std::vector<std::string> faults;
    struct Answer {
        const char* how;
        const char* name;  // typed into the name field first, when set
        bool click;        // a click on Save or Cancel, else a key
        bool save;
    };
    const Answer answers[] = {
        {"a click on Save", "BRACKET1", true, true},
        {"a click on Cancel", nullptr, true, false},
        {"Esc", nullptr, false, false},
        {"Return", "BRACKET2", false, true},
    };
    int run = 0;
    for (const Answer& a : answers) {
        const std::string what = std::string("the save dialog answered with ") + a.how + ": ";
        const auto dlg = Start(++run);
        if (!dlg) {
            faults.push_back(what + "no save dialog came up; log:\n" + (program_ ? program_->Log() : ""));
            continue;
        }
        if (buttons_.size() < 2) {
            xtest::SavePng(g_desktop.Grab(), "partcommit-buttons.png");
            faults.push_back(what + "no Save and Cancel buttons found");
            continue;
        }
        if (a.name) {
            g_desktop.Key("ctrl+a");
            g_desktop.Type(a.name);
        }
        if (a.click) {
            const xtest::Rect b = a.save ? Save() : Cancel();
            g_desktop.Click(b.CenterX(), b.CenterY());
        } else {
            g_desktop.Key(a.save ? "Return" : "Escape");
        }
        if (!xtest::WaitFor([&] { return !Shown(dlg->id); }, 5000)) faults.push_back(what + "the dialog stayed");
        if (a.save) {
            const double drawn = MostDrawn();
            if (drawn <= 0.002) faults.push_back(what + "no pattern on the screen (" + std::to_string(drawn) + ")");
        }
        const int rc = program_->Wait(20000);
        if (rc != 0) faults.push_back(what + "the program did not end with 0: " + std::to_string(rc) + "\n" + program_->Log());
        const fs::path out = root_ / "c" / "parts" / (std::string(a.name ? a.name : "") + ".prt");
        if (a.save && (!fs::exists(out) || fs::file_size(out) == 0)) faults.push_back(what + "no part written at " + out.string());
    }
    int parts = 0;
    for (const auto& e : fs::directory_iterator(root_ / "c" / "parts")) parts += e.path().extension() == ".prt";
    EXPECT_EQ(parts, 2) << "Cancel or Esc wrote a part";
    for (const std::string& f : faults) ADD_FAILURE() << f;
}

TEST_F(PartCommitDesktop, ATakenNameIsAskedAboutAndItsListClosesWithEsc) {
    std::vector<std::string> faults;
    // A part of that name is there already.
    std::ofstream(root_ / "c" / "parts" / "TAKEN.prt") << "kept";
    auto dlg = Start(1);
    ASSERT_TRUE(dlg) << "no save dialog came up; log:\n" << program_->Log();
    ASSERT_GE(buttons_.size(), 2u) << "no Save and Cancel buttons found";

    // The taken name: the dialog asks before replacing; No keeps the file
    // and the dialog, with the name field's focus.
    const std::vector<xtest::TopWindow> before = g_desktop.Windows();
    g_desktop.Key("ctrl+a");
    g_desktop.Type("TAKEN");
    g_desktop.Key("Return");
    auto box = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
    if (!box) {
        faults.push_back("a taken name was not asked about");
    } else {
        // A click that reached the box before the manager had placed it is
        // tried again; a box that ignores its No stays through all tries.
        bool gone = false;
        for (int tries = 0; tries < 3 && !gone; ++tries) {
            const std::vector<xtest::Rect> yesNo = xtest::WaitButtons(g_desktop, *box);
            if (yesNo.size() != 2) {
                faults.push_back("the replace question shows " + std::to_string(yesNo.size()) + " buttons, not Yes and No");
                g_desktop.Key("alt+F4");
                break;
            }
            g_desktop.Click(yesNo[1].CenterX(), yesNo[1].CenterY());
            gone = xtest::WaitFor([&] { return !Shown(box->id); }, 2000);
        }
        if (!gone && !xtest::WaitFor([&] { return !Shown(box->id); }, 3000)) faults.push_back("No left the question up");
        if (!Shown(dlg->id)) faults.push_back("No to the question closed the save dialog");
    }
    // The files-of-type list left of Cancel: open, then Esc closes it only.
    const std::size_t popupsBefore = g_desktop.Popups().size();
    g_desktop.Click(Cancel().left - 22, Cancel().CenterY());
    if (!xtest::WaitFor([&] { return g_desktop.Popups().size() > popupsBefore; }, 3000)) {
        faults.push_back("a click on the files-of-type list opened nothing");
    } else {
        g_desktop.Key("Escape");
        if (!xtest::WaitFor([&] { return g_desktop.Popups().size() <= popupsBefore; }, 3000))
            faults.push_back("Esc left the drop-down list open");
        // The dialog must outlast the key that closed its list.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!Shown(dlg->id)) faults.push_back("Esc on the open drop-down list closed the whole dialog");
    }

    if (!Shown(dlg->id) || !program_->Running()) {
        for (const std::string& f : faults) ADD_FAILURE() << f;
        FAIL() << "the save dialog is gone; log:\n" << program_->Log();
    }
    // Esc then ends the dialog, and the program with it.
    EXPECT_EQ(Slurp(root_ / "c" / "parts" / "TAKEN.prt"), "kept");
    if (Shown(dlg->id)) {
        g_desktop.Key("Escape");
        if (!xtest::WaitFor([&] { return !Shown(dlg->id); }, 5000)) faults.push_back("Esc left the save dialog up");
    }
    EXPECT_EQ(program_->Wait(20000), 0) << program_->Log();
    EXPECT_EQ(Slurp(root_ / "c" / "parts" / "TAKEN.prt"), "kept");
    for (const std::string& f : faults) ADD_FAILURE() << f;
    if (!faults.empty()) xtest::SavePng(g_desktop.Grab(), "partcommit-desktop.png");
}

// The save dialog is the one dialog the program shows: Tab round all its
// controls, then Esc, ends it as Cancel does, with nothing written; the
// name field still holds the name it proposed.
TEST_F(PartCommitDesktop, TheSaveDialogTabbedRoundThenEscClosesItAndWritesNothing) {
    std::vector<std::string> faults;
    auto dlg = Start(1);
    ASSERT_TRUE(dlg) << "no save dialog came up; log:\n" << program_->Log();
    ASSERT_GE(buttons_.size(), 2u) << "no Save and Cancel buttons found";
    // What the start wrote (the profile's first defaults) is not the dialog's.
    const auto before = xtest::FilesUnder(root_.string());
    // The name field (the focus at the start) left of the Save button, on
    // its row: its white face found along its top inside, where no text is;
    // its text, the pixels inside that are not white.
    const xtest::ScreenImage atStart = g_desktop.Grab();
    const auto px = [](const xtest::ScreenImage& shot, int x, int y) {
        return shot.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) + static_cast<std::size_t>(x)] &
               0xFFFFFFu;
    };
    const int faceRow = Save().top + 3, right = Save().left - 14;
    int left = right;
    while (left > dlg->x && px(atStart, left - 1, faceRow) == 0xFFFFFFu) --left;
    ASSERT_LT(left, right - 40) << "no name field found left of Save";
    // The middle rows of the text, clear of the field's frame.
    const xtest::Rect field{left + 1, Save().CenterY() - 4, right, Save().CenterY() + 5};
    const auto textPixels = [&] { return xtest::CountDiffering(g_desktop.Grab(), field, 0xFFFFFFu); };
    const int first = textPixels();
    if (std::getenv("DESKTOP_SHOTS")) xtest::SavePng(g_desktop.Grab(), "partcommit-tab-start.png");
    std::string keys;
    for (int i = 0; i < 24; ++i) keys += i ? " Tab" : "Tab";
    g_desktop.Key(keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!Shown(dlg->id)) faults.push_back("Tab closed the save dialog");
    const int tabbed = textPixels();
    if (first < 10) faults.push_back("the name field shows no proposed name (" + std::to_string(first) + " pixels)");
    if (tabbed * 2 < first) faults.push_back("the name row lost its text after the Tabs (" + std::to_string(first) + " -> " +
                                             std::to_string(tabbed) + " pixels)");
    g_desktop.Key("Escape");
    if (!xtest::WaitFor([&] { return !Shown(dlg->id); }, 5000)) {
        xtest::SavePng(g_desktop.Grab(), "partcommit-tab-trap.png");
        faults.push_back("Esc after the Tabs left the save dialog up (partcommit-tab-trap.png)");
        g_desktop.Key("alt+F4");
    }
    EXPECT_EQ(program_->Wait(20000), 0) << program_->Log();
    for (const auto& [path, stamp] : xtest::FilesUnder(root_.string())) {
        const auto was = before.find(path);
        if (path.find("/xdg/") != std::string::npos || path.ends_with(".log")) continue;
        if (was == before.end() || was->second != stamp) faults.push_back(path + " was written");
    }
    for (const std::string& f : faults) ADD_FAILURE() << f;
}

// The question for a taken name, after a click on the save dialog beside
// it: it stays in front, its No keeps the file, and the dialog stays.
TEST_F(PartCommitDesktop, TheTakenNameQuestionIsAnsweredAfterAClickOnTheDialog) {
    std::vector<std::string> faults;
    std::ofstream(root_ / "c" / "parts" / "TAKEN.prt") << "kept";
    auto dlg = Start(1);
    ASSERT_TRUE(dlg) << "no save dialog came up; log:\n" << program_->Log();
    const std::vector<xtest::TopWindow> before = g_desktop.Windows();
    g_desktop.Key("ctrl+a");
    g_desktop.Type("TAKEN");
    g_desktop.Key("Return");
    auto box = xtest::WaitNewWindow(g_desktop, program_->Pid(), before, 5000);
    ASSERT_TRUE(box) << "a taken name was not asked about";
    xtest::AnswerBoxAfterClickingItsOwner(g_desktop, *program_, "the taken-name question", *dlg, *box, before, faults, 1);
    if (!Shown(dlg->id)) faults.push_back("No to the question closed the save dialog");
    EXPECT_EQ(Slurp(root_ / "c" / "parts" / "TAKEN.prt"), "kept");
    if (Shown(dlg->id)) {
        g_desktop.Key("Escape");
        if (!xtest::WaitFor([&] { return !Shown(dlg->id); }, 5000)) faults.push_back("Esc left the save dialog up");
    }
    EXPECT_EQ(program_->Wait(20000), 0) << program_->Log();
    EXPECT_EQ(Slurp(root_ / "c" / "parts" / "TAKEN.prt"), "kept");
    for (const std::string& f : faults) ADD_FAILURE() << f;
    if (!faults.empty()) xtest::SavePng(g_desktop.Grab(), "partcommit-question.png");
}

TEST_F(PartCommitDesktop, ATargetThatCannotBeOpenedLeavesTheCaptionAndTheFrameAndItsDrawingAreOnTheScreen) {
    std::vector<std::string> faults;
    auto dlg = Start(1);
    ASSERT_TRUE(dlg) << "no save dialog came up; log:\n" << program_->Log();
    // The frame's title bar is on the screen.
    if (const auto w = g_desktop.Find("Export To VORDA", program_->Pid())) {
        if (w->y - w->frameTop < 0)
            faults.push_back("the frame's title bar is above the screen (client at y " + std::to_string(w->y) + ", frame top " +
                             std::to_string(w->frameTop) + ")");
        // The drawing starts right below the menu bar: no empty grey title
        // bar of the view tops it (the rows left of the centred dialog).
        const xtest::ScreenImage shot = g_desktop.Grab();
        const xtest::Rect top{w->x + 8, w->y + 24, w->x + 200, w->y + 48};
        const double grey = xtest::Share(shot, top, 0x808080);
        if (grey > 0.2) {
            faults.push_back("a grey band tops the drawing (" + std::to_string(grey) + " of the rows below the menu bar)");
            xtest::SavePng(shot, "partcommit-grey-band.png");
        }
    } else {
        faults.push_back("no export window");
    }
    const std::vector<xtest::TopWindow> before = g_desktop.Windows();
    g_desktop.Key("ctrl+a");
    g_desktop.Type("/proc/NOTHERE");
    g_desktop.Key("Return");
    std::optional<xtest::TopWindow> box;
    xtest::WaitFor(
        [&] {
            box = g_desktop.Find("Error", program_->Pid());
            return box.has_value();
        },
        10000);
    if (!box) {
        faults.push_back("no error box for a target that cannot be opened");
    } else {
        const auto w = g_desktop.Find("Export To VORDA", program_->Pid());
        if (w && w->title.find("NOTHERE") != std::string::npos)
            faults.push_back("the caption names a target that could not be opened: \"" + w->title + "\"");
        xtest::WaitButtons(g_desktop, *box);
        g_desktop.Key("Return");
    }
    // A failed export ends the program too, with 1.
    EXPECT_EQ(program_->Wait(20000), 1) << program_->Log();
    for (const std::string& f : faults) ADD_FAILURE() << f;
    if (!faults.empty()) xtest::SavePng(g_desktop.Grab(), "partcommit-open-failed.png");
}

}  // namespace
