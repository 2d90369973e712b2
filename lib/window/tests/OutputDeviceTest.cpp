// Output devices on a window's framebuffer: styled pens, markers, lines,
// arcs and ellipses on the screen device, the inverting mode and the pen
// hand-back; overlay figures recorded pixel by pixel and erased again.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "lib/window/ChildAppWindow.h"
#include "lib/window/OverlayDevice.h"
#include "lib/window/Palette.h"
#include "lib/window/Pen.h"
#include "lib/window/ScreenDevice.h"
#include "lib/window/detail/CurvePlan.h"
#include "lib/window/tests/WindowTestSupport.h"

using window_test::kWhite;

namespace {

// Colours are packed as 0x00BBGGRR, with red in the low byte, so a pen made from Color(255, 0, 0)
// must read back from the framebuffer as 0x0000FF.
constexpr std::uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;
constexpr int kWidth = 240, kHeight = 200;

// A work window as the shell makes one: it tells its device the armed command.
class CommandWindow : public ChildAppWindow, public CommandSource {
public:
    CommandWindow() : ChildAppWindow(nullptr, 0, 2) {}
    std::uint32_t CurrentCommand() const override { return command; }
    std::uint32_t command = 1312;
};

// Gives each test a new 240 by 200 white window and a palette with three known colours. The
// devices are locals of the test bodies, so they are gone, and have handed back the window's pen,
// before the window itself is destroyed.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<CommandWindow>();
        window_test::SetClientSize(window.get(), kWidth, kHeight);
        // The first number is the top and the last the right edge. Library y counts up, so the top
        // equals the client height, 200, and the bottom is 0. The conversions in the helpers below
        // rest on this size.
        ASSERT_EQ(window->ClientArea(), IntRect(kHeight, 0, 0, kWidth));
        window_test::Fill(window->Handle(), kWhite);
        // Black goes into all 46 elements first, so that a drawing code which looks up an element
        // other than 3, 6 or 9 shows up as black and cannot pass for one of the expected colours.
        for (std::size_t e = 0; e < 46; ++e) palette.SetColor(e, 0x000000);
        palette.SetColor(3, kRed);
        palette.SetColor(6, kGreen);
        palette.SetColor(9, kBlue);
    }
    // Pixels of platform row y that are not white, as runs: (start, length).
    std::vector<std::pair<int, int>> RowRuns(int libraryY) {
        std::vector<std::pair<int, int>> runs;
        const window_test::Snapshot s = window_test::Take(window->Handle());
        // Library y 20 is platform row 180. The usable range is 1 to 200, because library y 0
        // would give row 200, one past the last row of the image.
        const int y = kHeight - libraryY;
        for (int x = 0; x < s.width; ++x) {
            if (s.At(x, y) == kWhite) continue;
            // A pixel directly after the last run makes that run longer, and a gap starts a new
            // one. Painted pixels at x 10, 11, 12 and 15 give (10, 3) and (15, 1).
            if (!runs.empty() && runs.back().first + runs.back().second == x)
                ++runs.back().second;
            else
                runs.push_back({x, 1});
        }
        return runs;
    }
    // Counts exact matches over the whole client area, so tests can also catch pixels painted in
    // unexpected places. The colour must be given in the packed form of the constants above.
    int CountColor(std::uint32_t color) {
        const window_test::Snapshot s = window_test::Take(window->Handle());
        return static_cast<int>(std::count(s.pixels.begin(), s.pixels.end(), color));
    }
    std::unique_ptr<CommandWindow> window;
    Palette palette;
};

// "L" for a dash, "S" for a dot: the look of a styled line.
std::string Signature(const std::vector<std::pair<int, int>>& runs) {
    std::string s;
    // The last run is left out because the end of the line may cut a dash short and make it look
    // like a dot. Runs of six pixels or more count as dashes, and six letters are enough to show
    // the pattern.
    for (std::size_t i = 0; i + 1 < runs.size() && s.size() < 6; ++i) s += runs[i].second >= 6 ? 'L' : 'S';
    // A solid line is a single run, which the loop skips as the last one, so it is classified
    // here. No runs at all give an empty string.
    if (runs.size() == 1) s = runs[0].second >= 6 ? "L" : "S";
    return s;
}

