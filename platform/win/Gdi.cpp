// GDI on the layer's surfaces. Thin lines, pixels and polygon fills are
// rasterised here, pixel by pixel with the raster operation applied, so
// their pixels are exactly the system's rules (end pixel left out, pixel
// centres inside, two NOT-XOR draws restore); wide pens, ellipses and text
// go through QPainter with antialiasing off. Printer DCs draw everything
// through the print job's QPainter.
#include "platform/win/Gdi.h"

#include "platform/core/Paths.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>

#include <QFontMetrics>
#include <QPainterPath>

#include "platform/win/CommCtrl.h"
#include "platform/win/Message.h"
#include "platform/win/WinResources.h"
#include "platform/win/Window.h"
#include "platform/win/detail/Objects.h"
#include "platform/win/detail/PrintJob.h"
#include "platform/win/detail/State.h"

namespace win {

namespace {
// Drawing calls turn their handle into a DCObject, map logical coordinates to device pixels with
// ToDevice or DeviceRect, and then draw through Plotter, which reads and writes surface pixels
// itself, or through WithPainter, which lends a QPainter. Both stay inside EffectiveClip, and
// drawing on a window ends in Touch so that its image is marked as changed. Pens, brushes, fonts
// and bitmaps sit in the DC as plain pointers, so they must outlive their selection. Between
// BeginPath and EndPath, calls such as LineTo, Polygon and ExtTextOut add to dc->path instead of
// drawing, and FillPath, StrokePath or PathToRegion later consumes it.
std::atomic<long> g_liveGdi{0};
}
HGDIOBJ__::HGDIOBJ__() noexcept { ++g_liveGdi; }
// The copy constructor has to count as well, because the copy's destructor will count down; a
// compiler-made one would leave the total one too low for each copy.
HGDIOBJ__::HGDIOBJ__(const HGDIOBJ__&) noexcept { ++g_liveGdi; }
HGDIOBJ__::~HGDIOBJ__() { --g_liveGdi; }
HDC__::HDC__() noexcept { ++g_liveGdi; }
HDC__::HDC__(const HDC__&) noexcept { ++g_liveGdi; }
HDC__::~HDC__() { --g_liveGdi; }

namespace detail {

// The total covers GDI objects and device contexts together. Stock objects are counted from the
// moment they are first made and stay in it, so a leak check should compare two readings and not
// expect zero.
long LiveGdiObjects() { return g_liveGdi.load(); }

// A COLORREF keeps red in its lowest byte (0x00BBGGRR) while a QRgb keeps blue there (0xAARRGGBB),
// so a colour must pass through this function or FromQRgb. A plain cast would swap red and blue:
// RGB(255, 0, 0) is 0x0000FF here and 0xFF0000 in Qt.
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromQRgb(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

namespace {

PenObject* MakeStockPen(int style, COLORREF c) {
    auto* p = new PenObject;
    p->style = style;
    p->color = c;
    // The stock flag is what makes DeleteObject answer TRUE without freeing the object, so the
    // shared instance outlives a caller that deletes whatever it selected.
    p->stock = true;
    return p;
}
BrushObject* MakeStockBrush(UINT style, COLORREF c) {
    auto* b = new BrushObject;
    b->style = style;
    b->color = c;
    b->stock = true;
    return b;
}

}  // namespace

// The pens are function-local statics, made on the first call and shared by every DC afterwards.
// An index that is neither WHITE_PEN nor NULL_PEN gives the black pen, so the result is not null.
PenObject* StockPen(int index) {
    static PenObject* white = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    static PenObject* black = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    static PenObject* null = MakeStockPen(PS_NULL, 0);
    switch (index) {
    case WHITE_PEN: return white;
    case NULL_PEN: return null;
    default: return black;
    }
}

BrushObject* StockBrush(int index) {
    // The order of the array is the order of the stock indexes from WHITE_BRUSH to NULL_BRUSH, as
    // the index is used directly as the subscript. A new entry must keep that order, and the range
    // check below must follow it.
    static BrushObject* brushes[6] = {
        MakeStockBrush(BS_SOLID, RGB(255, 255, 255)), MakeStockBrush(BS_SOLID, RGB(192, 192, 192)),
        MakeStockBrush(BS_SOLID, RGB(128, 128, 128)), MakeStockBrush(BS_SOLID, RGB(64, 64, 64)),
        MakeStockBrush(BS_SOLID, RGB(0, 0, 0)),       MakeStockBrush(BS_NULL, 0)};
    if (index >= 0 && index <= NULL_BRUSH) return brushes[index];
    return brushes[WHITE_BRUSH];
}

// Each font is built once by a lambda and then shared. The log member is filled beside the Qt font
// because GetObject returns log and not the QFont, so a change of size has to be made in both.
FontObject* StockFont(int index) {
    static FontObject* system = [] {
        auto* f = new FontObject;
        f->stock = true;
        f->font = DefaultGuiFont();
        // Drawing text is pixel exact without smoothing; 13 pixels is the
        // size of the system font the programs were laid out with.
        f->font.setPixelSize(13);
        f->font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
        f->log.lfHeight = -13;
        std::strcpy(f->log.lfFaceName, "DejaVu Sans");
        return f;
    }();
    static FontObject* gui = [] {
        auto* f = new FontObject;
        f->stock = true;
        f->font = DefaultGuiFont();
        f->font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
        f->log.lfHeight = -12;
        std::strcpy(f->log.lfFaceName, "DejaVu Sans");
        return f;
    }();
    static FontObject* fixed = [] {
        auto* f = new FontObject;
        f->stock = true;
        f->font = FixedFont();
        f->log.lfHeight = -13;
        f->log.lfPitchAndFamily = 1;  // FIXED_PITCH
        std::strcpy(f->log.lfFaceName, "DejaVu Sans Mono");
        return f;
    }();
    if (index == SYSTEM_FIXED_FONT) return fixed;
    return index == DEFAULT_GUI_FONT ? gui : system;
}

// A DC stores the window's handle and looks the record up on each use, so callers must be ready
// for null when the handle no longer resolves, as they must for a DC that is not a window's.
WindowRec* DCWindow(DCObject* dc) { return dc && dc->kind == SurfaceKind::Window ? FromHandle(dc->hwnd) : nullptr; }

// This is the one place that decides whether a DC has pixels to plot on. Printer and Info DCs give
// null, which makes Plotter::ok() false, so code that draws with a Plotter needs a separate branch
// if it is to reach a printer.
QImage* SurfaceImage(DCObject* dc) {
    if (!dc) return nullptr;
    switch (dc->kind) {
    case SurfaceKind::Window: {
        WindowRec* w = DCWindow(dc);
        return w ? &w->image : nullptr;
    }
    case SurfaceKind::Memory:
        return dc->bitmap ? &dc->bitmap->image : nullptr;
    default:
        return nullptr;
    }
}

namespace {

// A new DC starts with the stock black pen, white brush and system font, so drawing code finds
// valid objects before the first SelectObject. The remaining attributes keep the initial values of
// DCObject.
void InitDC(DCObject* dc) {
    dc->pen = StockPen(BLACK_PEN);
    dc->brush = StockBrush(WHITE_BRUSH);
    dc->font = StockFont(SYSTEM_FONT);
}

// The drawable size of a window's client area (a zero-sized client keeps a
// 1x1 image that must not be drawn on).
QRect SurfaceRect(DCObject* dc) {
    if (dc->kind == SurfaceKind::Printer) {
        if (!dc->job) return QRect();
        return QRect(QPoint(0, 0), dc->job->PageSizePixels());
    }
    if (dc->kind == SurfaceKind::Window) {
        WindowRec* w = DCWindow(dc);
        if (!w) return QRect();
        RECT rc;
        // The client size is asked for instead of using the image's own rectangle, because the 1x1
        // image kept for an empty client would otherwise count as one drawable pixel.
        GetClientRect(w->hwnd, &rc);
        return QRect(0, 0, rc.right, rc.bottom);
    }
    QImage* img = SurfaceImage(dc);
    return img ? img->rect() : QRect();
}

}  // namespace

// The result is the surface rectangle cut by the update region during BeginPaint and by the clip
// the program selected, all in device pixels. Since the surface rectangle is included, a pixel
// inside the result is also inside the image, which Plotter and GetPixel rely on. The flag tells
// whether either of the two extra clips took part.
QRegion EffectiveClip(DCObject* dc, bool* restricted) {
    QRegion r(SurfaceRect(dc));
    *restricted = false;
    if (dc->hasPaintClip) {
        r &= dc->paintClip;
        *restricted = true;
    }
    if (dc->hasClip) {
        r &= dc->clip;
        *restricted = true;
    }
    return r;
}

}  // namespace detail

using namespace detail;

namespace {

DCObject* D(HDC dc) { return static_cast<DCObject*>(dc); }

// Only window surfaces are marked; for memory, printer and Info DCs DCWindow gives null and
// nothing happens. Code that writes to the image directly has to call this afterwards, whereas
// WithPainter already does so for image surfaces.
void Touch(DCObject* dc) {
    if (WindowRec* w = DCWindow(dc)) MarkImageDirty(w);
}

// ---- coordinate mapping ----------------------------------------------------

struct Scale {
    double sx = 1, sy = 1;
};

// Gives the device pixels per logical unit on each axis. In the metric and English modes the
// vertical scale is negative since logical y grows upwards there: with MM_LOENGLISH at 96 dpi, 100
// units across are 96 pixels and 100 units up are -96. MM_TEXT and unknown modes keep the scale of
// 1.
Scale ScaleOf(const DCObject* dc) {
    Scale s;
    auto dpi = [&](bool x) -> double {
        if (dc->kind == SurfaceKind::Printer && dc->job) return dc->job->Dpi();
        (void)x;
        return 96.0;
    };
    switch (dc->mapMode) {
    case MM_TEXT:
        break;
    case MM_LOMETRIC: s.sx = dpi(true) / 254.0; s.sy = -dpi(false) / 254.0; break;
    case MM_HIMETRIC: s.sx = dpi(true) / 2540.0; s.sy = -dpi(false) / 2540.0; break;
    case MM_LOENGLISH: s.sx = dpi(true) / 100.0; s.sy = -dpi(false) / 100.0; break;
    case MM_HIENGLISH: s.sx = dpi(true) / 1000.0; s.sy = -dpi(false) / 1000.0; break;
    case MM_TWIPS: s.sx = dpi(true) / 1440.0; s.sy = -dpi(false) / 1440.0; break;
    case MM_ANISOTROPIC:
        // A window extent of zero is replaced by 1 to avoid dividing by zero. The sign of either
        // extent survives the division, so a negative one flips the axis.
        s.sx = static_cast<double>(dc->viewportExt.cx) / (dc->windowExt.cx ? dc->windowExt.cx : 1);
        s.sy = static_cast<double>(dc->viewportExt.cy) / (dc->windowExt.cy ? dc->windowExt.cy : 1);
        break;
    case MM_ISOTROPIC: {
        // One unit is the same length across and down: the smaller of the
        // two scales wins and the viewport extent keeps its sign.
        const double ax = static_cast<double>(dc->viewportExt.cx) / (dc->windowExt.cx ? dc->windowExt.cx : 1);
        const double ay = static_cast<double>(dc->viewportExt.cy) / (dc->windowExt.cy ? dc->windowExt.cy : 1);
        const double m = std::min(std::fabs(ax), std::fabs(ay));
        s.sx = ax < 0 ? -m : m;
        s.sy = ay < 0 ? -m : m;
        break;
    }
    default:
        break;
    }
    return s;
}

// Subtracts the window origin in logical units, scales, and then adds the viewport origin, which
// is in pixels and must not be scaled. With MM_LOENGLISH at 96 dpi and both origins at zero, (50,
// 100) becomes (48, -96), so a program moves the viewport origin down to see it.
QPoint ToDevice(const DCObject* dc, int x, int y) {
    if (dc->mapMode == MM_TEXT)
        return QPoint(x - dc->windowOrg.x + dc->viewportOrg.x, y - dc->windowOrg.y + dc->viewportOrg.y);
    const Scale s = ScaleOf(dc);
    return QPoint(static_cast<int>(std::lround((x - dc->windowOrg.x) * s.sx)) + dc->viewportOrg.x,
                  static_cast<int>(std::lround((y - dc->windowOrg.y) * s.sy)) + dc->viewportOrg.y);
}

// The inverse of ToDevice with the steps in reverse order. It divides by the scale, which is why
// SetViewportExtEx refuses a zero extent. Both directions round to whole numbers, so a round trip
// can be off by a unit when one pixel covers several units.
QPoint ToLogical(const DCObject* dc, int x, int y) {
    if (dc->mapMode == MM_TEXT)
        return QPoint(x - dc->viewportOrg.x + dc->windowOrg.x, y - dc->viewportOrg.y + dc->windowOrg.y);
    const Scale s = ScaleOf(dc);
    return QPoint(static_cast<int>(std::lround((x - dc->viewportOrg.x) / s.sx)) + dc->windowOrg.x,
                  static_cast<int>(std::lround((y - dc->viewportOrg.y) / s.sy)) + dc->windowOrg.y);
}

// Lengths such as pen widths have no position or direction, so the origins are left out and the
// sign is dropped. The horizontal scale is used for both axes.
int DeviceLength(const DCObject* dc, int len) {
    if (dc->mapMode == MM_TEXT) return len;
    return static_cast<int>(std::lround(len * std::fabs(ScaleOf(dc).sx)));
}

// Maps two corners and orders them, because a mode with y upwards swaps top and bottom. The right
// and bottom edges are exclusive in GDI, but QRect's corner constructor takes the last pixel
// inside, hence the -1: 10 to 20 becomes pixels 10 to 19, a width of 10.
QRect DeviceRect(const DCObject* dc, int l, int t, int r, int b) {
    const QPoint a = ToDevice(dc, l, t);
    const QPoint c = ToDevice(dc, r, b);
    return QRect(QPoint(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
                 QPoint(std::max(a.x(), c.x()) - 1, std::max(a.y(), c.y()) - 1));
}

// ---- raster operations --------------------------------------------------------

std::uint32_t ApplyRop(int rop, std::uint32_t d, std::uint32_t p) {
    constexpr std::uint32_t M = 0xFFFFFF;
    switch (rop) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(d | p) & M;
    case R2_MASKNOTPEN: return d & ~p & M;
    case R2_NOTCOPYPEN: return ~p & M;
    case R2_MASKPENNOT: return p & ~d & M;
    case R2_NOT: return ~d & M;
    case R2_XORPEN: return (d ^ p) & M;
    case R2_NOTMASKPEN: return ~(d & p) & M;
    case R2_MASKPEN: return d & p;
    case R2_NOTXORPEN: return ~(d ^ p) & M;
    case R2_NOP: return d;
    case R2_MERGENOTPEN: return (d | ~p) & M;
    case R2_MERGEPEN: return d | p;
    case R2_MERGEPENNOT: return (p | ~d) & M;
    case R2_WHITE: return M;
    case R2_COPYPEN:
    default: return p & M;
    }
}

// The painter's counterpart of ApplyRop for wide pens and printers. Only the operations listed
// here have a mapping; the others draw as a plain copy of the source.
QPainter::CompositionMode CompositionOf(int rop) {
    switch (rop) {
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    default: return QPainter::CompositionMode_Source;
    }
}

// Plots pixels in device coordinates with a clip test and the raster op.
class Plotter {
public:
    explicit Plotter(DCObject* dc) : dc_(dc), img_(SurfaceImage(dc)) {
        bool restricted = false;
        clip_ = EffectiveClip(dc, &restricted);
        // With at most one rectangle the bounding box is the clip itself, and the slower region
        // test can be skipped for every pixel.
        simple_ = clip_.rectCount() <= 1;
        box_ = clip_.boundingRect();
    }
    bool ok() const { return img_ != nullptr && !clip_.isEmpty(); }
    bool Inside(int x, int y) const {
        if (!box_.contains(x, y)) return false;
        return simple_ || clip_.contains(QPoint(x, y));
    }
    // Reads the pixel, puts it into COLORREF byte order so that it matches the pen colour, applies
    // the operation, and writes it back in Qt's order. Pixels outside the clip are dropped
    // silently, so callers can pass whole shapes without cutting them first.
    void Plot(int x, int y, COLORREF color, int rop) {
        if (!Inside(x, y)) return;
        auto* line = reinterpret_cast<QRgb*>(img_->scanLine(y));
        const QRgb d = line[x];
        const std::uint32_t dv = static_cast<std::uint32_t>(qRed(d)) | (static_cast<std::uint32_t>(qGreen(d)) << 8) |
                                 (static_cast<std::uint32_t>(qBlue(d)) << 16);
        const std::uint32_t v = ApplyRop(rop, dv, color & 0xFFFFFF);
        line[x] = qRgb(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
    }
    void FillSpan(int x0, int x1, int y, COLORREF color, int rop) {  // [x0, x1)
        if (!simple_) {
            for (int x = x0; x < x1; ++x) Plot(x, y, color, rop);
            return;
        }
        // One rectangular clip: the span is cut to it and its row taken once
        // (a window's clear fills millions of pixels).
        if (y < box_.top() || y > box_.bottom()) return;
        // box_.right() is the last pixel inside, so 1 is added to make the end exclusive like x1.
        // With a box over pixels 0 to 99, a span [90, 120) becomes [90, 100).
        const int a = std::max(x0, box_.left()), b = std::min(x1, box_.right() + 1);
        if (a >= b) return;
        auto* line = reinterpret_cast<QRgb*>(img_->scanLine(y));
        const COLORREF c = color & 0xFFFFFF;
        // A copy does not depend on what was there, so the row can be filled without reading it;
        // the other operations have to go through each old pixel below.
        if (rop == R2_COPYPEN) {
            std::fill(line + a, line + b, qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                               static_cast<int>((c >> 16) & 0xFF)));
            return;
        }
        for (int x = a; x < b; ++x) {
            const QRgb d = line[x];
            const std::uint32_t dv = static_cast<std::uint32_t>(qRed(d)) |
                                     (static_cast<std::uint32_t>(qGreen(d)) << 8) |
                                     (static_cast<std::uint32_t>(qBlue(d)) << 16);
            const std::uint32_t v = ApplyRop(rop, dv, c);
            line[x] = qRgb(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                           static_cast<int>((v >> 16) & 0xFF));
        }
    }

private:
    DCObject* dc_;
    QImage* img_;
    QRegion clip_;
    bool simple_ = true;
    QRect box_;
};

// The pixels of a line from (x0, y0) towards (x1, y1), the end left out:
// max(|dx|, |dy|) steps along the major axis, the minor coordinate rounded
// half up. LineTo and LineDDA share it, so an overlay saved with LineDDA
// matches the line that a LineTo drew.
template <class F>
void WalkLine(int x0, int y0, int x1, int y1, F&& visit) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    // A line of zero length gives n = 0 and visits nothing, which also keeps the divisions below
    // from having a zero divisor.
    const int n = std::max(dx, dy);
    for (int i = 0; i < n; ++i) {
        int x, y;
        if (dx >= dy) {
            x = x0 + i * sx;
            // Integer rounding, done in 64 bits so that long lines do not overflow. From (0, 0) to
            // (4, 2) the steps give y = 0, 1, 1, 2, so the pixels are (0,0), (1,1), (2,1) and
            // (3,2), and (4,2) is left to the next line.
            y = y0 + sy * static_cast<int>((2LL * i * dy + dx) / (2LL * dx));
        } else {
            y = y0 + i * sy;
            x = x0 + sx * static_cast<int>((2LL * i * dx + dy) / (2LL * dy));
        }
        visit(x, y, i);
    }
}

// Cosmetic styles: on/off runs in pixels.
const std::vector<int>& StylePattern(int style) {
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6}, dashdotdot{9, 3, 3, 3, 3, 3}, none;
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashdot;
    case PS_DASHDOTDOT: return dashdotdot;
    default: return none;
    }
}

