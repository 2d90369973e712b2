// Paths, device-independent bitmaps, stretching, the GDI+ fills, object
// counts, caption flashing and the small system services, checked against
// results worked out independently of the drawing code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include <QImage>

#include "platform/win/CommCtrl.h"
#include "platform/win/Gdi.h"
#include "platform/win/Gdiplus.h"
#include "platform/win/Screenshot.h"
#include "platform/win/System.h"
#include "platform/win/WinResources.h"
#include "platform/win/Window.h"
#include "TestSupport.h"

using namespace win;

namespace {

// A memory DC on a white bitmap of the given size.
struct Canvas {
    // The DC and the bitmap belong to this object and are freed in its destructor. Pass it by
    // reference or pointer, because a copy would free the same handles a second time.
    Canvas(int w, int h) : width(w), height(h) {
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bmp);
        RECT all{0, 0, w, h};
        // A new bitmap's content can't be relied on, and Inked as well as many checks below take
        // white to mean untouched.
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas() {
        // The original bitmap goes back first, since a bitmap should not be deleted while it is
        // selected into a DC.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    // One flag a pixel, row by row, so pixel (x, y) is at y * width + x. Whatever is not pure
    // white counts as ink, including the grey of a smoothed edge.
    std::vector<bool> Inked() const {
        std::vector<bool> v(static_cast<std::size_t>(width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) v[static_cast<std::size_t>(y * width + x)] = GetPixel(dc, x, y) != RGB(255, 255, 255);
        return v;
    }
    int width, height;
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
};

int Channel(COLORREF c, int i) { return i == 0 ? GetRValue(c) : i == 1 ? GetGValue(c) : GetBValue(c); }
// The tolerance holds for each channel separately and is inclusive: with 4, a red of 251 still
// matches 255, but 250 does not.
bool Near(COLORREF a, COLORREF b, int tol) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(Channel(a, i) - Channel(b, i)) > tol) return false;
    return true;
}

TEST(PathGradient, CentreRimAndOutside) {
    Gdiplus::ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput in;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &in, nullptr), Gdiplus::Ok);
    Canvas c(120, 120);
    {
        // The inner block makes the Graphics, path and brush go away before GdiplusShutdown, as
        // GDI+ objects must not outlive it.
        Gdiplus::Graphics g(c.dc);
        Gdiplus::GraphicsPath path;
        // The arguments are x, y, width and height, so the circle has its centre at (60, 60) and a
        // radius of 50.
        path.AddEllipse(10, 10, 100, 100);
        Gdiplus::PathGradientBrush brush(&path);
        brush.SetCenterColor(Gdiplus::Color(255, 0, 0));
        brush.SetCenterPoint(Gdiplus::PointF(60, 60));
        Gdiplus::Color rim(0, 0, 255);
        // The count is passed by address because SetSurroundColors also reports back through it. A
        // single colour serves for the whole rim.
        int n = 1;
        brush.SetSurroundColors(&rim, &n);
        ASSERT_EQ(g.FillPath(&brush, &path), Gdiplus::Ok);
    }
    Gdiplus::GdiplusShutdown(token);
    // Linear along the radius: r/R of the way from red to blue.
    EXPECT_TRUE(Near(GetPixel(c.dc, 60, 60), RGB(255, 0, 0), 4));
    // Pixel centres lie at half coordinates: 60 - 11.5 is 48.5. That leaves 3 percent of red,
    // about 8, which just fits the tolerance.
    EXPECT_TRUE(Near(GetPixel(c.dc, 60, 11), RGB(0, 0, 255), 8));   // r = 48.5 of 50
    // 25.5 / 50 is 0.51, so red is 255 * 0.49 = 125 and blue 255 * 0.51 = 130.
    EXPECT_TRUE(Near(GetPixel(c.dc, 85, 60), RGB(125, 0, 130), 6));  // r = 25.5 of 50
    // The offset is 34.5 both ways, which makes a distance of about 48.8, still inside the circle
    // of 50.
    EXPECT_TRUE(Near(GetPixel(c.dc, 94, 94), RGB(0, 0, 255), 12));  // near the rim on a diagonal
    // Outside the path nothing is painted, inside the bounding box too.
    EXPECT_EQ(GetPixel(c.dc, 12, 12), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(c.dc, 5, 60), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(c.dc, 115, 60), RGB(255, 255, 255));
}