TEST_F(DeviceTest, LibraryLinesCountYUpAndAZeroLengthLineSetsItsPixel) {
    Pen red(0, 1, Color(255, 0, 0));
    window->ChangePen(&red);
    window->MoveTo(IntPoint(10, 20));
    window->LineTo(IntPoint(30, 20));
    // The line from x 10 to x 30 covers 10 to 29, which is 20 pixels.
    EXPECT_EQ(RowRuns(20), (std::vector<std::pair<int, int>>{{10, 20}})) << "the end pixel is left out";
    window->MoveTo(IntPoint(100, 150));
    window->LineTo(IntPoint(100, 150));
    EXPECT_EQ(window_test::LibraryPixel(*window, 100, 150), kRed);
    EXPECT_EQ(window_test::LibraryPixel(*window, 101, 150), kWhite);
    // The 20 pixels of the first line plus the single pixel of the zero-length one. A stray pixel
    // anywhere in the window would break the sum.
    EXPECT_EQ(CountColor(kRed), 21);
    // The red pen is a local that ends before the fixture's window does, so the window is put back
    // on its default pen first.
    window->ChangePen(window->DefaultPen());
}

// Issue 6: every visible line style gets a pen that looks like its name.
TEST_F(DeviceTest, EachVisibleLineStyleDrawsItsOwnPattern) {
    // Kind 1 is one unbroken run and so gives a single letter. The other kinds must fill all six
    // letters, which needs at least seven runs because Signature drops the last.
    const struct {
        std::int32_t kind;
        const char* signature;
    } table[] = {{1, "L"}, {2, "LLLLLL"}, {3, "LSSLSS"}, {4, "LSLSLS"}, {5, "SSSSSS"}};
    ScreenDevice device(window.get(), &palette);
    // The five lines go to library rows 20, 50, 80, 110 and 140, far enough apart that no row
    // contains pixels of another style.
    int y = 20;
    for (const auto& row : table) {
        ASSERT_EQ(device.SetPen(row.kind, 1, kRed), 1) << row.kind;
        device.DrawLine(10, y, 210, y, 0);
        const auto runs = RowRuns(y);
        EXPECT_EQ(Signature(runs), row.signature) << "kind " << row.kind;
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.front().first, 10);
        // The right end is only bounded, since a pattern may finish in a gap before x 210. The
        // left end is exact, because each pattern starts with a painted run.
        EXPECT_LE(runs.back().first + runs.back().second, 210);
        y += 30;
    }
    // Empty (0) and unknown styles draw nothing and keep the pen.
    Pen* held = window->CurrentPen();
    EXPECT_EQ(device.SetPen(0, 1, kRed), 0);
    EXPECT_EQ(device.SetPen(6, 1, kRed), 0);
    EXPECT_EQ(window->CurrentPen(), held);
}

TEST_F(DeviceTest, PensByCodeAndColourGoThroughThePalette) {
    ScreenDevice device(window.get(), &palette);
    // The arguments are style, width and drawing code. The width is truncated before one is added,
    // so 0.7 gives 1 and 2.0 gives 3. Code 4 finds its colour in palette element 3.
    EXPECT_EQ(device.SetPenByCode(1, 0.7, 4), 1);
    EXPECT_EQ(device.PenColor(), kRed);
    EXPECT_EQ(device.Width(), 1) << "truncated width plus one";
    EXPECT_EQ(device.DrawingCode(), 4);
    EXPECT_EQ(device.SetPenByColor(2, 2.0, kBlue), 1);
    EXPECT_EQ(device.Width(), 3);
    EXPECT_EQ(device.LineStyleKind(), 2);
    // Setting a pen by colour also resets the drawing code, so the 4 from the earlier call does
    // not linger.
    EXPECT_EQ(device.DrawingCode(), 0);
    ScreenDevice bare(window.get(), nullptr);
    // Without a palette both ways of choosing a colour are refused with 0, even SetPenByColor,
    // which is handed the colour itself.
    EXPECT_EQ(bare.SetPenByCode(1, 0, 4), 0);
    EXPECT_EQ(bare.SetPenByColor(1, 0, kRed), 0);
    EXPECT_EQ(bare.SetPenByCode(1, 0, 200), 1) << "the inverting mode needs no palette";
}

