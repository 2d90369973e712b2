// ScreenDevice: styled pens, markers, lines and curve polylines on a
// ChildAppWindow, the inverting line mode and the print path.
#include "lib/window/ScreenDevice.h"

#include "lib/window/ChildAppWindow.h"
#include "lib/window/Palette.h"
#include "lib/window/Pen.h"
#include "lib/window/PointLineObject.h"
#include "lib/window/WindowPrint.h"
#include "lib/window/detail/CurvePlan.h"
#include "platform/win/Gdi.h"

ScreenDevice::ScreenDevice(ChildAppWindow* window, const Palette* palette) : window_(window), palette_(palette) {}

ScreenDevice::~ScreenDevice() {
    // The window must not keep a pointer to the pen that goes with us.
    if (window_ && gavePen_ && window_->CurrentPen() == pen_.get()) window_->ChangePen(outerPen_);
}

bool ScreenDevice::Printing() const {
    const auto* source = dynamic_cast<const CommandSource*>(window_);
    return source && source->CurrentCommand() == kPrintCommand;
}

int ScreenDevice::PenStyleOfKind(std::int32_t kind) {
    switch (kind) {
    case 1: return win::PS_SOLID;
    case 2: return win::PS_DASH;
    case 3: return win::PS_DASHDOTDOT;  // phantom: long, short, short
    case 4: return win::PS_DASHDOT;     // centre line: long, short
    case 5: return win::PS_DOT;
    default: return -1;
    }
}

int ScreenDevice::SetPen(std::int32_t kind, std::int32_t width, std::uint32_t color) {
    const int style = PenStyleOfKind(kind);
    // While printing the printer's pen is left as it is; an entity of a
    // style that draws nothing is not printed either. Phantom lines (kind 3)
    // get a pen on the screen, so they are printed too: answering 0 for them
    // alone would leave off the page what the screen shows.
    if (Printing()) return style < 0 ? 0 : 1;
    if (style < 0 || !window_) return 0;

    auto fresh = std::make_unique<Pen>(style, width, Color::FromValue(color));
    Pen* before = window_->ChangePen(fresh.get());
    if (!gavePen_) {
        outerPen_ = before;
        gavePen_ = true;
    }
    previousPen_ = before;
    // The window has let go of the old pen now; it is freed here.
    pen_ = std::move(fresh);
    kind_ = kind;
    width_ = width;
    color_ = color;
    return 1;
}

int ScreenDevice::SetPenByColor(std::int16_t style, double width, std::uint32_t color) {
    drawingCode_ = 0;
    if (!palette_) return 0;
    return SetPen(palette_->LineStyle(style) & 0xFFFF, PenWidth(width), color);
}

int ScreenDevice::SetPenByCode(std::int16_t style, double width, std::int32_t code) {
    drawingCode_ = code;
    if (code == kInvertCode) return 1;
    if (!palette_) return 0;
    return SetPen(palette_->LineStyle(style) & 0xFFFF, PenWidth(width), palette_->CodeColor(code));
}

int ScreenDevice::DrawMarker(std::int32_t x, std::int32_t y, std::uint32_t code) {
    // A marker needs a pen of ours: before any is set the window's own pen
    // would draw it in whatever colour that has. Black is a colour like any
    // other, so the test is "a pen was set", not "the stored colour is not
    // 0" (that read black as "no pen" and hid every black marker).
    if (!gavePen_ && drawingCode_ != kInvertCode && !Printing()) return 1;
    // The codes whose palette colour is element 9 get the small cross.
    const bool small = drawingCode_ == 3 || drawingCode_ == 8 || drawingCode_ == 14 || drawingCode_ == 19;
    const std::int32_t d = small ? 2 : 4;
    DrawLine(x - d, y - d, x + d, y + d, code);
    DrawLine(x - d, y + d, x + d, y - d, code);
    return 1;
}

void ScreenDevice::InvertingLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    win::HWND hwnd = window_->Handle();
    if (!hwnd) return;
    Pen temporary(win::PS_SOLID, 1, Color());
    Pen* before = window_->ChangePen(&temporary);
    if (win::HDC dc = win::GetDC(hwnd)) {
        const int h = window_->ClientArea().Top();
        // Drawing the same line twice gives the pixels back.
        win::SetROP2(dc, win::R2_NOTXORPEN);
        win::MoveToEx(dc, x1, h - y1, nullptr);
        win::LineTo(dc, x2, h - y2);
        win::SetROP2(dc, win::R2_COPYPEN);
        win::ReleaseDC(hwnd, dc);
    }
    // The temporary pen ends with this call: the window goes back to its
    // own pen (and to the copy raster operation).
    window_->ChangePen(before ? before : window_->DefaultPen());
}

int ScreenDevice::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t) {
    if (Printing()) {
        PrintMoveTo(x1, y1);
        PrintLineTo(x2, y2);
    } else if (!window_) {
        return 1;
    } else if (drawingCode_ == kInvertCode) {
        InvertingLine(x1, y1, x2, y2);
    } else {
        window_->MoveTo(IntPoint(x1, y1));
        window_->LineTo(IntPoint(x2, y2));
    }
    return 1;
}

int ScreenDevice::DrawCurve(const window_detail::CurvePlan& plan, std::uint32_t code) {
    using window_detail::CurvePlan;
    if (plan.kind == CurvePlan::Nothing) return 0;
    const IntPoint first = plan.points.front();
    if (plan.kind == CurvePlan::Line) return DrawLine(first.X(), first.Y(), plan.points[1].X(), plan.points[1].Y(), code);

    const bool printing = Printing();
    if (!printing && !window_) return 1;
    const bool inverting = !printing && drawingCode_ == kInvertCode;
    if (printing)
        PrintMoveTo(first.X(), first.Y());
    else if (!inverting)
        window_->MoveTo(first);
    IntPoint previous = first;
    for (std::size_t i = 1; i < plan.points.size(); ++i) {
        const IntPoint p = plan.points[i];
        if (printing) {
            PrintLineTo(p.X(), p.Y());
        } else if (inverting) {
            PointLineObject chord(previous, p);
            chord.SetMode(2);
            window_->Draw(&chord);
        } else {
            window_->LineTo(p);
        }
        previous = p;
    }
    return 1;
}

int ScreenDevice::DrawArc(double cx, double cy, double sx, double sy, double ex, double ey, double ax, double ay,
                          double minor, double major, std::uint32_t code) {
    if (!TestFlags(AllowArcs)) return 0;
    return DrawCurve(window_detail::PlanArc(cx, cy, sx, sy, ex, ey, ax, ay, minor, major), code);
}

int ScreenDevice::DrawEllipse(double cx, double cy, double px, double py, double ax, double ay, double minor,
                              double major, std::uint32_t code) {
    if (!TestFlags(AllowEllipses)) return 0;
    return DrawCurve(window_detail::PlanEllipse(cx, cy, px, py, ax, ay, minor, major), code);
}
