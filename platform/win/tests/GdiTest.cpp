// GDI pixel rules on a window's retained image, regions, map modes and
// printing to page images and PDF.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "platform/win/Gdi.h"
#include "platform/win/Print.h"
#include "platform/win/Screenshot.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

// Checks drawing by its results: a test draws through a DC and then reads back pixels, positions,
// measures or printed pages. The GdiTest cases get a new 200 by 150 window, filled white, and
// Painted() turns its image into a set of non-white coordinates that can be compared with a
// computed set. The PrintTest cases need no window: they choose a print target first, go through
// StartDoc, StartPage, EndPage and EndDoc, and then look at the recorded pages or the written
// file. The print target is shared state that outlives a DC, so it must be set before the printer
// DC is made.
class GdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture object is built anew for a test, but window classes stay registered for the
        // whole process, so a static flag keeps the registration to the first run.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc;
            wc.lpszClassName = "GdiTestOwnDC";
            wc.lpfnWndProc = DefWindowProc;
            wc.style = CS_OWNDC;
            RegisterClass(&wc);
            // The same description is used again; just the name and the style differ, so the two
            // classes vary in nothing but how their DCs are kept.
            wc.lpszClassName = "GdiTestCommonDC";
            wc.style = 0;
            RegisterClass(&wc);
            registered = true;
        }
        // A popup without border or caption has a client area of the full 200 by 150, the size
        // that the loops in Painted() count on. Without WS_VISIBLE the window is not shown, and
        // the tests read its image all the same.
        hwnd = CreateWindowEx(0, "GdiTestOwnDC", "gdi", WS_POPUP, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        dc = GetDC(hwnd);
        RECT all{0, 0, 200, 150};
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        // White is the default background of Painted(), so a test starts with an empty set of
        // painted pixels.
        FillRect(dc, &all, white);
    }
    void TearDown() override {
        // Uses the member and not a saved copy, because a test may release the DC and store a new
        // one in dc.
        ReleaseDC(hwnd, dc);
        DestroyWindow(hwnd);
    }
    // Reads all 30,000 pixels and keeps those that differ from the background. A pixel drawn in
    // the background colour therefore does not count as painted. The set has no order of drawing
    // and no duplicates, so two ways of making the same shape compare equal.
    std::set<std::pair<int, int>> Painted(COLORREF background = RGB(255, 255, 255)) {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                if (GetPixel(dc, x, y) != background) out.insert({x, y});
        return out;
    }
    HWND hwnd = nullptr;
    HDC dc = nullptr;
};

// LineDDA callback. The LPARAM carries the address of the caller's vector, which must be of this
// exact type and outlive the walk.
void CollectPoint(int x, int y, LPARAM data) {
    reinterpret_cast<std::vector<std::pair<int, int>>*>(data)->push_back({x, y});
}

}  // namespace

TEST_F(GdiTest, SetPixelReadsBackExactly) {
    // Colours with three different channels, such as RGB(1, 2, 3), would show red and blue
    // swapped, or any rounding of a channel; black and white alone would not.
    for (COLORREF c : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0x56, 0x34, 0x12), RGB(1, 2, 3), RGB(255, 0, 128)}) {
        EXPECT_EQ(SetPixel(dc, 7, 9, c), c);
        EXPECT_EQ(GetPixel(dc, 7, 9), c);
    }
    EXPECT_EQ(GetPixel(dc, 500, 9), CLR_INVALID) << "outside the client area";
}