// Issue 6: a marker drawn in black is drawn.
TEST_F(DeviceTest, MarkersAreCrossesAlsoInBlack) {
    ScreenDevice device(window.get(), &palette);
    // Before any pen is set a marker draws nothing.
    EXPECT_EQ(device.DrawMarker(50, 50, 0), 1);
    EXPECT_EQ(CountColor(0x000000), 0) << "no pen set yet";
    ASSERT_EQ(device.SetPen(1, 1, 0x000000), 1);
    EXPECT_EQ(device.DrawMarker(50, 50, 0), 1);
    // One diagonal starts at (46, 46) and the other at (46, 54), and each leaves out its end
    // pixel, so each covers x 46 to 53. They share (50, 50), hence 8 + 8 - 1 = 15.
    EXPECT_EQ(CountColor(0x000000), 15) << "two diagonals of eight pixels crossing at the point";
    EXPECT_EQ(window_test::LibraryPixel(*window, 46, 46), 0u);
    EXPECT_EQ(window_test::LibraryPixel(*window, 46, 54), 0u);
    // Codes whose colour is element 9 get the small cross.
    window_test::Fill(window->Handle(), kWhite);
    ASSERT_EQ(device.SetPenByCode(1, 0, 3), 1);
    device.DrawMarker(50, 50, 0);
    // The small cross starts two pixels from the point instead of four. Its diagonals have four
    // pixels each and share one, so 4 + 4 - 1 = 7.
    EXPECT_EQ(CountColor(kBlue), 7);
    EXPECT_EQ(window_test::LibraryPixel(*window, 48, 48), kBlue);
}

// Issue 6: the device owns its pens and gives the window back its own.
TEST_F(DeviceTest, TheWindowGetsItsPenBackFromADeviceThatGoes) {
    Pen* own = window->CurrentPen();
    ASSERT_EQ(own, window->DefaultPen());
    {
        ScreenDevice device(window.get(), &palette);
        // The two remainders run through all 15 pairs of kind and width. After so many
        // replacements the window must still get back the pen it had before the device, not one of
        // the device's earlier pens.
        for (int i = 0; i < 50; ++i) device.SetPen(1 + i % 5, 1 + i % 3, kRed);
        EXPECT_NE(window->CurrentPen(), own);
    }
    EXPECT_EQ(window->CurrentPen(), own);
    window->MoveTo(IntPoint(0, 10));
    window->LineTo(IntPoint(50, 10));
    EXPECT_EQ(RowRuns(10), (std::vector<std::pair<int, int>>{{0, 50}}));
    EXPECT_EQ(window_test::LibraryPixel(*window, 25, 10), 0u) << "the default black pen again";
}

TEST_F(DeviceTest, InvertingLinesTakeThemselvesOffAndLeaveThePen) {
    ScreenDevice device(window.get(), &palette);
    device.SetPen(1, 1, kGreen);
    // A green row gives the inverting line something other than white to cross, so restoring the
    // image is tested on both colours.
    device.DrawLine(0, 100, 240, 100, 0);
    Pen* held = window->CurrentPen();
    const window_test::Snapshot before = window_test::Take(window->Handle());
    ASSERT_EQ(device.SetPenByCode(1, 0, 200), 1);
    device.DrawLine(20, 20, 200, 180, 0);
    const window_test::Snapshot shown = window_test::Take(window->Handle());
    // The line spans 180 pixels across and 160 up, so about 180 pixels should change. The bound of
    // 150 leaves room for rasterising differences.
    EXPECT_GT(window_test::CountDiffering(before, shown), 150);
    EXPECT_EQ(window->CurrentPen(), held) << "no pointer to the temporary pen";
    // Inverting a pixel twice gives its old value, so the second drawing must run over exactly the
    // same pixels as the first. No record of the image is involved.
    device.DrawLine(20, 20, 200, 180, 0);
    EXPECT_EQ(window_test::Take(window->Handle()), before);
    // Back to the copy mode: a plain line paints its colour.
    device.SetPenByCode(1, 0, 4);
    device.DrawLine(0, 30, 20, 30, 0);
    EXPECT_EQ(window_test::LibraryPixel(*window, 5, 30), kRed);
}