TEST(PathGradient, FillingTheBoundingSquarePaintsTheCircleOnly) {
    Canvas c(120, 120);
    {
        Gdiplus::Graphics g(c.dc);
        Gdiplus::GraphicsPath path(Gdiplus::FillModeWinding);
        path.AddEllipse(10, 10, 100, 100);
        Gdiplus::PathGradientBrush brush(&path);
        Gdiplus::Color rim(0, 0, 255);
        int n = 1;
        brush.SetSurroundColors(&rim, &n);
        // The rectangle is the circle's bounding box, so its corners are asked for but lie outside
        // the brush's path. The two corner checks below prove that the brush itself sets the
        // limit, not the shape being filled.
        ASSERT_EQ(g.FillRectangle(&brush, 10, 10, 100, 100), Gdiplus::Ok);
    }
    EXPECT_EQ(GetPixel(c.dc, 12, 12), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(c.dc, 108, 108), RGB(255, 255, 255));
    // No centre colour was set here, so the check stays next to the rim, where the surround colour
    // decides.
    EXPECT_TRUE(Near(GetPixel(c.dc, 60, 11), RGB(0, 0, 255), 8));
}

TEST(PathGradient, SolidBrushBlendsByAlpha) {
    Canvas c(20, 20);
    Gdiplus::Graphics g(c.dc);
    // Alpha 128 of 255 lets about half of the white through: 255 * 127 / 255 = 127.
    Gdiplus::SolidBrush half(Gdiplus::Color(128, 0, 0, 0));
    ASSERT_EQ(g.FillRectangle(&half, 5, 5, 10, 10), Gdiplus::Ok);
    EXPECT_TRUE(Near(GetPixel(c.dc, 10, 10), RGB(127, 127, 127), 2));
    // The fill starts at 5 and is 10 wide, so it covers pixels 5 to 14, and both neighbours, 4 and
    // 15, must stay white.
    EXPECT_EQ(GetPixel(c.dc, 4, 10), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(c.dc, 15, 10), RGB(255, 255, 255));  // right edge exclusive
}

