// PartFetch's window under scripted input: the start-up's choice of part,
// the menu and tool bar states, Toggle Line Type picks with a pixel check
// along the line, the zoom box, Pan, Print, the version box, load failures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "apps/partbridge/PartStore.h"
#include "apps/partfetch/ui/FetchFrame.h"
#include "apps/partfetch/ui/FetchIds.h"
#include "apps/partfetch/ui/FetchScript.h"
#include "lib/prtfile/CamPartFile.h"
#include "platform/core/Profile.h"
#include "platform/win/Afx.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/Print.h"
#include "platform/win/Window.h"
#include "platform/win/testing/AppLoop.h"

namespace partfetch_ui {
int FetchResourcesLinked();
}

using namespace partfetch_ui;
namespace fs = std::filesystem;

namespace {

// The message pump in Pump() and Menu() works on this object. Its m_pMainWnd is a bare pointer to
// the fixture's frame and has to be cleared before that frame is deleted.
win::CWinApp theApp("PartFetchTest");

// One message box as the hook in SetUp() caught it, for tests that compare the wording.
struct Box {
    std::string caption, text;
};

// Gives a test its own folder tree, with root/c standing for drive C, a profile pointing into it,
// and a small part file. Tests start the frame themselves, because several must first change the
// profile, the hand-over file or the part.
class FetchApp : public ::testing::Test {
protected:
    void SetUp() override {
        FetchResourcesLinked();
        // The process id keeps test processes that run at the same time out of each other's
        // folder; the removal below clears what an earlier run with the same id left.
        root = fs::temp_directory_path() / ("fetch-app-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "c" / "cfg");
        fs::create_directories(root / "c" / "mrv" / "parts");
        fs::create_directories(root / "c" / "tmp");
        ::setenv("KORVEN_ROOT", root.c_str(), 1);
        ::unsetenv("PARMDIR");
        win::WriteProfileString("Morvalen", "QXZ_DEFAULT_SETUP_PATH", "C:\\CFG\\");
        win::WriteProfileString("Morvalen", "MRVPATH", "C:\\MRV\\");
        win::WriteProfileString("Morvalen", "TMP", "C:\\TMP\\");
        partbridge::ForgetSetupFolder();
        // A fresh state drops the dialog count and file of the previous test. Being active with no
        // file set, it answers the open dialog with a cancel.
        FetchScript() = FetchScriptState{};
        FetchScript().active = true;
        // Boxes are recorded and answered with OK instead of waiting for a user. The hook captures
        // this fixture, so TearDown() has to remove it.
        win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string& caption, UINT) {
            boxes.push_back({caption, text});
            return static_cast<int>(win::IDOK);
        });
        // A 200 x 100 rectangle of four lines with a circle in it.
        prt::CamPartWriter w;
        w.SetExtents(200, 100);
        // A row holds a start point and the vector to the end: {200, 100, -200, 0} runs from the
        // top right corner to (0, 100). The order matters to the tests, which expect the bottom
        // line at position 1 and the top line at position 3.
        const float lines[4][4] = {{0, 0, 200, 0}, {200, 0, 0, 100}, {200, 100, -200, 0}, {0, 100, 0, -100}};
        for (const auto& l : lines) {
            const float v[4] = {l[2], l[3], 0, 0};
            w.Add(4, 0, l[0], l[1], v);
        }
        const float r[1] = {20};
        w.Add(1, 0, 100, 50, r);
        part = (root / "c" / "mrv" / "parts" / "PART1.prt").string();
        std::string error;
        ASSERT_TRUE(w.Save(part, &error)) << error;
    }
    void TearDown() override {
        // The application's bare pointer is cleared before the frame goes. The hooks and the print
        // target are process-wide and would otherwise carry over into the next test.
        theApp.m_pMainWnd = nullptr;
        frame.reset();
        win::SetMessageBoxHook(nullptr);
        win::SetModalHook(nullptr);
        win::SetPrintTarget(win::PrintTarget::Automatic);
        FetchScript() = FetchScriptState{};
        partbridge::ForgetSetupFolder();
        fs::remove_all(root);
    }
    // An empty path leaves the choice of part to the hand-over file or the dialog. A test that
    // starts more than once deletes the old frame first, because make_unique would build the new
    // one while the old still lives.
    void Start(const std::string& startPath = {}) {
        frame = std::make_unique<FetchFrame>(startPath);
        ASSERT_TRUE(frame->Ready());
        theApp.m_pMainWnd = frame.get();
        Pump();
    }
    static void Pump() { apploop::Pump(theApp); }
    void Menu(unsigned id) { apploop::Menu(theApp, frame->Handle(), id); }
    bool Enabled(unsigned id) {
        const UINT s = win::GetMenuState(win::GetMenu(frame->Handle()), id, win::MF_BYCOMMAND);
        // Either bit makes the entry count as disabled.
        return !(s & (win::MF_GRAYED | win::MF_DISABLED));
    }
    // The state of the menu bar's own entry, by its title ("&Zoom").
    bool BarEntryEnabled(const std::string& title) {
        // Looks the entry up by position and title, since a popup in the bar has no command id of
        // its own. The title is compared with its ampersand.
        win::HMENU m = win::GetMenu(frame->Handle());
        for (int i = 0; i < win::GetMenuItemCount(m); ++i) {
            char text[64] = {};
            win::GetMenuString(m, static_cast<UINT>(i), text, sizeof text, win::MF_BYPOSITION);
            if (title == text) {
                const UINT s = win::GetMenuState(m, static_cast<UINT>(i), win::MF_BYPOSITION);
                return !(s & (win::MF_GRAYED | win::MF_DISABLED));
            }
        }
        // Without this failure a mistyped title would return false and satisfy an EXPECT_FALSE.
        ADD_FAILURE() << "no menu " << title;
        return false;
    }
    FetchView& View() { return *frame->View(); }
    // Calls the view's handlers directly, with press and release at one point, and so bypasses the
    // window's message queue. ZoomInAndToggleFollowTheMouse covers the way through posted
    // messages.
    void Click(const IntPoint& p) {
        View().MouseButtonDown(MouseEvent(0, p));
        View().MouseButtonUp(MouseEvent(0, p));
        Pump();
    }
    // Dark pixels along the segment between two world points, of those looked at.
    std::pair<int, int> InkAlong(const Point2d& a, const Point2d& b) {
        win::HDC dc = win::GetDC(View().Handle());
        // View coordinates count up from the bottom and GetPixel counts down from the top, so y is
        // subtracted from the height: at height 400, y 30 is read in row 370.
        const int h = View().ClientArea().Top();
        int dark = 0, seen = 0;
        // Takes 91 samples from 5 to 95 percent of the segment. The ends are left out because the
        // lines meeting there would add ink of their own.
        for (int i = 5; i <= 95; ++i) {
            const Point2d p(a.x() + (b.x() - a.x()) * i / 100.0, a.y() + (b.y() - a.y()) * i / 100.0);
            const IntPoint px = View().WorldToPixel(p);
            const win::COLORREF c = win::GetPixel(dc, px.X(), h - px.Y());
            ++seen;
            // Dark means a channel sum below 300 of the possible 765, so pure blue, at 255, still
            // counts as ink.
            dark += win::GetRValue(c) + win::GetGValue(c) + win::GetBValue(c) < 300;
        }
        win::ReleaseDC(View().Handle(), dc);
        return {dark, seen};
    }
    // A missing file reads as an empty string, so a test that compares contents first asserts that
    // there are some.
    std::string ViewsFile() {
        std::ifstream f(root / "c" / "tmp" / "VIEWLIFTER.IMP", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    void HandOver(const std::string& name) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before Start() reads it. No line end is added to the name.
        std::ofstream(root / "c" / "cfg" / "CURRENTF.ILE", std::ios::binary) << name;
    }

    fs::path root;
    std::string part;
    std::unique_ptr<FetchFrame> frame;
    std::vector<Box> boxes;
};

TEST_F(FetchApp, WithoutAPartOnlyOpenIsEnabledAndTheDesignerMenuHasNoHelp) {
    // SysType is written before Start(), and a new frame is made for each value: the empty one
    // expects the standard menu with five entries, the other the designer menu with four.
    for (const char* sysType : {"", "designer 2"}) {
        SCOPED_TRACE(sysType);
        win::WriteProfileString("Morvalen", "SysType", sysType);
        FetchScript().dialogs = 0;
        Start();
        EXPECT_EQ(FetchScript().dialogs, 1) << "no hand-over: the dialog opens (cancelled here)";
        for (unsigned id : {kCmdPrint, kCmdZoomIn, kCmdZoomOut, kCmdZoomAll, kCmdToggle, kCmdPan})
            EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_TRUE(Enabled(kCmdOpen));
        // The bar's entries agree: Zoom, holding only part commands, is as
        // gray as Pan and Toggle Line Type.
        for (const char* title : {"&Zoom", "&Pan", "&Toggle Line Type"}) EXPECT_FALSE(BarEntryEnabled(title)) << title;
        EXPECT_TRUE(BarEntryEnabled("&File"));
        for (unsigned id : {kCmdToggle, kCmdZoomIn, kCmdZoomAll, kCmdPrint})
            EXPECT_FALSE(frame->ToolBar().IsButtonEnabled(id)) << id;
        EXPECT_TRUE(frame->ToolBar().IsButtonEnabled(kCmdOpen));
        const bool designer = *sysType != 0;
        EXPECT_EQ(frame->MenuId(), designer ? kMenuDesigner : kMenuStandard);
        EXPECT_EQ(win::GetMenuItemCount(win::GetMenu(frame->Handle())), designer ? 4 : 5);
        // Ctrl+V shows the release text in both menus.
        boxes.clear();
        // Simulated keys need a focused window. Control stays down across the V and is released
        // before the queue is pumped.
        win::SetFocus(frame->Handle());
        win::SimulateKey(win::VK_CONTROL, true);
        win::SimulateKeyPress('V');
        win::SimulateKey(win::VK_CONTROL, false);
        Pump();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "");
        EXPECT_EQ(boxes[0].text, " Release 4.2,Internal  Version 002.002");
        theApp.m_pMainWnd = nullptr;
        frame.reset();
    }
}

