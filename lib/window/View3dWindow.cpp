// View3dWindow: zoom to a box, projection and sight lines.
#include "lib/window/View3dWindow.h"

// Ties a 3D view to the flat world window: zooming recentres both together, and projection and
// sight lines are computed from the view's current frame.
View3dWindow::View3dWindow(win::CWnd* parent, std::uint32_t style, std::int32_t kind)
    : ViewWindow(parent, style, kind), view_(std::make_unique<View3d>()) {}

View3dWindow::View3dWindow(win::CWnd* parent, View3d* view)
    : ViewWindow(parent, win::WS_OVERLAPPEDWINDOW, 0), view_(view ? view : new View3d) {}

void View3dWindow::SetWorldWindow(const Rect2d& r) { ZoomToBox(r); }

void View3dWindow::ZoomToBox(const Rect2d& r) {
    const double hw = (r.X2() - r.X1()) / 2.0;
    const double hh = (r.Y2() - r.Y1()) / 2.0;
    // The qualified call is needed, as the virtual one would come back here without end. A box
    // from (2, 1) to (6, 3) gives the window (-2, -1) to (2, 1) and the centre (4, 2).
    ViewWindow::SetWorldWindow(Rect2d(-hw, -hh, hw, hh));
    const Point3d c = view_->ViewToWorld(Point2d((r.X1() + r.X2()) / 2.0, (r.Y1() + r.Y2()) / 2.0));
    view_->SetOrigin(c);
}

Point3d View3dWindow::ProjectPoint(const Point3d& p) const { return view_->WorldToView(p); }

Vector3d View3dWindow::SightDirection(const Point3d& p) const {
    Point3d origin;
    Vector3d z;
    double distance = 0.0;
    view_->Get(&origin, nullptr, nullptr, &z, &distance);
    if (!view_->Perspective()) return -z;
    const Point3d eye = origin + z * distance;
    return Unit3d(Vector3d(p - eye));
}
