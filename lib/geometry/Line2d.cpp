// Line2d: distances, moves and the debug line.
#include "lib/geometry/Line2d.h"

#include <cmath>
#include <cstdio>

#include "lib/geometry/GlobalTolerance.h"
#include "platform/core/Crt.h"

Rect2d Line2d::Box() const {
    Rect2d r;
    r.SetFromPoints(StartPoint(), EndPoint());
    return r;
}

double Line2d::Distance(const Point2d& p) const { return std::sqrt(DistanceSquared(p)); }

double Line2d::DistanceSquared(const Point2d& p) const {
    const Point2d s = StartPoint();
    const Point2d e = EndPoint();
    Point2d q;
    double t;
    // The squared tolerance against a length: only a line whose x extent is
    // practically nothing takes the vertical branch; steeper lines go
    // through the slope, which stays finite for them.
    if (std::fabs(e.x() - s.x()) < GlobalCoordToleranceSq) {
        q = Point2d(s.x(), p.y());
        t = (p.y() - s.y()) / (e.y() - s.y());
    } else {
        const double k = (e.y() - s.y()) / (e.x() - s.x());
        const double qy = (k * ((p.x() - s.x()) + k * p.y()) + s.y()) / (k * k + 1.0);
        q = Point2d(p.x() - k * (qy - p.y()), qy);
        t = (q.x() - s.x()) / (e.x() - s.x());
    }
    if (t > 1.0) return DistanceSquared2d(p, e);
    if (t < 0.0) return DistanceSquared2d(p, s);
    // A line whose ends coincide gives t NaN: measure to its single point.
    if (std::isnan(t)) return DistanceSquared2d(p, s);
    return DistanceSquared2d(p, q);
}

void Line2d::Reverse() {
    loc_ = EndPoint();
    vector_ = -vector_;
}

void Line2d::Transform(const Matrix3d& m) {
    loc_ = m.TransformPoint2d(loc_);
    vector_ = m.TransformVector2d(vector_);
}

void Line2d::SetStartPoint(const Point2d& p) {
    const Point2d end = EndPoint();
    loc_ = p;
    vector_ = Vector2d(end - p);
}

void Line2d::Print() const {
    std::FILE* f = std::fopen("debug.txt", "a");
    if (!f) return;
    plat::FPrintfC(f, "Line2d loc= %lf, %lf vector= %lf, %lf\n", loc_.x(), loc_.y(), vector_.x(), vector_.y());
    std::fclose(f);
}
