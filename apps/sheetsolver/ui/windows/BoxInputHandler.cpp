/*
 * Follows a mouse drag with a rubber-band rectangle held in world coordinates. A press fixes one
 * corner, moves rebuild the box towards the pointer, and the release takes the outline off and,
 * for the two zoom kinds, changes the window's world rectangle. idle_ is 0 while the outline is
 * up, so box_ and the view may change only after the old box has been erased with the coordinates
 * it was drawn with.
 */
#include "apps/sheetsolver/ui/windows/BoxInputHandler.h"

#include <cmath>

#include "lib/window/ViewWindow.h"
#include "platform/win/Gdi.h"

BoxInputHandler::BoxInputHandler(ViewWindow* window, int kind) : InputHandler(window), kind_(kind) {}

ViewWindow* BoxInputHandler::View() const { return static_cast<ViewWindow*>(Window()); }

void BoxInputHandler::DrawBox(ViewWindow* window, const Rect2d& box) {
    if (!window || !window->Handle()) return;
    const win::HWND hwnd = window->Handle();
    const win::HDC dc = win::GetDC(hwnd);
    if (!dc) return;
    const win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, win::RGB(0, 0, 0));
    const win::HGDIOBJ oldPen = win::SelectObject(dc, pen);
    // A black pen under NOT-XOR inverts the pixels it passes over, so the outline shows on light
    // and dark ground alike.
    const int oldRop = win::SetROP2(dc, win::R2_NOTXORPEN);

    // Library pixels count y up from the client bottom; the DC counts down.
    const int height = window->ClientArea().Top();
    const IntPoint a = window->WorldToPixel(Point2d(box.X1(), box.Y1()));
    const IntPoint b = window->WorldToPixel(Point2d(box.X2(), box.Y2()));
    const int x1 = a.X(), x2 = b.X(), y1 = height - a.Y(), y2 = height - b.Y();
    // Each pixel of the outline once, so a second drawing restores it.
    const win::POINT outline[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    win::Polyline(dc, outline, 5);

    // SetROP2 returns 0 on failure and the valid modes are 1 to 16, so only a real old mode is put
    // back.
    if (oldRop >= 1 && oldRop <= 16) win::SetROP2(dc, oldRop);
    win::SelectObject(dc, oldPen);
    win::DeleteObject(pen);
    win::ReleaseDC(hwnd, dc);
}

// With w running 0 to 100 and b 25 to 75 in x, sx is 2, x1 is -50 and the result runs -50 to 150:
// the old 0 to 100 then fills the middle half, where the box was.
Rect2d BoxInputHandler::ZoomOutWindow(const Rect2d& w, const Rect2d& b) {
    const double sx = w.Width() / b.Width();
    const double sy = w.Height() / b.Height();
    const double x1 = w.X1() - (b.X1() - w.X1()) * sx;
    const double y1 = w.Y1() - (b.Y1() - w.Y1()) * sy;
    return Rect2d(x1, y1, x1 + sx * w.Width(), y1 + sy * w.Height());
}

void BoxInputHandler::MakeBox(const Point2d& end) {
    end_ = end;
    box_.SetFromPoints(start_, end_);
    if (kind_ != DeleteRegion) box_.FitAspect(View()->GetWorldWindow().Aspect(), View()->GetFlagB());
}

void BoxInputHandler::MouseButtonDown(MouseEvent e) {
    ViewWindow* view = View();
    // A second press during a drag must erase the first outline before the start point moves.
    if (idle_ == 0) {
        DrawBox(view, box_);
        idle_ = 1;
    }
    start_ = end_ = view->PixelToWorld(e.Position());
    box_.SetFromPoints(start_, end_);
    DrawBox(view, box_);
    idle_ = 0;
}

void BoxInputHandler::MouseEvent5(MouseEvent e) {
    if (idle_ != 0) return;
    ViewWindow* view = View();
    DrawBox(view, box_);
    MakeBox(view->PixelToWorld(e.Position()));
    DrawBox(view, box_);
}

void BoxInputHandler::MouseButtonUp(MouseEvent e) {
    if (idle_ != 0) return;
    ViewWindow* view = View();
    DrawBox(view, box_);
    idle_ = 1;
    const Point2d release = view->PixelToWorld(e.Position());
    // One percent of the client width, so 8 pixels at 800. Movement beyond it on one axis is
    // enough to count as a box.
    const double threshold = view->PixelToWorldLength(view->ClientArea().Right() / 100);
    // A click is no box.
    if (std::fabs(start_.x() - release.x()) <= threshold && std::fabs(start_.y() - release.y()) <= threshold) return;
    MakeBox(release);
    if (kind_ == ZoomIn) {
        view->SetWorldWindow(box_);
        view->Repaint();
    } else if (kind_ == ZoomOut) {
        view->SetWorldWindow(ZoomOutWindow(view->GetWorldWindow(), box_));
        view->Repaint();
    }
}
