// PlacedPolyline3d: the point chain of a dimension line with a placement and
// the parameters of its terminator symbol (arrowheads, a dot, a box, an
// oblique stroke), which Build turns into an outline of points. Kinds:
// 1 open arrow, 2 closed arrow, 3 and 11 closed arrow with a line to the
// base (plain open arrows when a reference point is given), 4 dot, 5 and 6
// centre and a point at a/2 (drawn as a circle), 7 and 8 box, 9 stroke.
#pragma once

#include <memory>

#include "lib/geometry/Point3dList.h"
#include "lib/geometry/Transform3d.h"

class PlacedPolyline3d {
public:
    // a and b (length and width) and the tip o are scaled by s; the tip is
    // also taken through t, whose matrix (times s) becomes the placement.
    PlacedPolyline3d(const Point3d* origin, int kind, double a, double b, double s, const Transform3d* t, int tag);
    ~PlacedPolyline3d() = default;
    PlacedPolyline3d(const PlacedPolyline3d&) = delete;
    PlacedPolyline3d& operator=(const PlacedPolyline3d&) = delete;

    void AddPoint(double x, double y, double z, double s, const Transform3d& t);
    Point3dList* Points() { return points_.get(); }
    // Appends the terminator's outline, in global coordinates, to out. With
    // a reference point q the back of the terminator is put where the circle
    // through the tip about q meets the circle of radius a about the tip.
    void Build(Point3dList& out, const Point3d* q);

    int Kind() const { return kind_; }
    int Tag() const { return tag_; }
    int Side() const { return side_; }
    void SetSide(int side) { side_ = side; }
    double Length() const { return length_; }
    double Width() const { return width_; }
    Point3d Origin() const { return origin_; }
    const Transform3d& Placement() const { return placement_; }

private:
    int kind_;
    double length_;
    double width_;
    Point3d origin_;
    std::unique_ptr<Point3dList> points_;
    int count_ = 0;
    int tag_;
    int side_ = 0;
    Transform3d placement_;
};
