// Measures between a point and one 3D entity: nearest distance and point,
// the distance as a view shows it, and the tangent points of a circle.
#include <algorithm>
#include <cmath>

#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Intersect3d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

Vector3d V(const Point3d& p) { return Vector3d(p.x(), p.y(), p.z()); }

// Angles count from an arc's start, where local x points, so atan2's negative half is moved up:
// -90 degrees becomes 270.
double Angle0To2Pi(double y, double x) {
    double a = std::atan2(y, x);
    if (a < 0.0) a += kTwoPi;
    return a;
}

double InPlane(const Point3d& a, const Point3d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

}  // namespace

// Works in the entity's local frame: a line runs along z from its start, an arc lies in z = 0
// around its centre. There Length() gives an arc's radius and Parameter(nullptr) its sweep.
Point3d Entity3d::NearestPoint(const Point3d& p) const {
    const int type = Type();
    if (type == DONE) return Point3d(0, 0, 0);
    if (type == POINT) return start_;
    Space* ls = LocalSpace();
    const Point3d q = ls->ToLocal(p);
    if (type == LINE) {
        if (q.z() < 0.0) return start_;
        const double length = Length();
        if (q.z() > length) return *EndPoint();
        return ls->ToGlobal(Point3d(0, 0, q.z()));
    }
    if (!IsArc(type)) return start_;
    const ToleranceSet& t = CurrentToleranceSet();
    const double rho = std::hypot(q.x(), q.y());
    // On the axis every point of the arc is equally far, and dividing by rho below would fail, so
    // the start stands for all.
    if (t.EqualCoord(rho, 0.0)) return start_;
    const double theta = Angle0To2Pi(q.y(), q.x());
    const double sweep = Parameter(nullptr);
    // The closed range: a point straight out from an end is nearest to that end.
    if (theta <= sweep) {
        const double r = Length();
        return ls->ToGlobal(Point3d(r * q.x() / rho, r * q.y() / rho, 0.0));
    }
    // The gap the arc leaves open is split at its middle, sweep / 2 + pi. For a quarter arc that
    // is 225 degrees: 200 goes to the end, 230 to the start.
    if (sweep < theta && theta < sweep / 2.0 + kPi) return *EndPoint();
    return start_;
}

double Entity3d::Distance(const Point3d& p) const {
    if (Type() == DONE) return 1e308;
    return Distance3d(p, NearestPoint(p));
}

