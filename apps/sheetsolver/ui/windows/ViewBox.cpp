/*
 * Turns a 3D box into a rectangle of the view plane and can make that the window's world
 * rectangle. Fit stores its result in viewMin_ and viewMax_, which FitAndZoom reads straight
 * afterwards; the visibility test uses neither and works from the box itself. The window is
 * borrowed and must outlive the object.
 */
#include "apps/sheetsolver/ui/windows/ViewBox.h"

#include <cmath>
#include <utility>

#include "lib/geometry/View3d.h"
#include "lib/window/View3dWindow.h"

ViewBox::ViewBox(View3dWindow* window, const Point3d& min, const Point3d& max)
    : window_(window), min_(min), max_(max) {}

void ViewBox::Fit(double scale) {
    const double dx = max_.x() - min_.x(), dy = max_.y() - min_.y(), dz = max_.z() - min_.z();
    // Half the space diagonal: a box of 2 by 3 by 6 has a diagonal of 7 and so a radius of 3.5,
    // however the view is turned.
    const double r = std::sqrt(dx * dx + dy * dy + dz * dz) / 2.0;
    const Point3d centre((min_.x() + max_.x()) / 2.0, (min_.y() + max_.y()) / 2.0, (min_.z() + max_.z()) / 2.0);
    const Point3d c = window_->ProjectPoint(centre);

    double x1 = c.x() - r, y1 = c.y() - r, x2 = c.x() + r, y2 = c.y() + r;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // A box of one point still needs a rectangle to zoom to: a fixed one,
    // whose size the scaling and the aspect fit then keep finite.
    if (x1 == x2 && y1 == y2) {
        x1 = y1 = 11.0;
        x2 = y2 = 9.0;
    }
    Rect2d rect(x1, y1, x2, y2);
    rect.Scale(scale);
    rect.FitAspect(window_->GetWorldWindow().Aspect(), 0);
    viewMin_ = Point2d(rect.X1(), rect.Y1());
    viewMax_ = Point2d(rect.X2(), rect.Y2());
}

void ViewBox::FitAndZoom(double scale) {
    Fit(scale);
    window_->SetWorldWindow(Rect2d(viewMin_.x(), viewMin_.y(), viewMax_.x(), viewMax_.y()));
}

bool ViewBox::AllCornersVisible() const {
    const Rect2d world = window_->GetWorldWindow();
    const View3d& view = *window_->GetView();
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the maximum in x, y and z, so i = 5 is maximum x, minimum y,
        // maximum z.
        const Point3d corner((i & 1) ? max_.x() : min_.x(), (i & 2) ? max_.y() : min_.y(),
                             (i & 4) ? max_.z() : min_.z());
        const Point2d p = view.WorldToView2d(corner);
        if (p.x() < world.X1() || p.x() > world.X2() || p.y() < world.Y1() || p.y() > world.Y2()) return false;
    }
    return true;
}

void MapBoxBetweenViews(const View3d& from, const View3d& to, Rect2d* box) {
    if (!box) return;
    const Point3d a = to.WorldToView(from.ViewToWorld(Point2d(box->X1(), box->Y1())));
    const Point3d b = to.WorldToView(from.ViewToWorld(Point2d(box->X2(), box->Y2())));
    // The corners can change places: (0,0) and (4,2) seen in a view turned by a quarter become
    // (0,0) and (-2,4), giving -2 to 0 by 0 to 4.
    box->SetFromPoints(Point2d(a.x(), a.y()), Point2d(b.x(), b.y()));
}
