#include "apps/import/readers/BSplineCurve.h"

#include <algorithm>
#include <cmath>

#include "apps/import/readers/CrossingElem.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpTypes.h"
#include "lib/importgeom/Space.h"

namespace imp {

namespace {

// The walk stops halving an interval this small against the whole range.
constexpr double kMinInterval = 1e-9;
constexpr std::size_t kMaxStack = 60;
}  // namespace

BSplineCurve::BSplineCurve(int form, int K, int M, const int props[4], double v0, double v1, const Vector3d& normal)
    : form_(form), K_(K), M_(M), v0_(v0), v1_(v1), normal_(normal) {
    for (int i = 0; i < 4; ++i) props_[i] = props[i];
    N_ = K - M + 1;
    A_ = N_ + 2 * M;
    valid_ = K >= 1 && M >= 1 && N_ >= 1 && K < 10000000 && M < 1000 && std::isfinite(v0) && std::isfinite(v1);
    if (valid_) basis_.assign(static_cast<std::size_t>(A_), 0.0);
}

int BSplineCurve::SetKnots(const std::vector<double>& knots) {
    if (!valid_ || knots.size() != static_cast<std::size_t>(A_ + 1)) return valid_ = false;
    for (std::size_t i = 1; i < knots.size(); ++i)
        if (!(knots[i] >= knots[i - 1])) return valid_ = false;
    if (!(knots.back() > knots.front())) return valid_ = false;
    knots_ = knots;
    return 1;
}

int BSplineCurve::SetWeightsAndPoints(const std::vector<double>& weights, const std::vector<Point3d>& points) {
    if (!valid_ || weights.size() != static_cast<std::size_t>(K_ + 1) || points.size() != weights.size())
        return valid_ = false;
    double sum = 0.0;
    for (double w : weights) {
        if (!(w > 0.0)) return valid_ = false;
        sum += w;
    }
    if (!(sum > 0.0)) return valid_ = false;
    weights_ = weights;
    points_ = points;
    return 1;
}

int BSplineCurve::Basis(double t) {
    const std::vector<double>& T = knots_;
    for (int i = 0; i < A_; ++i) {
        const bool in = t == v1_ ? (T[i] <= t && t <= T[i + 1] && T[i] < T[i + 1]) : (T[i] <= t && t < T[i + 1]);
        basis_[i] = in ? 1.0 : 0.0;
    }
    // At the end parameter only the last non-empty span counts.
    if (t == v1_) {
        bool seen = false;
        for (int i = A_ - 1; i >= 0; --i) {
            if (basis_[i] != 0.0 && seen) basis_[i] = 0.0;
            if (basis_[i] != 0.0) seen = true;
        }
    }
    for (int k = 2; k <= M_ + 1; ++k)
        for (int i = 0; i <= A_ - k; ++i) {
            const double d1 = T[i + k - 1] - T[i], d2 = T[i + k] - T[i + 1];
            const double a = d1 != 0.0 ? (t - T[i]) * basis_[i] / d1 : 0.0;
            const double b = d2 != 0.0 ? (T[i + k] - t) * basis_[i + 1] / d2 : 0.0;
            basis_[i] = a + b;
        }
    return 1;
}

Point3d BSplineCurve::PointAt(double t) {
    Basis(t);
    double s = 0.0, x = 0.0, y = 0.0, z = 0.0;
    for (int i = 0; i <= K_; ++i) {
        const double w = basis_[i] * weights_[i];
        s += w;
        x += w * points_[i].x();
        y += w * points_[i].y();
        z += w * points_[i].z();
    }
    if (s == 0.0) return points_[static_cast<std::size_t>(t <= v0_ ? 0 : K_)];
    return Point3d(x / s, y / s, z / s);
}

// Whether the curve between ta and tb stays within the tolerance of the
// chord a-b: seven points inside the interval measured against the chord,
// so that a curve crossing the chord (an S between its ends) is caught; a
// tenth of the tolerance is kept for the curve between the tested points.
bool BSplineCurve::Within(const Point3d& a, const Point3d& b, double ta, double tb) {
    const Vector3d ab = b - a;
    const double len2 = Dot3d(ab, ab);
    for (int j = 1; j < 8; ++j) {
        const Point3d q = PointAt(ta + (tb - ta) * j / 8.0);
        const Vector3d aq = q - a;
        const double u = len2 > 0.0 ? std::clamp(Dot3d(aq, ab) / len2, 0.0, 1.0) : 0.0;
        if (!(Distance3d(q, a + ab * u) < 0.9 * tolerance_)) return false;
    }
    return true;
}

// Chords from pa to pb, the points between them handed to emit: each knot
// span on its own (a span is one polynomial piece, so no turn of the curve
// hides between the tested points, and a corner at a knot is kept), and in
// each an interval is halved until the curve over it lies within the
// tolerance of its chord; then the walk goes on with the interval after it,
// each tested alike.
template <class Emit>
bool BSplineCurve::Walk(Point3d pa, Point3d pb, double a, double b, Emit&& emit) {
    std::vector<double> cuts;
    for (const double k : knots_)
        if (k > a && k < b && (cuts.empty() || k > cuts.back())) cuts.push_back(k);
    for (const double k : cuts) {
        const Point3d pk = PointAt(k);
        if (!WalkSpan(pa, pk, a, k, emit) || !emit(pk)) return false;
        a = k;
        pa = pk;
    }
    return WalkSpan(pa, pb, a, b, emit);
}

template <class Emit>
bool BSplineCurve::WalkSpan(Point3d pa, Point3d pb, double a, double b, Emit&& emit) {
    struct End {
        double t;
        Point3d p;
    };
    std::vector<End> stack;
    const double minInterval = std::fabs(v1_ - v0_) * kMinInterval;
    for (;;) {
        for (;;) {
            if (Within(pa, pb, a, b)) break;
            // The interval no longer shrinks usefully: take the chord.
            if (std::fabs(b - a) <= minInterval || stack.size() >= kMaxStack) break;
            stack.push_back({b, pb});
            const double m = (a + b) * 0.5;
            b = m;
            pb = PointAt(m);
        }
        a = b;
        pa = pb;
        if (stack.empty()) return true;
        if (!emit(pb)) return false;
        b = stack.back().t;
        pb = stack.back().p;
        stack.pop_back();
    }
}

bool BSplineCurve::LiesOnArc(const Point3d& p0, const Point3d& p1, double a, double b, const Point3d& centre,
                             const CrossingElem& arc) {
    const double r = Distance3d(p0, centre);
    bool on = true;
    Walk(p0, p1, a, b, [&](const Point3d& p) {
        if (!Near(Distance3d(p, centre), r, CoordTolerance()) || arc.PointOn(p) < 1) on = false;
        return on;
    });
    return on;
}

int BSplineCurve::Convert(GeomList& list, int chainCode, double tolerance) {
    if (!valid_ || knots_.empty() || points_.empty()) return 0;
    if (!(v1_ > v0_)) {
        // A parameter range outside the knots: the whole curve.
        v0_ = knots_[static_cast<std::size_t>(M_)];
        v1_ = knots_[static_cast<std::size_t>(N_ + M_)];
    }
    tolerance_ = tolerance > 0.0 ? tolerance : 0.05;
    const double ct = CoordTolerance();
    const double ct2 = ct <= 1.0 ? ct * ct : std::sqrt(ct);
    Point3d P0 = PointAt(v0_), P1 = PointAt(v1_);
    const bool closed = Near(Distance3d(P0, P1), 0.0, ct);
    if (form_ == 2 || (form_ != 1 && closed)) {
        const double tm = (v0_ + v1_) * 0.5;
        const Point3d Pm = PointAt(tm);
        const Vector3d u = Pm - P0;
        const Point3d Q = (props_[1] == 0 && !closed) ? P1 : PointAt((tm + v1_) * 0.5);
        const Vector3d v = Q - P0;
        const Vector3d n = Cross3d(u, v);
        if (!Near(n.Length(), 0.0, ct2)) {
            const Vector3d nh = n * (1.0 / n.Length());
            // Centre: the crossing of the perpendicular bisectors of P0-Q and
            // P0-Pm in the plane of the three points.
            const Point3d o1 = (P0 + Q) * 0.5, o2 = (P0 + Pm) * 0.5;
            const Vector3d d1 = Cross3d(nh, v), d2 = Cross3d(nh, u);
            CrossingElem bis(o1, o1 + d1);
            const int found = bis.Cross(o2, o2 + d2);
            const Point3d Z = bis.FirstCrossing();
            if (found > 0 && !Near(Distance3d(P0, Z), 0.0, ct2)) {
                CrossingElem arc(P0, P0);
                arc.SetArc(P0, nh, Z);
                arc.SetArcEnd((props_[1] == 1 || closed) ? P0 : P1);
                const Vector3d V = arc.Normal();
                if (!Near(V.Length(), 0.0, AngleTolerance()) && LiesOnArc(P0, P1, v0_, v1_, Z, arc)) {
                    const std::uint32_t attr = list.SetAttributes(ScaledWidth(), S(), L());
                    return list.AddArcAxis(PointToWorld(P0), VectorToWorld(V) * static_cast<double>(ChainSign(Chain())), PointToWorld(Z),
                                           chainCode, attr);
                }
            }
        }
    }
    const std::uint32_t attr = list.SetAttributes(ScaledWidth(), S(), L());
    if (!list.StartPolyline(PointToWorld(P0), chainCode, attr)) return 0;
    if (!Walk(P0, P1, v0_, v1_, [&](const Point3d& p) { return list.PolylinePoint(PointToWorld(p)) != 0; }))
        return 0;
    return list.EndPolyline(PointToWorld(P1), chainCode);
}

}  // namespace imp