TEST_F(GdiTest, LineToLeavesTheEndPixel) {
    struct Case {
        int x1, y1, x2, y2;
    };
    // Right, left, down, an exact diagonal and a steep slope, so that both directions and both
    // major axes are covered.
    for (const Case& c : {Case{2, 3, 10, 3}, Case{10, 3, 2, 3}, Case{5, 5, 5, 20}, Case{0, 0, 9, 9}, Case{20, 10, 3, 40}}) {
        RECT all{0, 0, 200, 150};
        // Wipes the line of the previous case, since the count below is taken over the whole
        // window.
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        MoveToEx(dc, c.x1, c.y1, nullptr);
        LineTo(dc, c.x2, c.y2);
        const auto px = Painted();
        EXPECT_EQ(px.count({c.x1, c.y1}), 1u) << "start pixel drawn";
        EXPECT_EQ(px.count({c.x2, c.y2}), 0u) << "end pixel left out";
        // One pixel for each step along the longer axis, the end left out: (20, 10) to (3, 40)
        // spans 17 across and 30 down, so 30 pixels.
        EXPECT_EQ(static_cast<int>(px.size()), std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)));
        POINT p;
        // The position moves to the end point although that pixel is not painted, so a following
        // LineTo starts by painting it and a chain of lines has no holes.
        GetCurrentPositionEx(dc, &p);
        EXPECT_EQ(p.x, c.x2);
        EXPECT_EQ(p.y, c.y2);
    }
}

TEST_F(GdiTest, LineDdaVisitsStartNotEndAndMatchesLineTo) {
    std::vector<std::pair<int, int>> pts;
    LineDDA(0, 0, 5, 2, CollectPoint, reinterpret_cast<LPARAM>(&pts));
    // Five steps along x, the longer axis, give the points with x from 0 to 4.
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_EQ(pts.front(), std::make_pair(0, 0));
    for (const auto& p : pts) EXPECT_NE(p, std::make_pair(5, 2));
    // The same pixels a LineTo paints (an overlay saved with LineDDA must
    // cover exactly the line drawn).
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 5, 2);
    const std::set<std::pair<int, int>> walked(pts.begin(), pts.end());
    // Comparing whole sets also catches stray pixels beside the line, which a check of the walked
    // points alone would miss.
    EXPECT_EQ(Painted(), walked);
    pts.clear();
    LineDDA(3, 3, 3, 3, CollectPoint, reinterpret_cast<LPARAM>(&pts));
    EXPECT_TRUE(pts.empty()) << "a zero-length walk visits nothing";
}

TEST_F(GdiTest, DottedAndDashedPensLeaveGaps) {
    // In transparent mode the gaps of a styled pen leave the pixels below as they were instead of
    // taking the background colour.
    SetBkMode(dc, TRANSPARENT);
    struct Case {
        int style;
        std::size_t painted;  // of the first 48 pixels
    };
    // The line covers x from 0 to 47, so a dotted pen paints half of it, a dashed pen three
    // quarters and a null pen nothing.
    for (const Case& c : {Case{PS_SOLID, 48}, Case{PS_DOT, 24}, Case{PS_DASH, 36}, Case{PS_NULL, 0}}) {
        RECT all{0, 0, 200, 150};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HPEN pen = CreatePen(c.style, 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, 0, 5, nullptr);
        LineTo(dc, 48, 5);
        // The pen must leave the DC before it is deleted; a pen that is still selected would not
        // be freed.
        SelectObject(dc, old);
        DeleteObject(pen);
        EXPECT_EQ(Painted().size(), c.painted) << "style " << c.style;
    }
}

