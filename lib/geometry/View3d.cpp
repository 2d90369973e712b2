// Standard views, turning and projecting through a viewing frame.
#include "lib/geometry/View3d.h"

#include <cmath>

#include "lib/geometry/GlobalTolerance.h"

// Keeps a right, up and towards-the-viewer axis with an origin, and turns world points into view
// coordinates. The setters and the turning methods change the frame fields and then call Update,
// which rebuilds matrix_ from them. WorldToView and WorldToView2d read just that matrix, so a new
// setter that leaves out Update would go on projecting through the old frame. ViewToWorld and
// LocalToWorld go the other way, straight from the axes, and take no account of perspective.
View3d::View3d() { SetStandard(ISOMETRIC); }

// The right axis is y cross z, so it has unit length only if y and z are perpendicular unit
// vectors. For FRONT, (0, 0, 1) cross (0, -1, 0) gives (1, 0, 0).
void View3d::SetAxesFrom(const Vector3d& z, const Vector3d& y) {
    zAxis_ = z;
    yAxis_ = y;
    xAxis_ = Cross3d(yAxis_, zAxis_);
}

int View3d::SetStandard(int code) {
    switch (code) {
        case FRONT: SetAxesFrom({0, -1, 0}, {0, 0, 1}); break;
        case TOP: SetAxesFrom({0, 0, 1}, {0, 1, 0}); break;
        case LEFT: SetAxesFrom({-1, 0, 0}, {0, 0, 1}); break;
        case ISOMETRIC: SetAxesFrom(Unit3d({1, 1, 1}), Unit3d({-1, -1, 2})); break;
        // Works from the frame as it stands, not from a fixed direction: z changes sign, y stays,
        // and the recomputed right axis flips with z.
        case REVERSE: SetAxesFrom(-zAxis_, yAxis_); break;
        case BACK: SetAxesFrom({0, 1, 0}, {0, 0, 1}); break;
        case BOTTOM: SetAxesFrom({0, 0, -1}, {0, 1, 0}); break;
        case RIGHT: SetAxesFrom({1, 0, 0}, {0, 0, 1}); break;
        default: return 0;
    }
    Update();
    return 1;
}

int View3d::SetFromVectors(const Vector3d& dir, const Vector3d& up) {
    const Vector3d t = Cross3d(up, dir);
    const double len = t.Length();
    if (len <= GlobalCoordTolerance) return 0;
    xAxis_ = t / len;
    yAxis_ = Unit3d(up);
    zAxis_ = Unit3d(dir);
    Update();
    return 1;
}

void View3d::Set(const Point3d& origin, const Vector3d& dir, const Vector3d& up, double distance) {
    origin_ = origin;
    zAxis_ = Unit3d(dir);
    xAxis_ = Unit3d(Cross3d(up, zAxis_));
    // Rebuilt from z and x, so a slanted up is squared off: dir (0, 0, 1) with up (0, 1, 1) gives
    // x (1, 0, 0) and y (0, 1, 0).
    yAxis_ = Unit3d(Cross3d(zAxis_, xAxis_));
    distance_ = distance;
    Update();
}

void View3d::Get(Point3d* origin, Vector3d* xAxis, Vector3d* yAxis, Vector3d* zAxis, double* distance) const {
    if (origin) *origin = origin_;
    if (xAxis) *xAxis = xAxis_;
    if (yAxis) *yAxis = yAxis_;
    if (zAxis) *zAxis = zAxis_;
    if (distance) *distance = distance_;
}

void View3d::SetOrigin(const Point3d& p) {
    origin_ = p;
    Update();
}

void View3d::Move(const Vector3d& v) {
    origin_ += v;
    Update();
}

void View3d::SetPerspective(int flag) {
    perspective_ = flag;
    Update();
}

void View3d::TurnAxes(const Matrix4d& r) {
    TransformVectorInPlace4d(xAxis_, r);
    TransformVectorInPlace4d(yAxis_, r);
    TransformVectorInPlace4d(zAxis_, r);
}

void View3d::Rotate(double a1, double a2) {
    Matrix4d r;
    // Copies: the rotation builders normalise their axis in place.
    Vector3d x = xAxis_;
    Vector3d y = yAxis_;
    if (a1 != 0.0) r = RotationAxis4d(a1, x) * r;
    if (a2 != 0.0) r = RotationAxis4d(a2, y) * r;
    TurnAxes(r);
    Update();
}

void View3d::Roll(double a) {
    Vector3d z = zAxis_;
    TurnAxes(RotationAxis4d(a, z));
    Update();
}

void View3d::Orbit(double a1, double a2) {
    // The row-form application drops the translation column of the pivoted
    // rotation, so the frame turns about the world origin.
    const Point3d pivot = origin_ + zAxis_ * distance_;
    Matrix4d r;
    Vector3d x = xAxis_;
    Vector3d y = yAxis_;
    if (a1 != 0.0) r = RotationAxisAt4d(pivot, a1, x) * r;
    if (a2 != 0.0) r = RotationAxisAt4d(pivot, a2, y) * r;
    origin_ = TransformPointRow4d(origin_, r);
    TurnAxes(r);
    Update();
}

Point3d View3d::ViewToWorld(const Point2d& q) const { return origin_ + xAxis_ * q.x() + yAxis_ * q.y(); }

Point3d View3d::LocalToWorld(const Point3d& q) const {
    return origin_ + xAxis_ * q.x() + yAxis_ * q.y() + zAxis_ * q.z();
}

RealQuad View3d::ToViewQuad(const Point3d& p) const {
    return TransformQuad4d(RealQuad(p.x(), p.y(), p.z(), 1.0), matrix_);
}

Point3d View3d::WorldToView(const Point3d& p) const {
    double x, y, z, w;
    ToViewQuad(p).Get(&x, &y, &z, &w);
    if (w == 0.0) w = 0.0001;
    return {x / w, y / w, z / w};
}

Point2d View3d::WorldToView2d(const Point3d& p) const {
    double x, y, w;
    ToViewQuad(p).Get(&x, &y, nullptr, &w);
    if (w == 0.0) w = 0.0001;
    return {x / w, y / w};
}

void View3d::Update() {
    Matrix4d r;
    r.SetColumn(0, xAxis_);
    r.SetColumn(1, yAxis_);
    r.SetColumn(2, zAxis_);
    Matrix4d t;
    // A row vector picks up its translation from row 3, and t stands left of r so that the origin
    // is subtracted before the axes are applied. In the TOP view with origin (10, 0, 0), the point
    // (11, 2, 3) becomes (1, 2, 3).
    t.SetRow(3, -Vector3d(origin_));
    // A world point taken as the row (x, y, z, 1) maps to its offsets from the
    // origin along the three axes.
    matrix_ = t * r;
    // Multiplied on the right, so it acts last, on coordinates already relative to the frame.
    if (perspective_ != 0) matrix_ = matrix_ * Perspective4d(distance_);
}
