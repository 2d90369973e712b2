// BSplineCurve: an IGES rational B-spline curve written into a geometry
// list as one circular arc when it is a circle or circular arc, else as a
// polyline of chords within a tolerance. The chord walk accepts a chord
// after four nested tests of it and its halved left parts, and stops
// halving at a minimum parameter interval, so it always ends.
#pragma once

#include <vector>

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/importgeom/Gbase.h"

namespace imp {

class GeomList;
class CrossingElem;

class BSplineCurve : public Gbase {
public:
    // form 0..5 of the entity; K the upper index of the control points, M
    // the degree. Valid() is false for counts the knot vector cannot hold.
    BSplineCurve(int form, int K, int M, const int props[4], double v0, double v1, const Vector3d& normal);

    bool Valid() const { return valid_; }
    // Copies A + 1 knots; false when they decrease.
    int SetKnots(const std::vector<double>& knots);
    // Copies K + 1 weights and points; false when the weights sum to 0 or
    // one is not positive.
    int SetWeightsAndPoints(const std::vector<double>& weights, const std::vector<Point3d>& points);
    // Fills the degree-M basis functions at t into the work values.
    int Basis(double t);
    Point3d PointAt(double t);
    // 1 on success, 0 when a write failed or the curve is not usable.
    int Convert(GeomList& list, int chainCode, double tolerance);

private:
    bool Within(const Point3d& a, const Point3d& b, double ta, double tb);
    // The chord walk; emit(p) for every accepted interior end.
    template <class Emit>
    bool Walk(Point3d pa, Point3d pb, double a, double b, Emit&& emit);
    template <class Emit>
    bool WalkSpan(Point3d pa, Point3d pb, double a, double b, Emit&& emit);
    bool LiesOnArc(const Point3d& p0, const Point3d& p1, double a, double b, const Point3d& centre,
                   const CrossingElem& arc);

    int form_, K_, M_, N_, A_;
    int props_[4];
    double v0_, v1_;
    Vector3d normal_;
    std::vector<double> knots_, weights_, basis_;
    std::vector<Point3d> points_;
    double tolerance_ = 0.05;
    bool valid_ = true;
};

}  // namespace imp