TEST_F(GdiTest, NotXorTwiceRestoresThePixels) {
    // A background that is not plain, so that XOR mistakes would show.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; x += 3) SetPixel(dc, x, y, RGB(x % 256, y % 256, (x * y) % 256));
    // Stored row by row; the later loops run in the same order, so their running index i finds the
    // matching pixel.
    std::vector<COLORREF> before;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) before.push_back(GetPixel(dc, x, y));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    SelectObject(dc, pen);
    // The result is NOT (pixel XOR pen). With a black pen, which is zero, a channel of 0x10 turns
    // into 0xEF and on the second pass back into 0x10. The default white brush leaves the inside
    // of the rectangle unchanged.
    SetROP2(dc, R2_NOTXORPEN);
    for (int pass = 0; pass < 2; ++pass) {
        MoveToEx(dc, 3, 140, nullptr);
        LineTo(dc, 190, 7);
        Rectangle(dc, 20, 20, 80, 60);
        if (pass == 0) {
            // The first pass changed the image.
            int changed = 0;
            for (int y = 0, i = 0; y < 150; ++y)
                for (int x = 0; x < 200; ++x, ++i) changed += GetPixel(dc, x, y) != before[static_cast<std::size_t>(i)];
            // The line inverts 187 pixels and the rectangle's outline 196, so 100 is a loose lower
            // bound. Without it, drawing that did nothing at all would pass the restore check.
            EXPECT_GT(changed, 100);
        }
    }
    for (int y = 0, i = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x, ++i) ASSERT_EQ(GetPixel(dc, x, y), before[static_cast<std::size_t>(i)]) << x << "," << y;
    // The DC goes back to its usual raster operation and a stock pen, which frees the created pen
    // for the delete checked below.
    SetROP2(dc, R2_COPYPEN);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(GdiTest, OwnDcKeepsPenAndRasterOpACommonDcStartsFresh) {
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(dc, red);
    SetROP2(dc, R2_XORPEN);
    // Releasing and getting the DC again is the point of the test: for a CS_OWNDC class the pen
    // and the raster operation must survive it.
    ReleaseDC(hwnd, dc);
    dc = GetDC(hwnd);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), red);
    EXPECT_EQ(GetROP2(dc), R2_XORPEN);
    EXPECT_FALSE(DeleteObject(red)) << "a pen still selected into a kept DC is not deleted";
    SetROP2(dc, R2_COPYPEN);
    // Selecting a stock pen ends the hold on the red one, so the delete that was refused above now
    // succeeds.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(red));

    // This class has no CS_OWNDC, so the XOR mode set on the first DC must not be seen on the
    // second.
    HWND other = CreateWindowEx(0, "GdiTestCommonDC", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HDC a = GetDC(other);
    SetROP2(a, R2_XORPEN);
    ReleaseDC(other, a);
    HDC b = GetDC(other);
    EXPECT_EQ(GetROP2(b), R2_COPYPEN);
    ReleaseDC(other, b);
    DestroyWindow(other);
}

TEST_F(GdiTest, PolygonRegionMinusRectangleFillsExactlyItsPixels) {
    // A right triangle with legs of 40: pixel centres inside the hypotenuse.
    const POINT tri[] = {{10, 10}, {50, 10}, {10, 50}};
    HRGN poly = CreatePolygonRgn(tri, 3, WINDING);
    HRGN hole = CreateRectRgn(15, 15, 25, 25);
    // CombineRgn writes into an existing region, so an empty one is made first and its contents
    // are replaced.
    HRGN result = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(result, poly, hole, RGN_DIFF), COMPLEXREGION);
    std::set<std::pair<int, int>> expected;
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 50; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            // The hypotenuse is the line x + y = 60. Pixel (30, 28) has its centre at a sum of 59
            // and is in; (30, 29) reaches 60 and is out. That gives 780 pixels, less the 100 of
            // the hole, which lies wholly inside: 680.
            const bool inTri = cx + cy < 60.0;
            const bool inHole = x >= 15 && x < 25 && y >= 15 && y < 25;
            if (inTri && !inHole) expected.insert({x, y});
        }
    EXPECT_EQ(RegionPixelCount(result), static_cast<long>(expected.size()));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRgn(dc, result, blue);
    // The count could agree while the shape is shifted, so the filled pixels are compared one by
    // one as well.
    EXPECT_EQ(Painted(), expected);
    for (const auto& [x, y] : expected) ASSERT_TRUE(PtInRegion(result, x, y));
    DeleteObject(blue);
    DeleteObject(poly);
    DeleteObject(hole);
    DeleteObject(result);
}