TEST_F(DeviceTest, ArcsAndEllipsesLieOnTheirCurves) {
    ScreenDevice device(window.get(), &palette);
    device.SetPen(1, 1, kRed);
    // The centre is (120, 100) and the axis end (180, 100) gives the half-width of 60. The
    // half-height is the 30, as the distance check below confirms.
    EXPECT_EQ(device.DrawEllipse(120, 100, 180, 100, 0, 1, 30, 60, 0), 1);
    // A quarter circle of radius 40 from (160, 100) to (120, 140). With y counting up it lies
    // above and to the right of the centre.
    EXPECT_EQ(device.DrawArc(120, 100, 160, 100, 120, 140, 1, 0, 40, 40, 0), 1);
    const window_test::Snapshot s = window_test::Take(window->Handle());
    int painted = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            if (s.At(x, y) == kWhite) continue;
            ++painted;
            const double dx = x - 120.0, dy = (kHeight - y) - 100.0;
            // The deviation from the unit circle is scaled by the smaller radius, 30. A pixel 3
            // above the ellipse's top gives 3.0 and fails, while one 4 beyond its right end gives
            // (64 / 60 - 1) * 30 = 2.0 and passes.
            const double onEllipse = std::fabs(std::hypot(dx / 60.0, dy / 30.0) - 1.0) * 30.0;
            const double onArc = std::fabs(std::hypot(dx, dy) - 40.0);
            EXPECT_TRUE(onEllipse < 2.5 || (onArc < 2.5 && dx >= -1 && dy >= -1)) << x << "," << y;
        }
    EXPECT_GT(painted, 250) << "the ellipse's outline and a quarter circle";
    // Refused by a cleared permission, and at the centre.
    device.ClearFlagBits(OutputDevice::AllowArcs);
    EXPECT_EQ(device.DrawArc(120, 100, 160, 100, 120, 140, 1, 0, 40, 40, 0), 0);
    device.SetFlagBits(OutputDevice::AllowArcs);
    // The arc's start point is the centre itself, so it has no radius or direction to begin from,
    // and the call answers 0 although arcs are permitted again.
    EXPECT_EQ(device.DrawArc(120, 100, 120, 100, 120, 140, 1, 0, 40, 40, 0), 0);
    device.ClearFlagBits(OutputDevice::AllowEllipses);
    EXPECT_EQ(device.DrawEllipse(120, 100, 180, 100, 0, 1, 30, 60, 0), 0);
    // TestFlags gives back those of the asked bits that are set, not a yes or no. Arcs were
    // permitted again and ellipses were not, so one of the two bits remains.
    EXPECT_EQ(device.TestFlags(OutputDevice::AllowEllipses | OutputDevice::AllowArcs), OutputDevice::AllowArcs);
}

// Issue 6 (print path): the five visible styles print, an empty one does not.
TEST_F(DeviceTest, WhilePrintingPensAreLeftAloneAndNothingIsDrawnOnScreen) {
    // The command is armed before the device is made, so all the calls below run in the print
    // state.
    window->command = ScreenDevice::kPrintCommand;
    ScreenDevice device(window.get(), &palette);
    Pen* held = window->CurrentPen();
    for (std::int32_t kind = 1; kind <= 5; ++kind) EXPECT_EQ(device.SetPen(kind, 1, kRed), 1) << kind;
    EXPECT_EQ(device.SetPen(0, 1, kRed), 0);
    EXPECT_EQ(window->CurrentPen(), held);
    device.DrawLine(0, 50, 200, 50, 0);
    device.DrawEllipse(120, 100, 180, 100, 0, 1, 30, 60, 0);
    EXPECT_EQ(CountColor(kWhite), kWidth * kHeight);
}

// Each window has a class of its own, so a background belongs to one window.
TEST_F(DeviceTest, ABackgroundColourIsTheWindowsOwn) {
    CommandWindow other;
    window_test::SetClientSize(&other, 50, 50);
    Color green(0, 255, 0);
    // ChangeBackground returns the previous colour object, or null when none was set. The window
    // hands back the caller's own address later on, so the Color must stay alive while it is in
    // use.
    EXPECT_EQ(window->ChangeBackground(&green), nullptr);
    EXPECT_EQ(CountColor(kGreen), kWidth * kHeight) << "cleared to the new background";
    other.Clear();
    const window_test::Snapshot s = window_test::Take(other.Handle());
    EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), kWhite), 50 * 50);
    Color blue(0, 0, 255);
    EXPECT_EQ(window->ChangeBackground(&blue), &green);
    window->Clear();
    EXPECT_EQ(CountColor(kBlue), kWidth * kHeight);
}

// A window of the platform's shared frame class hands the class its brush
// back, so no other frame is left erasing with a deleted one.
TEST_F(DeviceTest, ASharedClassGetsItsBrushBack) {
    {
        // The inner scope ends this window while its red background is still in place. Its
        // destructor is what has to restore the class before the next window is made.
        ChildAppWindow plain;
        EXPECT_EQ(plain.WindowKind(), 0);
        Color red(255, 0, 0);
        plain.ChangeBackground(&red);
    }
    ChildAppWindow next;
    window_test::SetClientSize(&next, 40, 30);
    next.Clear();
    const window_test::Snapshot s = window_test::Take(next.Handle());
    EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), kWhite), 40 * 30);
}