TEST(Paths, FilledTextCoversDrawnText) {
    Canvas drawn(220, 40), filled(220, 40);
    // A negative height asks for the character height without internal leading, and 700 is the
    // bold weight. Heavy strokes give plenty of ink to compare.
    HFONT font = CreateFont(-24, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (Canvas* c : {&drawn, &filled}) SelectObject(c->dc, font);
    SetBkMode(drawn.dc, TRANSPARENT);
    TextOut(drawn.dc, 4, 4, "Korven 203", 10);
    // Until EndPath, TextOut adds the outlines of the letters to the path instead of painting
    // them.
    BeginPath(filled.dc);
    TextOut(filled.dc, 4, 4, "Korven 203", 10);
    EndPath(filled.dc);
    // FillPath uses the DC's current brush. A new DC starts with a white one, which would leave no
    // ink on this canvas.
    SelectObject(filled.dc, GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(FillPath(filled.dc));
    // Nothing was drawn while the path was open, and the path is used up.
    EXPECT_FALSE(FillPath(filled.dc));
    const auto a = drawn.Inked(), b = filled.Inked();
    int inA = 0, inB = 0, missed = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        inA += a[i];
        inB += b[i];
        // Counts pixels that the text has and the filled outline lacks. The opposite case, extra
        // pixels in the fill, is limited by the total further down.
        missed += a[i] && !b[i];
    }
    // Guards the checks that follow: if no text had been drawn, nothing could be missed and they
    // would pass for no reason.
    ASSERT_GT(inA, 200);
    // Hinted glyphs and their outlines differ at the edges only.
    EXPECT_EQ(missed, 0) << missed << " of " << inA;
    // Up to a tenth more ink is allowed, so 500 drawn pixels permit 550 filled ones.
    EXPECT_LE(inB, inA * 11 / 10);
    // A stock font replaces the created one in both DCs, so that it is no longer selected when it
    // is deleted.
    for (Canvas* c : {&drawn, &filled}) SelectObject(c->dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(Paths, ShapesStrokeAndFillByTheRules) {
    Canvas c(60, 60);
    BeginPath(c.dc);
    Rectangle(c.dc, 10, 10, 30, 30);
    EndPath(c.dc);
    // StrokePath draws the outline with the current pen, black by default, and leaves the inside
    // alone. That is why (20, 20) is still white.
    ASSERT_TRUE(StrokePath(c.dc));
    EXPECT_EQ(GetPixel(c.dc, 10, 10), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 20, 10), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 20, 20), RGB(255, 255, 255));
    // A self-overlapping figure: the overlap is a hole by ALTERNATE, filled
    // by WINDING.
    for (int mode : {ALTERNATE, WINDING}) {
        RECT all{0, 0, 60, 60};
        FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // Set before PathToRegion, which applies the DC's fill mode at that moment to decide what
        // is inside.
        SetPolyFillMode(c.dc, mode);
        BeginPath(c.dc);
        Rectangle(c.dc, 5, 5, 40, 40);
        Rectangle(c.dc, 20, 20, 55, 55);
        EndPath(c.dc);
        // This uses up the path, and the region it returns belongs to the caller, who deletes it
        // at the end of the turn.
        HRGN r = PathToRegion(c.dc);
        ASSERT_NE(r, nullptr);
        // The point is in both rectangles, 5 to 40 and 20 to 55. Two crossings are even, so
        // ALTERNATE leaves it out, while the winding number 2 is not zero, so WINDING takes it in.
        EXPECT_EQ(PtInRegion(r, 30, 30) != FALSE, mode == WINDING) << mode;
        EXPECT_TRUE(PtInRegion(r, 10, 10));
        // Right of the first rectangle, which ends at 40, and above the second, which starts at
        // 20, so it is outside by either rule.
        EXPECT_FALSE(PtInRegion(r, 50, 10));
        DeleteObject(r);
    }
    EXPECT_FALSE(StrokePath(c.dc));  // no path left
}

// Makes random pixel rows in DIB layout, without header or colour table. A negative height means
// top-down rows, so sizes use its absolute value.
std::vector<BYTE> PackedDib(int w, int h, int bits, std::vector<RGBQUAD> colors, std::mt19937& rng) {
    // DIB rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and a stride
    // of 16.
    const LONG stride = DibRowBytes(w, bits);
    std::vector<BYTE> rows(static_cast<std::size_t>(stride * std::abs(h)));
    // Bytes that hold pixels, rounded up. Three 1-bit pixels use one byte, and the mask below,
    // 0xFF << 5, keeps its top three bits. The bytes after these stay zero from the vector, so a
    // round trip can be compared whole, padding included.
    const int used = (w * bits + 7) / 8;
    for (int y = 0; y < std::abs(h); ++y)
        for (int i = 0; i < used; ++i) rows[static_cast<std::size_t>(y * stride + i)] = static_cast<BYTE>(rng());
    // Bits past the row's last pixel are padding: keep them zero.
    if ((w * bits) % 8)
        for (int y = 0; y < std::abs(h); ++y)
            rows[static_cast<std::size_t>(y * stride + used - 1)] &= static_cast<BYTE>(0xFF << (8 - (w * bits) % 8));
    (void)colors;
    return rows;
}

// Laid out like BITMAPINFO, which declares a single colour entry, but with room for the 256 of an
// 8-bit image. This is what allows the casts to BITMAPINFO* in the tests.
struct DibInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

TEST(Dib, TwentyFourBitsRoundTripByteForByte) {
    // A fixed seed repeats the same bytes on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    // Covers bottom-up rows, top-down rows and a single row, where the order can't matter.
    for (int h : {3, -3, 1}) {
        const int w = 5;  // 15 bytes a row, one byte of padding
        DibInfo info{};
        info.header.biWidth = w;
        info.header.biHeight = h;
        info.header.biBitCount = 24;
        const std::vector<BYTE> rows = PackedDib(w, h, 24, {}, rng);
        HBITMAP bmp = CreateDIBitmap(nullptr, &info.header, CBM_INIT, rows.data(),
                                     reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
        ASSERT_NE(bmp, nullptr);
        DibInfo out{};
        out.header.biWidth = w;
        out.header.biHeight = h;
        out.header.biBitCount = 24;
        // Filled with 0xEE so that a byte GetDIBits leaves unwritten shows up, padding bytes as
        // well, which must come back as zero.
        std::vector<BYTE> back(rows.size(), 0xEE);
        // Three rows are asked for in each case, but the result is the number copied, so the
        // bitmap of height 1 gives 1.
        EXPECT_EQ(GetDIBits(nullptr, bmp, 0, 3, back.data(), reinterpret_cast<BITMAPINFO*>(&out), DIB_RGB_COLORS),
                  std::abs(h));
        EXPECT_EQ(back, rows) << "height " << h;
        DeleteObject(bmp);
    }
}

TEST(Dib, PaletteFormatsReadTheirColourTable) {
    // RGBQUAD stores blue first, then green and red, the reverse of the arguments of RGB. Hence
    // {255, 0, 0, 0} is blue.
    const RGBQUAD table[4] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};  // black, blue, green, red
    const COLORREF expect[4] = {RGB(0, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0)};
    struct Case {
        int bits;
        std::vector<BYTE> row;  // one row of pixels with indexes 1, 2, 3, 0, 1
    };
    // Both rows hold the same five indexes. With 4 bits two pixels share a byte, the left one in
    // the high half: 0x12 is 1 then 2, and the low half of 0x10 is unused. Zeros pad the rows to 8
    // and 4 bytes.
    const Case cases[] = {{8, {1, 2, 3, 0, 1, 0, 0, 0}}, {4, {0x12, 0x30, 0x10, 0}}};
    for (const Case& k : cases) {
        DibInfo info{};
        info.header.biWidth = 5;
        info.header.biHeight = 1;
        info.header.biBitCount = static_cast<WORD>(k.bits);
        // Says that the table has just four entries. A zero here would mean the full table, 256 or
        // 16 colours.
        info.header.biClrUsed = 4;
        std::copy(table, table + 4, info.colors);
        HBITMAP bmp = CreateDIBitmap(nullptr, &info.header, CBM_INIT, k.row.data(),
                                     reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
        ASSERT_NE(bmp, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        const int idx[5] = {1, 2, 3, 0, 1};
        for (int x = 0; x < 5; ++x) EXPECT_EQ(GetPixel(dc, x, 0), expect[idx[x]]) << k.bits << " bits, x " << x;
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    // One bit: the two table entries, most significant bit first.
    DibInfo mono{};
    mono.header.biWidth = 3;
    // Negative, so the first row in memory is the top one. The bitmap still reports a height of 2
    // below.
    mono.header.biHeight = -2;
    mono.header.biBitCount = 1;
    mono.colors[0] = {0, 0, 0, 0};
    mono.colors[1] = {255, 255, 255, 0};
    // Each row takes 4 bytes although three bits would do. 0xA0 is 1010 0000, whose first three
    // bits are 101.
    const BYTE bits[8] = {0xA0, 0, 0, 0, 0x40, 0, 0, 0};  // rows 101 and 010, top down
    HBITMAP bmp = CreateDIBitmap(nullptr, &mono.header, CBM_INIT, bits, reinterpret_cast<BITMAPINFO*>(&mono),
                                 DIB_RGB_COLORS);
    ASSERT_NE(bmp, nullptr);
    BITMAP bm;
    ASSERT_EQ(GetObject(bmp, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    // Unsupported or hostile headers give no bitmap.
    BITMAPINFOHEADER bad;
    // A row would need 300,000 bytes and the whole image 30,000,000,000, far more than 32 bits can
    // hold. The size has to be refused before memory is reserved for it.
    bad.biWidth = 100000;
    bad.biHeight = 100000;
    bad.biBitCount = 24;
    EXPECT_EQ(CreateDIBitmap(nullptr, &bad, 0, nullptr, nullptr, DIB_RGB_COLORS), nullptr);
    bad.biWidth = 4;
    bad.biHeight = 4;
    // The size is now harmless, so the refusal can only be due to the depth of 16 bits.
    bad.biBitCount = 16;
    EXPECT_EQ(CreateDIBitmap(nullptr, &bad, 0, nullptr, nullptr, DIB_RGB_COLORS), nullptr);
}

TEST(Stretch, NegativeExtentsMirrorAndScale) {
    Canvas src(4, 3);
    // Red encodes the column and green the row, so all twelve colours differ and a pixel that
    // lands in the wrong place can't go unnoticed.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) SetPixel(src.dc, x, y, RGB(x * 60, y * 100, 7));
    struct Case {
        int x, y, w, h;
        bool flipX, flipY;
    };
    // A negative extent starts at the far edge and runs back: x = 4 with width -4 covers columns 0
    // to 3 mirrored, so column 0 shows source column 3.
    const Case cases[] = {{0, 0, 4, 3, false, false}, {0, 3, 4, -3, false, true}, {4, 0, -4, 3, true, false},
                          {4, 3, -4, -3, true, true}};
    for (const Case& k : cases) {
        Canvas dst(4, 3);
        ASSERT_TRUE(StretchBlt(dst.dc, k.x, k.y, k.w, k.h, src.dc, 0, 0, 4, 3, SRCCOPY));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(GetPixel(dst.dc, x, y), GetPixel(src.dc, k.flipX ? 3 - x : x, k.flipY ? 2 - y : y))
                    << k.w << "x" << k.h << " at " << x << "," << y;
    }
    // Twice the size: each source pixel becomes a 2x2 block.
    Canvas big(8, 6);
    StretchBlt(big.dc, 0, 0, 8, 6, src.dc, 0, 0, 4, 3, SRCCOPY);
    // Halving with integer division finds the source pixel: columns 4 and 5 both come from column
    // 2.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(big.dc, x, y), GetPixel(src.dc, x / 2, y / 2));
    // A width of 2 with a height of 0 means that the source's own height is kept, so the copy is 2
    // by 3.
    HBITMAP half = static_cast<HBITMAP>(CopyImage(src.bmp, IMAGE_BITMAP, 2, 0, 0));
    SIZE s;
    ASSERT_TRUE(GetBitmapSize(half, &s));
    EXPECT_EQ(s.cx, 2);
    EXPECT_EQ(s.cy, 3);
    DeleteObject(half);
}

TEST(GdiObjects, CountReturnsToStartAfterManyRegionsAndBrushes) {
    HANDLE self = GetCurrentProcess();
    { Canvas warm(2, 2); }
    GetStockObject(WHITE_BRUSH);
    // Taken after a canvas has come and gone and a stock brush has been fetched, so that objects
    // created on first use are already in the baseline.
    const DWORD start = GetGuiResources(self, GR_GDIOBJECTS);
    ASSERT_GT(start, 0u);
    Canvas c(40, 40);
    const DWORD withCanvas = GetGuiResources(self, GR_GDIOBJECTS);
    // At least two rather than exactly two, since the count may include helpers of the canvas.
    EXPECT_GE(withCanvas, start + 2);  // its DC and bitmap
    for (int i = 0; i < 1000; ++i) {
        // The width runs from 0 to 39, so every fortieth region starts out empty and goes through
        // the same calls.
        HRGN r = CreateRectRgn(0, 0, i % 40, 10);
        HRGN e = CreateEllipticRgn(0, 0, 20, 20);
        // The region r is source and target at once, which CombineRgn allows. No fourth object is
        // made.
        CombineRgn(r, r, e, RGN_OR);
        HBRUSH b = CreateSolidBrush(RGB(i % 256, 0, 0));
        FillRgn(c.dc, r, b);
        DeleteObject(b);
        DeleteObject(e);
        DeleteObject(r);
    }
    // An exact match: a single object left behind in each turn would raise the count by 1000.
    EXPECT_EQ(GetGuiResources(self, GR_GDIOBJECTS), withCanvas);
    // Proves that the counter does move. If it always gave the same number, the comparison above
    // would mean nothing.
    HBRUSH leaked = CreateSolidBrush(0);
    EXPECT_EQ(GetGuiResources(self, GR_GDIOBJECTS), withCanvas + 1);
    DeleteObject(leaked);
}

TEST(Caption, FlashingTwiceRestoresThePixels) {
    HWND top = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 120, nullptr, nullptr, nullptr, nullptr);
    WNDCLASS wc;
    wc.lpszClassName = "FlashChild";
    wc.lpfnWndProc = DefWindowProc;
    RegisterClass(&wc);
    // A child with a caption of its own, so the title bar is drawn within the parent's image and
    // can be captured through `top`.
    HWND child = CreateWindowEx(0, "FlashChild", "Part 1", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 10, 10,
                                150, 90, top, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    wintest::Pump();
    const std::string dir = std::filesystem::temp_directory_path() / ("flash-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Saves the parent window and reads the file back. Converting to RGB32 gives all the images
    // one format, so comparing them compares colours.
    auto shot = [&](const char* name) {
        const std::string f = dir + "/" + name + ".png";
        EXPECT_TRUE(SaveWindowImage(top, f));
        return QImage(QString::fromStdString(f)).convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = shot("a");
    // With TRUE each call inverts the caption and returns the state from before the call. The
    // second call must therefore return the opposite of the first.
    const BOOL wasActive = FlashWindow(child, TRUE);
    wintest::Pump();
    const QImage inverted = shot("b");
    EXPECT_EQ(FlashWindow(child, TRUE), !wasActive);
    wintest::Pump();
    const QImage after = shot("c");
    // Needed next to the check that follows: a FlashWindow that did nothing would also leave the
    // first and last images equal.
    EXPECT_NE(before, inverted);
    EXPECT_EQ(before, after);
    // FALSE shows the true state: not active, the focus is elsewhere.
    SetFocus(nullptr);
    // The result of this call depends on the flashing before it and is ignored. The next call
    // reports the state that this one has set.
    FlashWindow(child, FALSE);
    EXPECT_FALSE(FlashWindow(child, FALSE));
    DestroyWindow(top);
    std::filesystem::remove_all(dir);
}

TEST(SystemServices, MulDivRoundsAndRefuses) {
    struct Case {
        int a, b, c, expect;
    };
    // The product is held in 64 bits and halves round away from zero: 10 * 3 / 4 = 7.5 gives 8,
    // and -7.5 gives -8. Division by zero and a result too large for 32 bits, such as 0x40000000 *
    // 4, give -1. In 2000000000 * 3 / 3 only the product is too large, so it succeeds.
    const Case cases[] = {{10, 3, 4, 8},           {-10, 3, 4, -8},  {7, 1, 2, 4},         {-7, 1, 2, -4},
                          {12, 96, 72, 16},        {1, 1, 0, -1},    {0x40000000, 4, 1, -1}, {2000000000, 3, 3, 2000000000},
                          {-2000000000, -3, 3, 2000000000}};
    for (const Case& k : cases) EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.expect) << k.a << "*" << k.b << "/" << k.c;
}

TEST(SystemServices, CompareStringUsesOneCollation) {
    struct Case {
        const char* a;
        const char* b;
        DWORD flags;
        int expect;
    };
    // Letters count before case, so "B" follows "a" although its byte value is smaller. Case
    // decides between words that are otherwise equal, lower case first, and an accent likewise
    // puts a word after the plain one. Digits compare one by one, so "a10" comes before "a9".
    const Case cases[] = {{"apple", "Banana", 0, CSTR_LESS_THAN},  {"B", "a", 0, CSTR_GREATER_THAN},
                          {"abc", "ABC", 0, CSTR_LESS_THAN},        {"abc", "ABC", NORM_IGNORECASE, CSTR_EQUAL},
                          {"ab", "abc", 0, CSTR_LESS_THAN},         {"", "", 0, CSTR_EQUAL},
                          {"Zeta", "zeta", 0, CSTR_GREATER_THAN},   {"a10", "a9", 0, CSTR_LESS_THAN},
                          {"\xc3\xa9t\xc3\xa9", "ete", 0, CSTR_GREATER_THAN}};
    for (const Case& k : cases)
        EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, k.flags, k.a, -1, k.b, -1), k.expect) << k.a << " vs " << k.b;
    // The lengths stop the comparison after "ab", before the letters that differ. A length of -1
    // stands for a string that ends in a null.
    EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, 0, "abX", 2, "abY", 2), CSTR_EQUAL);
    // Zero means failure and can't be mistaken for a result, as the three CSTR values start at 1.
    EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, 0, nullptr, -1, "a", -1), 0);
}

TEST(SystemServices, ColoursMetricsAndStockFonts) {
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(0, 0, 0));
    LOGBRUSH lb;
    GetObject(GetSysColorBrush(COLOR_3DFACE), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_3DFACE));
    EXPECT_FALSE(DeleteObject(GetSysColorBrush(COLOR_3DFACE)) == FALSE);  // stock: ignored
    EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
    Canvas c(10, 10);
    SelectObject(c.dc, GetStockObject(SYSTEM_FIXED_FONT));
    SIZE i, m;
    GetTextExtentPoint32(c.dc, "iiii", 4, &i);
    GetTextExtentPoint32(c.dc, "MMMM", 4, &m);
    // Four narrow and four wide letters have the same width only if the font gives each character
    // the same room.
    EXPECT_EQ(i.cx, m.cx);  // fixed pitch
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
}

