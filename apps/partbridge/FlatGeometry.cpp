/*
 * Supplies the copying, type tests and tolerance comparisons that the flat export builds on. Point
 * and direction tests go through Near, while segment matching compares squared distances with
 * kZeroTol.
 */
#include "apps/partbridge/FlatGeometry.h"

#include <cmath>

namespace partbridge {

// Copies by the Type() tag so that an arc or a line keeps its own data; copying through the base
// would slice it. The tag must match the real class, as the casts are unchecked.
std::unique_ptr<Seg2d> CloneSeg(const Seg2d& s) {
    if (s.Type() == Seg2d::ArcType) return std::make_unique<Arc2d>(static_cast<const Arc2d&>(s));
    if (s.Type() == Seg2d::LineType) return std::make_unique<Line2d>(static_cast<const Line2d&>(s));
    return std::make_unique<Seg2d>(s);
}

bool IsArc(const Seg2d& s) { return s.Type() == Seg2d::ArcType; }
bool IsLine(const Seg2d& s) { return s.Type() == Seg2d::LineType; }
const Arc2d& AsArc(const Seg2d& s) { return static_cast<const Arc2d&>(s); }
const Line2d& AsLine(const Seg2d& s) { return static_cast<const Line2d&>(s); }

bool Near(double a, double b, double tol) { return std::fabs(a - b) < tol; }

bool SamePoint(const Point2d& a, const Point2d& b) { return Near(a.x(), b.x()) && Near(a.y(), b.y()); }

double Dist(const Point2d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

namespace {

double Dist2(const Point2d& a, const Point2d& b) {
    const double dx = a.x() - b.x(), dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

// Returns false and leaves x and y unset for a vector shorter than kCoordTol, so Parallel and
// Perpendicular both say false for it.
bool Unit(const Vector2d& v, double& x, double& y) {
    const double l = std::hypot(v.x(), v.y());
    if (l < kCoordTol) return false;
    x = v.x() / l;
    y = v.y() / l;
    return true;
}

// Direction does not matter: the ends may pair up start to start or start to end.
bool EndsPair(const Seg2d& a, const Seg2d& b) {
    const Point2d as = a.StartPoint(), ae = a.EndPoint(), bs = b.StartPoint(), be = b.EndPoint();
    return (Dist2(as, bs) < kZeroTol && Dist2(ae, be) < kZeroTol) ||
           (Dist2(as, be) < kZeroTol && Dist2(ae, bs) < kZeroTol);
}

}  // namespace

bool Parallel(const Vector2d& a, const Vector2d& b) {
    double ax, ay, bx, by;
    if (!Unit(a, ax, ay) || !Unit(b, bx, by)) return false;
    // The second half accepts opposite directions.
    return (Near(ax, bx) && Near(ay, by)) || (Near(ax, -bx) && Near(ay, -by));
}

bool Perpendicular(const Vector2d& a, const Vector2d& b) {
    double ax, ay, bx, by;
    if (!Unit(a, ax, ay) || !Unit(b, bx, by)) return false;
    return Near(ax * bx + ay * by, 0.0);
}

bool SegmentsCoincide(const Seg2d& a, const Seg2d& b) {
    if (a.Type() != b.Type()) return false;
    if (IsArc(a)) {
        const Arc2d &x = AsArc(a), &y = AsArc(b);
        if (Dist2(x.Loc(), y.Loc()) >= kZeroTol || std::fabs(x.Radius() - y.Radius()) >= kZeroTol) return false;
    }
    return EndsPair(a, b);
}

bool IsHalfCircle(const Arc2d& a) {
    const double r = std::fabs(a.Radius());
    if (r <= 0.0) return false;
    // The sweep must be -pi. Dividing by r turns a length tolerance into an angle: at radius 10
    // the sweep may be off by a tenth of kCoordTol.
    return std::fabs(a.MoveAng() + M_PI) < kCoordTol / r;
}

}  // namespace partbridge