double Entity3d::ViewDistance(const Point3d& p, const Space& view, double tolerance, double cutoff) const {
    const int type = Type();
    if (type == DONE) return 1e308;
    const ToleranceSet& tol = CurrentToleranceSet();
    const double coord = tol.Coord();
    const double within = tolerance == 0.0 ? coord : tolerance;
    const bool early = cutoff > within + coord;
    const Point3d q = view.ToLocal(p);
    if (type == POINT) return InPlane(q, view.ToLocal(start_));
    if (type == LINE) {
        const Point3d a = view.ToLocal(start_), b = view.ToLocal(*EndPoint());
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double l = std::hypot(dx, dy);
        // A line seen end on shrinks to a point; returning here also keeps l out of the divisions
        // below.
        if (l < coord) return InPlane(q, a);
        // Twice the triangle's area over its base gives the height above the endless line. That is
        // never more than the distance to the segment, so it can be held against the cut-off
        // before the foot is known.
        const double h = std::fabs((a.x() - q.x()) * (b.y() - q.y()) - (a.y() - q.y()) * (b.x() - q.x())) / l;
        if (early && h > cutoff) return cutoff;
        const double s = ((q.x() - a.x()) * dx + (q.y() - a.y()) * dy) / (l * l);
        if (s < 0.0) return InPlane(q, a);
        if (s > 1.0) return InPlane(q, b);
        return h;
    }
    if (!IsArc(type)) return 1e308;

    const double r = Length();
    const Point3d c2 = view.ToLocal(centre_);
    // The arc's picture stays within r of the projected centre, so the distance is at least the
    // centre distance less r.
    if (early && InPlane(q, c2) > r + cutoff) return cutoff;
    // An arc's direction vector is as long as its sweep; without scaling to unit length the dot
    // product would not be a cosine.
    const Vector3d n = Unit3d(*Direction());
    const Vector3d v = view.ZAxis();
    const double cosine = Dot3d(n, v);
    const double sweep = Parameter(nullptr);
    Space* ls = LocalSpace();
    auto onArc = [&](const Point3d& g) {
        const Point3d l = ls->ToLocal(g);
        const double a = Angle0To2Pi(l.y(), l.x());
        return a <= sweep || type == CIRCLE;
    };
    auto seen = [&](const Point3d& g) { return InPlane(q, view.ToLocal(g)); };
    auto endsOnly = [&] { return std::min(seen(start_), seen(*EndPoint())); };

    if (std::fabs(1.0 - std::fabs(cosine)) < tol.Angle()) {
        // Face on: the view plane is parallel to the arc's plane.
        const Point3d dropped = p - v * (Dot3d(V(p - centre_), n) / cosine);
        // Sliding p along the view direction into the arc's plane leaves its picture unchanged,
        // and there the 3D distance equals the seen one.
        return Distance(dropped);
    }
    // Needs the face-on case gone: with v and n parallel this cross product vanishes and has no
    // direction.
    const Vector3d across = Unit3d(Cross3d(v, n));  // in the view plane and the arc's plane
    const Vector3d inward = Cross3d(n, across);     // the arc's plane direction that is foreshortened
    if (std::fabs(cosine) < tol.Angle()) {
        // Edge on: the arc is seen as a segment along `across`.
        const double y = Dot3d(V(p - centre_), across);
        // Here `inward` runs along the view direction, so the circle's front and back points at
        // height y look the same, and either one on the arc will do. With r = 5 and y = 3 they lie
        // 4 before and behind the centre.
        if (std::fabs(y) <= r) {
            const double w = std::sqrt(std::max(0.0, r * r - y * y));
            for (double sign : {1.0, -1.0}) {
                const Point3d cand = centre_ + across * y + inward * (sign * w);
                if (onArc(cand)) return seen(cand);
            }
        } else {
            const Point3d cand = centre_ + across * (y > 0 ? r : -r);
            if (onArc(cand)) return seen(cand);
        }
        // The arc does not reach height y, or the circle's extreme on that side, so its picture
        // stops at an end there.
        return endsOnly();
    }

    // Oblique: an ellipse with semi-axis r along `across` and r |cos| along
    // the projection of `inward`. The foot of the normal from the pick is
    // found in the first quadrant by halving a bracket on the minor axis.
    const Vector3d majorL = view.VectorToLocal(across);
    Vector3d minorL = view.VectorToLocal(inward);
    // Without z this vector has length |cosine|, which is not zero because edge-on views have
    // already returned.
    minorL = Vector3d(minorL.x(), minorL.y(), 0.0);
    const double minorLen = minorL.Length();
    minorL = Vector3d(minorL.x() / minorLen, minorL.y() / minorLen, 0.0);
    const double rx = q.x() - c2.x(), ry = q.y() - c2.y();
    const double px0 = rx * minorL.x() + ry * minorL.y();
    const double py0 = rx * majorL.x() + ry * majorL.y();
    // The ellipse is symmetric, so the pick is mirrored into the first quadrant; the signs are put
    // back when the foot is turned into a circle point.
    const double sx = px0 < 0 ? -1.0 : 1.0, sy = py0 < 0 ? -1.0 : 1.0;
    const double px = std::fabs(px0), py = std::fabs(py0);
    const double ac = std::fabs(cosine);
    const double b = r * ac;
    const double e = 1.0 / (cosine * cosine);
    auto yOf = [&](double x) { return std::sqrt(std::max(0.0, r * r - e * x * x)); };
    double lo = 0.0, hi = b;
    const double within2 = within * within;
    // The width is measured as a chord of the curve, not in x alone, because near x = b a tiny
    // step in x moves y a long way.
    for (int it = 0; it < 200; ++it) {
        const double dxl = hi - lo, dyl = yOf(hi) - yOf(lo);
        if (dxl * dxl + dyl * dyl < within2) break;
        const double xm = 0.5 * (lo + hi);
        const double ym = yOf(xm);
        // True when the foot lies at a larger x than xm, from the condition that pick minus foot
        // follows the normal (e * x, y). With r = 2, cosine 0.5 and the pick at (3, 0), xm = 0.5
        // gives -4.5, so lo moves up towards the vertex at x = 1.
        bool lower;
        if (ym <= 0.0)
            lower = py <= 0.0;
        else
            lower = ((e * py) / ym + 1.0 - e) * xm - px <= 0.0;
        (lower ? lo : hi) = xm;
    }
    const double fx = 0.5 * (lo + hi), fy = yOf(fx);
    auto circlePoint = [&](double xMinor, double yMajor) {
        // Dividing by b and r undoes the foreshortening and gives the angle on the real circle, so
        // the foot can be tested against the sweep in 3D.
        const double psi = std::atan2(xMinor / b, yMajor / r);
        return centre_ + across * (r * std::cos(psi)) + inward * (r * std::sin(psi));
    };
    const Point3d foot = circlePoint(sx * fx, sy * fy);
    if (onArc(foot)) return seen(foot);

    // The nearest point of the whole ellipse is off the arc: the nearest of
    // the arc is an end or another local foot, found along the arc.
    double best = endsOnly();
    // Steps are at most 0.02 radians: a quarter arc gets 79.
    const int samples = std::max(16, static_cast<int>(std::ceil(sweep / 0.02)));
    auto g = [&](double s) { return seen(PointAt(s / sweep)); };
    double prev2 = g(0.0), prev1 = g(sweep / samples);
    for (int i = 2; i <= samples; ++i) {
        const double cur = g(sweep * i / samples);
        // A sample no farther than both neighbours brackets a local minimum; minima at the arc's
        // ends are already in `best`.
        if (prev1 <= prev2 && prev1 <= cur) {
            double a = sweep * (i - 2) / samples, z = sweep * i / samples;
            const double gr = 0.6180339887498949;
            double x1 = z - gr * (z - a), x2 = a + gr * (z - a);
            double f1 = g(x1), f2 = g(x2);
            // Golden section search: each round keeps one inner point and its distance, so only
            // one new distance is measured. It stops once the bracket, as arc length, is within a
            // tenth of the tolerance.
            for (int k = 0; k < 100 && (z - a) * r > within * 0.1; ++k) {
                if (f1 < f2) {
                    z = x2, x2 = x1, f2 = f1;
                    x1 = z - gr * (z - a), f1 = g(x1);
                } else {
                    a = x1, x1 = x2, f1 = f2;
                    x2 = a + gr * (z - a), f2 = g(x2);
                }
            }
            best = std::min({best, f1, f2, prev1});
        }
        prev2 = prev1;
        prev1 = cur;
    }
    return best;
}