TEST(BitmapResources, FoundByModuleAndIdBesideAToolBar) {
    // A 2x1 24-bit .bmp file: red, blue.
    std::vector<BYTE> file = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                              1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0, 0, 255, 255, 0, 0, 0, 0};
    // The templates and the bytes are static because registration receives their addresses, which
    // must stay valid even after this test has returned.
    static BitmapTemplate strip;
    static std::vector<BYTE> keep;
    keep = file;
    strip.data = keep.data();
    strip.size = keep.size();
    static ToolbarTemplate bar;
    bar.buttons = {100, 101};
    RegisterBitmap("DrawingTestRes", 900, &strip);
    // Registered under the same module and number as the bitmap on purpose. The two kinds must be
    // looked up separately, so neither hides the other.
    RegisterToolbar("DrawingTestRes", 900, &bar);
    HINSTANCE mod = GetModuleHandle("DrawingTestRes");
    EXPECT_EQ(FindToolbarTemplate(mod, MAKEINTRESOURCE(900)), &bar);
    HBITMAP bmp = LoadBitmap(mod, MAKEINTRESOURCE(900));
    ASSERT_NE(bmp, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    EXPECT_EQ(LoadBitmap(mod, MAKEINTRESOURCE(901)), nullptr);
}


// A bitmap of w x h filled by `colour(x, y)`.
HBITMAP Painted(int w, int h, const std::function<COLORREF(int, int)>& colour) {
    // The bitmap is painted through a temporary DC and deselected before the DC is deleted. It is
    // then free to be selected elsewhere, and the caller has to delete it.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(dc, b);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixel(dc, x, y, colour(x, y));
    SelectObject(dc, old);
    DeleteDC(dc);
    return b;
}

