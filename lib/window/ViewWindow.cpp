// ViewWindow: the world-to-pixel fit and conversions.
#include "lib/window/ViewWindow.h"

#include <algorithm>
#include <cmath>

#include "platform/win/Gdi.h"

// Fits a world rectangle into the client area and converts between the two. A resize and a new
// world window lead to the same fit, which rewrites the visible rectangle and the scales and
// origin that the conversions then read. The requested rectangle is kept apart, so repeated
// resizes start from it and not from the previous result, unless the keep flag is 1.
ViewWindow::ViewWindow(win::CWnd* parent, std::uint32_t style, std::int32_t kind)
    : HandlerWindow(parent, style, kind) {}

int ViewWindow::Resize(ResizeEvent) {
    UpdateMapping();
    return 1;
}

Rect2d ViewWindow::GetWorldWindow() const { return visible_; }

void ViewWindow::SetWorldWindow(const Rect2d& r) {
    base_ = r;
    visible_ = r;
    UpdateMapping();
}

void ViewWindow::UpdateMapping() {
    Rect2d r = base_;
    const double w = r.Width(), h = r.Height();
    const IntRect client = ClientArea();
    double pw = client.Right() - client.Left();
    double ph = client.Top() - client.Bottom();
    // A collapsed client area must not divide by zero.
    if (pw < 1e-05) pw = 0.1;
    if (ph < 1e-05) ph = 0.1;

    // One scale for both axes, the larger, so that the whole base window fits.
    double xs = w / pw, ys = h / ph;
    // A base of 1 by 0.5 in 400 by 100 pixels gives 0.0025 and 0.005; with 0.005 on both axes and
    // equal densities the visible window becomes 2 by 0.5.
    xs = ys = std::max(xs, ys);

    int dx = 0, dy = 0;
    if (win::HWND hwnd = Handle()) {
        if (win::HDC dc = win::GetDC(hwnd)) {
            dx = win::GetDeviceCaps(dc, win::LOGPIXELSX);
            dy = win::GetDeviceCaps(dc, win::LOGPIXELSY);
            win::ReleaseDC(hwnd, dc);
        }
    }
    if (dx > 0 && dy > 0) {
        if (dx > dy)
            xs = xs * dy / dx;
        else if (dy > dx)
            ys = ys * dx / dy;
    }
    xScale_ = xs;
    yScale_ = ys;

    r.Resize(pw * xs, ph * ys, anchor_);
    visible_ = r;
    if (keepFit_ == 1) base_ = r;
    xOrigin_ = r.X1();
    yOrigin_ = r.Y1();
}

IntPoint ViewWindow::WorldToPixel(const Point2d& p) const {
    double x = (p.x() - xOrigin_) / xScale_ + 0.5;
    double y = (p.y() - yOrigin_) / yScale_ + 0.5;
    // Clamped before the cast, as converting a double outside the integer's range is undefined.
    x = std::clamp(x, -kPixelLimit, kPixelLimit);
    y = std::clamp(y, -kPixelLimit, kPixelLimit);
    // NaN from a zero scale lands on 0 rather than on an undefined cast.
    if (!(x == x)) x = 0.0;
    if (!(y == y)) y = 0.0;
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

Point2d ViewWindow::PixelToWorld(const IntPoint& p) const {
    return {p.X() * xScale_ + xOrigin_, p.Y() * yScale_ + yOrigin_};
}

std::int32_t ViewWindow::WorldToPixelLength(double length) const {
    if (length > kPixelLimit * xScale_) return 15000;
    double n = length / xScale_;
    if (!(n == n)) n = 0.0;
    n = std::clamp(n, -kPixelLimit, kPixelLimit);
    const auto pixels = static_cast<std::int32_t>(n);
    // A length under one pixel, such as 0.3, still yields 1 so that it does not vanish.
    return pixels == 0 ? 1 : pixels;
}

double ViewWindow::PixelToWorldLength(std::int32_t pixels) const { return pixels * xScale_; }
