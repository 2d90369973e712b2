// OutputDevice: the base behaviour every device inherits.
#include "lib/window/OutputDevice.h"

#include "lib/window/detail/CurvePlan.h"

// Supplies the answers of a device that draws nothing: no context, 0 from the pen calls and 1 from
// the drawing calls. A derived device overrides the requests it serves and uses PenWidth to turn
// widths into whole pixels.
win::HDC OutputDevice::Attach(win::HWND, win::HDC) { return nullptr; }
win::HDC OutputDevice::BeginDraw() { return nullptr; }
int OutputDevice::EndDraw() { return 0; }
int OutputDevice::SetPenByCode(std::int16_t, double, std::int32_t) { return 0; }
int OutputDevice::SetPenByColor(std::int16_t, double, std::uint32_t) { return 0; }
int OutputDevice::SetPen(std::int32_t, std::int32_t, std::uint32_t) { return 0; }
int OutputDevice::ResetPen() { return 0; }
int OutputDevice::DrawMarker(std::int32_t, std::int32_t, std::uint32_t) { return 1; }
int OutputDevice::DrawLine(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint32_t) { return 1; }
int OutputDevice::DrawArc(double, double, double, double, double, double, double, double, double, double,
                          std::uint32_t) {
    return 1;
}
int OutputDevice::DrawEllipse(double, double, double, double, double, double, double, double, std::uint32_t) {
    return 1;
}

// A width of 2.7 truncates to 2 and gives 3. The limit is tested before adding one, so the sum
// cannot overflow.
std::int32_t OutputDevice::PenWidth(double width) {
    // Widths come from entity attributes; keep absurd ones from overflowing.
    const std::int32_t w = window_detail::TruncPixel(width);
    return w < 1000000 ? w + 1 : 1000000;
}
