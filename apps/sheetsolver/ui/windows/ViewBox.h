// ViewBox: a 3D box tied to a work window that turns itself into the
// window's world rectangle (Zoom All, zooming to an issue's geometry) or
// tells whether the window shows all of it (child frames in the tree).
#pragma once

#include "lib/geometry/Point2d.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Rect2d.h"

class View3d;
class View3dWindow;

class ViewBox {
public:
    ViewBox(View3dWindow* window, const Point3d& min, const Point3d& max);

    // The rectangle of the view plane that holds the box's bounding sphere
    // about its centre, scaled about its centre and widened to the aspect
    // of the window's world rectangle.
    void Fit(double scale);
    // Fit, then make the rectangle the window's world rectangle.
    void FitAndZoom(double scale);
    // Every one of the eight corners inside the window's world rectangle
    // (its edges count as inside).
    bool AllCornersVisible() const;

    Point2d ViewMin() const { return viewMin_; }
    Point2d ViewMax() const { return viewMax_; }

private:
    View3dWindow* window_;
    Point3d min_;
    Point3d max_;
    Point2d viewMin_;
    Point2d viewMax_;
};

// Carries a rectangle of one view's plane into another view's plane
// through the world points of its two corners; the corners come back
// ordered.
void MapBoxBetweenViews(const View3d& from, const View3d& to, Rect2d* box);
