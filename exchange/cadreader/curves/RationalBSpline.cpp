/*
 * Evaluates a rational B-spline and writes it to a geometry list, as a single arc when the curve
 * proves circular and as chords otherwise. Knots, weights and points must be set first; conversion
 * checks them, and evaluation relies on that check because it indexes the arrays directly. Arc
 * test and chord output share one walk over the knot spans with different callbacks: one measures
 * each point against the fitted circle, the other appends it to a chain.
 */
#include "exchange/cadreader/curves/RationalBSpline.h"

#include <cmath>
#include <numbers>

#include "exchange/cadreader/curves/detail/CurveChain.h"

namespace cadreader::curves {

using floatgeom::Point3d;
using floatgeom::Vector3d;

RationalBSpline::RationalBSpline(int form, int k, int m, const Properties& properties, float v0, float v1,
                                 const Vector3d& normal)
    : form_(form), k_(k), m_(m), properties_(properties), v0_(v0), v1_(v1), normal_(normal) {}

void RationalBSpline::SetKnots(const std::vector<float>& knots) { knots_ = knots; }

void RationalBSpline::SetWeightsAndPoints(const std::vector<float>& weights, const std::vector<Point3d>& points) {
    weights_ = weights;
    points_ = points;
}

bool RationalBSpline::Valid() const {
    if (k_ < 1 || m_ < 1 || m_ > k_) return false;
    // K = 3 and M = 3 ask for 8 knots and 4 weights and points. The negated comparisons below make
    // a NaN fail as well.
    const std::size_t nk = static_cast<std::size_t>(k_ + m_ + 2), np = static_cast<std::size_t>(k_ + 1);
    if (knots_.size() != nk || weights_.size() != np || points_.size() != np) return false;
    for (std::size_t i = 1; i < nk; ++i)
        if (!(knots_[i] >= knots_[i - 1])) return false;
    // The curve is defined from knot M to knot K + 1; an empty range would leave At no span to
    // evaluate.
    if (!(knots_[static_cast<std::size_t>(k_ + 1)] > knots_[static_cast<std::size_t>(m_)])) return false;
    for (float w : weights_)
        if (!(w > 0) || !std::isfinite(w)) return false;
    return std::isfinite(v0_) && std::isfinite(v1_) && v1_ > v0_;
}

Point3d RationalBSpline::At(double u) const {
    const int p = m_, n = k_;
    const double lo = knots_[static_cast<std::size_t>(p)], hi = knots_[static_cast<std::size_t>(n + 1)];
    if (u < lo) u = lo;
    if (u > hi) u = hi;
    // The knot interval of u; at the upper end the last non-empty one.
    int s;
    if (u >= hi) {
        s = n;
        while (s > p && !(knots_[static_cast<std::size_t>(s)] < knots_[static_cast<std::size_t>(s + 1)])) --s;
    } else {
        // Bisection keeps knots_[low] <= u < knots_[high]. It ends where knots_[s] <= u < knots_[s
        // + 1], which two equal knots cannot satisfy, so the span found has a length.
        int low = p, high = n + 1;
        s = (low + high) / 2;
        while (u < knots_[static_cast<std::size_t>(s)] || u >= knots_[static_cast<std::size_t>(s + 1)]) {
            if (u < knots_[static_cast<std::size_t>(s)]) high = s;
            else low = s;
            const int next = (low + high) / 2;
            if (next == s) break;
            s = next;
        }
    }
    basis_.assign(static_cast<std::size_t>(p + 1), 0.0);
    std::vector<double> left(static_cast<std::size_t>(p + 1)), right(static_cast<std::size_t>(p + 1));
    basis_[0] = 1;
    // Each pass raises the degree by one, in place, until basis_ holds the p + 1 functions that
    // can be non-zero on span s. With degree 1, knots 0 0 1 1 and u = 0.25, s is 1, left[1] is
    // 0.25 and right[1] is 0.75, so basis_ becomes 0.75, 0.25.
    for (int j = 1; j <= p; ++j) {
        left[static_cast<std::size_t>(j)] = u - knots_[static_cast<std::size_t>(s + 1 - j)];
        right[static_cast<std::size_t>(j)] = knots_[static_cast<std::size_t>(s + j)] - u;
        double saved = 0;
        for (int r = 0; r < j; ++r) {
            const double denom = right[static_cast<std::size_t>(r + 1)] + left[static_cast<std::size_t>(j - r)];
            const double temp = denom == 0 ? 0 : basis_[static_cast<std::size_t>(r)] / denom;  // 0/0 counts as 0
            basis_[static_cast<std::size_t>(r)] = saved + right[static_cast<std::size_t>(r + 1)] * temp;
            saved = left[static_cast<std::size_t>(j - r)] * temp;
        }
        basis_[static_cast<std::size_t>(j)] = saved;
    }
    double x = 0, y = 0, z = 0, w = 0;
    for (int r = 0; r <= p; ++r) {
        const std::size_t i = static_cast<std::size_t>(s - p + r);
        const double f = weights_[i] * basis_[static_cast<std::size_t>(r)];
        x += f * points_[i].x, y += f * points_[i].y, z += f * points_[i].z, w += f;
    }
    if (!(w > 0)) return points_[static_cast<std::size_t>(s)];
    return Point3d(static_cast<float>(x / w), static_cast<float>(y / w), static_cast<float>(z / w));
}

bool RationalBSpline::TryArc(floatgeom::GeomList& list, float tolerance) {
    const double coord = floatgeom::ImportCoordTolerance;
    const Point3d s = At(v0_), q = At(0.5 * (v0_ + static_cast<double>(v1_)));
    Point3d e = At(v1_);
    const bool closed = properties_.closed != 0 || s == e;
    // The end of a closed curve repeats the start and cannot help fix a circle, so the point at
    // three quarters of the range replaces it.
    if (closed) e = At(v0_ + 0.75 * (static_cast<double>(v1_) - v0_));
    const Vector3d a = q - s, b = e - s;
    const Vector3d n = floatgeom::Cross3dT<float, floatgeom::ImportPolicy>(a, b);
    const double cross = n.Length();
    if (!(cross > (coord > 1 ? std::sqrt(coord) : coord * coord))) return false;
    // The circle through the three points.
    const Vector3d t1 = floatgeom::Cross3dT<float, floatgeom::ImportPolicy>(b, n) * a.SquaredLength();
    const Vector3d t2 = floatgeom::Cross3dT<float, floatgeom::ImportPolicy>(n, a) * b.SquaredLength();
    // For s (1,0,0), q (0,1,0) and e (-1,0,0), n is (0,0,2), t1 + t2 is (-8,0,0) and the divisor
    // is 8, which puts the centre at the origin.
    const Point3d c = s + (t1 + t2) / static_cast<float>(2 * cross * cross);
    const Vector3d x = s - c;
    const double r = x.Length();
    if (!(r > coord)) return false;
    const Vector3d unit = n / static_cast<float>(cross);
    // y is x turned a quarter about the normal, with the same length r. The normal comes from s,
    // q, e in that order, so angles grow from s through q towards e.
    const Vector3d y = floatgeom::Cross3dT<float, floatgeom::ImportPolicy>(unit, x);
    auto angleOf = [&](const Point3d& p) {
        const Vector3d d = p - c;
        double phi = std::atan2(floatgeom::Dot3dT<float>(d, y), floatgeom::Dot3dT<float>(d, x));
        if (phi < 0) phi += 2 * std::numbers::pi;
        return phi;
    };
    const double sweep = closed ? 2 * std::numbers::pi : angleOf(e);
    if (sweep < floatgeom::ImportAngleTolerance) return false;
    bool onCircle = true;
    auto test = [&](const Point3d& p) {
        const double d = (p - c).Length();
        if (!(std::fabs(d - r) < coord)) return onCircle = false;
        const double phi = angleOf(p);
        // A point a rounding error before the start measures almost 2 pi, not 0; the second bound
        // lets it pass, while points beyond the arc's end still fail.
        if (!closed && phi > sweep + floatgeom::ImportAngleTolerance &&
            phi < 2 * std::numbers::pi - floatgeom::ImportAngleTolerance)
            return onCircle = false;
        return true;
    };
    const Point3d end = At(v1_);
    WalkSpans(s, end, tolerance, test);
    if (!onCircle) return false;
    auto turned = [&](double phi) {
        return c + x * static_cast<float>(std::cos(phi)) + y * static_cast<float>(std::sin(phi));
    };
    return detail::AppendArc(list, Width() * ScaleX(), Style(), Layer(), PointToWorld(s), PointToWorld(turned(sweep / 4)),
                             PointToWorld(turned(sweep / 2)), static_cast<float>(sweep));
}

bool RationalBSpline::Convert(floatgeom::GeomList& list, int link, float tolerance) {
    if (!Valid()) return false;
    const Point3d s = At(v0_);
    const Point3d e = properties_.closed ? s : At(v1_);
    // Form 2 tries the arc first, form 1 never does, and other forms do so only when the curve
    // ends where it starts. A failed try falls through to the chords.
    if (form_ == 2 || (form_ != 1 && s == e)) {
        if (TryArc(list, tolerance)) return true;
    }
    detail::ChainWriter out(list, *this, link);
    out.Start(s);
    if (!WalkSpans(s, e, tolerance, [&](const Point3d& p) { return out.Add(p); })) return false;
    return out.Finish(e);
}

// Each knot span of the range on its own: a span is one polynomial piece,
// so no turn of the curve hides between the points the bisection tests,
// and a corner at a knot stays a chord end.
bool RationalBSpline::WalkSpans(const Point3d& s, const Point3d& e, float tolerance,
                                const std::function<bool(const Point3d&)>& emit) {
    auto at = [&](double u) { return At(u); };
    double a = v0_;
    Point3d pa = s;
    for (const double k : knots_) {
        // Repeated knots drop out because a already equals k: over 0 to 1, knots 0 0 0.5 0.5 1 1
        // give the pieces 0 to 0.5 and 0.5 to 1.
        if (!(k > a && k < v1_)) continue;
        const Point3d pk = At(k);
        if (!detail::Bisect(at, a, pa, k, pk, tolerance, emit) || !emit(pk)) return false;
        a = k;
        pa = pk;
    }
    return detail::Bisect(at, a, pa, v1_, e, tolerance, emit);
}

}  // namespace cadreader::curves