// Finds the run that step i falls in after wrapping at the pattern's length. For dash-dot {9, 6,
// 3, 6} the length is 24: step 16 passes the 9 and the 6, leaves 1, and lands in the run of 3 at
// position 2, so it is drawn.
bool PatternOn(const std::vector<int>& pat, int i) {
    if (pat.empty()) return true;
    int total = 0;
    for (int v : pat) total += v;
    int k = i % total;
    for (std::size_t j = 0; j < pat.size(); ++j) {
        if (k < pat[j]) return j % 2 == 0;
        k -= pat[j];
    }
    return true;
}

void PainterClip(QPainter& p, DCObject* dc) {
    bool restricted = false;
    const QRegion clip = EffectiveClip(dc, &restricted);
    p.setClipRegion(clip);
}

// Runs fn with a painter on the DC's surface, device coordinates.
bool WithPainter(DCObject* dc, const std::function<void(QPainter&)>& fn) {
    if (dc->kind == SurfaceKind::Printer) {
        QPainter* p = dc->job ? dc->job->Painter() : nullptr;
        if (!p) return false;
        // The print job's painter is shared by all drawing on the page, so the clip, pen,
        // composition mode and transform that fn sets must be undone by the matching restore or
        // they would reach the next call.
        p->save();
        PainterClip(*p, dc);
        fn(*p);
        p->restore();
        return true;
    }
    QImage* img = SurfaceImage(dc);
    if (!img) return false;
    QPainter p(img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    PainterClip(p, dc);
    fn(p);
    // The painter is ended before the window is marked, so the image is complete and no longer
    // being painted on when Touch runs.
    p.end();
    Touch(dc);
    return true;
}

// Widths of 0 and 1 both mean one device pixel whatever the mapping, so a thin pen stays thin on a
// fine printer. Wider pens are logical and scale with the mode.
int PenDeviceWidth(DCObject* dc) {
    const int w = dc->pen ? dc->pen->width : 1;
    if (w <= 1) return 1;
    return std::max(1, DeviceLength(dc, w));
}

// A line in device coordinates with the DC's pen, end pixel excluded.
void DeviceLine(DCObject* dc, QPoint a, QPoint b) {
    PenObject* pen = dc->pen;
    if (!pen || pen->style == PS_NULL) return;
    const int width = PenDeviceWidth(dc);
    if (dc->kind != SurfaceKind::Printer && width <= 1) {
        Plotter pl(dc);
        if (!pl.ok()) return;
        const auto& pat = StylePattern(pen->style);
        WalkLine(a.x(), a.y(), b.x(), b.y(), [&](int x, int y, int i) {
            // The gaps of a styled line are painted too when the background mode is OPAQUE, in the
            // background colour and with the same raster operation; in TRANSPARENT mode they leave
            // the surface alone.
            if (PatternOn(pat, i))
                pl.Plot(x, y, pen->color, dc->rop2);
            else if (dc->bkMode == OPAQUE)
                pl.Plot(x, y, dc->bkColor, dc->rop2);
        });
        Touch(dc);
        return;
    }
    WithPainter(dc, [&](QPainter& p) {
        QPen qp(ToQColor(pen->color));
        qp.setWidth(width);
        qp.setCapStyle(Qt::RoundCap);
        qp.setJoinStyle(Qt::RoundJoin);
        // Dash styles matter only for a one-pixel pen on a printer, the only way to get here with
        // that width. Wide pens from CreatePen were already made solid.
        if (width <= 1) {
            switch (pen->style) {
            case PS_DASH: qp.setStyle(Qt::DashLine); break;
            case PS_DOT: qp.setStyle(Qt::DotLine); break;
            case PS_DASHDOT: qp.setStyle(Qt::DashDotLine); break;
            case PS_DASHDOTDOT: qp.setStyle(Qt::DashDotDotLine); break;
            default: break;
            }
        }
        p.setPen(qp);
        p.setCompositionMode(CompositionOf(dc->rop2));
        p.drawLine(a, b);
    });
}

QBrush QtBrush(const BrushObject* b) {
    if (!b || b->style == BS_NULL) return Qt::NoBrush;
    if (b->style == BS_HATCHED) {
        Qt::BrushStyle s = Qt::HorPattern;
        switch (b->hatch) {
        case HS_VERTICAL: s = Qt::VerPattern; break;
        case HS_FDIAGONAL: s = Qt::FDiagPattern; break;
        case HS_BDIAGONAL: s = Qt::BDiagPattern; break;
        case HS_CROSS: s = Qt::CrossPattern; break;
        case HS_DIAGCROSS: s = Qt::DiagCrossPattern; break;
        default: break;
        }
        return QBrush(ToQColor(b->color), s);
    }
    return QBrush(ToQColor(b->color));
}

// Fills device-space pixels of a region with a brush. Shapes fill with the
// DC's raster operation (their interiors mix like their outlines); FillRect
// and the region functions copy the brush.
void FillDeviceRegion(DCObject* dc, const QRegion& r, const BrushObject* brush, int rop = R2_COPYPEN) {
    if (!brush || brush->style == BS_NULL || r.isEmpty()) return;
    if (brush->style == BS_SOLID && dc->kind != SurfaceKind::Printer) {
        Plotter pl(dc);
        if (!pl.ok()) return;
        for (const QRect& rc : r)
            for (int y = rc.top(); y <= rc.bottom(); ++y) pl.FillSpan(rc.left(), rc.right() + 1, y, brush->color, rop);
        Touch(dc);
        return;
    }
    WithPainter(dc, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QtBrush(brush));
        // A Qt hatch paints only its lines, so in OPAQUE mode the background colour is laid down
        // first to fill the space between them.
        if (brush->style == BS_HATCHED && dc->bkMode == OPAQUE) {
            for (const QRect& rc : r) p.fillRect(rc, ToQColor(dc->bkColor));
        }
        for (const QRect& rc : r) p.drawRect(rc);
    });
}

// Transforms a logical region to device space (exact for MM_TEXT, by its
// rectangles otherwise).
QRegion RegionToDevice(const DCObject* dc, const QRegion& r) {
    if (dc->mapMode == MM_TEXT)
        return r.translated(dc->viewportOrg.x - dc->windowOrg.x, dc->viewportOrg.y - dc->windowOrg.y);
    QRegion out;
    // QRect's right and bottom are the last pixels inside while DeviceRect wants exclusive edges,
    // so both are raised by one; without that each rectangle would lose a column and a row.
    for (const QRect& rc : r) out |= QRegion(DeviceRect(dc, rc.left(), rc.top(), rc.right() + 1, rc.bottom() + 1));
    return out;
}

}  // namespace

