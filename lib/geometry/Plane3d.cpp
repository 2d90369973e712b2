// Distance, projection and side of points for a plane.
#include "lib/geometry/Plane3d.h"

#include <cmath>

// Measures points against a plane through the signed value Dot3d(normal_, origin_ - p), which
// Distance, Project and Side share. It is a true length because the constructor and both setters
// normalise the normal.
Plane3d::Plane3d(const Point3d& origin, const Vector3d& normal) : origin_(origin), normal_(Unit3d(normal)) {}

void Plane3d::Get(Point3d* origin, Vector3d* normal) const {
    if (origin) *origin = origin_;
    if (normal) *normal = normal_;
}

void Plane3d::Set(const Point3d& origin, const Vector3d& normal) {
    origin_ = origin;
    normal_ = Unit3d(normal);
}

Point3d Plane3d::SetOrigin(const Point3d& p) {
    origin_ = p;
    return p;
}

Vector3d Plane3d::SetNormal(const Vector3d& n) {
    normal_ = Unit3d(n);
    return n;
}

double Plane3d::Distance(const Point3d& p) const { return std::fabs(Dot3d(normal_, origin_ - p)); }

// With origin 0, normal (0, 0, 1) and p = (0, 0, 5) the dot is -5, which carries p back to z = 0.
Point3d Plane3d::Project(const Point3d& p) const { return p + normal_ * Dot3d(normal_, origin_ - p); }

int Plane3d::Side(const Point3d& p) const {
    const double s = Dot3d(normal_, origin_ - p);
    if (s > 0.0) return 1;
    if (s < 0.0) return -1;
    return 0;
}