// Returns the number of tangent points, or -3 with the result untouched when the reference is no
// arc or circle. The sweep is not consulted, so the points belong to the full circle.
int Intersect3d::TangentsFromPoint(const Point3d& p) {
    if (!reference_ || !Entity3d::IsArc(reference_->Type())) return -3;
    const ToleranceSet& t = CurrentToleranceSet();
    Space* ls = reference_->LocalSpace();
    const Point3d q = ls->ToLocal(p);
    const double r = reference_->Length();
    // Tangency is a property of the point's drop onto the circle's plane: a
    // point above the plane touches the circle where its drop does.
    const double d = std::hypot(q.x(), q.y());
    // Tested before d < r, so that a point inside by less than the tolerance still counts as on
    // the circle.
    if (t.EqualCoord(d, r)) {
        const Point3d on = ls->ToGlobal(Point3d(q.x(), q.y(), 0.0));
        SetResult(1, &on, &on);
        return 1;
    }
    if (d < r) {
        SetResult(0, nullptr, nullptr);
        return 0;
    }
    const double alpha = std::atan2(q.y(), q.x());
    // Centre, tangent point and p form a right triangle with cosine r / d at the centre. For r = 3
    // and p at (5, 0) the points are (1.8, 2.4) and (1.8, -2.4).
    const double beta = std::acos(r / d);
    const Point3d a = ls->ToGlobal(Point3d(r * std::cos(alpha + beta), r * std::sin(alpha + beta), 0.0));
    const Point3d b = ls->ToGlobal(Point3d(r * std::cos(alpha - beta), r * std::sin(alpha - beta), 0.0));
    SetResult(2, &a, &b);
    return 2;
}

int Intersect3d::TangentsAlong(const Vector3d& direction) {
    if (!reference_ || !Entity3d::IsArc(reference_->Type())) return -3;
    const ToleranceSet& t = CurrentToleranceSet();
    const Vector3d axis = *reference_->Direction();
    // Such a direction has no part in the circle's plane, so the angle taken below would mean
    // nothing.
    if (t.Parallel3d(direction, axis) != 0) {
        SetResult(0, nullptr, nullptr);
        return 0;
    }
    Space* ls = reference_->LocalSpace();
    const Vector3d d = ls->VectorToLocal(direction);
    // The radius to a tangent point is square to the tangent: a direction along local x gives 90
    // degrees, hence (0, r) and its opposite (0, -r).
    const double phi = std::atan2(d.y(), d.x()) + kPi / 2.0;
    const double r = reference_->Length();
    const Point3d a = ls->ToGlobal(Point3d(r * std::cos(phi), r * std::sin(phi), 0.0));
    const Point3d b = ls->ToGlobal(Point3d(-r * std::cos(phi), -r * std::sin(phi), 0.0));
    SetResult(2, &a, &b);
    return 2;
}
