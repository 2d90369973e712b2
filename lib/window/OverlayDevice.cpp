// OverlayDevice: recorded pixel lines over a window's device context.
#include "lib/window/OverlayDevice.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "lib/window/Palette.h"
#include "lib/window/detail/CurvePlan.h"
#include "platform/win/Gdi.h"

namespace {

// Shared by all overlay devices: on only while an erase pass runs.
bool g_erasing = false;

// A line longer than this is no screen figure; it is not recorded rather
// than asking for a buffer of that size.
constexpr std::int64_t kMaxLinePixels = 1 << 24;

// State handed through LineDDA's callback argument. The cursor moves one slot per visited pixel,
// so saving and restoring must walk the same end points in the same order to pair each colour with
// its pixel. Restore ignores paint and color.
struct Walk {
    win::HDC dc;
    std::uint32_t* cursor;
    std::uint32_t* end;
    bool paint;
    std::uint32_t color;
};

void SaveAndPaint(int x, int y, win::LPARAM data) {
    auto* w = reinterpret_cast<Walk*>(data);
    // Keeps the walk inside the record's buffer, whatever number of pixels LineDDA visits.
    if (w->cursor == w->end) return;
    *w->cursor++ = win::GetPixel(w->dc, x, y);
    if (w->paint) win::SetPixel(w->dc, x, y, w->color);
}

void Restore(int x, int y, win::LPARAM data) {
    auto* w = reinterpret_cast<Walk*>(data);
    if (w->cursor == w->end) return;
    const std::uint32_t saved = *w->cursor++;
    // A pixel outside the context read back as invalid; there is nothing
    // to give back there.
    if (saved != win::CLR_INVALID) win::SetPixel(w->dc, x, y, saved);
}

}  // namespace

OverlayDevice::OverlayDevice(win::HWND window, const Palette* palette) : palette_(palette), window_(window) {
    Clear(1);
}

OverlayDevice::~OverlayDevice() { Clear(1); }

bool OverlayDevice::Erasing() { return g_erasing; }

win::HDC OverlayDevice::Attach(win::HWND window, win::HDC dc) {
    window_ = window;
    dc_ = dc;
    return dc_;
}

// Keeps a context that is attached or still held, and fetches one only when there is none.
win::HDC OverlayDevice::BeginDraw() {
    if (!dc_ && window_) dc_ = win::GetDC(window_);
    return dc_;
}

int OverlayDevice::EndDraw() {
    // With AutoRelease cleared the context stays in dc_, so the next drawing call finds and reuses
    // it.
    if (!TestFlags(AutoRelease)) return 0;
    const int r = dc_ ? win::ReleaseDC(window_, dc_) : 0;
    dc_ = nullptr;
    return r;
}

// Lines are drawn one pixel wide: RecordLine takes only the colour from the pen. The mask keeps
// the top byte free for a record's flags.
int OverlayDevice::SetPen(std::int32_t kind, std::int32_t width, std::uint32_t color) {
    kind_ = kind;
    width_ = width;
    color_ = color & 0xFFFFFF;
    return 0;
}

// Without a palette the pen stays as it was; the answer is 0 either way.
int OverlayDevice::SetPenByCode(std::int16_t style, double width, std::int32_t code) {
    if (!palette_) return 0;
    return SetPen(palette_->LineStyle(style) & 0xFFFF, PenWidth(width), palette_->CodeColor(code));
}

int OverlayDevice::SetPenByColor(std::int16_t style, double width, std::uint32_t color) {
    if (!palette_) return 0;
    return SetPen(palette_->LineStyle(style) & 0xFFFF, PenWidth(width), color);
}

int OverlayDevice::ResetPen() {
    kind_ = 0;
    width_ = 1;
    color_ = 0;
    return 1;
}

