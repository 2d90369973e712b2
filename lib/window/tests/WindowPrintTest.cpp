// Window printing: one page per job, the drawing centred on the page with
// y up, through the print functions and through a screen device while the
// Print command is armed; the PDF page written; cancel and failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "lib/window/ChildAppWindow.h"
#include "lib/window/ScreenDevice.h"
#include "lib/window/WindowPrint.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Print.h"

namespace {

// Reports the Print command as current at all times, so a ScreenDevice built on this window takes
// the printing path as soon as StartPrinting has opened a job.
class PrintingWindow : public ChildAppWindow, public CommandSource {
public:
    PrintingWindow() : ChildAppWindow(nullptr, 0, 2) {}
    std::uint32_t CurrentCommand() const override { return ScreenDevice::kPrintCommand; }
};

// Answers the print dialog as a user would.
void AnswerPrintDialog(UINT key) {
    // The dialog is modal, so its answer has to be arranged before StartPrinting is called. The
    // key is captured by value because the hook runs after this function has returned, and it
    // stays installed until TearDown.
    win::SetModalHook([key](win::HWND) { win::SimulateKeyPress(key); });
}

// Sums rather than means, so callers divide by count and must first assert that it is above 0. The
// start values of minY and maxY lie outside a page's rows, so the first dark pixel sets both.
struct Ink {
    int count = 0;
    double sumX = 0, sumY = 0;
    int minY = 1 << 30, maxY = -1;
};

// Dark pixels of a page inside a box of it.
Ink DarkIn(const win::PrintedPage& page, int x0, int y0, int x1, int y1) {
    // The box is half open and clipped to the page, so a box reaching past an edge is allowed and
    // an inverted one gives no ink.
    Ink ink;
    for (int y = std::max(0, y0); y < std::min(page.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(page.width, x1); ++x) {
            const std::uint32_t c = page.pixels[static_cast<std::size_t>(y * page.width + x)];
            // The three colour channels are added, 0 to 765. Black gives 0 and counts; a mid grey
            // of 128 gives 384 and is passed over.
            if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) > 300) continue;
            ++ink.count;
            ink.sumX += x;
            ink.sumY += y;
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    return ink;
}

class WindowPrintTest : public ::testing::Test {
protected:
    // The hooks and the print target outlive a test, so they are reset even when an ASSERT left
    // the body early. The message box hook goes before EndPrinting because it may refer to locals
    // of the finished test.
    void TearDown() override {
        win::SetModalHook(nullptr);
        win::SetMessageBoxHook(nullptr);
        win::SetPrintTarget(win::PrintTarget::Automatic);
        EndPrinting();
    }
};

TEST_F(WindowPrintTest, TheDrawingIsCentredOnThePageWithYUp) {
    win::SetPrintTarget(win::PrintTarget::Images);
    AnswerPrintDialog(win::VK_RETURN);
    ASSERT_EQ(StartPrinting(nullptr, 1000, 500), 1);
    EXPECT_TRUE(IsPrinting());
    // The displaced pen must come back, so PrintRestorePen is called before the job ends.
    win::HPEN displaced = PrintSelectPen(win::PS_SOLID, 3, 0, 0, 0);
    EXPECT_NE(displaced, nullptr);
    // A cross at the drawing's centre, a bar high up and one at the bottom.
    PrintMoveTo(480, 250);
    PrintLineTo(520, 250);
    PrintMoveTo(500, 230);
    PrintLineTo(500, 270);
    PrintMoveTo(450, 450);
    PrintLineTo(550, 450);
    PrintMoveTo(450, 20);
    PrintLineTo(550, 20);
    PrintRestorePen();
    EndPrinting();
    EXPECT_FALSE(IsPrinting());

    const auto pages = win::LastPrintedPages();
    ASSERT_EQ(pages.size(), 1u);
    const win::PrintedPage& page = pages[0];
    const int cx = page.width / 2, cy = page.height / 2;
    // The drawing fills the page's width: 1000 units across.
    const double unit = static_cast<double>(page.width) / 1000.0;
    // The cross reaches 20 units from the centre (500, 250), so a box of 25 units each way holds
    // it whole and keeps both bars out.
    const Ink centre = DarkIn(page, cx - static_cast<int>(25 * unit), cy - static_cast<int>(25 * unit),
                              cx + static_cast<int>(25 * unit), cy + static_cast<int>(25 * unit));
    ASSERT_GT(centre.count, 0);
    EXPECT_NEAR(centre.sumX / centre.count, cx, 2.0 + unit);
    EXPECT_NEAR(centre.sumY / centre.count, cy, 2.0 + unit);
    // The bar at y 450 lies 450 - 250 = 200 units above the centre, so cutting 100 units off it
    // separates the bar from the cross.
    const Ink high = DarkIn(page, 0, 0, page.width, cy - static_cast<int>(100 * unit));
    const Ink low = DarkIn(page, 0, cy + static_cast<int>(100 * unit), page.width, page.height);
    ASSERT_GT(high.count, 0);
    ASSERT_GT(low.count, 0);
    // Larger drawing y prints higher on the page.
    EXPECT_NEAR(high.sumY / high.count, cy - 200 * unit, 2.0 + unit);
    // The bar at y 20 lies 250 - 20 = 230 units below the centre. The unequal distances would
    // expose a flipped page.
    EXPECT_NEAR(low.sumY / low.count, cy + 230 * unit, 2.0 + unit);
}

TEST_F(WindowPrintTest, AViewPrintedThroughItsScreenDeviceWritesOnePdfPage) {
    const std::filesystem::path pdf = std::filesystem::current_path() / "view-print.pdf";
    // A file left by an earlier run would make the exists check below pass without any printing.
    std::filesystem::remove(pdf);
    win::SetPrintTarget(win::PrintTarget::PdfFile, pdf.string());
    AnswerPrintDialog(win::VK_RETURN);
    PrintingWindow view;
    ASSERT_EQ(StartPrinting(&view, 400, 300), 1);
    {
        // The inner scope destroys the device before the job it draws into is ended.
        ScreenDevice device(&view, nullptr);
        EXPECT_EQ(device.SetPen(1, 1, 0), 1) << "while printing: no pen, but yes";
        device.DrawEllipse(200, 150, 300, 150, 0, 1, 80, 100, 0);
        device.DrawLine(0, 0, 400, 300, 0);
        device.DrawMarker(200, 150, 0);
    }
    EndPrinting();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    std::size_t pages = 0;
    // The search text also begins "/Type /Pages", the page tree node, so the 12 characters at each
    // hit are compared to leave that one out.
    for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        pages += bytes.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_EQ(pages, 1u);
}

TEST_F(WindowPrintTest, ACancelledDialogPrintsNothingAndSaysNothing) {
    win::SetPrintTarget(win::PrintTarget::Images);
    int boxes = 0;
    win::SetMessageBoxHook([&](win::HWND, const std::string&, const std::string&, UINT) {
        ++boxes;
        return win::IDOK;
    });
    AnswerPrintDialog(win::VK_ESCAPE);
    EXPECT_EQ(StartPrinting(nullptr, 100, 100), 0);
    EXPECT_FALSE(IsPrinting());
    EXPECT_EQ(boxes, 0);
    PrintLineTo(10, 10);  // no job: nothing happens
    EndPrinting();
    EXPECT_EQ(StartPrinting(nullptr, 0, 100), 0) << "a drawing without area";
}

TEST_F(WindowPrintTest, APrinterThatCannotStartSaysSoOnce) {
    win::SetPrintTarget(win::PrintTarget::Cups, "no-such-printer-here");
    std::string text, caption;
    UINT type = 0;
    int boxes = 0;
    win::SetMessageBoxHook([&](win::HWND, const std::string& t, const std::string& c, UINT ty) {
        ++boxes;
        text = t;
        caption = c;
        type = ty;
        return win::IDABORT;
    });
    AnswerPrintDialog(win::VK_RETURN);
    // Where the printer does exist the job has really started and must be ended before the test is
    // skipped.
    if (StartPrinting(nullptr, 100, 100) == 1) {
        EndPrinting();
        GTEST_SKIP() << "this machine has a printer of that name";
    }
    EXPECT_FALSE(IsPrinting());
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(text, "Fail to Get Current Device Printer\nPlease recheck WIN.INI file");
    EXPECT_EQ(caption, "PRINT ERROR");
    EXPECT_EQ(type, 18u);
}

}  // namespace