// The pixels whose centres lie inside a polygon, by the fill rule: a pixel
// (x, y) is in when its centre (x + 0.5, y + 0.5) is. Rows with the same
// spans are merged into one band.
QRegion detail_PolygonRegion(const std::vector<QPoint>& pts, int fillMode) {
    // Works one pixel row at a time: it finds where the edges cross the row's centre line, sorts
    // the crossings, and pairs them into spans by the fill rule. A square from (0, 0) to (4, 4)
    // gives the span [0, 4) on rows 0 to 3, merged into one rectangle. Fewer than three points
    // give an empty region.
    QRegion result;
    if (pts.size() < 3) return result;
    int minY = pts[0].y(), maxY = pts[0].y();
    for (const QPoint& p : pts) {
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> prevSpans;
    int bandStart = minY;
    auto flush = [&](int yEnd) {
        for (auto [a, b] : prevSpans) rects.emplace_back(a, bandStart, b - a, yEnd - bandStart);
    };
    struct Cross {
        double x;
        int dir;
    };
    std::vector<Cross> xs;
    for (int y = minY; y < maxY; ++y) {
        const double yc = y + 0.5;
        xs.clear();
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const QPoint& p = pts[i];
            const QPoint& q = pts[(i + 1) % pts.size()];
            // A horizontal edge cannot cross the line through the pixel centres, and skipping it
            // also avoids a division by zero below.
            if (p.y() == q.y()) continue;
            const double y0 = std::min(p.y(), q.y()), y1 = std::max(p.y(), q.y());
            if (yc < y0 || yc >= y1) continue;
            const double x = p.x() + (yc - p.y()) * (q.x() - p.x()) / static_cast<double>(q.y() - p.y());
            // The direction records whether the edge runs down or up the screen. WINDING adds
            // these up and fills while the sum is not zero, whereas ALTERNATE ignores them and
            // fills between each pair of crossings.
            xs.push_back({x, q.y() > p.y() ? 1 : -1});
        }
        std::sort(xs.begin(), xs.end(), [](const Cross& a, const Cross& b) { return a.x < b.x; });
        std::vector<std::pair<int, int>> spans;
        auto addSpan = [&](double xa, double xb) {
            // Pixels whose centre x + 0.5 lies in [xa, xb).
            const int a = static_cast<int>(std::ceil(xa - 0.5));
            const int b = static_cast<int>(std::ceil(xb - 0.5));
            if (b > a) {
                // Spans that touch or overlap are joined as they are added. QRegion::setRects
                // needs rectangles that are sorted by row and column and do not overlap, and the
                // region would be malformed if two spans shared pixels.
                if (!spans.empty() && spans.back().second >= a)
                    spans.back().second = std::max(spans.back().second, b);
                else
                    spans.emplace_back(a, b);
            }
        };
        if (fillMode == WINDING) {
            int wind = 0;
            for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
                wind += xs[i].dir;
                if (wind != 0) addSpan(xs[i].x, xs[i + 1].x);
            }
        } else {
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) addSpan(xs[i].x, xs[i + 1].x);
        }
        // A band ends when the spans change: the old spans are written out with their full height
        // before the new ones start at this row. The flush after the loop writes the last band.
        if (spans != prevSpans) {
            flush(y);
            prevSpans = spans;
            bandStart = y;
        }
    }
    flush(maxY);
    if (!rects.empty()) result.setRects(rects.data(), static_cast<int>(rects.size()));
    return result;
}

// Solves the ellipse equation on each row's centre line and keeps the pixels whose centres fall
// inside. For a 4x4 box the first row has half = 1.32 around the centre 2, giving x from 1 up to
// 3, so pixels 1 and 2; the next row gives 0 to 3.
QRegion detail_EllipseRegion(int l, int t, int r, int b) {
    QRegion out;
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    const double cx = (l + r) / 2.0, cy = (t + b) / 2.0, a = (r - l) / 2.0, bb = (b - t) / 2.0;
    if (a <= 0 || bb <= 0) return out;
    std::vector<QRect> rects;
    for (int y = t; y < b; ++y) {
        const double dy = (y + 0.5 - cy) / bb;
        if (dy * dy > 1) continue;
        const double half = a * std::sqrt(1 - dy * dy);
        const int x0 = static_cast<int>(std::ceil(cx - half - 0.5));
        const int x1 = static_cast<int>(std::ceil(cx + half - 0.5));
        if (x1 > x0) rects.emplace_back(x0, y, x1 - x0, 1);
    }
    if (!rects.empty()) out.setRects(rects.data(), static_cast<int>(rects.size()));
    return out;
}

// ---- device contexts ------------------------------------------------------------

HDC GetDC(HWND hwnd) {
    EnsureUi();
    if (!hwnd) {
        // The screen's DC: it answers the screen's metrics and fonts (dots
        // per inch, resolution, text sizes) as a window's does; what is
        // drawn on it goes nowhere, the desktop being the window manager's.
        auto* dc = new DCObject;
        dc->kind = SurfaceKind::Info;
        InitDC(dc);
        return dc;
    }
    WindowRec* w = FromHandleChecked(hwnd);
    if (!w) return nullptr;
    if (w->cls && (w->cls->style & CS_OWNDC)) {
        if (!w->ownDC) {
            w->ownDC = new DCObject;
            w->ownDC->hwnd = hwnd;
            w->ownDC->own = true;
            InitDC(w->ownDC);
        }
        return w->ownDC;
    }
    auto* dc = new DCObject;
    dc->hwnd = hwnd;
    InitDC(dc);
    return dc;
}

int ReleaseDC(HWND, HDC hdc) {
    DCObject* dc = D(hdc);
    if (!dc) return 0;
    // Releasing marks the window's image as changed once more and must come before the delete, as
    // it reads the DC.
    Touch(dc);
    // A window's own DC is kept so that its attributes survive; memory and printer DCs are not
    // freed here either and need DeleteDC.
    if (dc->own) return 1;
    if (dc->kind == SurfaceKind::Window || dc->kind == SurfaceKind::Info) delete dc;
    return 1;
}

// Takes over the window's update region as the clip for this painting, then has the background
// erased through the same DC. Each successful call needs an EndPaint, which lifts the clip and
// releases the DC.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    WindowRec* w = FromHandleChecked(hwnd);
    if (!w || !ps) return nullptr;
    HDC hdc = GetDC(hwnd);
    DCObject* dc = D(hdc);
    QRegion update = w->update;
    const bool erase = w->eraseNeeded;
    // The pending update is cleared before any message is sent, so an area that the erase handler
    // invalidates is kept for the next paint instead of being wiped here.
    w->update = QRegion();
    w->eraseNeeded = false;
    dc->painting = true;
    dc->hasPaintClip = true;
    dc->paintClip = update;
    const QRect b = update.boundingRect();
    ps->hdc = hdc;
    ps->rcPaint = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    ps->fErase = FALSE;
    // Sent only after the paint clip is in place, so the erase stays inside the update region.
    // fErase tells the program whether work is left: a handler that answers nonzero has erased,
    // which gives FALSE.
    if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps || !ps->hdc) return FALSE;
    DCObject* dc = D(ps->hdc);
    dc->painting = false;
    // A CS_OWNDC window keeps this DC, so a paint clip left behind would limit all later drawing
    // outside of painting.
    dc->hasPaintClip = false;
    dc->paintClip = QRegion();
    ReleaseDC(hwnd, ps->hdc);
    return TRUE;
}

// A memory DC starts on a private 1x1 black bitmap, so there is always a surface, but useful
// drawing needs a larger bitmap selected first. The DC owns this default one and frees it with
// itself.
HDC CreateCompatibleDC(HDC) {
    EnsureUi();
    auto* dc = new DCObject;
    dc->kind = SurfaceKind::Memory;
    dc->defaultBitmap = std::make_unique<BitmapObject>();
    dc->defaultBitmap->image = QImage(1, 1, QImage::Format_RGB32);
    dc->defaultBitmap->image.fill(Qt::black);
    dc->bitmap = dc->defaultBitmap.get();
    InitDC(dc);
    return dc;
}

BOOL DeleteDC(HDC hdc) {
    DCObject* dc = D(hdc);
    if (!dc) return FALSE;
    // A window's own DC belongs to its window record, so the request is refused; freeing it would
    // leave w->ownDC dangling.
    if (dc->own) return FALSE;
    // Clears the mark on the program's bitmap so that DeleteObject will accept it once the DC is
    // gone. The default bitmap is left out since it goes away with the DC.
    if (dc->bitmap && dc->bitmap != dc->defaultBitmap.get()) dc->bitmap->selected = false;
    if (dc->kind == SurfaceKind::Printer) {
        // The declaration stands inside the function, yet it names a function of the enclosing
        // namespace win, so the definition must be there with the same signature.
        extern void ReleasePrinterDC(DCObject*);
        ReleasePrinterDC(dc);
    }
    delete dc;
    return TRUE;
}

// Pushes the attributes on a stack inside the DC and returns the new depth, which RestoreDC
// accepts as a level. The paint clip is not part of it, so a save and restore inside BeginPaint
// cannot widen the painting area. Objects are saved as pointers and must still exist at the
// restore.
int SaveDC(HDC hdc) {
    DCObject* dc = D(hdc);
    if (!dc) return 0;
    DCObject copy;
    copy.pen = dc->pen;
    copy.brush = dc->brush;
    copy.font = dc->font;
    copy.rop2 = dc->rop2;
    copy.textColor = dc->textColor;
    copy.bkColor = dc->bkColor;
    copy.bkMode = dc->bkMode;
    copy.textAlign = dc->textAlign;
    copy.polyFillMode = dc->polyFillMode;
    copy.pos = dc->pos;
    copy.mapMode = dc->mapMode;
    copy.windowOrg = dc->windowOrg;
    copy.windowExt = dc->windowExt;
    copy.viewportOrg = dc->viewportOrg;
    copy.viewportExt = dc->viewportExt;
    copy.hasClip = dc->hasClip;
    copy.clip = dc->clip;
    dc->saved.push_back(std::move(copy));
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level) {
    DCObject* dc = D(hdc);
    if (!dc || dc->saved.empty()) return FALSE;
    // A positive level is the number SaveDC returned, and a negative one counts back from the
    // newest. With three saved states, -1 and 3 both pick index 2, while level 1 picks index 0.
    int index = level < 0 ? static_cast<int>(dc->saved.size()) + level : level - 1;
    if (index < 0 || index >= static_cast<int>(dc->saved.size())) return FALSE;
    DCObject& s = dc->saved[static_cast<std::size_t>(index)];
    dc->pen = s.pen;
    dc->brush = s.brush;
    dc->font = s.font;
    dc->rop2 = s.rop2;
    dc->textColor = s.textColor;
    dc->bkColor = s.bkColor;
    dc->bkMode = s.bkMode;
    dc->textAlign = s.textAlign;
    dc->polyFillMode = s.polyFillMode;
    dc->pos = s.pos;
    dc->mapMode = s.mapMode;
    dc->windowOrg = s.windowOrg;
    dc->windowExt = s.windowExt;
    dc->viewportOrg = s.viewportOrg;
    dc->viewportExt = s.viewportExt;
    dc->hasClip = s.hasClip;
    dc->clip = s.clip;
    // Drops the restored state and all the newer ones. It must come last, because s refers to an
    // element of this vector and would dangle after the resize.
    dc->saved.resize(static_cast<std::size_t>(index));
    return TRUE;
}

HWND WindowFromDC(HDC hdc) {
    DCObject* dc = D(hdc);
    return dc && dc->kind == SurfaceKind::Window ? dc->hwnd : nullptr;
}

// A printer answers from its print job, and every other DC answers with the screen's size at 96
// dpi. The millimetre sizes follow from that: a screen 1920 pixels wide reports 1920 * 25.4 / 96 =
// 508.
int GetDeviceCaps(HDC hdc, int index) {
    DCObject* dc = D(hdc);
    if (!dc) return 0;
    const bool printer = dc->kind == SurfaceKind::Printer && dc->job;
    const QSize size = printer ? dc->job->PageSizePixels() : SurfaceRect(dc).size();
    const QSize screen = printer ? size : ScreenSize();
    const int dpi = printer ? dc->job->Dpi() : 96;
    switch (index) {
    case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES: return printer ? size.width() : screen.width();
    case VERTRES: return printer ? size.height() : screen.height();
    case HORZSIZE: return printer ? static_cast<int>(std::lround(dc->job->PageSizeMm().width()))
                                  : static_cast<int>(std::lround(screen.width() * 25.4 / dpi));
    case VERTSIZE: return printer ? static_cast<int>(std::lround(dc->job->PageSizeMm().height()))
                                  : static_cast<int>(std::lround(screen.height() * 25.4 / dpi));
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return 0x0001 | 0x0008 | 0x0800;  // bit blt, bitmaps over 64K, stretch
    case ASPECTX:
    case ASPECTY: return 36;
    case PHYSICALWIDTH: return size.width();
    case PHYSICALHEIGHT: return size.height();
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    default: return 0;
    }
}

// ---- objects ------------------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color) {
    auto* p = new PenObject;
    p->style = style & PS_STYLE_MASK;
    p->width = std::max(0, width);
    p->color = color & 0xFFFFFF;
    // Styled pens wider than one pixel draw solid, as the system's do.
    if (p->width > 1 && p->style != PS_NULL && p->style != PS_INSIDEFRAME) p->style = PS_SOLID;
    return p;
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    return lp ? CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* b = new BrushObject;
    b->color = color & 0xFFFFFF;
    return b;
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    auto* b = new BrushObject;
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color & 0xFFFFFF;
    return b;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return nullptr;
    auto* b = new BrushObject;
    b->style = lb->lbStyle;
    b->color = lb->lbColor & 0xFFFFFF;
    b->hatch = static_cast<int>(lb->lbHatch);
    return b;
}

// Keeps the request in log for GetObject and for the escapement that ExtTextOut reads, and derives
// the Qt font from height, weight and the style flags. The font family always comes from
// DefaultGuiFont, whatever face was asked for.
HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return nullptr;
    auto* f = new FontObject;
    f->log = *lf;
    QFont font = DefaultGuiFont();
    // A positive height is the cell height (ascent + descent), a negative
    // one the character height; DejaVu Sans's cell is 1.164 em.
    int px = 13;
    if (lf->lfHeight < 0)
        px = -lf->lfHeight;
    else if (lf->lfHeight > 0)
        px = std::max(1, static_cast<int>(std::lround(lf->lfHeight / 1.164)));
    font.setPixelSize(px);
    // Weights are reduced to two: 600 and above is bold, and the rest is normal. GetTextMetrics
    // accordingly reports 700 or 400 instead of the number asked for.
    font.setBold(lf->lfWeight >= 600);
    font.setItalic(lf->lfItalic != 0);
    font.setUnderline(lf->lfUnderline != 0);
    font.setStrikeOut(lf->lfStrikeOut != 0);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    f->font = font;
    return f;
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR face) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face) std::strncpy(lf.lfFaceName, face, sizeof(lf.lfFaceName) - 1);
    return CreateFontIndirect(&lf);
}