TEST_F(GdiTest, RegionCombinationsAndTheFillRule) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        long pixels;
    };
    // Two squares of 100 pixels overlap in 5 by 5: AND 25, OR 100 + 100 - 25 = 175, XOR 175 - 25 =
    // 150, DIFF 100 - 25 = 75. RGN_COPY takes the first region and ignores the second.
    for (const Case& c : {Case{RGN_AND, 25}, Case{RGN_OR, 175}, Case{RGN_XOR, 150}, Case{RGN_DIFF, 75}, Case{RGN_COPY, 100}}) {
        CombineRgn(r, a, b, c.mode);
        EXPECT_EQ(RegionPixelCount(r), c.pixels) << "mode " << c.mode;
    }
    // Empty regions are legal everywhere.
    HRGN e1 = CreateRectRgn(3, 3, 3, 9);
    // No points at all is an accepted polygon and yields an empty region, not a null handle.
    HRGN e2 = CreatePolygonRgn(nullptr, 0, ALTERNATE);
    EXPECT_EQ(CombineRgn(r, e1, e2, RGN_OR), NULLREGION);
    EXPECT_TRUE(FillRgn(dc, r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    EXPECT_TRUE(FrameRgn(dc, r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 1, 1));
    EXPECT_TRUE(Painted().empty());
    // A pentagram: its centre is inside by the winding rule, outside by the alternate rule.
    const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}};
    HRGN wind = CreatePolygonRgn(star, 5, WINDING);
    HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE);
    // The outline goes round the centre twice: not zero, so inside by winding, but even, so
    // outside by alternate.
    EXPECT_TRUE(PtInRegion(wind, 50, 50));
    EXPECT_FALSE(PtInRegion(alt, 50, 50));
    // The top point of the star is enclosed once, so the alternate rule counts it as inside.
    EXPECT_TRUE(PtInRegion(alt, 50, 10));
    // FrameRgn paints the border of a rectangle region one pixel wide.
    FrameRgn(dc, a, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 1, 1);
    // A 10 by 10 square less its 8 by 8 inside is 36. The empty regions painted nothing before, so
    // the count belongs to this frame alone.
    EXPECT_EQ(Painted().size(), 36u);
    for (HRGN h : {a, b, r, e1, e2, wind, alt}) DeleteObject(h);
}