TEST(ImageLists, StripCutIntoPicturesWithATransparentColour) {
    constexpr COLORREF kKey = RGB(255, 0, 255);
    const COLORREF fills[] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255)};
    // Three 4x4 pictures; the top-left pixel of each is the transparent colour.
    HBITMAP strip = Painted(12, 4, [&](int x, int y) { return x % 4 == 0 && y == 0 ? kKey : fills[x / 4]; });
    // Two lists that differ only in having a mask. Both start with room for 3 pictures and grow by
    // 1, so the second strip added to `masked` has to make it grow.
    HIMAGELIST masked = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 3, 1);
    HIMAGELIST plain = ImageList_Create(4, 4, ILC_COLOR24, 3, 1);
    // A strip 12 wide gives three pictures of 4, at indexes 0 to 2. The next strip therefore
    // starts at 3 and brings the count to 6.
    EXPECT_EQ(ImageList_AddMasked(masked, strip, kKey), 0);
    EXPECT_EQ(ImageList_AddMasked(masked, strip, kKey), 3) << "the index of the first picture added";
    EXPECT_EQ(ImageList_AddMasked(plain, strip, kKey), 0);
    EXPECT_EQ(ImageList_GetImageCount(masked), 6);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(masked, &cx, &cy));
    // Checks both sizes in one number: 4 * 10 + 4 is 44, and no other pair of single digits gives
    // that.
    EXPECT_EQ(cx * 10 + cy, 44);

    // Each case draws picture 1. `corner` is expected at its key-coloured pixel and `body` at its
    // last one. ILD_MASK draws the mask itself, white where the picture is transparent and black
    // where it is solid.
    struct Case {
        HIMAGELIST list;
        UINT style;
        COLORREF bk;
        COLORREF corner, body;
    } cases[] = {
        {masked, ILD_TRANSPARENT, RGB(0, 0, 0), RGB(255, 255, 255), fills[1]},  // the canvas shows through
        {masked, ILD_NORMAL, CLR_NONE, RGB(255, 255, 255), fills[1]},
        {masked, ILD_NORMAL, RGB(0, 0, 0), RGB(0, 0, 0), fills[1]},            // filled with the background
        {masked, ILD_MASK, CLR_NONE, RGB(255, 255, 255), RGB(0, 0, 0)},
        {plain, ILD_TRANSPARENT, CLR_NONE, kKey, fills[1]},                    // no mask: every pixel kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Canvas canvas(20, 20);
        // The background colour stays with the list from one case to the next, so it is set anew
        // each time, CLR_NONE included.
        ImageList_SetBkColor(c.list, c.bk);
        EXPECT_TRUE(ImageList_Draw(c.list, 1, canvas.dc, 10, 10, c.style));
        EXPECT_EQ(GetPixel(canvas.dc, 10, 10), c.corner);
        EXPECT_EQ(GetPixel(canvas.dc, 13, 13), c.body);
        // The picture covers 10 to 13 both ways, so (13, 13) is its last pixel and (14, 14) the
        // first one outside.
        EXPECT_EQ(GetPixel(canvas.dc, 14, 14), RGB(255, 255, 255)) << "nothing beyond the picture";
    }
    Canvas canvas(8, 8);
    // Six pictures have the indexes 0 to 5, so 6 is the first that must be refused.
    EXPECT_FALSE(ImageList_Draw(masked, 6, canvas.dc, 0, 0, ILD_NORMAL));
    EXPECT_TRUE(ImageList_Remove(masked, 0));
    EXPECT_EQ(ImageList_GetImageCount(masked), 5);
    // An index of -1 removes all the pictures at once and leaves an empty list that can still be
    // used.
    EXPECT_TRUE(ImageList_Remove(masked, -1));
    EXPECT_EQ(ImageList_GetImageCount(masked), 0);
    EXPECT_EQ(ImageList_Create(0, 4, ILC_MASK, 1, 1), nullptr);
    ImageList_Destroy(masked);
    ImageList_Destroy(plain);

    // A mask bitmap: its white pixels are transparent.
    HBITMAP mask = Painted(12, 4, [](int x, int) { return x < 2 ? RGB(255, 255, 255) : RGB(0, 0, 0); });
    HIMAGELIST viaMask = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 3, 1);
    // The mask is white in columns 0 and 1 of the first picture only. Pixel (1, 2) thus lets the
    // canvas through, while (2, 2) shows the first fill. The list keeps copies, so the caller
    // still deletes both bitmaps at the end.
    EXPECT_EQ(ImageList_Add(viaMask, strip, mask), 0);
    Canvas second(8, 8);
    ImageList_Draw(viaMask, 0, second.dc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(GetPixel(second.dc, 1, 2), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(second.dc, 2, 2), fills[0]);
    ImageList_Destroy(viaMask);
    DeleteObject(mask);
    DeleteObject(strip);
}

