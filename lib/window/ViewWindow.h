// ViewWindow: a HandlerWindow that shows a rectangle of world coordinates
// (the world window) in its client area with one uniform scale. Every size
// change and every SetWorldWindow refits: the visible window is the base
// window grown about its anchor to the client area's aspect.
#pragma once

#include "lib/geometry/Point2d.h"
#include "lib/geometry/Rect2d.h"
#include "lib/window/HandlerWindow.h"

class ViewWindow : public HandlerWindow {
public:
    // Pixels are held inside +-15000 so that they stay drawable.
    static constexpr double kPixelLimit = 15000.0;

    ViewWindow(win::CWnd* parent, std::uint32_t style, std::int32_t kind);
    ~ViewWindow() override = default;

    int Resize(ResizeEvent e) override;
    virtual Rect2d GetWorldWindow() const;
    virtual void SetWorldWindow(const Rect2d& r);

    // The anchor code for Rect2d::Resize (0 centre).
    void SetFlagB(std::int32_t code) { anchor_ = code; }
    std::int32_t GetFlagB() const { return anchor_; }
    // 1: each fit also replaces the base window.
    void SetFlagA(std::int32_t flag) { keepFit_ = flag; }
    std::int32_t GetFlagA() const { return keepFit_; }

    IntPoint WorldToPixel(const Point2d& p) const;
    Point2d PixelToWorld(const IntPoint& p) const;
    std::int32_t WorldToPixelLength(double length) const;
    double PixelToWorldLength(std::int32_t pixels) const;

    double XScale() const { return xScale_; }
    double YScale() const { return yScale_; }
    Rect2d BaseWindow() const { return base_; }

    // The fit itself: scales from the base window and the client size in
    // pixels with the device's pixel densities dx, dy.
    void UpdateMapping();

private:
    std::int32_t anchor_ = 0;
    std::int32_t keepFit_ = 0;
    Rect2d base_{0.0, 0.0, 1.0, 0.5};
    Rect2d visible_{0.0, 0.0, 1.0, 0.5};
    // Until the first fit a pixel is a world unit at the origin.
    double xScale_ = 1.0;
    double yScale_ = 1.0;
    double xOrigin_ = 0.0;
    double yOrigin_ = 0.0;
};
