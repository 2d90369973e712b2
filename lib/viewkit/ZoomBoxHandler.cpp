/*
 * Turns a mouse drag into a zoom: button down anchors the box, moves stretch it and button up
 * applies it. While state_ is 0 a drag is in progress. The second drawing of a box erases the
 * first, so the old box_ must be drawn again before box_ changes.
 */
#include "lib/viewkit/ZoomBoxHandler.h"

#include "lib/viewkit/ViewDraw.h"

namespace viewkit {

ZoomBoxHandler::ZoomBoxHandler(View3dWindow* window, int mode)
    : InputHandler(window), window_(window), mode_(mode) {}

Rect2d ZoomBoxHandler::FittedBox() const {
    Rect2d b;
    b.SetFromPoints(start_, end_);
    b.FitAspect(window_->GetWorldWindow().Aspect(), window_->GetFlagB());
    return b;
}

void ZoomBoxHandler::MouseButtonDown(MouseEvent e) {
    // A press during a drag first erases the box still on the screen.
    if (state_ == 0) {
        DrawRubberBox(*window_, box_);
        state_ = 1;
    }
    const Point2d p = window_->PixelToWorld(e.Position());
    start_ = end_ = p;
    box_.SetFromPoints(start_, end_);
    DrawRubberBox(*window_, box_);
    zoomed_ = 0;
    state_ = 0;
}

void ZoomBoxHandler::MouseMove(MouseEvent e) {
    if (state_ != 0) return;
    DrawRubberBox(*window_, box_);
    end_ = window_->PixelToWorld(e.Position());
    box_ = FittedBox();
    DrawRubberBox(*window_, box_);
}

void ZoomBoxHandler::MouseButtonUp(MouseEvent e) {
    if (state_ != 0) return;
    DrawRubberBox(*window_, box_);
    const double limit = window_->PixelToWorldLength(20);
    // Squared distances spare the square root: at 0.5 units per pixel, limit is 10 and lim is 100.
    const double lim = limit * limit;
    const Point2d p = window_->PixelToWorld(e.Position());
    const double dx = p.x() - start_.x(), dy = p.y() - start_.y();
    const double d2 = dx * dx + dy * dy;
    const double least = mode_ == kZoomIn ? 0.1 : 0.0001;
    zoomed_ = 0;
    if (d2 > lim && d2 > least) {
        end_ = p;
        box_ = FittedBox();
        if (mode_ == kZoomIn)
            window_->SetWorldWindow(box_);
        else
            window_->SetWorldWindow(ZoomOutRect(window_->GetWorldWindow(), box_));
        window_->Repaint();
        zoomed_ = 1;
    }
    state_ = 1;
}

}  // namespace viewkit