TEST(ImageLists, LoadedFromABitmapResource) {
    // The 2x1 red-blue strip as a .bmp file, cut into two 1x1 pictures.
    static std::vector<BYTE> file = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                                     1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 255, 255, 0, 0, 0, 0};
    static BitmapTemplate strip;
    strip.data = file.data();
    strip.size = file.size();
    RegisterBitmap("ImageListRes", 910, &strip);
    // The number of pictures follows from the width given: a strip 2 wide cut into pieces of 1
    // makes two.
    HIMAGELIST list = ImageList_LoadBitmap(GetModuleHandle("ImageListRes"), MAKEINTRESOURCE(910), 1, 0, RGB(0, 0, 255));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    Canvas canvas(4, 4);
    ImageList_Draw(list, 0, canvas.dc, 1, 1, ILD_TRANSPARENT);
    // Drawn directly right of the first picture, onto a white canvas. The pixel staying white
    // shows that the transparent colour was applied on loading.
    ImageList_Draw(list, 1, canvas.dc, 2, 1, ILD_TRANSPARENT);
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc, 2, 1), RGB(255, 255, 255)) << "blue is the transparent colour";
    ImageList_Destroy(list);
    EXPECT_EQ(ImageList_LoadBitmap(GetModuleHandle("ImageListRes"), MAKEINTRESOURCE(911), 1, 0, CLR_NONE), nullptr);
}