// The reference DC is not used, as bitmaps in this layer share one 32-bit format; that lets any
// bitmap be selected into any memory DC. A size of zero or less gives null.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* b = new BitmapObject;
    b->image = QImage(width, height, QImage::Format_RGB32);
    b->image.fill(Qt::black);
    return b;
}

HBITMAP CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, const void* bits) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* b = new BitmapObject;
    b->image = QImage(width, height, QImage::Format_RGB32);
    b->image.fill(Qt::black);
    // Initial bits are taken only at 32 bits per pixel, as tightly packed rows from the top down.
    // With another depth the bitmap is made but stays black.
    if (bits && bitsPerPixel == 32) {
        const auto* src = static_cast<const std::uint32_t*>(bits);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t v = src[y * width + x];  // 0x00RRGGBB as in a DIB
                b->image.setPixel(x, y, qRgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
            }
    }
    return b;
}

HBITMAP LoadBitmapFromFile(const char* path) {
    if (!path || !*path) return nullptr;
    EnsureUi();
    QImage img(QString::fromStdString(plat::MapPath(path).string()));
    if (img.isNull()) return nullptr;
    auto* b = new BitmapObject;
    // Transparent parts show the tool bar's face colour.
    QImage flat(img.size(), QImage::Format_RGB32);
    flat.fill(QColor(240, 240, 240));
    // The picture is drawn over the filled ground instead of being converted, so half-transparent
    // edges blend with that colour.
    QPainter p(&flat);
    p.drawImage(0, 0, img);
    p.end();
    b->image = flat;
    return b;
}

BOOL GetBitmapSize(HBITMAP bitmap, SIZE* size) {
    // The cast is checked because the handle types share one base class, so an object of another
    // kind passed in as a bitmap gives FALSE instead of a wild read.
    auto* b = dynamic_cast<BitmapObject*>(static_cast<HGDIOBJ>(bitmap));
    if (!b || !size) return FALSE;
    *size = SIZE{b->image.width(), b->image.height()};
    return TRUE;
}

// Shares the index space of pens, fonts and brushes, and tests the range for brushes explicitly
// because StockBrush would answer an unknown index with white. Here an unknown index gives null.
HGDIOBJ GetStockObject(int index) {
    EnsureUi();
    switch (index) {
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: return StockPen(index);
    case SYSTEM_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT: return StockFont(index);
    default:
        if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return StockBrush(index);
        return nullptr;
    }
}

// Finds the kind of object by its dynamic type and returns the one it replaces, which the program
// should select back before it deletes its own. The DC only borrows the object. For a region the
// answer is the region type cast to a handle, not an earlier object.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DCObject* dc = D(hdc);
    if (!dc || !object) return nullptr;
    if (auto* p = dynamic_cast<PenObject*>(object)) {
        HGDIOBJ old = dc->pen;
        dc->pen = p;
        return old;
    }
    if (auto* b = dynamic_cast<BrushObject*>(object)) {
        HGDIOBJ old = dc->brush;
        dc->brush = b;
        return old;
    }
    if (auto* f = dynamic_cast<FontObject*>(object)) {
        HGDIOBJ old = dc->font;
        dc->font = f;
        return old;
    }
    if (auto* bm = dynamic_cast<BitmapObject*>(object)) {
        if (dc->kind != SurfaceKind::Memory) return nullptr;
        HGDIOBJ old = dc->bitmap;
        // The old mark is cleared before the new one is set, so that selecting the bitmap already
        // in the DC leaves it marked. DeleteObject depends on this mark.
        if (dc->bitmap) dc->bitmap->selected = false;
        dc->bitmap = bm;
        bm->selected = true;
        return old;
    }
    if (auto* r = dynamic_cast<RegionObject*>(object)) {
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(hdc, r)));
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DCObject* dc = D(hdc);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN: return dc->pen;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_FONT: return dc->font;
    case OBJ_BITMAP: return dc->bitmap;
    default: return nullptr;
    }
}

// Stock objects report success and stay alive, and a bitmap selected into a DC is refused. For
// pens, brushes and fonts only the windows' own DCs are searched, so a memory or temporary DC must
// be given back its old object first.
BOOL DeleteObject(HGDIOBJ object) {
    if (!object) return FALSE;
    if (auto* p = dynamic_cast<PenObject*>(object); p && p->stock) return TRUE;
    if (auto* b = dynamic_cast<BrushObject*>(object); b && b->stock) return TRUE;
    if (auto* f = dynamic_cast<FontObject*>(object); f && f->stock) return TRUE;
    if (auto* bm = dynamic_cast<BitmapObject*>(object); bm && bm->selected) return FALSE;
    // A pen, brush or font still selected into a DC would leave the DC
    // pointing at freed memory; the system refuses too, at least for DCs
    // that keep their state.
    bool selected = false;
    ForEachWindow([&](WindowRec* w) {
        if (w->ownDC && (w->ownDC->pen == object || w->ownDC->brush == object || w->ownDC->font == object))
            selected = true;
    });
    if (selected) return FALSE;
    delete object;
    return TRUE;
}

// Follows one pattern for each kind: a null buffer asks for the size needed, a buffer that is too
// small gives 0, and otherwise the structure is copied out and its size returned. The structure is
// built locally and copied with memcpy, so the caller's buffer need not be aligned.
int GetObject(HGDIOBJ object, int size, void* out) {
    if (!object) return 0;
    if (auto* p = dynamic_cast<PenObject*>(object)) {
        if (!out) return sizeof(LOGPEN);
        if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
        LOGPEN lp;
        lp.lopnStyle = static_cast<UINT>(p->style);
        lp.lopnWidth.x = p->width;
        lp.lopnColor = p->color;
        std::memcpy(out, &lp, sizeof lp);
        return sizeof lp;
    }
    if (auto* b = dynamic_cast<BrushObject*>(object)) {
        if (!out) return sizeof(LOGBRUSH);
        if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
        LOGBRUSH lb;
        lb.lbStyle = b->style;
        lb.lbColor = b->color;
        lb.lbHatch = static_cast<std::uintptr_t>(b->hatch);
        std::memcpy(out, &lb, sizeof lb);
        return sizeof lb;
    }
    if (auto* bm = dynamic_cast<BitmapObject*>(object)) {
        if (!out) return sizeof(BITMAP);
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        BITMAP b;
        b.bmWidth = bm->image.width();
        b.bmHeight = bm->image.height();
        b.bmBitsPixel = 32;
        b.bmWidthBytes = b.bmWidth * 4;
        std::memcpy(out, &b, sizeof b);
        return sizeof b;
    }
    if (auto* f = dynamic_cast<FontObject*>(object)) {
        if (!out) return sizeof(LOGFONT);
        if (size < static_cast<int>(sizeof(LOGFONT))) return 0;
        std::memcpy(out, &f->log, sizeof f->log);
        return sizeof f->log;
    }
    return 0;
}

// ---- attributes --------------------------------------------------------------------

int SetROP2(HDC hdc, int mode) {
    DCObject* dc = D(hdc);
    // The operations are consecutive numbers from R2_BLACK to R2_WHITE, so the range test is
    // enough. As none of them is 0, an answer of 0 means failure and not an old mode.
    if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
    const int old = dc->rop2;
    dc->rop2 = mode;
    return old;
}
int GetROP2(HDC hdc) { return D(hdc) ? D(hdc)->rop2 : 0; }
COLORREF SetTextColor(HDC hdc, COLORREF c) {
    DCObject* dc = D(hdc);
    if (!dc) return CLR_INVALID;
    const COLORREF old = dc->textColor;
    dc->textColor = c & 0xFFFFFF;
    return old;
}
COLORREF GetTextColor(HDC hdc) { return D(hdc) ? D(hdc)->textColor : CLR_INVALID; }
COLORREF SetBkColor(HDC hdc, COLORREF c) {
    DCObject* dc = D(hdc);
    if (!dc) return CLR_INVALID;
    const COLORREF old = dc->bkColor;
    dc->bkColor = c & 0xFFFFFF;
    return old;
}
COLORREF GetBkColor(HDC hdc) { return D(hdc) ? D(hdc)->bkColor : CLR_INVALID; }
int SetBkMode(HDC hdc, int mode) {
    DCObject* dc = D(hdc);
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    const int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}
int GetBkMode(HDC hdc) { return D(hdc) ? D(hdc)->bkMode : 0; }
UINT SetTextAlign(HDC hdc, UINT align) {
    DCObject* dc = D(hdc);
    if (!dc) return 0xFFFFFFFF;
    const UINT old = dc->textAlign;
    dc->textAlign = align;
    return old;
}
UINT GetTextAlign(HDC hdc) { return D(hdc) ? D(hdc)->textAlign : 0; }
int SetPolyFillMode(HDC hdc, int mode) {
    DCObject* dc = D(hdc);
    if (!dc) return 0;
    const int old = dc->polyFillMode;
    // Whatever is not WINDING is stored as ALTERNATE, so the polygon and path code has to tell
    // only two values apart.
    dc->polyFillMode = mode == WINDING ? WINDING : ALTERNATE;
    return old;
}
int SetArcDirection(HDC hdc, int direction) {
    DCObject* dc = D(hdc);
    if (!dc) return 0;
    const int old = dc->arcDirection;
    dc->arcDirection = direction == AD_CLOCKWISE ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE;
    return old;
}

// ---- coordinates -------------------------------------------------------------------