// Forgets the records without restoring any pixel, so EraseAll must come first if the picture is
// to return. With paint 0, later lines are still recorded and their background saved, but nothing
// is painted.
void OverlayDevice::Clear(int paint) {
    // Unlinked one at a time: a long figure must not free itself by
    // recursion.
    while (newest_) newest_ = std::move(newest_->NextLink());
    painting_ = paint != 0;
}

int OverlayDevice::RecordCount() const {
    int n = 0;
    for (const SavedLine* l = newest_.get(); l; l = l->Next()) ++n;
    return n;
}

// Adds a record at the head of the list, then walks the line to save and, if painting is on,
// colour its pixels. It returns null, with nothing painted, when the line is too long or memory
// runs out: pixels that could not be saved could not be given back.
SavedLine* OverlayDevice::RecordLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                     std::uint32_t flags) {
    // LineDDA visits as many pixels as the longer axis spans: (0, 0) to (3, 1) gives n = 3. The
    // 64-bit subtraction keeps far-apart ends from overflowing.
    const std::int64_t n = std::max(std::llabs(std::int64_t{x2} - x1), std::llabs(std::int64_t{y2} - y1));
    if (n >= kMaxLinePixels) return nullptr;
    std::unique_ptr<SavedLine> line;
    try {
        // Top byte from the caller, the rest from the pen: flags 0x10000005 with colour 0x0000FF
        // store 0x100000FF.
        line = std::make_unique<SavedLine>(x1, y1, x2, y2, (flags & 0xFF000000u) | (color_ & 0x00FFFFFFu));
        // One slot more than LineDDA visits; the last is for the end pixel and stays CLR_INVALID
        // until that is saved.
        line->Pixels().assign(static_cast<std::size_t>(n) + 1, win::CLR_INVALID);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The new record takes over the older chain before it becomes the head; the other order would
    // lose the chain.
    line->SetNext(std::move(newest_));
    newest_ = std::move(line);
    Walk w{dc_, newest_->Pixels().data(), newest_->Pixels().data() + newest_->Pixels().size(), painting_, color_};
    win::LineDDA(x1, y1, x2, y2, SaveAndPaint, reinterpret_cast<win::LPARAM>(&w));
    return newest_.get();
}

// LineDDA leaves out the end point, so its colour is saved here in the spare last slot. Even a
// line of zero length has that slot.
void OverlayDevice::PaintEndPixel(SavedLine* line) {
    std::int32_t x, y;
    line->GetEnd(&x, &y);
    line->Pixels().back() = win::GetPixel(dc_, x, y);
    if (painting_) win::SetPixel(dc_, x, y, line->Flags() & 0xFFFFFF);
}

int OverlayDevice::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t code) {
    if (!TestFlags(AllowLines)) return 0;
    // Only a context fetched here is ended here; one that was already held is left for its owner.
    const bool bracket = dc_ == nullptr;
    if (bracket) BeginDraw();
    SavedLine* line = RecordLine(x1, y1, x2, y2, code);
    if (line && (code & kEndPixel)) PaintEndPixel(line);
    if (bracket) EndDraw();
    return 1;
}

int OverlayDevice::PlotPoint(std::int32_t x, std::int32_t y, std::uint32_t flags) {
    if (!TestFlags(AllowPlotPoint)) return 0;
    const bool bracket = dc_ == nullptr;
    if (bracket) BeginDraw();
    // The diagonal step makes LineDDA visit exactly one pixel, (x, y), as it leaves out the end
    // point.
    RecordLine(x, y, x + 1, y + 1, flags);
    if (bracket) EndDraw();
    return 1;
}

