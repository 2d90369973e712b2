/*
 * Keeps a parallel view on its own window and turns model points into view-plane coordinates and
 * then into pixels. SetView stores the axes, centre and scale and hands the same frame to the
 * painter, so projection and edge drawing agree; Fit works through it. Drawing and pixel reads go
 * straight to the window's device context.
 */
#include "apps/sheetsolver/display/hidden/HiddenLineView.h"

#include <algorithm>
#include <cmath>

#include "apps/sheetsolver/model/EscapeChecker.h"
#include "apps/sheetsolver/display/view/ViewPainter.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/window/ChildAppWindow.h"
#include "lib/window/Palette.h"
#include "lib/window/ScreenDevice.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"

namespace sheetdisplay {

HiddenLineView::HiddenLineView(int width, int height)
    : width_(width), height_(height), window_(std::make_unique<ChildAppWindow>(nullptr, 0, 2)) {
    // The requested size is for the client area, so the border is added: asking 640 with a frame
    // 816 wide and a client 800 wide gives 656.
    win::HWND h = window_->GetSafeHwnd();
    win::RECT frame, client;
    win::GetWindowRect(h, &frame);
    win::GetClientRect(h, &client);
    win::SetWindowPos(h, nullptr, 0, 0, width + (frame.right - frame.left) - client.right,
                      height + (frame.bottom - frame.top) - client.bottom,
                      win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    palette_ = std::make_unique<Palette>();
    device_ = std::make_unique<ScreenDevice>(window_.get(), palette_.get());
    painter_ = std::make_unique<ViewPainter>(device_.get());
    // Needs painter_, so it comes last.
    SetView(Point3d(0, 0, 0), Vector3d(0, 0, 1), Vector3d(0, 1, 0), 1.0);
}

HiddenLineView::~HiddenLineView() {
    // The painter holds the device and the device holds the window and palette, so they go in that
    // order.
    painter_.reset();
    device_.reset();
}

win::HWND HiddenLineView::Handle() const { return window_->Handle(); }

bool HiddenLineView::SetView(const Point3d& centre, const Vector3d& eye, const Vector3d& up, double scale) {
    // Writing !(scale > 0) also refuses NaN. Both refusals come before any assignment, so a failed
    // call keeps the previous view.
    if (eye.Length() == 0 || !(scale > 0) || !std::isfinite(scale)) return false;
    const Vector3d z = Unit3d(eye);
    // Removes the part of up along z: with z (0,0,1), up (0,1,1) becomes (0,1,0).
    const Vector3d yRaw = up - z * Dot3d(up, z);
    if (yRaw.Length() < 1e-9 * std::max(1.0, up.Length())) return false;
    z_ = z;
    y_ = Unit3d(yRaw);
    x_ = Cross3d(y_, z_);
    centre_ = centre;
    scale_ = scale;
    painter_->DefineSpace(&centre_, &z_, &x_);
    // Half the client diagonal in pixels: 800 x 600 gives 500.
    const double half = std::sqrt(double(width_) * width_ + double(height_) * height_) / 2;
    painter_->SetWindow(Point2d(width_ / 2.0, height_ / 2.0), half, scale_);
    return true;
}

bool HiddenLineView::Fit(const Box3d& box, const Vector3d& eye, const Vector3d& up) {
    // Inverted limits mark an empty box, which gets a unit scale at the origin.
    if (box.minX > box.maxX) return SetView(Point3d(0, 0, 0), eye, up, 1.0);
    // The frame first, from the direction alone, then the projected extent.
    if (!SetView(box.Center(), eye, up, 1.0)) return false;
    double x1 = 1e308, x2 = -1e308, y1 = 1e308, y2 = -1e308;
    for (int k = 0; k < 8; ++k) {
        const Point3d q = ProjectPoint(box.Corner(k));
        x1 = std::min(x1, q.x()), x2 = std::max(x2, q.x());
        y1 = std::min(y1, q.y()), y2 = std::max(y2, q.y());
    }
    // The floor avoids dividing by zero when a flat box is seen edge-on.
    const double w = std::max(x2 - x1, 1e-9), h = std::max(y2 - y1, 1e-9);
    // The tighter direction wins: 40 x 10 units in 800 x 600 gives min(16, 48) = 16.
    const double scale = std::min(width_ * 0.8 / w, height_ * 0.8 / h);
    const Point3d mid = centre_ + x_ * ((x1 + x2) / 2) + y_ * ((y1 + y2) / 2);
    return SetView(mid, eye, up, scale);
}

void HiddenLineView::FillBackground(std::uint32_t colour) {
    win::HDC dc = win::GetDC(Handle());
    win::RECT r{0, 0, width_, height_};
    win::HBRUSH b = win::CreateSolidBrush(colour);
    win::FillRect(dc, &r, b);
    win::DeleteObject(b);
    win::ReleaseDC(Handle(), dc);
}

bool HiddenLineView::SavePng(const std::string& path, std::string* error) const {
    return win::SaveWindowImage(window_->Handle(), path, error);
}

std::uint32_t HiddenLineView::PixelAt(int column, int row) const {
    win::HDC dc = win::GetDC(window_->Handle());
    const std::uint32_t c = win::GetPixel(dc, column, row);
    win::ReleaseDC(window_->Handle(), dc);
    return c;
}

Point3d HiddenLineView::ProjectPoint(const Point3d& p) const {
    const Vector3d d(p.x() - centre_.x(), p.y() - centre_.y(), p.z() - centre_.z());
    return Point3d(Dot3d(d, x_), Dot3d(d, y_), Dot3d(d, z_));
}

Rect2d HiddenLineView::WorldWindow() const {
    // At scale 4, 800 pixels span -100 to 100.
    const double hw = width_ / 2.0 / scale_, hh = height_ / 2.0 / scale_;
    return Rect2d(-hw, -hh, hw, hh);
}

Point2d HiddenLineView::WorldToPixel(double x, double y) const {
    return Point2d(width_ / 2.0 + x * scale_, height_ / 2.0 + y * scale_);
}

int HiddenLineView::DrawEdges(const EdgeSet& edges, std::uint32_t colour) {
    EscapeChecker* checker = CurrentToleranceSet().AbortCheck();
    std::size_t n = 0;
    for (const Edge& e : edges.Edges()) {
        // The count rises before the test, so the first poll comes with 199 edges drawn; a
        // confirmed abort leaves those on the window.
        if (checker && ++n % 200 == 0 && checker->Check(0, 27) && checker->ConfirmAbort(2008, 1)) return 0;
        painter_->DrawEntity3d(&e.entity, colour & 0xFFFFFFu, 1);
    }
    return 1;
}

}  // namespace sheetdisplay