TEST_F(GdiTest, TextUsesTheBundledFontWithStableMetrics) {
    SIZE one, two;
    GetTextExtentPoint32(dc, "Hello", 5, &one);
    GetTextExtentPoint32(dc, "HelloHello", 10, &two);
    EXPECT_GT(one.cx, 20);
    EXPECT_GT(one.cy, 10);
    // Widths add up along the string; the tolerance of one pixel leaves room for rounding.
    EXPECT_NEAR(two.cx, 2 * one.cx, 1);
    SetTextColor(dc, RGB(0, 128, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 10, 10, "Hello", 5);
    const auto px = Painted();
    ASSERT_FALSE(px.empty());
    for (const auto& [x, y] : px) {
        EXPECT_GE(x, 10);
        EXPECT_LT(x, 10 + one.cx + 1);
        EXPECT_GE(y, 10);
        EXPECT_LT(y, 10 + one.cy);
        EXPECT_EQ(GetPixel(dc, x, y), RGB(0, 128, 0)) << "no smoothing: only the text colour";
    }
}

// The DC of no window is the screen's: it answers the screen's resolution
// and measures text, so a points-to-pixels conversion through it is sound.
TEST_F(GdiTest, TheScreenDcAnswersTheScreensMetrics) {
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), GetDeviceCaps(dc, LOGPIXELSY));
    EXPECT_GT(GetDeviceCaps(screen, HORZRES), 0);
    EXPECT_GT(GetDeviceCaps(screen, VERTRES), 0);
    // 12 points at its resolution.
    EXPECT_EQ(-MulDiv(12, GetDeviceCaps(screen, LOGPIXELSY), 72), -16);
    HFONT font = CreateFont(-16, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(screen, &tm));
    // A negative font height asks for the character height without the internal leading, so the
    // cell reported here may be somewhat taller than 16.
    EXPECT_GE(tm.tmHeight, 16);
    EXPECT_LE(tm.tmHeight, 22);
    // Drawing on it changes no window.
    MoveToEx(screen, 0, 0, nullptr);
    // The test window lies at the screen's origin, so a line that leaked from the screen DC into
    // it would show in Painted().
    LineTo(screen, 50, 50);
    EXPECT_TRUE(Painted().empty());
    SelectObject(screen, old);
    DeleteObject(font);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(GdiTest, PictureFilesLoadAsBitmapsAndBlitBack) {
    // A single coloured pixel off the diagonal: a picture loaded with its axes or colour channels
    // swapped would not give it back at (3, 4).
    SetPixel(dc, 3, 4, RGB(10, 200, 30));
    const std::string file = (std::filesystem::current_path() / "gdi-picture.png").string();
    ASSERT_TRUE(SaveWindowImage(hwnd, file));
    HBITMAP pic = LoadBitmapFromFile(file.c_str());
    ASSERT_NE(pic, nullptr);
    SIZE size{};
    ASSERT_TRUE(GetBitmapSize(pic, &size));
    EXPECT_EQ(size.cx, 200);
    EXPECT_EQ(size.cy, 150);
    RECT all{0, 0, 200, 150};
    // Blackens the window, so the green and white found afterwards can have come from the loaded
    // picture alone.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, pic);
    BitBlt(dc, 0, 0, 200, 150, mem, 0, 0, SRCCOPY);
    // Takes the bitmap out of the memory DC before that DC goes, which leaves it free for
    // DeleteObject.
    SelectObject(mem, old);
    DeleteDC(mem);
    EXPECT_EQ(GetPixel(dc, 3, 4), RGB(10, 200, 30));
    EXPECT_EQ(GetPixel(dc, 50, 50), RGB(255, 255, 255));
    EXPECT_TRUE(DeleteObject(pic));
    EXPECT_EQ(LoadBitmapFromFile("/no/such/picture.png"), nullptr);
}

TEST(PrintTest, IsotropicMappingCentresTheDrawingOnThePage) {
    SetPrintTarget(PrintTarget::Images);
    PRINTDLG pd;
    // PD_RETURNDEFAULT answers with the default printer without showing a dialog, so the test
    // needs no user; PD_RETURNDC asks for its DC in hDC.
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    ASSERT_TRUE(PrintDlg(&pd));
    HDC dc = pd.hDC;
    ASSERT_NE(dc, nullptr);
    ASSERT_GT(StartDoc(dc, nullptr), 0);
    ASSERT_GT(StartPage(dc), 0);
    const int pw = GetDeviceCaps(dc, HORZRES), ph = GetDeviceCaps(dc, VERTRES);
    // The drawing's own coordinates, centred, y up, as large as the page allows.
    const int width = 1000, height = 500;
    SetMapMode(dc, MM_ISOTROPIC);
    // The window extent comes before the viewport extent, because the isotropic mode shrinks the
    // viewport to the window's proportions when the viewport is set.
    SetWindowExtEx(dc, width, height, nullptr);
    SetWindowOrgEx(dc, width / 2, height / 2, nullptr);
    SetViewportOrgEx(dc, pw / 2, ph / 2, nullptr);
    // The negative height turns y upwards. The two origins set before tie the drawing's middle,
    // (500, 250), to the middle of the page.
    SetViewportExtEx(dc, pw, -ph, nullptr);
    POINT c{500, 250}, up{500, 400};
    LPtoDP(dc, &c, 1);
    LPtoDP(dc, &up, 1);
    EXPECT_EQ(c.x, pw / 2);
    EXPECT_EQ(c.y, ph / 2);
    EXPECT_LT(up.y, c.y) << "a larger drawing y prints higher";
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 0, 0, width, height);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    const auto pages = LastPrintedPages();
    ASSERT_EQ(pages.size(), 1u);
    const PrintedPage& p = pages[0];
    // The bounds start inside out, so the first black pixel sets all four. If none is found, maxX
    // stays at -1 and the assertion after the loop stops the test.
    int minX = p.width, maxX = -1, minY = p.height, maxY = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.pixels[static_cast<std::size_t>(y) * p.width + x] == RGB(0, 0, 0)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    // The left margin is minX and the right one p.width - 1 - maxX; equal margins mean the drawing
    // is centred.
    EXPECT_NEAR(minX, p.width - 1 - maxX, 2) << "centred across";
    EXPECT_NEAR(minY, p.height - 1 - maxY, 2) << "centred down";
    EXPECT_NEAR(maxX - minX + 1, p.width, 2) << "as wide as the page";
    EXPECT_NEAR(static_cast<double>(maxX - minX + 1) / (maxY - minY + 1), 2.0, 0.02) << "aspect kept";
}

