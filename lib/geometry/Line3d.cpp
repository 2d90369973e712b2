// Reversal, point test and equality of 3D line segments.
#include "lib/geometry/Line3d.h"

#include "lib/geometry/DebugFile.h"

Line3d::Line3d() : vect_(1.0, 1.0, 1.0) {}

Line3d::Line3d(const Point3d& start, const Vector3d& vect) : vect_(vect) { loc = start; }

void Line3d::Reverse() {
    loc = EndPoint();
    vect_ = -vect_;
}

int Line3d::IsPointOn(const Point3d& p, double tol) const {
    const double length = vect_.Length();
    // A zero-length line has no direction to measure along.
    if (length == 0.0) return Distance3d(loc, p) < tol ? 1 : 0;
    const Vector3d u = vect_ / length;
    const Vector3d d = p - loc;
    const double t = Dot3d(d, u);
    if (t < 0.0 || t > length) return 0;
    return (d - u * t).Length() < tol ? 1 : 0;
}

bool Line3d::operator==(const Line3d& other) const { return loc == other.loc && vect_ == other.vect_; }

void Line3d::Print() const {
    DebugPrintf(" Line3d.   Loc:  ");
    loc.Print();
    DebugPrintf(" Line3d.   Vect:  ");
    vect_.Print();
}
