// OverlayDevice: erasable figures painted pixel by pixel straight into a
// window's device context, in the context's own pixel coordinates. Every
// line is recorded with the colours its pixels had before, so the whole
// overlay can be taken off again without a repaint: EraseAll gives every
// saved pixel back, newest line first, which leaves the picture under the
// figure as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lib/window/OutputDevice.h"

class Palette;

namespace window_detail {
struct CurvePlan;
}

// One recorded overlay line.
class SavedLine {
public:
    SavedLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t flags)
        : x1_(x1), y1_(y1), x2_(x2), y2_(y2), flags_(flags) {}

    // Fill whichever out-integers are given.
    void GetStart(std::int32_t* x, std::int32_t* y) const {
        if (x) *x = x1_;
        if (y) *y = y1_;
    }
    void GetEnd(std::int32_t* x, std::int32_t* y) const {
        if (x) *x = x2_;
        if (y) *y = y2_;
    }
    // Low 24 bits: the pen colour when recorded; high 8 bits: those of the
    // drawing code (0x10000000: the end pixel was painted too).
    std::uint32_t Flags() const { return flags_; }
    // The colours the pixels had before painting, in line order; room for
    // max(|dx|, |dy|) + 1 entries, the last one for the end pixel.
    const std::vector<std::uint32_t>& Pixels() const { return pixels_; }
    std::vector<std::uint32_t>& Pixels() { return pixels_; }
    void SetPixels(std::vector<std::uint32_t> pixels) { pixels_ = std::move(pixels); }
    // The line recorded before this one.
    const SavedLine* Next() const { return next_.get(); }
    std::unique_ptr<SavedLine>& NextLink() { return next_; }
    void SetNext(std::unique_ptr<SavedLine> next) { next_ = std::move(next); }

private:
    std::int32_t x1_, y1_, x2_, y2_;
    std::uint32_t flags_;
    std::vector<std::uint32_t> pixels_;
    std::unique_ptr<SavedLine> next_;
};

class OverlayDevice : public OutputDevice {
public:
    OverlayDevice(win::HWND window, const Palette* palette);
    // Frees the records; the pixels stay as they are on screen.
    ~OverlayDevice() override;

    win::HDC Attach(win::HWND window, win::HDC dc) override;
    win::HDC BeginDraw() override;
    int EndDraw() override;
    int SetPenByCode(std::int16_t style, double width, std::int32_t code) override;
    int SetPenByColor(std::int16_t style, double width, std::uint32_t color) override;
    int SetPen(std::int32_t kind, std::int32_t width, std::uint32_t color) override;
    int ResetPen() override;
    int DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t code) override;
    int DrawArc(double cx, double cy, double sx, double sy, double ex, double ey, double ax, double ay, double minor,
                double major, std::uint32_t code) override;
    int DrawEllipse(double cx, double cy, double px, double py, double ax, double ay, double minor, double major,
                    std::uint32_t code) override;

    // Frees every record, newest first; painting on = paint. With painting
    // off, lines are recorded without being painted.
    void Clear(int paint);
    // Gives back every saved pixel, newest line first; keeps the records.
    void EraseAll();
    // Walks every record again, oldest first as drawn, saving the pixels
    // anew and (with painting on) painting them.
    void Redraw();
    // The line (x, y)-(x + 1, y + 1); 0 while plotting is not allowed.
    int PlotPoint(std::int32_t x, std::int32_t y, std::uint32_t flags);

    const SavedLine* Newest() const { return newest_.get(); }
    int RecordCount() const;
    std::uint32_t PenColor() const { return color_; }
    // On only while an erase pass of any overlay device runs.
    static bool Erasing();

private:
    // Records and (with painting on) paints one line; nullptr when no memory
    // could be had for it, and then nothing is painted.
    SavedLine* RecordLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t flags);
    void PaintEndPixel(SavedLine* line);
    int DrawCurve(const window_detail::CurvePlan& plan, std::uint32_t code, bool arc);

    const Palette* palette_;
    win::HDC dc_ = nullptr;
    win::HWND window_;
    std::unique_ptr<SavedLine> newest_;
    std::int32_t kind_ = 0;
    std::int32_t width_ = 1;
    bool painting_ = true;
    std::uint32_t color_ = 0;
};
