// ZoomBoxHandler: the rubber box that zooms a view. In zoom-in mode the
// box becomes the visible area; in zoom-out mode the current picture is
// shrunk into the box. A box of 20 pixels or less (or of almost no world
// area) changes nothing.
#pragma once

#include "lib/geometry/Point2d.h"
#include "lib/geometry/Rect2d.h"
#include "lib/window/InputHandler.h"
#include "lib/window/View3dWindow.h"

namespace viewkit {

class ZoomBoxHandler : public InputHandler {
public:
    static constexpr int kZoomOut = 0;
    static constexpr int kZoomIn = 1;

    ZoomBoxHandler(View3dWindow* window, int mode);
    ~ZoomBoxHandler() override = default;

    void MouseButtonDown(MouseEvent e) override;
    void MouseButtonUp(MouseEvent e) override;
    void MouseMove(MouseEvent e) override;

    // 1 idle, 0 while a box is drawn.
    int State() const { return state_; }
    int Mode() const { return mode_; }
    const Rect2d& Box() const { return box_; }
    // 1 when the last button-up changed the view.
    int Zoomed() const { return zoomed_; }

private:
    Rect2d FittedBox() const;

    View3dWindow* window_;
    int state_ = 1;
    int mode_;
    int zoomed_ = 0;
    Point2d start_;
    Point2d end_;
    Rect2d box_;
};

}  // namespace viewkit