int SetMapMode(HDC hdc, int mode) {
    DCObject* dc = D(hdc);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    const int old = dc->mapMode;
    dc->mapMode = mode;
    // MM_TEXT is one to one, so the extents are reset; otherwise a later switch to MM_ANISOTROPIC
    // would pick up the scaling of an earlier drawing. The origins are kept, since they apply in
    // every mode.
    if (mode == MM_TEXT) {
        dc->windowExt = SIZE{1, 1};
        dc->viewportExt = SIZE{1, 1};
    }
    return old;
}
int GetMapMode(HDC hdc) { return D(hdc) ? D(hdc)->mapMode : 0; }

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) {
    DCObject* dc = D(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->windowOrg;
    dc->windowOrg = POINT{x, y};
    return TRUE;
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
    DCObject* dc = D(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->viewportOrg;
    dc->viewportOrg = POINT{x, y};
    return TRUE;
}
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old) {
    DCObject* dc = D(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->windowExt;
    // Extents are fixed in MM_TEXT and the metric modes.
    if (dc->mapMode != MM_ISOTROPIC && dc->mapMode != MM_ANISOTROPIC) return TRUE;
    // Zero is refused because the extents are divided in ScaleOf, and a zero scale would in turn
    // be a divisor in ToLogical. The old extent has already been handed out at this point.
    if (x == 0 || y == 0) return FALSE;
    dc->windowExt = SIZE{x, y};
    return TRUE;
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old) {
    DCObject* dc = D(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->viewportExt;
    if (dc->mapMode != MM_ISOTROPIC && dc->mapMode != MM_ANISOTROPIC) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    dc->viewportExt = SIZE{x, y};
    return TRUE;
}
BOOL GetWindowOrgEx(HDC hdc, POINT* p) {
    if (!D(hdc) || !p) return FALSE;
    *p = D(hdc)->windowOrg;
    return TRUE;
}
BOOL GetWindowExtEx(HDC hdc, SIZE* s) {
    if (!D(hdc) || !s) return FALSE;
    *s = D(hdc)->windowExt;
    return TRUE;
}
BOOL GetViewportOrgEx(HDC hdc, POINT* p) {
    if (!D(hdc) || !p) return FALSE;
    *p = D(hdc)->viewportOrg;
    return TRUE;
}
BOOL GetViewportExtEx(HDC hdc, SIZE* s) {
    DCObject* dc = D(hdc);
    if (!dc || !s) return FALSE;
    if (dc->mapMode == MM_ISOTROPIC) {
        // The extent as adjusted for equal units.
        const Scale sc = ScaleOf(dc);
        *s = SIZE{static_cast<LONG>(std::lround(sc.sx * dc->windowExt.cx)),
                  static_cast<LONG>(std::lround(sc.sy * dc->windowExt.cy))};
        return TRUE;
    }
    *s = dc->viewportExt;
    return TRUE;
}
BOOL LPtoDP(HDC hdc, POINT* points, int count) {
    DCObject* dc = D(hdc);
    if (!dc || !points) return FALSE;
    for (int i = 0; i < count; ++i) {
        const QPoint p = ToDevice(dc, points[i].x, points[i].y);
        points[i] = POINT{p.x(), p.y()};
    }
    return TRUE;
}
BOOL DPtoLP(HDC hdc, POINT* points, int count) {
    DCObject* dc = D(hdc);
    if (!dc || !points) return FALSE;
    for (int i = 0; i < count; ++i) {
        const QPoint p = ToLogical(dc, points[i].x, points[i].y);
        points[i] = POINT{p.x(), p.y()};
    }
    return TRUE;
}

// ---- pixels and lines ------------------------------------------------------------------

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DCObject* dc = D(hdc);
    if (!dc) return CLR_INVALID;
    const QPoint p = ToDevice(dc, x, y);
    if (dc->kind == SurfaceKind::Printer) {
        WithPainter(dc, [&](QPainter& pa) { pa.fillRect(p.x(), p.y(), 1, 1, ToQColor(color)); });
        return color & 0xFFFFFF;
    }
    Plotter pl(dc);
    if (!pl.ok() || !pl.Inside(p.x(), p.y())) return CLR_INVALID;
    pl.Plot(p.x(), p.y(), color, R2_COPYPEN);
    Touch(dc);
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DCObject* dc = D(hdc);
    if (!dc) return CLR_INVALID;
    QImage* img = SurfaceImage(dc);
    if (!img) return CLR_INVALID;
    const QPoint p = ToDevice(dc, x, y);
    bool restricted = false;
    // The clip test also guards the read, because the clip never reaches beyond the surface.
    // Printer and Info DCs were turned away earlier for lack of an image.
    if (!EffectiveClip(dc, &restricted).contains(p)) return CLR_INVALID;
    return FromQRgb(img->pixel(p));
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
    DCObject* dc = D(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->pos;
    // The position is stored in logical units, so a change of mapping before the next LineTo moves
    // its starting pixel too.
    dc->pos = POINT{x, y};
    // In an open path a move starts a new figure, and the lines that follow are not joined to the
    // one before.
    if (dc->inPath) dc->path.moveTo(ToDevice(dc, x, y));
    return TRUE;
}

namespace {
// Adds a line from the current position to the path of an open bracket.
void PathLine(DCObject* dc, QPoint from, QPoint to) {
    // Moves only when the path is not already at the start point. An extra moveTo would split
    // consecutive lines into separate figures, and these would then fill and close one by one
    // instead of as one shape.
    if (dc->path.elementCount() == 0 || dc->path.currentPosition() != QPointF(from)) dc->path.moveTo(from);
    dc->path.lineTo(to);
}
void PathPolygon(DCObject* dc, const std::vector<QPoint>& dev, bool close) {
    if (dev.empty()) return;
    dc->path.moveTo(dev.front());
    for (std::size_t i = 1; i < dev.size(); ++i) dc->path.lineTo(dev[i]);
    if (close) dc->path.closeSubpath();
}
}  // namespace

// Draws or records from the current position and then makes the end point the new position. As the
// end pixel is left out, the next LineTo draws it, and a chain of lines touches each joint once,
// which matters with XOR.
BOOL LineTo(HDC hdc, int x, int y) {
    DCObject* dc = D(hdc);
    if (!dc) return FALSE;
    if (dc->inPath) {
        PathLine(dc, ToDevice(dc, dc->pos.x, dc->pos.y), ToDevice(dc, x, y));
        dc->pos = POINT{x, y};
        return TRUE;
    }
    DeviceLine(dc, ToDevice(dc, dc->pos.x, dc->pos.y), ToDevice(dc, x, y));
    dc->pos = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* p) {
    if (!D(hdc) || !p) return FALSE;
    *p = D(hdc)->pos;
    return TRUE;
}

// Walks the points in the caller's own coordinates, with no DC and no mapping. The end point is
// not reported, the same as in a drawn line, and equal points give no calls at all.
BOOL LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data) {
    if (!proc) return FALSE;
    WalkLine(x1, y1, x2, y2, [&](int x, int y, int) { proc(x, y, data); });
    return TRUE;
}

// Draws separate segments through the points and neither uses nor moves the DC's current position.
// In a path the points become a figure of their own that stays open.
BOOL Polyline(HDC hdc, const POINT* pts, int count) {
    DCObject* dc = D(hdc);
    if (!dc || !pts || count < 2) return FALSE;
    if (dc->inPath) {
        std::vector<QPoint> dev;
        for (int i = 0; i < count; ++i) dev.push_back(ToDevice(dc, pts[i].x, pts[i].y));
        PathPolygon(dc, dev, false);
        return TRUE;
    }
    for (int i = 1; i < count; ++i)
        DeviceLine(dc, ToDevice(dc, pts[i - 1].x, pts[i - 1].y), ToDevice(dc, pts[i].x, pts[i].y));
    return TRUE;
}

// ---- shapes -------------------------------------------------------------------------------

namespace {

bool HasPen(const DCObject* dc) { return dc->pen && dc->pen->style != PS_NULL; }

// The modulus adds the edge from the last point back to the first. Each edge leaves out its end
// pixel, which the next edge begins with, so no corner is drawn twice and XOR outlines keep their
// corners.
void OutlineClosed(DCObject* dc, const std::vector<QPoint>& dev) {
    for (std::size_t i = 0; i < dev.size(); ++i) DeviceLine(dc, dev[i], dev[(i + 1) % dev.size()]);
}

// Points of an elliptic arc in device space, counter-clockwise as seen on
// the screen from the start radial to the end radial (clockwise with
// AD_CLOCKWISE); the same radials give the full ellipse.
std::vector<QPoint> ArcPoints(DCObject* dc, QRect box, QPoint s, QPoint e) {
    const double cx = box.left() + box.width() / 2.0, cy = box.top() + box.height() / 2.0;
    const double a = box.width() / 2.0, b = box.height() / 2.0;
    // Screen y grows downwards, so it is negated to get the usual counter-clockwise angle.
    // Multiplying by the opposite half axes turns the direction of the radial into the ellipse's
    // parameter, which differs from the plain angle unless the box is square.
    double t0 = std::atan2(-(s.y() - cy) * a, (s.x() - cx) * b);
    double t1 = std::atan2(-(e.y() - cy) * a, (e.x() - cx) * b);
    const bool ccw = dc->arcDirection == AD_COUNTERCLOCKWISE;
    double sweep = ccw ? t1 - t0 : t0 - t1;
    while (sweep <= 0) sweep += 2 * M_PI;
    // Uses chords of about two pixels, and at least eight of them. A full circle of radius 50 has
    // sweep * 50 / 2 = 157.1, so 158 segments are made, which gives n + 1 = 159 points.
    const int n = std::max(8, static_cast<int>(std::ceil(sweep * std::max(a, b) / 2.0)));
    std::vector<QPoint> pts;
    pts.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = t0 + (ccw ? 1 : -1) * sweep * i / n;
        pts.emplace_back(static_cast<int>(std::lround(cx + a * std::cos(t))),
                         static_cast<int>(std::lround(cy - b * std::sin(t))));
    }
    return pts;
}

// The common body of Arc, Pie and Chord: kind 0 is an open curve, 1 goes back through the centre,
// and 2 is closed by a straight line. The two extra points only give directions from the centre
// and need not lie on the ellipse. The interior is filled before the outline so that the pen stays
// on top.
BOOL ArcShape(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, int kind) {
    DCObject* dc = D(hdc);
    if (!dc) return FALSE;
    const QPoint a = ToDevice(dc, l, t), c = ToDevice(dc, r, b);
    const QRect box(QPoint(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
                    QPoint(std::max(a.x(), c.x()) - 1, std::max(a.y(), c.y()) - 1));
    std::vector<QPoint> pts = ArcPoints(dc, box, ToDevice(dc, xs, ys), ToDevice(dc, xe, ye));
    if (kind == 1) pts.emplace_back(box.center());  // pie: through the centre
    if (dc->inPath) {
        PathPolygon(dc, pts, kind != 0);
        return TRUE;
    }
    if (kind != 0 && pts.size() >= 3)
        FillDeviceRegion(dc, detail_PolygonRegion(pts, ALTERNATE), dc->brush, dc->rop2);
    if (HasPen(dc)) {
        for (std::size_t i = 1; i < pts.size(); ++i) DeviceLine(dc, pts[i - 1], pts[i]);
        if (kind != 0) DeviceLine(dc, pts.back(), pts.front());
    }
    return TRUE;
}

}  // namespace

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DCObject* dc = D(hdc);
    if (!dc) return FALSE;
    const QRect r = DeviceRect(dc, left, top, right, bottom);
    if (dc->inPath) {
        dc->path.addRect(QRectF(r.left(), r.top(), r.width(), r.height()));
        return TRUE;
    }
    if (r.isEmpty()) return TRUE;
    if (HasPen(dc)) {
        // The interior stops one pixel inside the frame, so pen and brush do not mix under XOR.
        // Rectangle(0, 0, 10, 10) draws its frame on pixels 0 and 9 and fills 1 to 8.
        FillDeviceRegion(dc, QRegion(r.adjusted(1, 1, -1, -1)), dc->brush, dc->rop2);
        const std::vector<QPoint> c{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
        OutlineClosed(dc, c);
    } else {
        // Without a pen the filled area is one pixel smaller across and down.
        FillDeviceRegion(dc, QRegion(r.adjusted(0, 0, -1, -1)), dc->brush, dc->rop2);
    }
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DCObject* dc = D(hdc);
    if (!dc) return FALSE;
    const QRect r = DeviceRect(dc, left, top, right, bottom);
    if (dc->inPath) {
        dc->path.addEllipse(QRectF(r.left(), r.top(), r.width(), r.height()));
        return TRUE;
    }
    if (r.isEmpty()) return TRUE;
    FillDeviceRegion(dc, detail_EllipseRegion(r.left(), r.top(), r.right() + 1, r.bottom() + 1), dc->brush, dc->rop2);
    if (HasPen(dc)) {
        // The same point serves as start and end radial, and ArcPoints turns a sweep of zero into
        // a full turn. It lies level with the centre on the right, so the outline starts there.
        const QPoint start(r.right() + 1, r.top() + r.height() / 2);
        std::vector<QPoint> pts = ArcPoints(dc, r.adjusted(0, 0, 0, 0), start, start);
        for (std::size_t i = 1; i < pts.size(); ++i) DeviceLine(dc, pts[i - 1], pts[i]);
    }
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ew, int eh) {
    DCObject* dc = D(hdc);
    if (!dc) return FALSE;
    const QRect r = DeviceRect(dc, left, top, right, bottom);
    if (dc->inPath) {
        dc->path.addRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height()), DeviceLength(dc, ew) / 2.0,
                                DeviceLength(dc, eh) / 2.0);
        return TRUE;
    }
    return WithPainter(dc, [&](QPainter& p) {
               if (HasPen(dc)) {
                   QPen qp(ToQColor(dc->pen->color));
                   qp.setWidth(PenDeviceWidth(dc));
                   p.setPen(qp);
               } else {
                   p.setPen(Qt::NoPen);
               }
               p.setBrush(QtBrush(dc->brush));
               p.drawRoundedRect(r, DeviceLength(dc, ew) / 2.0, DeviceLength(dc, eh) / 2.0);
           })
               ? TRUE
               : FALSE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
    DCObject* dc = D(hdc);
    // Two points are accepted although they enclose nothing: the fill region is then empty, and
    // the outline is drawn there and back.
    if (!dc || !pts || count < 2) return FALSE;
    std::vector<QPoint> dev;
    dev.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) dev.push_back(ToDevice(dc, pts[i].x, pts[i].y));
    if (dc->inPath) {
        PathPolygon(dc, dev, true);
        return TRUE;
    }
    FillDeviceRegion(dc, detail_PolygonRegion(dev, dc->polyFillMode), dc->brush, dc->rop2);
    if (HasPen(dc)) OutlineClosed(dc, dev);
    return TRUE;
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcShape(hdc, l, t, r, b, xs, ys, xe, ye, 0);
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcShape(hdc, l, t, r, b, xs, ys, xe, ye, 1);
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcShape(hdc, l, t, r, b, xs, ys, xe, ye, 2);
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DCObject* dc = D(hdc);
    if (!dc || !rect) return 0;
    auto* b = static_cast<BrushObject*>(brush);
    FillDeviceRegion(dc, QRegion(DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom)), b);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DCObject* dc = D(hdc);
    if (!dc || !rect) return 0;
    const QRect r = DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    QRegion frame(r);
    // Taking the inner rectangle away leaves a border one device pixel thick, whatever the
    // mapping. A rectangle too thin to have an interior is filled whole.
    frame -= QRegion(r.adjusted(1, 1, -1, -1));
    FillDeviceRegion(dc, frame, static_cast<BrushObject*>(brush));
    return 1;
}

// Inverts by direct plotting, so a second call over the same rectangle brings the old pixels back.
// A DC without an image, such as a printer's, gives FALSE.
BOOL InvertRect(HDC hdc, const RECT* rect) {
    DCObject* dc = D(hdc);
    if (!dc || !rect) return FALSE;
    const QRect r = DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    Plotter pl(dc);
    if (!pl.ok()) return FALSE;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) pl.Plot(x, y, 0, R2_NOT);
    Touch(dc);
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    DCObject* dc = D(hdc);
    if (!dc) return FALSE;
    const QRect r = DeviceRect(dc, x, y, x + width, y + height);
    // A plain pattern copy goes through the brush fill, which also handles hatches and printers.
    // The operations below it need the old pixels and use only the brush's colour.
    if (rop == PATCOPY) return FillDeviceRegion(dc, QRegion(r), dc->brush), TRUE;
    Plotter pl(dc);
    if (!pl.ok()) return FALSE;
    const COLORREF pat = dc->brush ? dc->brush->color : 0;
    for (int yy = r.top(); yy <= r.bottom(); ++yy)
        for (int xx = r.left(); xx <= r.right(); ++xx) {
            switch (rop) {
            case DSTINVERT: pl.Plot(xx, yy, 0, R2_NOT); break;
            case PATINVERT: pl.Plot(xx, yy, pat, R2_XORPEN); break;
            case BLACKNESS: pl.Plot(xx, yy, 0, R2_BLACK); break;
            case WHITENESS: pl.Plot(xx, yy, 0, R2_WHITE); break;
            default: break;
            }
        }
    Touch(dc);
    return TRUE;
}

