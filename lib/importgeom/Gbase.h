// Element attributes and placement shared by every geometric object of the
// importer: Gbase (width, line style S, layer L, scale vector, transformation
// chain), GeomBase (plus two points), and the two elements that readers fill
// and hand to a GeomList: GeomElem (a segment) and GeomArc (a counter-
// clockwise arc about +z in its own coordinates).
#pragma once

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Transform3d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/importgeom/ImpTypes.h"

namespace imp {

class Gbase {
public:
    Gbase() = default;
    Gbase(double width, int s, int l, double scale, const Transform3d* chain);
    Gbase(const Vector3d* scale, double width, int s, int l, const Transform3d* chain);

    void Set(double width, int s, int l, double scale, const Transform3d* chain);
    void Set(const Vector3d* scale, double width, int s, int l, const Transform3d* chain);

    void SetWidth(double w) { width_ = w; }
    double Width() const { return width_; }
    void SetS(int s) { s_ = s; }
    int S() const { return s_; }
    void SetL(int l) { l_ = l; }
    int L() const { return l_; }

    void SetUniformScale(double k) { scale_ = Vector3d(k, k, k); }
    void SetScale(const Vector3d* v) { scale_ = v ? *v : Vector3d(1, 1, 1); }
    double ScaleX() const { return scale_.x(); }
    Vector3d Scale() const { return scale_; }

    void SetChain(const Transform3d* chain) { chain_ = chain; }
    const Transform3d* Chain() const { return chain_; }

    // 1 when the product of the scale components is negative or zero.
    int IsMirrored() const;
    double ScaleLength(double length) const { return length * scale_.x(); }
    double ScaledWidth() const { return width_ * scale_.x(); }
    Point3d ScalePoint(const Point3d& p) const;
    Vector3d ScaleVector(const Vector3d& v) const;
    // With a chain: scaled, then through the chain. Without one the point is
    // returned unchanged (the scale is not applied either).
    Point3d PointToWorld(const Point3d& p) const;
    // Through the chain's rotations; never scaled.
    Vector3d VectorToWorld(const Vector3d& v) const;

protected:
    double width_ = 0.0;
    int s_ = 1;
    int l_ = 1;
    Vector3d scale_{1.0, 1.0, 1.0};
    const Transform3d* chain_ = nullptr;  // not owned
};

class GeomBase : public Gbase {
public:
    GeomBase() = default;
    GeomBase(double x1, double y1, double z1, double x2, double y2, double z2);

    void SetPlacement(const Point3d& first, const Point3d& second) {
        first_ = first;
        second_ = second;
    }
    void SetFirstLast(double x1, double y1, double x2, double y2, double z);
    void SetLocation(const Point3d& p) { first_ = p; }
    void SetLocationXYZ(double x, double y, double z) { first_ = Point3d(x, y, z); }
    Point3d GetLocation() const { return first_; }
    void SetEnd(const Point3d& p) { second_ = p; }
    void SetEndXYZ(double x, double y, double z) { second_ = Point3d(x, y, z); }
    Point3d GetEnd() const { return second_; }
    Vector3d Direction() const;

    Point3d WorldLocation() const { return PointToWorld(first_); }
    Point3d WorldEnd() const { return PointToWorld(second_); }
    Point3d GetWorldLocation() const { return WorldLocation(); }
    Vector3d GetWorldDirection() const { return VectorToWorld(Direction()); }

protected:
    Point3d first_;
    Point3d second_;
};

class GeomElem : public GeomBase {
public:
    GeomElem() = default;
    GeomElem(double x1, double y1, double z1, double x2, double y2, double z2) : GeomBase(x1, y1, z1, x2, y2, z2) {}
    GeomElem(const Point3d& a, const Point3d& b) { SetPlacement(a, b); }
};

class GeomArc : public GeomBase {
public:
    GeomArc() = default;
    GeomArc(double cx, double cy, double x1, double y1, double x2, double y2, double z);
    GeomArc(const Point3d& centre, const Point3d& first, const Point3d& second);

    void Set(const Point3d& centre, const Point3d& first, const Point3d& second);
    using Gbase::Set;
    void SetCentre(const Point3d& c) { centre_ = c; }
    void SetCentreXYZ(double x, double y, double z) { centre_ = Point3d(x, y, z); }
    Point3d GetCentre() const { return centre_; }
    Point3d WorldCentre() const { return PointToWorld(centre_); }

    // Radians in (0, 2*pi]: the sweep given with SetSweep, else from the
    // ends, where equal ends (within the coordinate tolerance over the
    // radius) make a full circle.
    double SweepAngle() const;
    // A reader that knows the sweep (from the angles of its entity) gives
    // it, so that a short arc whose ends nearly meet stays a short arc;
    // a sweep that is not in (0, 2*pi] is ignored.
    void SetSweep(double radians);
    // (0, 0, 1), times the sweep unless unitOnly, times the chain's sign,
    // through the chain.
    Vector3d AxisVector(int unitOnly = 0) const;
    Vector3d StartVectorWorld() const;
    double ScaledRadius() const;
    // 0 when an end point has exactly the centre's x and y.
    int IsValid() const;

private:
    Point3d centre_;
    double sweep_ = 0.0;  // 0: from the ends
};

}  // namespace imp
