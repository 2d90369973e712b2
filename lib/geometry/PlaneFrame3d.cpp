// Mapping between plane coordinates and space for a plane frame.
#include "lib/geometry/PlaneFrame3d.h"

#include "lib/geometry/Matrix3d.h"

// Converts points and directions between space and the 2D coordinates of a plane, and moves or
// transforms the frame itself. The y axis is rebuilt from normal and x axis on each conversion, so
// a change to either takes effect at once. Points are taken relative to the origin, while vectors
// ignore it.
PlaneFrame3d::PlaneFrame3d(const Point3d& origin, const Vector3d& normal, const Vector3d& xAxis)
    : Plane3d(origin, normal), xAxis_(Unit3d(xAxis)) {}

// The points must not be collinear, or the cross product is zero and gives no normal. (0,0,0),
// (1,0,0), (1,1,0) give the normal (0,0,1).
PlaneFrame3d PlaneFrame3d::SetFromPoints(const Point3d& p1, const Point3d& p2, const Point3d& p3) {
    const Vector3d d12 = p2 - p1;
    const Vector3d d23 = p3 - p2;
    return PlaneFrame3d(p1, Unit3d(Cross3d(d12, d23)), Unit3d(d12));
}

void PlaneFrame3d::Get(Point3d* origin, Vector3d* normal, Vector3d* xAxis) const {
    Plane3d::Get(origin, normal);
    if (xAxis) *xAxis = xAxis_;
}

void PlaneFrame3d::Set(const Point3d& origin, const Vector3d& normal, const Vector3d& xAxis) {
    Plane3d::Set(origin, normal);
    xAxis_ = Unit3d(xAxis);
}

Vector3d PlaneFrame3d::SetXAxis(const Vector3d& x) {
    xAxis_ = Unit3d(x);
    return xAxis_;
}

Point3d PlaneFrame3d::ToWorld(const Point2d& q) const {
    const Vector3d y = Unit3d(Cross3d(normal_, xAxis_));
    return origin_ + xAxis_ * q.x() + y * q.y();
}

Vector3d PlaneFrame3d::ToWorldVector(const Vector2d& v) const {
    const Vector3d y = Unit3d(Cross3d(normal_, xAxis_));
    return xAxis_ * v.x() + y * v.y();
}

// An offset along the normal drops out of both dot products, so a point off the plane gets the
// coordinates of its foot.
Point2d PlaneFrame3d::ToLocal(const Point3d& p) const {
    const Vector3d d = p - origin_;
    const Vector3d y = Cross3d(normal_, xAxis_);
    return {Dot3d(d, xAxis_), Dot3d(d, y)};
}

Vector2d PlaneFrame3d::ToLocalVector(const Vector3d& v) const {
    const Vector3d y = Cross3d(normal_, xAxis_);
    return {Dot3d(v, xAxis_), Dot3d(v, y)};
}

Point2d PlaneFrame3d::ProjectToLocal(const Point3d& p) const { return ToLocal(Project(p)); }

int PlaneFrame3d::Contains(const Point3d& p) const {
    const Vector3d d = p - origin_;
    return (ArePerpendicular3d(normal_, d) || d.IsZero()) ? 1 : 0;
}

void PlaneFrame3d::Move(const Vector3d& v) { origin_ = origin_ + v; }

void PlaneFrame3d::Move2d(const Point2d& a, const Vector2d& u, const Point2d& b, const Vector2d& w) {
    Matrix3d m;
    m.RotateBetweenAbout(a, u, w);
    m.TranslatePoint(b - a);
    // Both results are expressed in the old axes, so xAxis_ may change only after ToWorld has run.
    SetOrigin(ToWorld(m.TransformPoint2d(Point2d(0, 0))));
    // Computed after the origin moved: ToWorldVector does not use the origin.
    xAxis_ = ToWorldVector(m.TransformVector2d(Vector2d(1, 0)));
}

void PlaneFrame3d::Transform(const Matrix4d& m) {
    const Point3d origin = m.TransformPoint(origin_);
    double x, y, z;
    // A w of 0 keeps the translation out of directions; Set then normalises away a scale factor.
    m.TransformQuad(RealQuad(normal_.x(), normal_.y(), normal_.z(), 0.0)).Get(&x, &y, &z, nullptr);
    const Vector3d normal(x, y, z);
    m.TransformQuad(RealQuad(xAxis_.x(), xAxis_.y(), xAxis_.z(), 0.0)).Get(&x, &y, &z, nullptr);
    Set(origin, normal, Vector3d(x, y, z));
}