TEST(BitmapStatics, ShowTheirBitmapAndHandItBack) {
    static std::vector<BYTE> file = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                                     1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 255, 255, 0, 0, 0, 0};
    static BitmapTemplate picture;
    picture.data = file.data();
    picture.size = file.size();
    RegisterBitmap("", 920, &picture);
    HWND top = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr, nullptr, nullptr);
    // Named by its template text, as a dialog's picture control is.
    HWND fromResource =
        CreateWindowEx(0, "STATIC", "#920", WS_CHILD | WS_VISIBLE | SS_BITMAP, 2, 2, 10, 10, top, nullptr, nullptr, nullptr);
    // The same style but no text, so this control starts without an image and gets one by message.
    HWND set = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BITMAP, 30, 2, 10, 10, top, nullptr, nullptr, nullptr);
    ASSERT_NE(fromResource, nullptr);
    EXPECT_NE(SendMessage(fromResource, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_EQ(SendMessage(set, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    HBITMAP green = Painted(6, 6, [](int, int) { return RGB(0, 200, 0); });
    // STM_SETIMAGE returns the image shown before, which is none on this first call.
    EXPECT_EQ(SendMessage(set, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(green)), 0);
    EXPECT_EQ(SendMessage(set, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(green));
    wintest::Pump();
    const std::string f = (std::filesystem::temp_directory_path() / ("bitmap-static-" + std::to_string(::getpid()) + ".png")).string();
    ASSERT_TRUE(SaveWindowImage(top, f));
    const QImage shot = QImage(QString::fromStdString(f)).convertToFormat(QImage::Format_RGB32);
    std::filesystem::remove(f);
    // The mask drops the alpha byte. The control stands at (2, 2), so the two pixels of its bitmap
    // appear at (2, 2) and (3, 2), unscaled.
    EXPECT_EQ(shot.pixel(2, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(3, 2) & 0xFFFFFF, 0x0000FFu);
    // The control starts at (30, 2) and the green bitmap is 6 by 6, so (33, 5) lies well inside
    // it. A green of 200 is 0xC8.
    EXPECT_EQ(shot.pixel(33, 5) & 0xFFFFFF, 0x00C800u);
    // Handing the bitmap back makes it the caller's again.
    EXPECT_EQ(SendMessage(set, STM_SETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(green));
    DestroyWindow(top);
    // Deleted here because the control gave the bitmap up above, before its window was destroyed.
    DeleteObject(green);
}

}  // namespace