int OverlayDevice::DrawCurve(const window_detail::CurvePlan& plan, std::uint32_t code, bool arc) {
    using window_detail::CurvePlan;
    if (plan.kind == CurvePlan::Nothing) return 0;
    // A curve reduced to a line goes through DrawLine and so also needs AllowLines.
    if (plan.kind == CurvePlan::Line)
        return DrawLine(plan.points[0].X(), plan.points[0].Y(), plan.points[1].X(), plan.points[1].Y(), code);
    const bool bracket = dc_ == nullptr;
    if (bracket) BeginDraw();
    SavedLine* last = nullptr;
    // Five points give four records. Each piece leaves out its end pixel, which the next one
    // starts with, so joints are not painted twice.
    for (std::size_t i = 1; i < plan.points.size(); ++i) {
        const IntPoint a = plan.points[i - 1], b = plan.points[i];
        last = RecordLine(a.X(), a.Y(), b.X(), b.Y(), code);
    }
    // An ellipse closes on its first point, which is already painted; only an arc has an open end.
    if (arc && last && (code & kEndPixel)) PaintEndPixel(last);
    if (bracket) EndDraw();
    return 1;
}

int OverlayDevice::DrawArc(double cx, double cy, double sx, double sy, double ex, double ey, double ax, double ay,
                           double minor, double major, std::uint32_t code) {
    if (!TestFlags(AllowArcs)) return 0;
    return DrawCurve(window_detail::PlanArc(cx, cy, sx, sy, ex, ey, ax, ay, minor, major), code, true);
}

int OverlayDevice::DrawEllipse(double cx, double cy, double px, double py, double ax, double ay, double minor,
                               double major, std::uint32_t code) {
    if (!TestFlags(AllowEllipses)) return 0;
    return DrawCurve(window_detail::PlanEllipse(cx, cy, px, py, ax, ay, minor, major), code, false);
}

// Puts the saved colours back but keeps the records, so Redraw can show the figure again.
void OverlayDevice::EraseAll() {
    BeginDraw();
    g_erasing = true;
    // Newest first: where lines cross, the oldest line's saved colours are
    // the picture's own and go back last.
    for (SavedLine* l = newest_.get(); l; l = l->NextLink().get()) {
        std::int32_t x1, y1, x2, y2;
        l->GetStart(&x1, &y1);
        l->GetEnd(&x2, &y2);
        auto& pixels = l->Pixels();
        Walk w{dc_, pixels.data(), pixels.data() + pixels.size(), false, 0};
        win::LineDDA(x1, y1, x2, y2, Restore, reinterpret_cast<win::LPARAM>(&w));
        // All pieces of an arc carry the kEndPixel flag, though DrawCurve saves the end of the
        // last one only. The others hold CLR_INVALID there until a Redraw fills them.
        if ((l->Flags() & kEndPixel) && pixels.back() != win::CLR_INVALID) win::SetPixel(dc_, x2, y2, pixels.back());
    }
    EndDraw();
    g_erasing = false;
}

// Overwrites the saved colours with what is on screen now, so the overlay must not be visible at
// this point: run it after EraseAll or after the picture was repainted. Otherwise the overlay's
// own colours would be saved as background.
void OverlayDevice::Redraw() {
    BeginDraw();
    std::vector<SavedLine*> order;
    for (SavedLine* l = newest_.get(); l; l = l->NextLink().get()) order.push_back(l);
    // Oldest first, as they were drawn, so that each line saves what lay
    // under it then and a later EraseAll gives the picture back.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        SavedLine* l = *it;
        std::int32_t x1, y1, x2, y2;
        l->GetStart(&x1, &y1);
        l->GetEnd(&x2, &y2);
        auto& pixels = l->Pixels();
        // The colour comes from the record, so each line keeps its own whatever pen is set now.
        Walk w{dc_, pixels.data(), pixels.data() + pixels.size(), painting_, l->Flags() & 0xFFFFFF};
        win::LineDDA(x1, y1, x2, y2, SaveAndPaint, reinterpret_cast<win::LPARAM>(&w));
        if (l->Flags() & kEndPixel) {
            pixels.back() = win::GetPixel(dc_, x2, y2);
            if (painting_) win::SetPixel(dc_, x2, y2, l->Flags() & 0xFFFFFF);
        }
    }
    EndDraw();
}