// Under a mapping mode the text metrics are logical units, as the text
// extents are: a font half an inch high answers about 50 hundredths of an
// inch on a printer page as on the screen, not its device pixels.
TEST(PrintTest, TextMetricsUnderAMappingModeAreLogicalUnitsAsExtentsAre) {
    SetPrintTarget(PrintTarget::Images);
    HDC printer = CreatePrinterDC();
    ASSERT_NE(printer, nullptr);
    ASSERT_GT(StartDoc(printer, nullptr), 0);
    ASSERT_GT(StartPage(printer), 0);
    HDC screen = GetDC(nullptr);
    // The same checks run on two devices, so values left in device pixels on the printer cannot
    // hide behind the screen's resolution.
    for (HDC dc : {printer, screen}) {
        SCOPED_TRACE(dc == printer ? "printer" : "screen");
        // One logical unit is a hundredth of an inch here, so the font height of -50 below means
        // half an inch on either device.
        SetMapMode(dc, MM_LOENGLISH);
        HFONT font = CreateFont(-50, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(dc, &tm));
        SIZE ext;
        ASSERT_TRUE(GetTextExtentPoint32(dc, "111", 3, &ext));
        // A character height of 50: the cell is a little taller.
        EXPECT_GE(tm.tmHeight, 50);
        EXPECT_LE(tm.tmHeight, 66);
        EXPECT_NEAR(tm.tmHeight, ext.cy, 2);
        // Ascent, descent and height may be rounded separately on the way to logical units, so
        // their sum is allowed to be off by 2.
        EXPECT_NEAR(tm.tmAscent + tm.tmDescent, tm.tmHeight, 2);
        EXPECT_LT(tm.tmAveCharWidth, 50);
        SelectObject(dc, old);
        DeleteObject(font);
        SetMapMode(dc, MM_TEXT);
    }
    ReleaseDC(nullptr, screen);
    EndPage(printer);
    EndDoc(printer);
    DeleteDC(printer);
    SetPrintTarget(PrintTarget::Automatic);
}