TEST_F(FetchApp, TheHandOverChoosesTheFirstPart) {
    // The copy's name has nine characters, one more than an 8.3 name holds, and must load just as
    // PART1 does.
    std::ofstream(root / "c" / "mrv" / "parts" / "LONGNAME9.prt", std::ios::binary)
        << std::ifstream(part, std::ios::binary).rdbuf();
    const struct {
        const char* name;
        bool loads;
    } cases[] = {{"PART1", true}, {"LONGNAME9", true}, {"NOSUCHONE", false}, {"..\\PART1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandOver(c.name);
        // The count starts from zero for each name: a part that loads needs no dialog, and one
        // that does not load leads to exactly one.
        FetchScript().dialogs = 0;
        Start();
        EXPECT_EQ(View().HasSegments(), c.loads);
        EXPECT_EQ(BarEntryEnabled("&Zoom"), c.loads);
        EXPECT_EQ(FetchScript().dialogs, c.loads ? 0 : 1);
        // The title drops the part's name at the end of the start-up.
        EXPECT_EQ(win::GetWindowTextString(frame->Handle()), "Load From VORDA CAD/CAM - ");
        if (c.loads) { EXPECT_NE(ViewsFile().find("\r\n"), std::string::npos); }
        theApp.m_pMainWnd = nullptr;
        frame.reset();
        // Removed so that the check for line ends in the next case cannot be met by this case's
        // file.
        fs::remove(root / "c" / "tmp" / "VIEWLIFTER.IMP");
    }
}

TEST_F(FetchApp, ToggleLineTypeRedrawsThePickedLine) {
    Start(part);
    ASSERT_TRUE(View().HasSegments());
    // Kept for the last check, which compares it with the file after three toggles.
    const std::string views = ViewsFile();
    ASSERT_FALSE(views.empty());
    const Point2d a(0, 0), b(200, 0);  // the bottom line, ring position 1
    auto [dark, seen] = InkAlong(a, b);
    EXPECT_EQ(dark, seen) << "solid after the load";

    Menu(kCmdToggle);
    EXPECT_EQ(View().Prompt()->Message(), kStrToggle);
    // Two units above the bottom line, whereas the circle begins 28 units higher at y 30, so the
    // bottom line is clearly the nearest.
    const IntPoint near = View().WorldToPixel(Point2d(100, 2));
    Click(near);
    EXPECT_EQ(View().Picker()->LastPicked(), 1);
    EXPECT_EQ(View().Reader().LineType(1), 1);
    std::tie(dark, seen) = InkAlong(a, b);
    EXPECT_GT(dark, 0);
    // With 91 samples the limit is 273 / 4, cut to 68, so at most 67 may be dark. The check above
    // it rules out a line that has vanished altogether.
    EXPECT_LT(dark, seen * 3 / 4) << "dotted";
    Click(near);
    EXPECT_EQ(View().Reader().LineType(1), 0);
    std::tie(dark, seen) = InkAlong(a, b);
    EXPECT_EQ(dark, seen) << "solid again";
    // Far from everything the nearest segment still toggles: the top line.
    Click(View().WorldToPixel(Point2d(100, 160)));
    // The click was 60 units from the top line and 90 from the circle, whose centre is 110 away
    // with a radius of 20.
    EXPECT_EQ(View().Picker()->LastPicked(), 3);
    EXPECT_EQ(View().Reader().LineType(3), 1);
    EXPECT_EQ(ViewsFile(), views) << "the views file is written at load time only";
}

TEST_F(FetchApp, ZoomInAndToggleFollowTheMouse) {
    // Zoom In and Toggle Line Type picks did nothing with the mouse.
    Start(part);
    ASSERT_TRUE(View().HasSegments());
    const int h = View().ClientArea().Top();
    // Window messages count y from the top, so the view's y is turned round here. The release
    // carries no MK_LBUTTON because the button is no longer down by then.
    auto post = [&](unsigned message, const IntPoint& p) {
        win::PostMessage(View().Handle(), message, message == win::WM_LBUTTONUP ? 0 : win::MK_LBUTTON,
                         win::MAKELPARAM(p.X(), h - p.Y()));
    };
    Menu(kCmdToggle);
    const IntPoint near = View().WorldToPixel(Point2d(100, 2));
    post(win::WM_LBUTTONDOWN, near);
    post(win::WM_LBUTTONUP, near);
    Pump();
    EXPECT_EQ(View().Picker()->LastPicked(), 1);
    EXPECT_EQ(View().Reader().LineType(1), 1);
    Menu(kCmdZoomIn);
    // Read before the drag, as the width to compare with.
    const Rect2d before = View().GetWorldWindow();
    const IntPoint p = View().WorldToPixel(Point2d(20, 10)), q = View().WorldToPixel(Point2d(120, 60));
    post(win::WM_LBUTTONDOWN, p);
    post(win::WM_MOUSEMOVE, q);
    post(win::WM_LBUTTONUP, q);
    Pump();
    // The box spans 100 of the plate's 200 units; the limit of 0.7 demands a real zoom without
    // fixing the exact width that the view's proportions give.
    EXPECT_LT(View().GetWorldWindow().Width(), before.Width() * 0.7);
}

TEST_F(FetchApp, AfterAZoomBoxAClickChangesNothing) {
    Start(part);
    Menu(kCmdZoomIn);
    EXPECT_EQ(View().Prompt()->Message(), kStrZoomInBox);
    const Rect2d before = View().GetWorldWindow();
    const IntPoint p = View().WorldToPixel(Point2d(20, 10)), q = View().WorldToPixel(Point2d(120, 60));
    View().MouseButtonDown(MouseEvent(0, p));
    View().MouseMove(MouseEvent(0, q));
    View().MouseButtonUp(MouseEvent(0, q));
    Pump();
    const Rect2d after = View().GetWorldWindow();
    EXPECT_LT(after.Width(), before.Width() * 0.7);
    // The changed prompt shows that the zoom box is over after one drag. The click that follows
    // lies one unit from the bottom line, where Toggle Line Type would have picked it.
    EXPECT_EQ(View().Prompt()->Message(), kStrDefineFlange);
    Click(View().WorldToPixel(Point2d(50, 1)));
    EXPECT_EQ(View().Reader().LineType(1), 0);
    EXPECT_EQ(View().Picker()->LastPicked(), 0);
    // A slip of a few pixels is no box.
    Menu(kCmdZoomIn);
    View().MouseButtonDown(MouseEvent(0, IntPoint(100, 100)));
    View().MouseButtonUp(MouseEvent(0, IntPoint(105, 103)));
    // Compared with the width after the first zoom: a drag of 5 by 3 pixels must not zoom further.
    EXPECT_DOUBLE_EQ(View().GetWorldWindow().Width(), after.Width());
}

TEST_F(FetchApp, PanMovesThePictureWithTheMouse) {
    Start(part);
    Menu(kCmdPan);
    EXPECT_EQ(View().Prompt()->Message(), kStrPan);
    const Point2d corner(0, 0);
    const IntPoint before = View().WorldToPixel(corner);
    View().MouseButtonDown(MouseEvent(0, IntPoint(100, 100)));
    // The move stops at 130 and the release comes at 150. The picture must end up 50 pixels to the
    // right, so the last stretch counts and the first 30 are not added twice.
    View().MouseMove(MouseEvent(0, IntPoint(130, 100)));
    View().MouseButtonUp(MouseEvent(0, IntPoint(150, 100)));
    Pump();
    const IntPoint after = View().WorldToPixel(corner);
    EXPECT_NEAR(after.X() - before.X(), 50, 1);
    EXPECT_NEAR(after.Y() - before.Y(), 0, 1);
    // Unlike the zoom box, Pan stays active after a drag, so the click below is still handled as a
    // pan, one of zero length.
    EXPECT_EQ(View().Prompt()->Message(), kStrPan);
    const Rect2d w = View().GetWorldWindow();
    Click(IntPoint(80, 80));
    EXPECT_DOUBLE_EQ(View().GetWorldWindow().X1(), w.X1()) << "a click without movement";
}

TEST_F(FetchApp, SmallHolesAreDrawnRound) {
    // Small holes were hexagons: five-pixel chords at a scale rounded down
    // to whole pixels per unit. A wide plate with holes of a few pixels: the
    // largest distance from a point of a hole to the nearest ink stays
    // within what the pixel grid alone leaves (about a pixel).
    prt::CamPartWriter w;
    w.SetExtents(400, 240);
    const float lines[4][4] = {{0, 0, 400, 0}, {400, 0, 0, 240}, {400, 240, -400, 0}, {0, 240, 0, -240}};
    for (const auto& l : lines) {
        const float v[4] = {l[2], l[3], 0, 0};
        w.Add(4, 0, l[0], l[1], v);
    }
    // Radii in world units; the centres stand 50 apart at x 40, 90, 140 and 190, so that
    // neighbouring holes do not touch.
    const float radii[] = {3, 4, 6, 9};
    for (int i = 0; i < 4; ++i)
        w.Add(1, 0, 40.0f + 50.0f * static_cast<float>(i), 60, std::span<const float>(&radii[i], 1));
    const std::string holes = (root / "c" / "mrv" / "parts" / "HOLES.prt").string();
    std::string error;
    ASSERT_TRUE(w.Save(holes, &error)) << error;
    Start(holes);
    ASSERT_TRUE(View().HasSegments());
    Pump();
    const double perPixel = View().PixelToWorldLength(1);
    const Rect2d world = View().GetWorldWindow();
    const int h = View().ClientArea().Top();
    win::HDC dc = win::GetDC(View().Handle());
    for (int i = 0; i < 4; ++i) {
        // Works out the centre in fractions of a pixel instead of calling WorldToPixel, whose
        // whole pixels would add a rounding error to the measurement. At 0.5 units per pixel and a
        // window starting at 0, the second hole lies at 90 / 0.5 = 180 with a radius of 8.
        const double px = (40.0 + 50.0 * i - world.X1()) / perPixel, py = (60.0 - world.Y1()) / perPixel;
        const double R = radii[i] / perPixel;
        double worst = 0;
        // Samples the ideal circle every 3 degrees and looks for the closest ink to each sample.
        for (int k = 0; k < 120; ++k) {
            const double a = 2 * M_PI * k / 120, x = px + R * std::cos(a), y = py + R * std::sin(a);
            // The start value doubles as the result when the 9 by 9 search square holds no ink: 5
            // is above the limit of 1.5, so a gap in the outline fails the test.
            double nearest = 5;
            for (int u = static_cast<int>(x) - 4; u <= static_cast<int>(x) + 4; ++u)
                for (int v = static_cast<int>(y) - 4; v <= static_cast<int>(y) + 4; ++v) {
                    const win::COLORREF c = win::GetPixel(dc, u, h - v);
                    if (win::GetRValue(c) + win::GetGValue(c) + win::GetBValue(c) < 300)
                        nearest = std::min(nearest, std::hypot(u - x, v - y));
                }
            worst = std::max(worst, nearest);
        }
        EXPECT_LE(worst, 1.5) << "hole of " << R << " pixels";
    }
    win::ReleaseDC(View().Handle(), dc);
}

TEST_F(FetchApp, PrintPutsThePartOnAPage) {
    Start(part);
    win::SetPrintTarget(win::PrintTarget::Images);
    // Return answers the print dialog that comes up inside Menu(), which would otherwise wait for
    // a user. The hook has to be in place before the command is sent.
    win::SetModalHook([](win::HWND) { win::SimulateKeyPress(win::VK_RETURN); });
    Menu(kCmdPrint);
    const auto pages = win::LastPrintedPages();
    ASSERT_EQ(pages.size(), 1u);
    int dark = 0;
    // The same limit of 300 as in InkAlong. The three channels are summed, so their order in the
    // pixel does not matter.
    for (std::uint32_t c : pages[0].pixels) dark += (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 300;
    EXPECT_GT(dark, 200);
}

TEST_F(FetchApp, APartThatCannotBeReadLeavesTheWindowEmpty) {
    // Starts with a part that loads, so that the empty view below is the effect of the failed open
    // and not the state the window began with.
    Start(part);
    ASSERT_TRUE(View().HasSegments());
    // The load has just written this file; with it gone, its absence after each case shows that a
    // failed open writes none.
    fs::remove(root / "c" / "tmp" / "VIEWLIFTER.IMP");
    const fs::path damaged = root / "damaged.prt", newer = root / "v5.prt";
    std::string bytes;
    {
        std::ifstream f(part, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), {});
    }
    // Cut off after 100 bytes, the file must be refused as unreadable.
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, 100);
    // Changing the first byte alone must lead to the version message rather than the general one,
    // although the rest of the file is intact.
    bytes[0] = 5;
    std::ofstream(newer, std::ios::binary) << bytes;
    const struct {
        fs::path file;
        const char* text;
    } cases[] = {{damaged, "Cannot open VORDA CAD/CAM file !"},
                 {newer, "Different current VORDA CAD/CAM file version."},
                 {root / "missing.prt", "Cannot open VORDA CAD/CAM file !"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        boxes.clear();
        FetchScript().file = c.file.string();
        Menu(kCmdOpen);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Error!");
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_FALSE(View().HasSegments());
        EXPECT_FALSE(Enabled(kCmdZoomAll));
        EXPECT_FALSE(fs::exists(root / "c" / "tmp" / "VIEWLIFTER.IMP"));
    }
    // A cancelled dialog changes nothing and says nothing.
    boxes.clear();
    // An unset file stands for Cancel.
    FetchScript().file.reset();
    Menu(kCmdOpen);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FetchApp, APartNamedOnTheCommandLineThatCannotBeReadIsSaid) {
    // A missing, random or empty part on the command line gave an
    // empty window and no message.
    const fs::path random = root / "random.prt", empty = root / "empty.prt";
    std::ofstream(random, std::ios::binary) << "Lorem ipsum dolor sit amet, consectetur adipiscing elit.";
    std::ofstream(empty, std::ios::binary) << "";
    // The three paths cover a file that is absent, one with text in it and one of zero length. The
    // same message is expected for them, shown once.
    for (const fs::path& p : {root / "missing.prt", random, empty}) {
        SCOPED_TRACE(p.string());
        boxes.clear();
        Start(p.string());
        EXPECT_FALSE(View().HasSegments());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Error!");
        EXPECT_EQ(boxes[0].text, "Cannot open VORDA CAD/CAM file !");
        theApp.m_pMainWnd = nullptr;
        frame.reset();
    }
    // A part handed over by name that is not in the store stays silent.
    HandOver("NOPART");
    // Start() gets no path this time, so the name in the hand-over file is tried. The box list is
    // emptied first, or the message of the last path would still be in it.
    boxes.clear();
    Start();
    EXPECT_FALSE(View().HasSegments());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FetchApp, AViewsFileThatCannotBeWrittenIsSaid) {
    // SetUp() makes no such folder, so the views file cannot be opened while the part itself still
    // can.
    win::WriteProfileString("Morvalen", "TMP", "C:\\NOWHERE\\");
    Start();
    // Start() ran with a cancelled dialog; clearing here makes the count below cover the open
    // command alone.
    boxes.clear();
    FetchScript().file = part;
    Menu(kCmdOpen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error opening file VIEWLIFTER.IMP.");
    // The part itself is loaded.
    EXPECT_TRUE(View().HasSegments());
    // The failed write must not undo the load: the part's commands are enabled and the title
    // carries its name without the extension.
    EXPECT_TRUE(Enabled(kCmdZoomAll));
    EXPECT_EQ(win::GetWindowTextString(frame->Handle()), "Load From VORDA CAD/CAM - PART1");
}

}  // namespace