TEST_F(DeviceTest, TextSitsOnItsLowerLeftCorner) {
    const Extent e = window->GetTextExtent("Hg");
    EXPECT_GT(e.Width(), 0);
    EXPECT_GT(e.Height(), 0);
    window->PaintText("HHHH", IntPoint(20, 40));
    const window_test::Snapshot s = window_test::Take(window->Handle());
    // The start values mark that no text was found: lowest stays at -1 and the assertion below
    // stops the test. After the scan lowest holds the greatest library y of the text and highest
    // the least.
    int lowest = -1, highest = kHeight;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.At(x, y) != kWhite) {
                lowest = std::max(lowest, kHeight - y);
                highest = std::min(highest, kHeight - y);
            }
    ASSERT_GE(lowest, 0);
    // With the text placed at y 40, its bottom row must lie between 40 and 44, which allows for a
    // few pixels of space below the letters.
    EXPECT_GE(highest, 40) << "nothing below the baseline point";
    EXPECT_LE(highest, 44);
}

// ---- overlay ---------------------------------------------------------------------

TEST_F(DeviceTest, AnOverlayLineRecordsItsPixelsAndTheEndPixelOnRequest) {
    OverlayDevice overlay(window->Handle(), nullptr);
    overlay.SetPen(1, 1, kRed);
    ASSERT_EQ(overlay.DrawLine(0, 0, 5, 2, 0), 1);
    ASSERT_EQ(overlay.RecordCount(), 1);
    // The record holds all six points from x 0 to 5, although without kEndPixel only five are
    // painted.
    EXPECT_EQ(overlay.Newest()->Pixels().size(), 6u);
    // No pixel is lost although the line starts at y 0. Overlay rows are therefore not mapped as
    // in RowRuns, where y 0 would fall just outside the window.
    EXPECT_EQ(CountColor(kRed), 5);
    // A record's flags word carries the colour in its low 24 bits and the drawing flags in the top
    // eight, so each part has to be masked before it is compared.
    EXPECT_EQ((overlay.Newest()->Flags() & 0xFFFFFF), kRed);
    overlay.DrawLine(0, 10, 5, 12, OutputDevice::kEndPixel);
    EXPECT_EQ(CountColor(kRed), 11);
    EXPECT_EQ(overlay.Newest()->Flags() & 0xFF000000u, OutputDevice::kEndPixel);
    overlay.EraseAll();
    EXPECT_EQ(CountColor(kWhite), kWidth * kHeight);
    overlay.EraseAll();
    EXPECT_EQ(CountColor(kWhite), kWidth * kHeight) << "a second erase changes nothing";
    EXPECT_EQ(overlay.RecordCount(), 2) << "erasing keeps the records";
}

// Issue 6: erasing an overlay figure leaves the image as it was.
TEST_F(DeviceTest, AnOverlayFigureDrawnAndErasedLeavesTheImageAsItWas) {
    // A model under the figure, in several colours.
    ScreenDevice screen(window.get(), &palette);
    for (int i = 0; i < 12; ++i) {
        screen.SetPen(1 + i % 5, 1 + i % 2, i % 2 ? kGreen : kBlue);
        screen.DrawLine(0, 10 + 15 * i, 240, 190 - 15 * i, 0);
    }
    screen.DrawEllipse(120, 100, 200, 100, 1, 1, 50, 80, 0);
    const window_test::Snapshot model = window_test::Take(window->Handle());

    OverlayDevice overlay(window->Handle(), nullptr);
    overlay.SetPen(1, 1, kRed);
    // The eight lines all pass near (120, 100), so pixels there are painted several times. Erasing
    // must bring back the model's colour there and not the red of an earlier overlay line.
    for (int i = 0; i < 8; ++i) overlay.DrawLine(10 + 20 * i, 5, 230 - 20 * i, 195, i % 2 ? OutputDevice::kEndPixel : 0);
    overlay.DrawLine(0, 100, 239, 100, 0);
    overlay.DrawArc(120, 100, 170, 100, 70, 100, 0.6, 0.8, 30, 50, OutputDevice::kEndPixel);
    overlay.DrawEllipse(100, 90, 160, 90, 0, 1, 20, 60, 0);
    overlay.PlotPoint(3, 3, 0);
    const window_test::Snapshot drawn = window_test::Take(window->Handle());
    EXPECT_GT(window_test::CountDiffering(model, drawn), 1000);

    overlay.EraseAll();
    EXPECT_EQ(window_test::CountDiffering(model, window_test::Take(window->Handle())), 0);
    // This works because EraseAll keeps the records. The result must equal the first drawing
    // exactly, and the erase after it must again find the model underneath.
    overlay.Redraw();
    EXPECT_EQ(window_test::Take(window->Handle()), drawn) << "redraw paints the figure again";
    overlay.EraseAll();
    EXPECT_EQ(window_test::CountDiffering(model, window_test::Take(window->Handle())), 0);
}

