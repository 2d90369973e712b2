// ScreenDevice: the output device of a work window. Pens go through the
// window's ChangePen, lines through its MoveTo and LineTo; drawing code 200
// draws inverting lines; while the window's current command is Print, lines
// go to the print job and pens are left alone.
#pragma once

#include <cstdint>
#include <memory>

#include "lib/window/OutputDevice.h"

class ChildAppWindow;
class Palette;
class Pen;

namespace window_detail {
struct CurvePlan;
}

// What a window that owns a screen device tells it of its state: the id of
// the command armed in it (the work window of the application shell).
class CommandSource {
public:
    virtual ~CommandSource() = default;
    virtual std::uint32_t CurrentCommand() const = 0;
};

class ScreenDevice : public OutputDevice {
public:
    // The id of the menu command "Prin&t".
    static constexpr std::uint32_t kPrintCommand = 14065;

    // The window and the palette stay the caller's; the palette may be none.
    ScreenDevice(ChildAppWindow* window, const Palette* palette);
    // Gives the window back the pen it held before this device's first pen.
    ~ScreenDevice() override;

    int SetPenByCode(std::int16_t style, double width, std::int32_t code) override;
    int SetPenByColor(std::int16_t style, double width, std::uint32_t color) override;
    int SetPen(std::int32_t kind, std::int32_t width, std::uint32_t color) override;
    int DrawMarker(std::int32_t x, std::int32_t y, std::uint32_t code) override;
    int DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t code) override;
    int DrawArc(double cx, double cy, double sx, double sy, double ex, double ey, double ax, double ay, double minor,
                double major, std::uint32_t code) override;
    int DrawEllipse(double cx, double cy, double px, double py, double ax, double ay, double minor, double major,
                    std::uint32_t code) override;

    Pen* PreviousPen() const { return previousPen_; }
    std::int32_t LineStyleKind() const { return kind_; }
    std::int32_t Width() const { return width_; }
    std::uint32_t PenColor() const { return color_; }
    std::int32_t DrawingCode() const { return drawingCode_; }
    // The platform pen style of a pen style kind: 1 solid, 2 dashed,
    // 3 phantom (dash-dot-dot), 4 centre line (dash-dot), 5 dotted; -1 for a
    // kind that draws nothing (0, empty) or is unknown.
    static int PenStyleOfKind(std::int32_t kind);

private:
    bool Printing() const;
    void InvertingLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    int DrawCurve(const window_detail::CurvePlan& plan, std::uint32_t code);

    ChildAppWindow* window_;
    const Palette* palette_;
    // The pen the window held before the last accepted SetPen.
    Pen* previousPen_ = nullptr;
    // The pen the window held before this device gave it any.
    Pen* outerPen_ = nullptr;
    bool gavePen_ = false;
    std::unique_ptr<Pen> pen_;
    std::int32_t kind_ = 0;
    std::int32_t width_ = 0;
    std::uint32_t color_ = 0;
    std::int32_t drawingCode_ = 0;
};
