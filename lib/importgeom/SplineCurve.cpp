// Splines and conics as chords. Distances are measured in the curve's own
// coordinates; the points written go through the curve's placement.
#include "lib/importgeom/SplineCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpError.h"
#include "lib/importgeom/detail/Subdivision.h"

namespace imp {

namespace {

// The subdivision ends only when chord and curve agree within the
// tolerance; a tolerance that is not positive would never end.
double UsableTolerance(double tolerance) {
    // A NaN or infinite tolerance is replaced as well.
    return (std::isfinite(tolerance) && tolerance > 0.0) ? tolerance : CoordTolerance();
}

}  // namespace

SplineCurve::SplineCurve(int segments, double lastBreak, int firstCode, int secondCode, int checkMode)
    : segments_(segments < 0 ? 0 : segments), firstCode_(firstCode), secondCode_(secondCode), checkMode_(checkMode) {
    // Only T(N) is known here; the other breakpoints stay 0 until AddSegment sets them. With no
    // pieces the single entry is T(0) and T(N) at once.
    breaks_.assign(static_cast<std::size_t>(segments_) + 1, 0.0);
    breaks_.back() = lastBreak;
    coeffs_.assign(static_cast<std::size_t>(segments_), {});
}

// fill_ is the index of the last piece stored, -1 at first, so pieces go in strictly in order. A
// breakpoint equal to the previous one is accepted and gives the earlier piece no length. A
// refused call changes nothing.
int SplineCurve::AddSegment(double t, const double coefficients[12]) {
    const int next = fill_ + 1;
    if (next >= segments_) return 0;
    if (next > 0 && breaks_[static_cast<std::size_t>(next - 1)] > t) return 0;
    fill_ = next;
    breaks_[static_cast<std::size_t>(next)] = t;
    std::copy(coefficients, coefficients + 12, coeffs_[static_cast<std::size_t>(next)].begin());
    return 1;
}

// The search takes the first piece whose end lies above t, so a breakpoint belongs to the piece
// that starts there. With breaks 0, 1, 3, t = 1 gives piece 2 at s = 0; t = 3 finds none, and the
// clamp brings it back to piece 2 at s = 2.
Point3d SplineCurve::Evaluate(double t, int piece) const {
    if (segments_ == 0) return {};
    int i = piece;
    if (i <= 0) {
        i = segments_ + 1;
        for (int k = 1; k <= segments_; ++k)
            if (t < breaks_[static_cast<std::size_t>(k)]) {
                i = k;
                break;
            }
    }
    i = std::clamp(i, 1, segments_);
    const auto& c = coeffs_[static_cast<std::size_t>(i - 1)];
    const double s = t - breaks_[static_cast<std::size_t>(i - 1)];
    // Horner form, lowest power first, with x at 0, y at 4 and z at 8. Coefficients 1, 2, 0, 1 at
    // s = 2 give 1 + 2 * (2 + 2 * (0 + 2 * 1)) = 13.
    auto axis = [&](int o) { return c[o] + s * (c[o + 1] + s * (c[o + 2] + s * c[o + 3])); };
    return {axis(0), axis(4), axis(8)};
}

int SplineCurve::AddToList(GeomList& list, int mode, double tolerance) {
    if (segments_ == 0 || fill_ + 1 < segments_) return 0;
    tolerance = UsableTolerance(tolerance);
    const std::uint32_t number = list.SetAttributes(ScaledWidth(), S(), L());
    Point3d p0 = Evaluate(breaks_[0], 1);
    if (!list.StartPolyline(PointToWorld(p0), mode, number)) return 0;
    Point3d p1 = p0;
    // Pieces of no length at the end (the terminal point data of an IGES
    // parametric spline) add nothing.
    int last = segments_;
    while (last > 1 && !(breaks_[static_cast<std::size_t>(last)] > breaks_[static_cast<std::size_t>(last - 1)])) --last;
    for (int i = 1; i <= last; ++i) {
        const double t0 = breaks_[static_cast<std::size_t>(i - 1)], t1 = breaks_[static_cast<std::size_t>(i)];
        // The piece is named because a search at t1 would pick the next one. This end then serves
        // as the start of the following piece, which keeps the chain connected.
        p1 = Evaluate(t1, i);
        const bool ok = detail::Subdivide(
            t0, t1, p0, p1, tolerance, [&](double t) { return Evaluate(t, i); },
            [&](const Point3d& p) { return list.PolylinePoint(PointToWorld(p)) != 0; });
        if (!ok) return 0;
        // The end of the last piece is left to EndPolyline.
        if (i < last && !list.PolylinePoint(PointToWorld(p1))) return 0;
        p0 = p1;
    }
    return list.EndPolyline(PointToWorld(p1), mode);
}

// --- conics ----------------------------------------------------------------

ConicArc::ConicArc(double a, double b, double c, double d, double e, double f, int form)
    : a_(a), b_(b), c_(c), d_(d), e_(e), f_(f) {
    // q1 is the determinant of the conic's symmetric matrix and is 0 for a degenerate conic; q2 is
    // positive for an ellipse, 0 for a parabola and negative for a hyperbola. For x^2 + y^2 - 4 =
    // 0, q1 = -4, q2 = 1 and q3 = 2; q1 * q3 < 0 means that the ellipse has real points.
    const double q1 = a * (c * f - e * e / 4.0) - (b / 2.0) * (b * f / 2.0 - e * d / 4.0) +
                      (d / 2.0) * (b * e / 4.0 - c * d / 2.0);
    const double q2 = a * c - b * b / 4.0;
    const double q3 = a + c;
    // The sign of f against a and c tells which axis the curve opens along: x^2 - y^2 - 1 = 0 has
    // f * a = -1 and f * c = 1, which is kHyperbolaX.
    auto hyperbola = [&] {
        if (f * a < 0.0 && f * c > 0.0) return kHyperbolaX;
        if (f * a > 0.0 && f * c < 0.0) return kHyperbolaY;
        return kUnusable;
    };
    auto parabola = [&] {
        if (a != 0.0 && e != 0.0) return kParabolaX;
        if (c == 0.0 || d == 0.0) return kUnusable;
        return kParabolaY;
    };
    // Forms 1 to 3 are taken at the caller's word; form 0 is classified from the coefficients. An
    // ellipse claimed without real radii is caught later, in Prepare.
    switch (form) {
        case 1: kind_ = kEllipse; break;
        case 2: kind_ = hyperbola(); break;
        case 3: kind_ = parabola(); break;
        case 0:
            if (q2 > 0.0) {
                kind_ = q1 * q3 < 0.0 ? kEllipse : kUnusable;
            } else if (q2 == 0.0) {
                kind_ = q1 == 0.0 ? kUnusable : parabola();
            } else {
                kind_ = q1 == 0.0 ? kUnusable : hyperbola();
            }
            break;
        default: kind_ = kUnusable; break;
    }
}

ConicArc::~ConicArc() = default;

// Turns and moves the conic until its axes lie along x and y and its centre or vertex is at the
// origin, then derives the parameter range. Coefficients and end points are overwritten; a later
// call finds nothing left to move and keeps standard_.
int ConicArc::Prepare(double tolerance) {
    const double tol = CoordTolerance();
    auto eq = [tol](double x, double y) { return Near(x, y, tol); };
    double c = 1.0, s = 0.0;
    bool changed = false;
    if (!eq(b_, 0.0)) {
        if (eq(a_, c_)) {
            // Equal a and c mean a turn of 45 degrees, where the quotient below would divide by
            // zero.
            c = s = std::sqrt(2.0) / 2.0;
        } else {
            // The turn is half of atan(B / (A - C)), so its sine takes the
            // sign of that quotient: a conic tilted the other way is turned
            // back, not further.
            const double q = b_ / (a_ - c_);
            // k is the cosine of the full angle; the half-angle formulas give s and c.
            // Coefficients 5, 3, 1 give q = 0.75, k = 0.8, s = sqrt(0.1), c = sqrt(0.9), and a_
            // and c_ become 5.5 and 0.5.
            const double k = 1.0 / CheckedSqrt(q * q + 1.0);
            s = CheckedSqrt((1.0 - k) / 2.0) * (q < 0.0 ? -1.0 : 1.0);
            c = CheckedSqrt((1.0 + k) / 2.0);
        }
        const double a2 = a_ * c * c + b_ * c * s + c_ * s * s;
        const double c2 = a_ * s * s - b_ * s * c + c_ * c * c;
        const double d2 = d_ * c + e_ * s;
        const double e2 = e_ * c - d_ * s;
        a_ = a2, c_ = c2, d_ = d2, e_ = e2, b_ = 0.0;
        changed = true;
    }
    double x0 = 0.0, y0 = 0.0;
    if (kind_ == kEllipse || kind_ == kHyperbolaX || kind_ == kHyperbolaY) {
        if (!(eq(d_, 0.0) && eq(e_, 0.0)) && a_ != 0.0 && c_ != 0.0) {
            // Completing the squares finds the centre: x^2 + y^2 - 4x = 0 gives x0 = 2 and f = -4,
            // a circle of radius 2. f_ must be updated before d_ and e_ are cleared.
            x0 = -d_ / (2.0 * a_);
            y0 = -e_ / (2.0 * c_);
            f_ = f_ - d_ * d_ / (4.0 * a_) - e_ * e_ / (4.0 * c_);
            d_ = e_ = 0.0;
            changed = true;
        }
    } else if (kind_ == kParabolaX) {
        if (!(eq(d_, 0.0) && eq(f_, 0.0)) && a_ != 0.0 && e_ != 0.0) {
            // The vertex becomes the origin: x^2 - 2x - y + 3 = 0 has x0 = 1 and y0 = -(12 - 4) /
            // -4 = 2.
            x0 = -d_ / (2.0 * a_);
            y0 = -(4.0 * a_ * f_ - d_ * d_) / (4.0 * a_ * e_);
            d_ = f_ = 0.0;
            changed = true;
        }
    } else if (kind_ == kParabolaY) {
        if (!(eq(e_, 0.0) && eq(f_, 0.0)) && c_ != 0.0 && d_ != 0.0) {
            y0 = -e_ / (2.0 * c_);
            x0 = -(4.0 * c_ * f_ - e_ * e_) / (4.0 * c_ * d_);
            e_ = f_ = 0.0;
            changed = true;
        }
    }
    if (changed) {
        auto toStandard = [&](const Point3d& p) {
            return Point3d(p.x() * c + p.y() * s - x0, -p.x() * s + p.y() * c - y0, p.z());
        };
        // The ends follow the coefficients into standard position, and standard_ is the way back.
        // It stays null when nothing had to move.
        first_ = toStandard(first_);
        second_ = toStandard(second_);
        standard_ = std::make_unique<Transform3d>(c, -s, 0, s, c, 0, 0, 0, 1, c * x0 - s * y0, s * x0 + c * y0, 0, 0);
    }
    if (!block_) block_ = std::make_unique<double[]>(9);
    double* p = block_.get();
    std::fill(p, p + 9, 0.0);
    // These factors become -1 where the curve runs against its natural parameter. The parameter is
    // then negated too, so that the start does not exceed the end.
    p[3] = p[4] = p[5] = 1.0;
    const double xs = first_.x(), ys = first_.y(), xe = second_.x(), ye = second_.y();
    auto illegal = [] {
        ImpError("ConicArc", 10).Report(0);
        return 0;
    };
    switch (kind_) {
        case kEllipse: {
            if (a_ == 0.0 || c_ == 0.0 || -f_ / a_ < 0.0 || -f_ / c_ < 0.0) return illegal();
            // Semi-axes: x^2 + 4y^2 - 4 = 0 gives 2 and 1.
            const double a = CheckedSqrt(-f_ / a_), b = CheckedSqrt(-f_ / c_);
            if (a == 0.0 || b == 0.0) return illegal();
            p[0] = a, p[1] = b;
            double t0 = std::atan2(ys / b, xs / a), t1 = std::atan2(ye / b, xe / a);
            if (ys < 0.0) t0 += 2.0 * std::numbers::pi;
            if (ye < 0.0) t1 += 2.0 * std::numbers::pi;
            const double ptol = tol / std::max(a, b);
            if (Near(std::fabs(t1 - t0), 2.0 * std::numbers::pi, ptol)) t0 = 0.0, t1 = 2.0 * std::numbers::pi;
            // The parameter must rise from start to end, so an end at or before the start goes one
            // turn on: 3*pi/2 to 0 becomes 3*pi/2 to 2*pi, and coinciding ends give the whole
            // ellipse.
            if (t1 < t0 || Near(t1, t0, ptol)) t1 += 2.0 * std::numbers::pi;
            p[6] = t0, p[7] = t1;
            break;
        }
        case kParabolaX:
            p[0] = 1.0;
            p[1] = -a_ / e_;
            // A run from x = 3 to x = 1 has the parameter go from -3 to -1, and Evaluate returns x
            // = -t; y depends on the square of t and needs no sign.
            if (xs >= xe) {
                p[3] = p[4] = p[5] = -1.0;
                p[6] = -xs, p[7] = -xe;
            } else {
                p[6] = xs, p[7] = xe;
            }
            break;
        case kParabolaY:
            p[0] = -c_ / d_;
            p[1] = 1.0;
            if (ys >= ye) {
                p[3] = p[4] = p[5] = -1.0;
                p[6] = -ys, p[7] = -ye;
            } else {
                p[6] = ys, p[7] = ye;
            }
            break;
        case kHyperbolaX:
        case kHyperbolaY: {
            const bool alongX = kind_ == kHyperbolaX;
            const double qa = alongX ? -f_ / a_ : f_ / a_, qc = alongX ? f_ / c_ : -f_ / c_;
            if (a_ == 0.0 || c_ == 0.0 || qa < 0.0 || qc < 0.0) return illegal();
            const double a = CheckedSqrt(qa), b = CheckedSqrt(qc);
            if (a == 0.0 || b == 0.0) return illegal();
            p[0] = a, p[1] = b;
            double t0 = alongX ? std::atan(ys / b) : std::atan(xs / a);
            double t1 = alongX ? std::atan(ye / b) : std::atan(xe / a);
            if (t0 > t1) {
                p[3] = p[4] = p[5] = -1.0;
                t0 = -t0, t1 = -t1;
            }
            p[6] = t0, p[7] = t1;
            break;
        }
        // An unusable kind is no error here; AddToList refuses it.
        default: return 1;
    }
    p[8] = tolerance;
    return 1;
}

// The point is in standard position and takes its z from the first end.
Point3d ConicArc::Evaluate(double t) const {
    const double z = first_.z();
    if (!block_) return {0, 0, z};
    const double* p = block_.get();
    switch (kind_) {
        case kEllipse: return {p[0] * std::cos(t), p[1] * std::sin(t), z};
        case kParabolaX: return {p[3] * t, p[1] * t * t, z};
        case kParabolaY: return {p[0] * t * t, p[4] * t, z};
        case kHyperbolaX: return {p[0] / std::cos(p[3] * t), p[1] * std::tan(p[4] * t), z};
        case kHyperbolaY: return {p[0] * std::tan(p[3] * t), p[1] / std::cos(p[4] * t), z};
        default: return {0, 0, z};
    }
}

int ConicArc::AddToList(GeomList& list, int mode, double tolerance) {
    if (!block_ && !Prepare(0.01)) return 0;
    // An unusable conic writes nothing: a chain start without its end would
    // be left in the list.
    if (kind_ == kUnusable) return 0;
    tolerance = UsableTolerance(tolerance);
    block_[8] = tolerance;
    // Standard position first, then the curve's own placement.
    auto place = [&](const Point3d& q) { return PointToWorld(standard_ ? standard_->TransformPoint(q) : q); };
    const double t0 = StartParameter(), t1 = EndParameter();
    const Point3d ps = Evaluate(t0), pe = Evaluate(t1);
    const std::uint32_t number = list.SetAttributes(ScaledWidth(), S(), L());
    if (!list.StartPolyline(place(ps), mode, number)) return 0;
    if (kind_ == kEllipse) {
        // Parameter step whose chord stays within the tolerance: the turn
        // 2*acos(1 - tol/rho) at the local radius of curvature rho, over the
        // speed of the parameter; a quarter turn when the tolerance reaches
        // rho. On a circle this is the plain 2*acos(1 - tol/r).
        const double a = block_[0], b = block_[1];
        // A circle of radius 10 with tolerance 0.1 gets 2 * acos(0.99) = 0.283, so a full turn
        // takes 22 points between its ends.
        auto stepAt = [&](double t) {
            const double sn = std::sin(t), cs = std::cos(t);
            const double speed = std::sqrt(a * a * sn * sn + b * b * cs * cs);
            const double rho = speed * speed * speed / (a * b);
            if (!(rho > 0.0) || !(speed > 0.0)) return std::numbers::pi / 2.0;
            if (tolerance > rho || Near(tolerance, rho, CoordTolerance())) return std::numbers::pi / 2.0;
            return std::min(std::numbers::pi / 2.0, 2.0 * std::acos(1.0 - tolerance / rho) * rho / speed);
        };
        // The step is also measured where it would land, since the curve may bend more tightly
        // there; the smaller one wins.
        auto step = [&](double t) { return std::min(stepAt(t), stepAt(t + stepAt(t))); };
        long guard = 0;
        for (double t = t0 + step(t0); t < t1 && guard < 1000000; t += step(t), ++guard) {
            if (!list.PolylinePoint(place(Evaluate(t)))) return 0;
        }
    } else {
        const bool ok = detail::Subdivide(
            t0, t1, ps, pe, tolerance, [&](double t) { return Evaluate(t); },
            [&](const Point3d& q) { return list.PolylinePoint(place(q)) != 0; });
        if (!ok) return 0;
    }
    return list.EndPolyline(place(pe), mode);
}

}  // namespace imp