TEST_F(DeviceTest, OverlayCurvesRecordOneLinePerChord) {
    OverlayDevice overlay(window->Handle(), nullptr);
    overlay.SetPen(1, 1, kRed);
    overlay.DrawEllipse(120, 100, 220, 100, 0, 1, 50, 100, 0);
    EXPECT_EQ(overlay.RecordCount(), 31);
    // Clear(1) empties the list of records, so the next count belongs to the next figure alone.
    overlay.Clear(1);
    overlay.DrawArc(120, 100, 125, 100, 120, 105, 1, 0, 5, 5, 0);
    // The expected number comes from the same planning function with the same geometry, so the
    // test follows a change in how finely arcs are divided.
    EXPECT_EQ(overlay.RecordCount(), window_detail::PlanArc(120, 100, 125, 100, 120, 105, 1, 0, 5, 5).Chords());
    overlay.Clear(1);
    overlay.DrawArc(120, 100, 121, 100, 120, 101, 1, 0, 1.9, 1.9, 0);
    EXPECT_EQ(overlay.RecordCount(), 1) << "too small to bend: one line";
}

TEST_F(DeviceTest, OverlayPermissionsAndUnpaintedRecording) {
    OverlayDevice overlay(window->Handle(), &palette);
    // A 0 from the overlay does not mean that the pen was refused: the colour checked next shows
    // that code 1 was looked up and taken.
    EXPECT_EQ(overlay.SetPenByCode(1, 0, 1), 0) << "the overlay's SetPen answers 0";
    EXPECT_EQ(overlay.PenColor(), kRed);
    overlay.ClearFlagBits(OutputDevice::AllowLines | OutputDevice::AllowPlotPoint);
    EXPECT_EQ(overlay.DrawLine(0, 0, 50, 50, 0), 0);
    EXPECT_EQ(overlay.PlotPoint(5, 5, 0), 0);
    EXPECT_EQ(overlay.RecordCount(), 0);
    // Setting all the bits gives back both permissions cleared above, so it is not a missing
    // permission that keeps the line after Clear(0) off the window.
    overlay.SetFlags(0xFFFFFFFFu);
    overlay.Clear(0);
    overlay.DrawLine(0, 0, 50, 50, 0);
    EXPECT_EQ(overlay.RecordCount(), 1) << "recorded";
    EXPECT_EQ(CountColor(kRed), 0) << "but not painted";
    EXPECT_EQ(overlay.ResetPen(), 1);
    EXPECT_EQ(overlay.PenColor(), 0u);
}

TEST_F(DeviceTest, AnAttachedContextStaysUntilReleased) {
    OverlayDevice overlay(window->Handle(), nullptr);
    win::HDC dc = win::GetDC(window->Handle());
    EXPECT_EQ(overlay.Attach(window->Handle(), dc), dc);
    // AutoRelease has to be cleared before the first drawing, so that the attached context is
    // still held when BeginDraw is asked for it.
    overlay.ClearFlagBits(OutputDevice::AutoRelease);
    overlay.SetPen(1, 1, kBlue);
    overlay.DrawLine(0, 0, 10, 0, 0);
    EXPECT_EQ(overlay.BeginDraw(), dc);
    EXPECT_EQ(overlay.EndDraw(), 0) << "kept while AutoRelease is clear";
    // The test makes no ReleaseDC call of its own. Setting AutoRelease again before the last
    // EndDraw leaves it to the device to let the context go.
    overlay.SetFlagBits(OutputDevice::AutoRelease);
    overlay.EndDraw();
    EXPECT_EQ(CountColor(kBlue), 10);
}

}  // namespace