TEST(PrintTest, ResetDcTakesTheSheetsSizeAndOrientationForThePagesThatFollow) {
    SetPrintTarget(PrintTarget::Images);
    HDC dc = CreatePrinterDC();
    ASSERT_NE(dc, nullptr);
    ASSERT_GT(StartDoc(dc, nullptr), 0);
    // Page 1: A4 upright; page 2: Letter on its side; page 3: Legal upright.
    struct Sheet {
        DWORD fields;
        short orientation, width, length;  // tenths of a millimetre, upright
        double wideMm, highMm;
    };
    // The first sheet sets no fields, so its zero sizes are not used and the default A4 stands.
    // Sizes are given upright even for landscape: 2159 by 2794 turned on its side is 279.4 mm wide
    // and 215.9 mm high.
    const Sheet sheets[] = {{0, DMORIENT_PORTRAIT, 0, 0, 210, 297},
                            {DM_ORIENTATION | DM_PAPERWIDTH | DM_PAPERLENGTH, DMORIENT_LANDSCAPE, 2159, 2794, 279.4, 215.9},
                            {DM_ORIENTATION | DM_PAPERWIDTH | DM_PAPERLENGTH, DMORIENT_PORTRAIT, 2159, 3556, 215.9, 355.6}};
    for (const Sheet& s : sheets) {
        DEVMODE mode;
        mode.dmFields = s.fields;
        mode.dmOrientation = s.orientation;
        mode.dmPaperWidth = s.width;
        mode.dmPaperLength = s.length;
        // On success ResetDC hands back the same DC, so the open document carries on with it.
        EXPECT_EQ(ResetDC(dc, &mode), dc);
        ASSERT_GT(StartPage(dc), 0);
        // Between the pages only: an open page keeps its sheet.
        if (s.fields) { EXPECT_EQ(ResetDC(dc, &mode), nullptr); }
        EXPECT_NEAR(GetDeviceCaps(dc, HORZSIZE), s.wideMm, 1.0);
        EXPECT_NEAR(GetDeviceCaps(dc, VERTSIZE), s.highMm, 1.0);
        EndPage(dc);
    }
    DEVMODE none;
    none.dmFields = DM_PAPERWIDTH;
    none.dmPaperWidth = -5;
    // A refused sheet must not harm the document: EndDoc still succeeds and the three pages are
    // there.
    EXPECT_EQ(ResetDC(dc, &none), nullptr) << "a sheet of no size";
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const auto pages = LastPrintedPages();
    ASSERT_EQ(pages.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // 60 dots per inch.
        EXPECT_NEAR(pages[i].width, sheets[i].wideMm / 25.4 * 60, 1.5) << i;
        // A4 as an example: 297 / 25.4 * 60 is about 701.6, so a height of 701 or 702 passes.
        EXPECT_NEAR(pages[i].height, sheets[i].highMm / 25.4 * 60, 1.5) << i;
    }
    SetPrintTarget(PrintTarget::Automatic);
}

TEST(PrintTest, PdfTargetWritesTheFileWhenTheDocumentEnds) {
    const std::filesystem::path out = std::filesystem::current_path() / "isotropic.pdf";
    // A file left by an earlier run would make the check before EndDoc fail and the one after it
    // meaningless.
    std::filesystem::remove(out);
    SetPrintTarget(PrintTarget::PdfFile, out.string());
    HDC dc = CreatePrinterDC();
    ASSERT_NE(dc, nullptr);
    DOCINFO di;
    di.lpszDocName = "isotropic";
    ASSERT_GT(StartDoc(dc, &di), 0);
    StartPage(dc);
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExtEx(dc, 1000, 500, nullptr);
    SetWindowOrgEx(dc, 500, 250, nullptr);
    SetViewportOrgEx(dc, GetDeviceCaps(dc, HORZRES) / 2, GetDeviceCaps(dc, VERTRES) / 2, nullptr);
    SetViewportExtEx(dc, GetDeviceCaps(dc, HORZRES), -GetDeviceCaps(dc, VERTRES), nullptr);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 1000, 500);
    TextOut(dc, 100, 400, "Centred", 7);
    EXPECT_FALSE(std::filesystem::exists(out)) << "nothing at the final name before the document ends";
    EndPage(dc);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    ASSERT_TRUE(std::filesystem::exists(out));
    std::ifstream in(out, std::ios::binary);
    // One byte more than is read, all zero, so the four bytes form a terminated string for the
    // comparison.
    char head[5] = {};
    in.read(head, 4);
    EXPECT_STREQ(head, "%PDF");
    EXPECT_EQ(LastPrintFile(), out.string());
    // Looks through the whole output directory, since a temporary file's name may have something
    // added after this stem.
    for (const auto& e : std::filesystem::directory_iterator(out.parent_path()))
        EXPECT_EQ(e.path().string().find("isotropic.pdf.tmp"), std::string::npos) << "no temporary left";
    // Puts the shared target back, so that later printing in this process does not go to this
    // file.
    SetPrintTarget(PrintTarget::Automatic);
}