BOOL BitBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int sx, int sy, DWORD rop) {
    DCObject* dst = D(hdest);
    DCObject* src = D(hsrc);
    if (!dst) return FALSE;
    // These operations need no source, so they are passed on before hsrc is tested and may be
    // called with a null source DC.
    if (rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT || rop == PATCOPY || rop == PATINVERT)
        return PatBlt(hdest, x, y, width, height, rop);
    if (!src) return FALSE;
    QImage* simg = SurfaceImage(src);
    if (!simg) return FALSE;
    const QPoint d0 = ToDevice(dst, x, y);
    const QPoint s0 = ToDevice(src, sx, sy);
    if (dst->kind == SurfaceKind::Printer) {
        return WithPainter(dst, [&](QPainter& p) { p.drawImage(d0, *simg, QRect(s0, QSize(width, height))); }) ? TRUE
                                                                                                              : FALSE;
    }
    // Copy through a snapshot so overlapping blits within one image work.
    const QImage part = simg->copy(QRect(s0, QSize(width, height)));
    Plotter pl(dst);
    if (!pl.ok()) return FALSE;
    int op = R2_COPYPEN;
    // The source image takes the part of the pen in the raster operation: SRCAND is the mask step
    // and SRCPAINT the merge step of a masked picture. Any other code is carried out as a copy.
    if (rop == SRCINVERT) op = R2_XORPEN;
    if (rop == SRCAND) op = R2_MASKPEN;
    if (rop == SRCPAINT) op = R2_MERGEPEN;
    for (int yy = 0; yy < part.height(); ++yy)
        for (int xx = 0; xx < part.width(); ++xx)
            pl.Plot(d0.x() + xx, d0.y() + yy, FromQRgb(part.pixel(xx, yy)), op);
    Touch(dst);
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    DCObject* dc = D(hdc);
    if (!dc || !icon || icon->image.isNull()) return FALSE;
    const QPoint p = ToDevice(dc, x, y);
    return WithPainter(dc, [&](QPainter& pa) {
               pa.setCompositionMode(QPainter::CompositionMode_SourceOver);
               pa.drawImage(p, icon->image);
           })
               ? TRUE
               : FALSE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    DCObject* dc = D(hdc);
    if (!dc || !rect) return FALSE;
    const QRect r = DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    Plotter pl(dc);
    if (!pl.ok()) return FALSE;
    // A dotted frame drawn with XOR, so a second call removes it.
    for (int x = r.left(); x <= r.right(); ++x) {
        if ((x - r.left()) % 2) continue;
        pl.Plot(x, r.top(), 0xFFFFFF, R2_XORPEN);
        if (r.bottom() != r.top()) pl.Plot(x, r.bottom(), 0xFFFFFF, R2_XORPEN);
    }
    // The vertical sides start below the top row and stop above the bottom one. A corner plotted
    // by both loops would be XORed twice and vanish. The tests for equal edges protect a frame one
    // pixel high or wide in the same way.
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        if ((y - r.top()) % 2) continue;
        pl.Plot(r.left(), y, 0xFFFFFF, R2_XORPEN);
        if (r.right() != r.left()) pl.Plot(r.right(), y, 0xFFFFFF, R2_XORPEN);
    }
    Touch(dc);
    return TRUE;
}

// ---- text -----------------------------------------------------------------------------------

namespace {

// Font sizes are logical, so they are scaled by the vertical scale: a font of 100 under
// MM_LOENGLISH at 96 dpi is drawn with 96 pixels. Hinting is off so that widths stay in proportion
// between sizes, and drawing and measuring must both take their font from here to agree.
QFont DeviceFont(DCObject* dc) {
    QFont f = dc->font ? dc->font->font : StockFont(SYSTEM_FONT)->font;
    f.setHintingPreference(QFont::PreferNoHinting);
    if (dc->mapMode != MM_TEXT) {
        const double s = std::fabs(ScaleOf(dc).sy);
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pixelSize() * s))));
    } else if (dc->kind == SurfaceKind::Printer && dc->job) {
        // A DC without mapping on a printer: font pixels are printer pixels,
        // as on the system; nothing to scale.
    }
    return f;
}

// A negative count means the text ends at its null byte. Bytes are read as UTF-8 first; if that
// yields the replacement character the whole text is taken as Latin-1, so a lone byte 0xE9 comes
// out as an accented e.
QString ToQt(const char* text, int count) {
    if (!text) return QString();
    const int n = count < 0 ? static_cast<int>(std::strlen(text)) : count;
    QByteArray bytes(text, n);
    const QString utf = QString::fromUtf8(bytes);
    if (!utf.contains(QChar::ReplacementCharacter)) return utf;
    return QString::fromLatin1(bytes);
}

}  // namespace

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int*) {
    DCObject* dc = D(hdc);
    if (!dc) return FALSE;
    const QString s = ToQt(text, static_cast<int>(count));
    const QFont font = DeviceFont(dc);
    const QFontMetrics fm(font);
    const bool updateCp = (dc->textAlign & TA_UPDATECP) != 0;
    QPoint at = updateCp ? ToDevice(dc, dc->pos.x, dc->pos.y) : ToDevice(dc, x, y);
    const int width = fm.horizontalAdvance(s);
    // The alignment flags are bit fields and not single bits: horizontal alignment takes the bits
    // of value 6 and vertical those of 24. TA_CENTER contains the bit of TA_RIGHT, so the whole
    // field must be compared.
    const UINT h = dc->textAlign & 6;
    const UINT v = dc->textAlign & 24;
    int left = at.x();
    if (h == TA_CENTER)
        left -= width / 2;
    else if (h == TA_RIGHT)
        left -= width;
    // Qt draws from the baseline, while the reference point is by default the top of the cell, so
    // the ascent is added. For TA_BOTTOM the point is the cell's lower edge, and the baseline lies
    // one descent above it.
    int baseline = at.y() + fm.ascent();
    if (v == TA_BASELINE)
        baseline = at.y();
    else if (v == TA_BOTTOM)
        baseline = at.y() - fm.descent();
    QRect clipRect;
    if (rect) clipRect = DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    const int escapement = dc->font ? dc->font->log.lfEscapement : 0;
    if (dc->inPath) {
        // Text in a path is its glyph outlines, placed where it would be drawn.
        QPainterPath glyphs;
        glyphs.addText(QPointF(left, baseline), font, s);
        if (escapement != 0) {
            QTransform t;
            t.translate(at.x(), at.y());
            // Escapement is in tenths of a degree counter-clockwise, while Qt turns clockwise with
            // y downwards, hence the sign: 900 becomes -90 and the text runs up. The translations
            // around it make the reference point the centre of the turn.
            t.rotate(-escapement / 10.0);
            t.translate(-at.x(), -at.y());
            glyphs = t.map(glyphs);
        }
        dc->path.addPath(glyphs);
        return TRUE;
    }
    const BOOL ok = WithPainter(dc, [&](QPainter& p) {
        // Clipping and the opaque rectangle are handled before the rotation is applied, since the
        // caller's rectangle stays upright even when the text is turned.
        if ((options & ETO_CLIPPED) && rect) p.setClipRect(clipRect, Qt::IntersectClip);
        if ((options & ETO_OPAQUE) && rect) p.fillRect(clipRect, ToQColor(dc->bkColor));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setFont(font);
        if (escapement != 0) {
            p.translate(at);
            p.rotate(-escapement / 10.0);
            p.translate(-at);
        }
        if (dc->bkMode == OPAQUE)
            p.fillRect(QRect(left, baseline - fm.ascent(), width, fm.height()), ToQColor(dc->bkColor));
        if (dc->kind == SurfaceKind::Printer) {
            p.setPen(ToQColor(dc->textColor));
            p.drawText(QPoint(left, baseline), s);
        } else {
            // On pixels, text is its glyph outlines filled by the pixel-centre
            // rule, exactly what FillPath makes of the same text in a path.
            QPainterPath glyphs;
            glyphs.addText(QPointF(left, baseline), font, s);
            p.fillPath(glyphs, ToQColor(dc->textColor));
        }
    }) ? TRUE : FALSE;
    // With TA_UPDATECP the current position replaces x and y and is then moved, so several calls
    // continue one line. Left-aligned text moves it to the right end of the text and right-aligned
    // text to the left end.
    if (updateCp) {
        const QPoint endDev(left + (h == TA_RIGHT ? 0 : width), at.y());
        const QPoint endLog = ToLogical(dc, endDev.x(), endDev.y());
        dc->pos = POINT{endLog.x(), endLog.y()};
    }
    return ok;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    // A negative count is raised to 0 here, as ToQt would otherwise take it as a request to
    // measure the string.
    return ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(std::max(0, count)), nullptr);
}

int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
    DCObject* dc = D(hdc);
    if (!dc || !rect) return 0;
    QString s = ToQt(text, count);
    const QFont font = DeviceFont(dc);
    const QFontMetrics fm(font);
    if (!(format & DT_NOPREFIX)) {
        QString out;
        for (int i = 0; i < s.size(); ++i) {
            // An ampersand is dropped and the character after it is kept without a further test,
            // so "&File" gives "File" and "R&&D" gives "R&D". One at the very end has nothing to
            // mark and stays in the text.
            if (s[i] == '&' && i + 1 < s.size()) {
                ++i;
            }
            out += s[i];
        }
        s = out;
    }
    const QRect r = DeviceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    // Shortening is skipped when only measuring, because the caller wants the size of the full
    // text. The width compared is in device pixels, like the font's metrics.
    if ((format & DT_END_ELLIPSIS) && !(format & DT_CALCRECT) && fm.horizontalAdvance(s) > r.width())
        s = fm.elidedText(s, Qt::ElideRight, std::max(0, r.width()));
    int flags = 0;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : ((format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
    if (format & DT_SINGLELINE)
        flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : ((format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop);
    else
        flags |= Qt::AlignTop | Qt::TextWordWrap;
    // An empty rectangle is measured against a very large one so that the text is not wrapped to a
    // width of zero; callers often pass an empty rectangle together with DT_CALCRECT.
    const QRect bound = fm.boundingRect(r.isEmpty() ? QRect(r.topLeft(), QSize(100000, 100000)) : r, flags, s);
    if (format & DT_CALCRECT) {
        rect->right = rect->left + bound.width();
        rect->bottom = rect->top + bound.height();
        return bound.height();
    }
    WithPainter(dc, [&](QPainter& p) {
        // The clip is intersected with the one WithPainter has set; replacing that would let text
        // escape the window's update region.
        if (!(format & DT_NOCLIP)) p.setClipRect(r, Qt::IntersectClip);
        p.setFont(font);
        if (dc->bkMode == OPAQUE) p.fillRect(bound, ToQColor(dc->bkColor));
        p.setPen(ToQColor(dc->textColor));
        p.drawText(r, flags, s);
    });
    return bound.height();
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, SIZE* size) {
    DCObject* dc = D(hdc);
    if (!dc || !size) return FALSE;
    const QFontMetrics fm(DeviceFont(dc));
    const QString s = ToQt(text, count);
    int w = fm.horizontalAdvance(s), h = fm.height();
    // The measured pixels are divided by the scale so the answer is in the units the caller draws
    // in: 96 pixels under MM_LOENGLISH at 96 dpi are 100 units. The absolute value keeps the
    // height positive where y runs upwards.
    if (dc->mapMode != MM_TEXT) {
        const Scale sc = ScaleOf(dc);
        w = static_cast<int>(std::lround(w / std::fabs(sc.sx)));
        h = static_cast<int>(std::lround(h / std::fabs(sc.sy)));
    }
    size->cx = w;
    size->cy = h;
    return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
    DCObject* dc = D(hdc);
    if (!dc || !tm) return FALSE;
    const QFont f = DeviceFont(dc);
    const QFontMetrics fm(f);
    // Metrics are logical units, as text extents are: a font made for a
    // 300-dpi page under a mapping mode answers in that mode's units.
    double sx = 1, sy = 1;
    if (dc->mapMode != MM_TEXT) {
        const Scale sc = ScaleOf(dc);
        if (sc.sx != 0) sx = std::fabs(sc.sx);
        if (sc.sy != 0) sy = std::fabs(sc.sy);
    }
    const auto lx = [&](int v) { return static_cast<LONG>(std::lround(v / sx)); };
    const auto ly = [&](int v) { return static_cast<LONG>(std::lround(v / sy)); };
    tm->tmHeight = ly(fm.height());
    tm->tmAscent = ly(fm.ascent());
    tm->tmDescent = ly(fm.descent());
    // Internal leading is the part of the cell beyond the character size, so height minus internal
    // leading gives the font's pixel size. It is held at 0 if the metrics should come out smaller
    // than that size.
    tm->tmInternalLeading = ly(std::max(0, fm.height() - f.pixelSize()));
    tm->tmExternalLeading = ly(std::max(0, fm.leading()));
    tm->tmAveCharWidth = lx(fm.averageCharWidth());
    tm->tmMaxCharWidth = lx(fm.maxWidth());
    tm->tmWeight = f.bold() ? 700 : 400;
    return TRUE;
}

// ---- regions ------------------------------------------------------------------------------------

namespace {
RegionObject* R(HRGN r) { return static_cast<RegionObject*>(r); }
int RegionType(const QRegion& r) {
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
QRect NormRect(int l, int t, int r, int b) {
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    return QRect(l, t, r - l, b - t);
}
}  // namespace

// The corners may come in any order. An empty rectangle still gives a region object, which is a
// common way to make a destination for CombineRgn.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* r = new RegionObject;
    const QRect rc = NormRect(left, top, right, bottom);
    if (!rc.isEmpty()) r->region = QRegion(rc);
    return r;
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
    auto* r = new RegionObject;
    if (pts && count >= 3) {
        std::vector<QPoint> v;
        for (int i = 0; i < count; ++i) v.emplace_back(pts[i].x, pts[i].y);
        r->region = detail_PolygonRegion(v, fillMode);
    }
    return r;
}

// The points of all polygons lie in one array, so k runs on across them while counts gives the
// length of each. With ALTERNATE they are combined by XOR: a small square inside a large one is
// covered twice and becomes a hole. With WINDING they are joined.
HRGN CreatePolyPolygonRgn(const POINT* pts, const int* counts, int polygons, int fillMode) {
    auto* r = new RegionObject;
    if (!pts || !counts) return r;
    if (fillMode == ALTERNATE) {
        int k = 0;
        for (int i = 0; i < polygons; ++i) {
            std::vector<QPoint> v;
            for (int j = 0; j < counts[i]; ++j, ++k) v.emplace_back(pts[k].x, pts[k].y);
            r->region ^= detail_PolygonRegion(v, ALTERNATE);
        }
    } else {
        int k = 0;
        for (int i = 0; i < polygons; ++i) {
            std::vector<QPoint> v;
            for (int j = 0; j < counts[i]; ++j, ++k) v.emplace_back(pts[k].x, pts[k].y);
            r->region |= detail_PolygonRegion(v, WINDING);
        }
    }
    return r;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    auto* r = new RegionObject;
    r->region = detail_EllipseRegion(left, top, right, bottom);
    return r;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    if (!dest || !a) return ERROR;
    if (mode != RGN_COPY && !b) return ERROR;
    // The result is built in a local region and stored at the end, so dest may be the same handle
    // as a or b. An unknown mode returns before dest is touched.
    QRegion out;
    switch (mode) {
    case RGN_AND: out = R(a)->region & R(b)->region; break;
    case RGN_OR: out = R(a)->region | R(b)->region; break;
    case RGN_XOR: out = R(a)->region ^ R(b)->region; break;
    case RGN_DIFF: out = R(a)->region - R(b)->region; break;
    case RGN_COPY: out = R(a)->region; break;
    default: return ERROR;
    }
    R(dest)->region = out;
    return RegionType(out);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    if (!region) return FALSE;
    const QRect rc = NormRect(left, top, right, bottom);
    R(region)->region = rc.isEmpty() ? QRegion() : QRegion(rc);
    return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
    if (!region) return ERROR;
    R(region)->region.translate(dx, dy);
    return RegionType(R(region)->region);
}

// The box has exclusive right and bottom edges, hence left plus width and not QRect's right(). An
// empty region gives an all-zero rectangle and NULLREGION.
int GetRgnBox(HRGN region, RECT* rect) {
    if (!region || !rect) return ERROR;
    const QRect b = R(region)->region.boundingRect();
    if (R(region)->region.isEmpty())
        *rect = RECT{};
    else
        *rect = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return RegionType(R(region)->region);
}

BOOL PtInRegion(HRGN region, int x, int y) { return region && R(region)->region.contains(QPoint(x, y)) ? TRUE : FALSE; }

BOOL RectInRegion(HRGN region, const RECT* rect) {
    if (!region || !rect) return FALSE;
    const QRect rc = NormRect(rect->left, rect->top, rect->right, rect->bottom);
    return !rc.isEmpty() && R(region)->region.intersects(rc) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) { return a && b && R(a)->region == R(b)->region ? TRUE : FALSE; }

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
    DCObject* dc = D(hdc);
    if (!dc || !region) return FALSE;
    FillDeviceRegion(dc, RegionToDevice(dc, R(region)->region), static_cast<BrushObject*>(brush));
    return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN region) {
    DCObject* dc = D(hdc);
    return dc ? FillRgn(hdc, region, dc->brush) : FALSE;
}

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
    DCObject* dc = D(hdc);
    if (!dc || !region) return FALSE;
    const QRegion& r = R(region)->region;
    // The frame is the part of the region within (width, height) of its
    // border: the region less its erosion.
    QRegion inner = r;
    // A pixel is inner when all its neighbours up to the given distance on both sides belong to
    // the region. A row of pixels 0 to 9 with a width of 2 keeps 2 to 7. Each distance is tested,
    // not only the largest, so that narrow holes get a frame too.
    for (int k = 1; k <= std::max(1, width); ++k) inner &= r.translated(k, 0) & r.translated(-k, 0);
    for (int k = 1; k <= std::max(1, height); ++k) inner &= r.translated(0, k) & r.translated(0, -k);
    FillDeviceRegion(dc, RegionToDevice(dc, r - inner), static_cast<BrushObject*>(brush));
    return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN region) {
    DCObject* dc = D(hdc);
    if (!dc || !region) return FALSE;
    Plotter pl(dc);
    if (!pl.ok()) return FALSE;
    // The rectangles of a region do not overlap, so each pixel is inverted once and a second call
    // restores the picture.
    for (const QRect& rc : RegionToDevice(dc, R(region)->region))
        for (int y = rc.top(); y <= rc.bottom(); ++y)
            for (int x = rc.left(); x <= rc.right(); ++x) pl.Plot(x, y, 0, R2_NOT);
    Touch(dc);
    return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN region) {
    DCObject* dc = D(hdc);
    if (!dc) return ERROR;
    if (!region) {
        dc->hasClip = false;
        dc->clip = QRegion();
        return SIMPLEREGION;
    }
    // Clip regions are in device units, as the system keeps them.
    dc->hasClip = true;
    // The region is copied into the DC, so the caller may change or delete its handle afterwards
    // without effect on the clip. A null region removes the clip instead, which differs from an
    // empty region that blocks all drawing.
    dc->clip = R(region)->region;
    return RegionType(dc->clip);
}

