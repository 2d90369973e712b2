// View3dWindow: a ViewWindow that owns a 3D viewing frame; model points are
// projected through it onto the world plane the ViewWindow maps to pixels.
// Setting the world window zooms to a box of the view plane.
#pragma once

#include <memory>

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/geometry/View3d.h"
#include "lib/window/ViewWindow.h"

class View3dWindow : public ViewWindow {
public:
    View3dWindow(win::CWnd* parent, std::uint32_t style, std::int32_t kind);
    // The overlapped-window style, kind 0; the window takes the view over.
    View3dWindow(win::CWnd* parent, View3d* view);
    ~View3dWindow() override = default;

    // Zooms to the box (ZoomToBox).
    void SetWorldWindow(const Rect2d& r) override;

    View3d* GetView() const { return view_.get(); }
    // The world window keeps r's size, centred on the view plane's origin,
    // and the view's origin moves to the point under r's centre.
    void ZoomToBox(const Rect2d& r);
    // The point in the view's frame; its x and y are world-window
    // coordinates for WorldToPixel.
    Point3d ProjectPoint(const Point3d& p) const;
    // Unit line of sight through p: from the eye for a perspective view,
    // -ZAxis for a parallel one.
    Vector3d SightDirection(const Point3d& p) const;

private:
    std::unique_ptr<View3d> view_;
};
