// HiddenLineView: a parallel view of a part on a window of its own (shown
// or offscreen), for the hidden-line display without the work window: the
// view's Z axis points from the scene to the eye, Y is the up direction
// made perpendicular to Z, X = Y x Z; the world point `centre` is drawn at
// the client centre and `scale` pixels are one model unit, so a point p
// lands at column W/2 + scale (p - c).X and row H/2 - scale (p - c).Y.
// Edges are drawn with the model display's painter on the window's screen
// device; Esc (the tolerance set's abort checker) is polled every 200 edges.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "apps/sheetsolver/display/hidden/HiddenLineWindow.h"
#include "lib/geometry/Box3d.h"

class ChildAppWindow;
class Palette;
class ScreenDevice;
class ViewPainter;

namespace sheetdisplay {

class HiddenLineView : public HiddenLineWindow {
public:
    HiddenLineView(int width, int height);
    ~HiddenLineView() override;
    HiddenLineView(const HiddenLineView&) = delete;
    HiddenLineView& operator=(const HiddenLineView&) = delete;

    // False when eye is zero or up is parallel to it.
    bool SetView(const Point3d& centre, const Vector3d& eye, const Vector3d& up, double scale);
    // The view direction kept, the box fitted into the client area with a
    // tenth of it free on every side.
    bool Fit(const Box3d& box, const Vector3d& eye, const Vector3d& up);
    void FillBackground(std::uint32_t colour);
    bool SavePng(const std::string& path, std::string* error) const;
    ChildAppWindow& Window() { return *window_; }
    // The client pixel (column, row from the top) as 0x00BBGGRR.
    std::uint32_t PixelAt(int column, int row) const;
    double Scale() const { return scale_; }
    Point3d Centre() const { return centre_; }

    win::HWND Handle() const override;
    Vector3d ViewX() const override { return x_; }
    Vector3d ViewY() const override { return y_; }
    Vector3d ViewZ() const override { return z_; }
    Point3d ProjectPoint(const Point3d& p) const override;
    Rect2d WorldWindow() const override;
    Point2d WorldToPixel(double x, double y) const override;
    double PixelsPerUnit() const override { return scale_; }
    int ClientWidth() const override { return width_; }
    int ClientHeight() const override { return height_; }
    int DrawEdges(const EdgeSet& edges, std::uint32_t colour) override;

private:
    int width_, height_;
    std::unique_ptr<ChildAppWindow> window_;
    std::unique_ptr<Palette> palette_;
    std::unique_ptr<ScreenDevice> device_;
    std::unique_ptr<ViewPainter> painter_;
    Point3d centre_;
    Vector3d x_{1, 0, 0}, y_{0, 1, 0}, z_{0, 0, 1};
    double scale_ = 1.0;
};

}  // namespace sheetdisplay