// Takes logical coordinates, unlike SelectClipRgn, and can only shrink an existing clip. Without
// one the rectangle itself becomes the clip, since the surface limits are added later by
// EffectiveClip.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DCObject* dc = D(hdc);
    if (!dc) return ERROR;
    const QRegion r(DeviceRect(dc, left, top, right, bottom));
    if (dc->hasClip)
        dc->clip &= r;
    else
        dc->clip = r;
    dc->hasClip = true;
    return RegionType(dc->clip);
}

int GetClipBox(HDC hdc, RECT* rect) {
    DCObject* dc = D(hdc);
    if (!dc || !rect) return ERROR;
    bool restricted = false;
    const QRegion c = EffectiveClip(dc, &restricted);
    const QRect b = c.boundingRect();
    const QPoint a = ToLogical(dc, b.left(), b.top());
    // The exclusive corner is converted, and the results are ordered again because modes with y
    // upwards swap top and bottom.
    const QPoint z = ToLogical(dc, b.left() + b.width(), b.top() + b.height());
    *rect = RECT{std::min(a.x(), z.x()), std::min(a.y(), z.y()), std::max(a.x(), z.x()), std::max(a.y(), z.y())};
    return RegionType(c);
}

long RegionPixelCount(HRGN region) {
    if (!region) return 0;
    long n = 0;
    for (const QRect& rc : R(region)->region) n += static_cast<long>(rc.width()) * rc.height();
    return n;
}


// ---- paths ----------------------------------------------------------------------------------

namespace {

// The pixels of a device-space path by the fill rule, pixel centres inside.
QRegion PathRegion(const QPainterPath& path, int fillMode) {
    QPainterPath p = path;
    p.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    const QRect box = p.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    if (box.isEmpty()) return QRegion();
    QImage mask(box.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter pa(&mask);
    pa.setRenderHint(QPainter::Antialiasing, false);
    pa.translate(-box.topLeft());
    pa.fillPath(p, Qt::white);
    pa.end();
    QRegion out;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* line = mask.constScanLine(y);
        int x = 0;
        while (x < mask.width()) {
            while (x < mask.width() && !line[x]) ++x;
            const int x0 = x;
            while (x < mask.width() && line[x]) ++x;
            if (x > x0) out |= QRect(box.left() + x0, box.top() + y, x - x0, 1);
        }
    }
    return out;
}

// The calls that use a path accept only one finished by EndPath. This gives null while the bracket
// is still open, and also when an earlier call has already consumed the path.
DCObject* ClosedPathDC(HDC hdc) {
    DCObject* dc = D(hdc);
    if (!dc || dc->inPath || !dc->pathDone) return nullptr;
    return dc;
}

// Curves are flattened into short straight segments, and each goes through DeviceLine, so thin
// pens follow the same pixel rule and raster operation as LineTo.
void StrokeDevicePath(DCObject* dc, const QPainterPath& path) {
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        for (int i = 1; i < poly.size(); ++i) DeviceLine(dc, poly[i - 1].toPoint(), poly[i].toPoint());
    }
}

// Filling, stroking or converting uses the path up. A caller that needs both fill and outline has
// to use StrokeAndFillPath, because a second call on its own would find no path.
void UsePath(DCObject* dc) {
    dc->path = QPainterPath();
    dc->pathDone = false;
}

}  // namespace

BOOL BeginPath(HDC hdc) {
    DCObject* dc = D(hdc);
    if (!dc) return FALSE;
    // Starting a new bracket discards a path that was open or finished but unused. The current
    // position is kept, so a first LineTo starts from the last MoveToEx even if that came before.
    dc->path = QPainterPath();
    dc->inPath = true;
    dc->pathDone = false;
    return TRUE;
}

BOOL EndPath(HDC hdc) {
    DCObject* dc = D(hdc);
    if (!dc || !dc->inPath) return FALSE;
    dc->inPath = false;
    dc->pathDone = true;
    return TRUE;
}

BOOL AbortPath(HDC hdc) {
    DCObject* dc = D(hdc);
    if (!dc) return FALSE;
    dc->inPath = false;
    UsePath(dc);
    return TRUE;
}

BOOL FillPath(HDC hdc) {
    DCObject* dc = ClosedPathDC(hdc);
    if (!dc) return FALSE;
    QPainterPath closed = dc->path;
    closed.closeSubpath();
    FillDeviceRegion(dc, PathRegion(closed, dc->polyFillMode), dc->brush, dc->rop2);
    UsePath(dc);
    return TRUE;
}

BOOL StrokePath(HDC hdc) {
    DCObject* dc = ClosedPathDC(hdc);
    if (!dc) return FALSE;
    StrokeDevicePath(dc, dc->path);
    UsePath(dc);
    return TRUE;
}

BOOL StrokeAndFillPath(HDC hdc) {
    DCObject* dc = ClosedPathDC(hdc);
    if (!dc) return FALSE;
    QPainterPath closed = dc->path;
    closed.closeSubpath();
    FillDeviceRegion(dc, PathRegion(closed, dc->polyFillMode), dc->brush, dc->rop2);
    // Strokes the closed copy, so the outline includes the edge that closes the last figure;
    // StrokePath leaves an open figure open. The fill comes first so that it does not cover the
    // pen.
    StrokeDevicePath(dc, closed);
    UsePath(dc);
    return TRUE;
}

// The region is in device pixels because path points are mapped when they are recorded. That is
// the unit SelectClipRgn expects, so the result can be used as a clip directly.
HRGN PathToRegion(HDC hdc) {
    DCObject* dc = ClosedPathDC(hdc);
    if (!dc) return nullptr;
    auto* r = new RegionObject;
    QPainterPath closed = dc->path;
    closed.closeSubpath();
    r->region = PathRegion(closed, dc->polyFillMode);
    UsePath(dc);
    return r;
}

// ---- device-independent bitmaps ----------------------------------------------------------------

int DibColorCount(const BITMAPINFOHEADER& h) {
    if (h.biBitCount > 8) return 0;
    const int full = 1 << h.biBitCount;
    return h.biClrUsed > 0 && h.biClrUsed < static_cast<DWORD>(full) ? static_cast<int>(h.biClrUsed) : full;
}

namespace {

// Pictures beyond this many pixels are refused rather than allocated.
constexpr long long kMaxDibPixels = 1LL << 26;

// Accepts uncompressed pictures of the listed depths. The height may be negative for rows stored
// from the top down; it is widened to 64 bits before the sign is changed and multiplied, so
// neither step can overflow. The limit of 1 << 26 pixels equals a picture of 8192 x 8192.
bool DibFormatOk(const BITMAPINFOHEADER& h) {
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biCompression != BI_RGB) return false;
    const long long hgt = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
    if (static_cast<long long>(h.biWidth) * hgt > kMaxDibPixels) return false;
    switch (h.biBitCount) {
    case 1: case 4: case 8: case 24: case 32: return true;
    default: return false;
    }
}

}  // namespace

HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
    if (!header || !DibFormatOk(*header)) return nullptr;
    if ((init & CBM_INIT) && (!bits || !info || usage != DIB_RGB_COLORS)) return nullptr;
    const int width = header->biWidth;
    const bool topDown = header->biHeight < 0;
    const int height = topDown ? -header->biHeight : header->biHeight;
    auto* b = new BitmapObject;
    b->image = QImage(width, height, QImage::Format_RGB32);
    b->image.fill(Qt::black);
    // Without CBM_INIT only the size is wanted, and the black bitmap is returned before info is
    // looked at, which may be null in that case.
    if (!(init & CBM_INIT)) return b;
    const BITMAPINFOHEADER& fmt = info->bmiHeader;
    if (!DibFormatOk(fmt) || fmt.biWidth != width) {
        delete b;
        return nullptr;
    }
    // The colour table follows the header, and the distance is taken from biSize and not from the
    // structure's own size, because longer header versions exist.
    const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + fmt.biSize);
    const int colors = DibColorCount(fmt);
    const int bpp = fmt.biBitCount;
    const LONG stride = DibRowBytes(width, bpp);
    const auto* src = static_cast<const BYTE*>(bits);
    for (int row = 0; row < height; ++row) {
        const BYTE* line = src + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride);
        // DIB rows are normally stored from the bottom up, so the first row in memory is the last
        // one on the screen; only a negative height keeps the order.
        const int y = topDown ? row : height - 1 - row;
        auto* out = reinterpret_cast<QRgb*>(b->image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bpp >= 24) {
                const BYTE* px = line + x * (bpp / 8);
                // True-colour DIB pixels are stored as blue, green and red. At 32 bits the fourth
                // byte is skipped.
                out[x] = qRgb(px[2], px[1], px[0]);
                continue;
            }
            const int bit = x * bpp;
            // Pixels are packed with the leftmost one in the highest bits. At 4 bits, x = 0 gets a
            // shift of 4 and x = 1 a shift of 0, both in byte 0. An index past the table gives
            // black and does not read beyond it.
            const int shift = 8 - bpp - (bit % 8);
            const int index = (line[bit / 8] >> shift) & ((1 << bpp) - 1);
            const RGBQUAD q = index < colors ? table[index] : RGBQUAD{};
            out[x] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
    }
    return b;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
    auto* bm = dynamic_cast<BitmapObject*>(static_cast<HGDIOBJ>(bitmap));
    if (!bm || !info || usage != DIB_RGB_COLORS) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    const int width = bm->image.width(), height = bm->image.height();
    // A call without a buffer is a query: it fills in the header so the caller can allocate
    // biSizeImage bytes, then call again. A depth of 0 is answered with 32, while a depth already
    // set is kept and used for the size.
    if (!bits) {
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        if (h.biBitCount == 0) h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(DibRowBytes(width, h.biBitCount) * height);
        return height;
    }
    if (h.biWidth != width || (h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB) return 0;
    const bool topDown = h.biHeight < 0;
    // Tested before the subtraction below, which is unsigned and would wrap to a huge count if
    // start lay past the last row.
    if (start >= static_cast<UINT>(height)) return 0;
    const UINT count = std::min<UINT>(lines, static_cast<UINT>(height) - start);
    const int bytes = h.biBitCount / 8;
    const LONG stride = DibRowBytes(width, h.biBitCount);
    auto* dst = static_cast<BYTE*>(bits);
    for (UINT i = 0; i < count; ++i) {
        const int scan = static_cast<int>(start + i);  // counted from the first row of the buffer's order
        // In bottom-up order scan 0 is the lowest row of the picture: with a height of 10, start =
        // 0 reads y = 9. The output is written from the beginning of the buffer whatever start is.
        const int y = topDown ? scan : height - 1 - scan;
        BYTE* line = dst + static_cast<std::size_t>(i) * static_cast<std::size_t>(stride);
        // Clears the row first so that the padding at its end and the fourth byte of 32-bit pixels
        // hold zeros and not leftovers of the caller's memory.
        std::memset(line, 0, static_cast<std::size_t>(stride));
        const auto* in = reinterpret_cast<const QRgb*>(bm->image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            BYTE* px = line + x * bytes;
            px[0] = static_cast<BYTE>(qBlue(in[x]));
            px[1] = static_cast<BYTE>(qGreen(in[x]));
            px[2] = static_cast<BYTE>(qRed(in[x]));
        }
    }
    return static_cast<int>(count);
}

