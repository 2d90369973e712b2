// Picking measures of 3D entities: the nearest key point and the distance
// of a pixel's model point from an entity as a view shows it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "lib/geometry/Entity3d.h"

namespace {

double PlaneGap(const Point3d& a, const Point3d& b, const Space* s) {
    return s ? s->PlaneDistance(a, b, Space::XY_PLANE) : Distance3d(a, b);
}

double SegmentDistance2(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = ax + t * dx - px, ey = ay + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

int Entity3d::NearestKeyPoint(const Point3d& p, const Space* s, int withCentre, int withMiddle,
                              double* distance) const {
    const int type = Type();
    if (type == DONE) return 0;
    int best = 1;
    double bestD = PlaneGap(p, start_, s);
    auto consider = [&](int number, const Point3d& q) {
        const double d = PlaneGap(p, q, s);
        if (d < bestD) {
            best = number;
            bestD = d;
        }
    };
    if (type == LINE) {
        if (withMiddle) consider(3, PointAt(0.5));
        consider(4, *EndPoint());
    } else if (IsArc(type)) {
        if (withCentre) consider(2, centre_);
        if (withMiddle) consider(3, PointAt(0.5));
        consider(4, *EndPoint());
    }
    if (distance) *distance = bestD;
    return best;
}

double Entity3d::ScreenDistance(const Point3d& p, const Space& view, double tolerance, double best) const {
    const int type = Type();
    if (type == DONE) return 1e308;
    const Point3d q = view.ToLocal(p);
    if (type == POINT) return view.PlaneDistance(p, start_, Space::XY_PLANE);
    if (type == LINE) {
        const Point3d a = view.ToLocal(start_), b = view.ToLocal(*EndPoint());
        return SegmentDistance2(q.x(), q.y(), a.x(), a.y(), b.x(), b.y());
    }
    if (!IsArc(type)) return 1e308;
    const Point3d c = view.ToLocal(centre_);
    const double r = Length();
    const double dc = std::hypot(q.x() - c.x(), q.y() - c.y());
    // The projected curve lies within the radius of the projected centre.
    if (dc - r >= best) return best;
    const Vector3d* axis = Direction();
    if (!axis) return 1e308;
    const double sweep = axis->Length();
    // The curve in view coordinates: c + r cos(t) e1 + r sin(t) e2 for t in
    // [0, sweep], e1 towards the start, e2 = unit axis x e1.
    const Vector3d e1g = Unit3d(Vector3d(start_.x() - centre_.x(), start_.y() - centre_.y(), start_.z() - centre_.z()));
    const Vector3d e2g = Cross3d(Unit3d(*axis), e1g);
    const Vector3d e1 = view.VectorToLocal(e1g), e2 = view.VectorToLocal(e2g);
    auto gap = [&](double t) {
        const double x = c.x() + r * (std::cos(t) * e1.x() + std::sin(t) * e2.x());
        const double y = c.y() + r * (std::cos(t) * e1.y() + std::sin(t) * e2.y());
        return std::hypot(x - q.x(), y - q.y());
    };
    // Samples 0.1 radians apart, then a golden-section search in the bracket
    // around every sample nearer than its neighbours. A projected circle is
    // an ellipse: the distance from a point can have two minima along it,
    // and the sample nearest the point need not lie next to the deeper one.
    const int n = std::max(8, static_cast<int>(std::ceil(sweep / 0.1)));
    const double step = sweep / n;
    std::vector<double> d(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) d[static_cast<std::size_t>(i)] = gap(i * step);
    const double want = std::max(tolerance, r * 1e-6) / std::max(r, 1e-300);
    auto refine = [&](int i) {
        double lo = std::max(0.0, (i - 1) * step), hi = std::min(sweep, (i + 1) * step);
        const double g = 0.6180339887498949;
        double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
        double f1 = gap(x1), f2 = gap(x2);
        for (int it = 0; it < 200 && hi - lo > want; ++it) {
            if (f1 < f2) {
                hi = x2, x2 = x1, f2 = f1;
                x1 = hi - g * (hi - lo), f1 = gap(x1);
            } else {
                lo = x1, x1 = x2, f1 = f2;
                x2 = lo + g * (hi - lo), f2 = gap(x2);
            }
        }
        return std::min(f1, f2);
    };
    double nearest = *std::min_element(d.begin(), d.end());
    for (int i = 0; i <= n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const bool belowLeft = i == 0 || d[k] < d[k - 1];
        const bool notAboveRight = i == n || d[k] <= d[k + 1];
        if (belowLeft && notAboveRight) nearest = std::min(nearest, refine(i));
    }
    return nearest;
}
