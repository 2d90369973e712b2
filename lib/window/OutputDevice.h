// OutputDevice: what the model display draws on. It takes pixel-level
// requests in library coordinates (x right, y up from the bottom of the
// client area): pens from an entity's line style, width and colour, markers,
// lines, elliptical arcs and closed ellipses, which it approximates with
// polylines itself. ScreenDevice and OverlayDevice are the two devices.
#pragma once

#include <cstdint>

#include "platform/win/WinDefs.h"

class OutputDevice {
public:
    // Permission and behaviour bits; all are set at construction.
    enum Flags : std::uint32_t {
        // EndDraw releases the device context. A caller that draws many
        // things in one pass clears it, then sets it again and calls EndDraw.
        AutoRelease = 1,
        AllowPlotPoint = 2,
        AllowLines = 4,
        AllowArcs = 8,
        AllowEllipses = 16,
    };
    // The drawing-code flag of the overlay: also paint the end pixel.
    static constexpr std::uint32_t kEndPixel = 0x10000000;
    // The drawing code of the inverting line mode of the screen device.
    static constexpr std::int32_t kInvertCode = 200;

    OutputDevice() = default;
    virtual ~OutputDevice() = default;
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    std::uint32_t TestFlags(std::uint32_t mask) const { return flags_ & mask; }
    void SetFlagBits(std::uint32_t mask) { flags_ |= mask; }
    void ClearFlagBits(std::uint32_t mask) { flags_ &= ~mask; }
    void SetFlags(std::uint32_t value) { flags_ = value; }

    virtual win::HDC Attach(win::HWND window, win::HDC dc);
    virtual win::HDC BeginDraw();
    virtual int EndDraw();
    // style: an entity line style, mapped through the palette; width in
    // pixels (truncated, plus one); code: an entity drawing code.
    virtual int SetPenByCode(std::int16_t style, double width, std::int32_t code);
    virtual int SetPenByColor(std::int16_t style, double width, std::uint32_t color);
    // kind: the pen style kind (an entity line style); color 0x00BBGGRR.
    virtual int SetPen(std::int32_t kind, std::int32_t width, std::uint32_t color);
    virtual int ResetPen();
    virtual int DrawMarker(std::int32_t x, std::int32_t y, std::uint32_t code);
    virtual int DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t code);
    // Counter-clockwise from (sx, sy) to (ex, ey) about (cx, cy); (ax, ay)
    // is the direction of the minor axis (any length), minor the semi-axis
    // along it and major the one across it, all in pixels.
    virtual int DrawArc(double cx, double cy, double sx, double sy, double ex, double ey, double ax, double ay,
                        double minor, double major, std::uint32_t code);
    // Closed, starting and ending at (px, py).
    virtual int DrawEllipse(double cx, double cy, double px, double py, double ax, double ay, double minor,
                            double major, std::uint32_t code);

protected:
    // The pen width a SetPenBy... call hands to SetPen.
    static std::int32_t PenWidth(double width);

private:
    std::uint32_t flags_ = 0xFFFFFFFFu;
};