// A size of 0 or less on either axis means the original's size. The original is deleted only after
// its pixels have been copied, and DeleteObject may still refuse if it is selected into a DC.
HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags) {
    auto* bm = dynamic_cast<BitmapObject*>(static_cast<HGDIOBJ>(image));
    if (!bm || type != IMAGE_BITMAP) return nullptr;
    auto* copy = new BitmapObject;
    const int w = cx > 0 ? cx : bm->image.width(), h = cy > 0 ? cy : bm->image.height();
    copy->image = (w == bm->image.width() && h == bm->image.height())
                      ? bm->image.copy()
                      : bm->image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (flags & LR_COPYDELETEORG) DeleteObject(bm);
    return static_cast<HGDIOBJ>(copy);
}

// A picture held in the template's data is preferred, and the file is tried only when there is
// none. The result belongs to the caller, who frees it with DeleteObject.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
    const BitmapTemplate* t = FindBitmapTemplate(instance, name);
    if (!t) return nullptr;
    EnsureUi();
    QImage img;
    if (t->data && t->size > 0)
        img.loadFromData(t->data, static_cast<int>(t->size));
    else if (!t->imageFile.empty())
        img.load(QString::fromStdString(plat::MapPath(t->imageFile).string()));
    if (img.isNull()) return nullptr;
    auto* b = new BitmapObject;
    b->image = img.convertToFormat(QImage::Format_RGB32);
    return b;
}

int SetStretchBltMode(HDC hdc, int mode) {
    DCObject* dc = D(hdc);
    if (!dc) return 0;
    const int old = dc->stretchMode;
    dc->stretchMode = mode;
    return old;
}

BOOL StretchBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop) {
    DCObject* dst = D(hdest);
    DCObject* src = D(hsrc);
    if (!dst || !src) return FALSE;
    QImage* simg = SurfaceImage(src);
    if (!simg) return FALSE;
    // Both rectangles in device space; a side whose device extent is
    // negative runs backwards, and opposite directions mirror.
    const QPoint d0 = ToDevice(dst, x, y), d1 = ToDevice(dst, x + width, y + height);
    const QPoint s0 = ToDevice(src, sx, sy), s1 = ToDevice(src, sx + sw, sy + sh);
    const int dw = d1.x() - d0.x(), dh = d1.y() - d0.y();
    const int srw = s1.x() - s0.x(), srh = s1.y() - s0.y();
    if (dw == 0 || dh == 0 || srw == 0 || srh == 0) return TRUE;
    const QRect srect(std::min(s0.x(), s1.x()), std::min(s0.y(), s1.y()), std::abs(srw), std::abs(srh));
    const QRect drect(std::min(d0.x(), d1.x()), std::min(d0.y(), d1.y()), std::abs(dw), std::abs(dh));
    QImage part = simg->copy(srect);
    // Mirroring is needed only when the two sides run in opposite directions; if both extents are
    // negative the effects cancel. A destination width of -10 with a source width of 10 is flipped
    // left to right.
    const bool flipX = (dw < 0) != (srw < 0), flipY = (dh < 0) != (srh < 0);
    if (flipX || flipY) part = part.mirrored(flipX, flipY);
    // The scaling happens before the raster operation, so part has exactly the size of drect and
    // the loop below can map pixels one to one. HALFTONE asks for smooth scaling, and the other
    // modes repeat or drop pixels.
    if (part.size() != drect.size())
        part = part.scaled(drect.size(), Qt::IgnoreAspectRatio,
                           dst->stretchMode == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation);
    if (dst->kind == SurfaceKind::Printer)
        return WithPainter(dst, [&](QPainter& p) { p.drawImage(drect.topLeft(), part); }) ? TRUE : FALSE;
    Plotter pl(dst);
    if (!pl.ok()) return FALSE;
    int op = R2_COPYPEN;
    if (rop == SRCINVERT) op = R2_XORPEN;
    if (rop == SRCAND) op = R2_MASKPEN;
    if (rop == SRCPAINT) op = R2_MERGEPEN;
    for (int yy = 0; yy < part.height(); ++yy) {
        const auto* line = reinterpret_cast<const QRgb*>(part.constScanLine(yy));
        for (int xx = 0; xx < part.width(); ++xx) pl.Plot(drect.left() + xx, drect.top() + yy, FromQRgb(line[xx]), op);
    }
    Touch(dst);
    return TRUE;
}

// ---- system colours ------------------------------------------------------------------------------

COLORREF GetSysColor(int index) {
    // The position in the table is the COLOR_ index, so entries must not be moved or left out. An
    // index outside it gives 0, which is also the value of black.
    static const COLORREF scheme[] = {
        RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
        RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
        RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
        RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225)};
    if (index < 0 || index >= static_cast<int>(sizeof scheme / sizeof scheme[0])) return 0;
    return scheme[index];
}

// Brushes are made on first use and then shared. They are marked as stock, so a program that
// passes one to DeleteObject does not break it for the others.
HBRUSH GetSysColorBrush(int index) {
    static BrushObject* brushes[COLOR_INFOBK + 1] = {};
    if (index < 0 || index > COLOR_INFOBK) return nullptr;
    if (!brushes[index]) brushes[index] = MakeStockBrush(BS_SOLID, GetSysColor(index));
    return brushes[index];
}


// ---- image lists ------------------------------------------------------------------------------

struct HIMAGELIST__ {
    int cx = 0, cy = 0;
    UINT flags = 0;
    COLORREF bk = CLR_NONE;
    // Each picture cx x cy; a zero alpha marks a transparent pixel.
    std::vector<QImage> images;
};

namespace {

HIMAGELIST__* IL(HIMAGELIST list) { return list; }

const QImage* BitmapImage(HBITMAP bitmap) {
    auto* b = dynamic_cast<BitmapObject*>(static_cast<HGDIOBJ>(bitmap));
    return b ? &b->image : nullptr;
}

// Cuts `image` into pictures; `transparent(x, y)` tells which pixels of the
// whole strip are transparent (only kept with ILC_MASK).
int AddStrip(HIMAGELIST__* list, const QImage& image, const std::function<bool(int, int)>& transparent) {
    if (list->cx <= 0 || list->cy <= 0 || image.isNull() || image.width() < list->cx) return -1;
    const int first = static_cast<int>(list->images.size());
    const int count = image.width() / list->cx;
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    for (int k = 0; k < count; ++k) {
        QImage pic(list->cx, list->cy, QImage::Format_ARGB32);
        pic.fill(Qt::transparent);
        for (int y = 0; y < list->cy && y < src.height(); ++y)
            for (int x = 0; x < list->cx; ++x) {
                const int sx = k * list->cx + x;
                const bool clear = (list->flags & ILC_MASK) && transparent(sx, y);
                // Visible pixels are forced to full alpha, because drawing tells transparent
                // pixels apart by an alpha of zero alone.
                pic.setPixel(x, y, clear ? qRgba(0, 0, 0, 0) : (src.pixel(sx, y) | 0xFF000000u));
            }
        list->images.push_back(pic);
    }
    return first;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
    if (cx <= 0 || cy <= 0) return nullptr;
    auto* list = new HIMAGELIST__;
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    if (!list) return FALSE;
    delete IL(list);
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) { return list ? static_cast<int>(IL(list)->images.size()) : 0; }

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    if (!list) return FALSE;
    if (cx) *cx = IL(list)->cx;
    if (cy) *cy = IL(list)->cy;
    return TRUE;
}

// A white mask pixel marks a transparent one. Without a mask, or where the mask is smaller than
// the strip, the picture is kept as opaque.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    const QImage* img = BitmapImage(image);
    if (!list || !img) return -1;
    const QImage* m = mask ? BitmapImage(mask) : nullptr;
    return AddStrip(IL(list), *img, [m](int x, int y) {
        return m && x < m->width() && y < m->height() && (m->pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    });
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask) {
    const QImage* img = BitmapImage(image);
    if (!list || !img) return -1;
    // The colour is turned into Qt's byte order before comparing: RGB(255, 0, 0) is 0x0000FF as a
    // COLORREF but 0xFF0000 in the image. The alpha byte is masked off on both sides, so only the
    // colour has to match.
    const QRgb key = ToQColor(mask & 0xFFFFFF).rgb() & 0xFFFFFF;
    return AddStrip(IL(list), *img, [img, key, mask](int x, int y) {
        return mask != CLR_NONE && (img->pixel(x, y) & 0xFFFFFF) == key;
    });
}

// An index of -1 empties the list. Removing a single picture moves the later ones down by one, so
// indexes that a program has stored for them must be adjusted.
BOOL ImageList_Remove(HIMAGELIST list, int index) {
    if (!list) return FALSE;
    auto& v = IL(list)->images;
    if (index == -1) {
        v.clear();
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(v.size())) return FALSE;
    v.erase(v.begin() + index);
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
    if (!list) return CLR_NONE;
    const COLORREF old = IL(list)->bk;
    IL(list)->bk = color;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) { return list ? IL(list)->bk : CLR_NONE; }

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style) {
    DCObject* dc = D(hdc);
    if (!list || !dc || index < 0 || index >= ImageList_GetImageCount(list)) return FALSE;
    const QImage& pic = IL(list)->images[static_cast<std::size_t>(index)];
    const bool maskOnly = (style & ILD_MASK) != 0;
    // The background is filled only if a colour is set and neither ILD_TRANSPARENT nor ILD_MASK
    // asks otherwise. CLR_DEFAULT stands for the window colour, and it is resolved at each draw so
    // the list keeps the original setting.
    const bool fillBk = !maskOnly && !(style & ILD_TRANSPARENT) && IL(list)->bk != CLR_NONE;
    const COLORREF bk = IL(list)->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : IL(list)->bk;
    // The pixel a picture pixel becomes, or none for a transparent one left alone.
    auto colourOf = [&](QRgb px, COLORREF& out) {
        const bool clear = qAlpha(px) == 0;
        if (maskOnly) {
            out = clear ? RGB(255, 255, 255) : RGB(0, 0, 0);
            return true;
        }
        if (clear && !fillBk) return false;
        out = clear ? bk : FromQRgb(px);
        return true;
    };
    const QPoint d0 = ToDevice(dc, x, y);
    if (dc->kind == SurfaceKind::Printer) {
        // A printer's page cannot be plotted pixel by pixel, so the picture is rebuilt with alpha
        // and drawn over the page; pixels to be left alone become fully transparent there.
        QImage out = pic.copy();
        for (int yy = 0; yy < out.height(); ++yy)
            for (int xx = 0; xx < out.width(); ++xx) {
                COLORREF c = 0;
                out.setPixel(xx, yy, colourOf(pic.pixel(xx, yy), c) ? (ToQColor(c).rgb() | 0xFF000000u) : qRgba(0, 0, 0, 0));
            }
        return WithPainter(dc, [&](QPainter& p) {
                   p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                   p.drawImage(d0, out);
               })
                   ? TRUE
                   : FALSE;
    }
    Plotter pl(dc);
    if (!pl.ok()) return TRUE;  // nothing of it can show
    for (int yy = 0; yy < pic.height(); ++yy)
        for (int xx = 0; xx < pic.width(); ++xx) {
            COLORREF c = 0;
            if (colourOf(pic.pixel(xx, yy), c)) pl.Plot(d0.x() + xx, d0.y() + yy, c, R2_COPYPEN);
        }
    Touch(dc);
    return TRUE;
}

// The bitmap is a single row of pictures, so its height is the picture height and only the width
// has to be given. A mask of CLR_NONE makes a list without transparency.
HIMAGELIST ImageList_LoadBitmap(HINSTANCE instance, LPCSTR bitmap, int cx, int grow, COLORREF mask) {
    HBITMAP b = LoadBitmap(instance, bitmap);
    if (!b) return nullptr;
    const QImage* img = BitmapImage(b);
    HIMAGELIST list = ImageList_Create(cx, img->height(), mask == CLR_NONE ? ILC_COLOR24 : (ILC_COLOR24 | ILC_MASK),
                                       0, grow);
    if (list && ImageList_AddMasked(list, b, mask) < 0) {
        ImageList_Destroy(list);
        list = nullptr;
    }
    // The pictures have been copied into the list, so the bitmap is freed whether adding worked or
    // not. img points into it and must not be used after this.
    DeleteObject(b);
    return list;
}

}  // namespace win
