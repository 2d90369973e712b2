/*
 * Classifies a conic given by its general equation, moves it to its own axes and draws the arc
 * between two end points as chords. The constructor makes a first choice of kind from the
 * coefficients; Parametrise removes the cross term and the offset, may correct the kind, and
 * derives the semi-axes and parameter range that At and Convert read. The ends must be set before
 * Parametrise, because the range comes from them. Convert runs Parametrise itself if nobody has
 * yet.
 */
#include "exchange/cadreader/curves/ConicArc.h"

#include <cmath>
#include <numbers>

#include "exchange/cadreader/curves/detail/CurveChain.h"
#include "exchange/floatgeom/MathGuard.h"

namespace cadreader::curves {

using floatgeom::Point3d;

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// A parabola needs a square term in one variable and a linear term in the other; without such a
// pair the result is kNone. The x² form is tested first and wins when both pairs are present.
int ParabolaKind(double a, double c, double d, double e) {
    if (a != 0 && e != 0) return ConicArc::kParabolaY;
    if (c != 0 && d != 0) return ConicArc::kParabolaX;
    return ConicArc::kNone;
}

// The signs against f tell which axis is crossed: x² - y² - 1 = 0 has a*f = -1 and c*f = 1, so it
// opens along x. With f = 0 neither test holds.
int HyperbolaKind(double a, double c, double f) {
    if (a * f < 0 && c * f > 0) return ConicArc::kHyperbolaX;
    if (a * f > 0 && c * f < 0) return ConicArc::kHyperbolaY;
    return ConicArc::kNone;
}

double Sign(double v) { return v < 0 ? -1.0 : 1.0; }

}  // namespace

ConicArc::ConicArc(float a, float b, float c, float d, float e, float f, int form)
    : A_(a), B_(b), C_(c), D_(d), E_(e), F_(f) {
    switch (form) {
        case 1: kind_ = kEllipse; break;
        case 2: kind_ = HyperbolaKind(a, c, f); break;
        case 3: kind_ = ParabolaKind(a, c, d, e); break;
        default: {
            // w is the determinant of the quadratic part and delta that of the whole symmetric 3x3
            // matrix; delta is zero for a degenerate conic. For x² + 4y² - 4 = 0, w = 4, delta =
            // -16 and a + c = 5, and the negative product means a real ellipse. With +4 the
            // product is positive, no real point exists and the kind is kNone.
            const double w = static_cast<double>(a) * c - static_cast<double>(b) * b / 4;
            const double h = b / 2.0, g = d / 2.0, k = e / 2.0;
            const double delta = a * (static_cast<double>(c) * f - k * k) - h * (h * f - k * g) + g * (h * k - c * g);
            if (w > 0 && delta * (static_cast<double>(a) + c) < 0) kind_ = kEllipse;
            else if (w == 0 && delta != 0) kind_ = ParabolaKind(a, c, d, e);
            else if (w < 0 && delta != 0) kind_ = HyperbolaKind(a, c, f);
            else kind_ = kNone;
        }
    }
}

ConicArc::~ConicArc() = default;

bool ConicArc::Parametrise(float tolerance) {
    // Set before any check, so a failed attempt also counts as done: Convert then finds ok_ false
    // and gives up without trying again.
    parametrised_ = true;
    ok_ = false;
    tolerance_ = tolerance;
    if (kind_ == kNone) return false;
    const double coord = floatgeom::ImportCoordTolerance;
    // Working copies leave the members as given, so a later call with other ends starts again from
    // the original equation.
    double A = A_, B = B_, C = C_, D = D_, E = E_, F = F_;
    cos_ = 1, sin_ = 0, x0_ = 0, y0_ = 0;
    if (!(std::fabs(B) < coord)) {
        double c, s;
        if (std::fabs(A - C) < coord) {
            c = s = std::sqrt(0.5);
        } else {
            // The angle satisfies tan 2t = B / (A - C), and the half-angle formulas give its
            // cosine and sine without trigonometric calls. For A = 4, B = 4, C = 1, q is 4/3 and k
            // is 0.6, so c² = 0.8 and s² = 0.2; A becomes 5 and C becomes 0.
            const double q = B / (A - C);
            const double k = 1 / std::sqrt(1 + q * q);
            c = std::sqrt((1 + k) / 2);
            s = std::sqrt((1 - k) / 2) * Sign(q);
        }
        // All four new values need the old coefficients, so they are computed before any is
        // overwritten.
        const double a2 = A * c * c + B * c * s + C * s * s;
        const double c2 = A * s * s - B * c * s + C * c * c;
        const double d2 = D * c + E * s;
        const double e2 = E * c - D * s;
        A = a2, C = c2, D = d2, E = e2, B = 0;
        cos_ = c, sin_ = s;
    }
    int kind = kind_;
    // The rotation may move the square term of a parabola to the other axis.
    if (kind == kParabolaY || kind == kParabolaX) kind = std::fabs(A) >= std::fabs(C) ? kParabolaY : kParabolaX;
    if (kind == kParabolaY) {
        if (A == 0 || E == 0) return false;
        if (!(std::fabs(D) < coord && std::fabs(F) < coord)) {
            // The vertex, by completing the square: x² - 2x - y + 3 = 0 gives x0 = 1 and y0 = 2.
            x0_ = -D / (2 * A);
            y0_ = -(4 * A * F - D * D) / (4 * A * E);
            F = 0, D = 0;
        }
    } else if (kind == kParabolaX) {
        if (C == 0 || D == 0) return false;
        if (!(std::fabs(E) < coord && std::fabs(F) < coord)) {
            y0_ = -E / (2 * C);
            x0_ = -(4 * C * F - E * E) / (4 * C * D);
            F = 0, E = 0;
        }
    } else {
        if (A == 0 || C == 0) return false;
        if (!(std::fabs(D) < coord && std::fabs(E) < coord)) {
            x0_ = -D / (2 * A);
            y0_ = -E / (2 * C);
            // Must run before D and E are cleared. For x² + 4y² - 2x - 3 = 0 the centre is (1, 0)
            // and F becomes -4, which later gives semi-axes 2 and 1.
            F = F - D * D / (4 * A) - E * E / (4 * C);
            D = 0, E = 0;
        }
        if (kind != kEllipse) {
            // Which axis the hyperbola opens along, in its own position.
            kind = HyperbolaKind(A, C, F);
            if (kind == kNone) return false;
        }
    }
    kind_ = kind;
    // The ends in the canonical position.
    auto canonical = [&](const Point3d& p, double& u, double& v) {
        // The inverse of the mapping in At: rotate back first, then subtract the offset, since x0_
        // and y0_ are measured along the rotated axes.
        const double X = cos_ * p.x + sin_ * p.y, Y = -sin_ * p.x + cos_ * p.y;
        u = X - x0_, v = Y - y0_;
    };
    double xs, ys, xe, ye;
    canonical(Location(), xs, ys);
    canonical(DirectionSlot(), xe, ye);
    sx_ = sy_ = sz_ = 1;
    third_ = 0;
    switch (kind) {
        case kEllipse: {
            const double ra = -F / A, rb = -F / C;
            if (ra < 0 || rb < 0) {
                floatgeom::ReportMathError(8);
                return false;
            }
            const double a = std::sqrt(ra), b = std::sqrt(rb);
            // Also turns away a conic shrunk to a point (F = 0) and NaN, before the divisions
            // below.
            if (!(a > 0) || !(b > 0)) return false;
            a_ = static_cast<float>(a), b_ = static_cast<float>(b);
            // Dividing by the semi-axes gives the ellipse parameter, not the geometric angle.
            // Negative results are then raised by a full turn.
            double t0 = floatgeom::GuardedAtan2(ys / b, xs / a), t1 = floatgeom::GuardedAtan2(ye / b, xe / a);
            if (ys < 0) t0 += kTwoPi;
            if (ye < 0) t1 += kTwoPi;
            // The coordinate tolerance expressed as an angle on the larger semi-axis.
            const double tol = coord / (a > b ? a : b);
            // Coinciding ends mean the whole ellipse, whether they meet across the zero angle or
            // at any other. Otherwise the end is kept above the start: from 270 to 90 degrees
            // becomes 270 to 450.
            if (std::fabs(std::fabs(t0 - t1) - kTwoPi) < tol) {
                t0 = 0, t1 = kTwoPi;
            } else if (std::fabs(t0 - t1) < tol) {
                t1 += kTwoPi;
            } else if (t0 > t1) {
                t1 += kTwoPi;
            }
            u0_ = static_cast<float>(t0), u1_ = static_cast<float>(t1);
            break;
        }
        case kParabolaY: {
            a_ = 1, b_ = static_cast<float>(-A / E);
            double p0 = xs, p1 = xe;
            // The parameter must grow from start to end, so a leftward arc is mirrored: from x = 3
            // to x = -1 the range is -3 to 1, and At multiplies by the sign to get x back.
            if (!(p1 > p0)) sx_ = sy_ = -1, p0 = -p0, p1 = -p1;
            u0_ = static_cast<float>(p0), u1_ = static_cast<float>(p1);
            break;
        }
        case kParabolaX: {
            a_ = static_cast<float>(-C / D), b_ = 1;
            double p0 = ys, p1 = ye;
            if (!(p1 > p0)) sx_ = sy_ = -1, p0 = -p0, p1 = -p1;
            u0_ = static_cast<float>(p0), u1_ = static_cast<float>(p1);
            break;
        }
        case kHyperbolaX:
        case kHyperbolaY: {
            const bool alongX = kind == kHyperbolaX;
            // The two kinds differ only in sign, chosen so that both squares come out positive for
            // a real hyperbola.
            const double ra = alongX ? -F / A : F / A, rb = alongX ? F / C : -F / C;
            if (ra < 0 || rb < 0) {
                floatgeom::ReportMathError(8);
                return false;
            }
            const double a = std::sqrt(ra), b = std::sqrt(rb);
            if (!(a > 0) || !(b > 0)) return false;
            a_ = static_cast<float>(a), b_ = static_cast<float>(b);
            double p0 = alongX ? std::atan(ys / b) : std::atan(xs / a);
            double p1 = alongX ? std::atan(ye / b) : std::atan(xe / a);
            // The branch the arc lies on.
            third_ = static_cast<float>(Sign(alongX ? xs : ys));
            if (p0 > p1) sx_ = sy_ = -1, p0 = -p0, p1 = -p1;
            u0_ = static_cast<float>(p0), u1_ = static_cast<float>(p1);
            break;
        }
        default: return false;
    }
    ok_ = std::isfinite(u0_) && std::isfinite(u1_);
    return ok_;
}

Point3d ConicArc::At(double u) const {
    double X = 0, Y = 0;
    const double s = sx_;
    switch (kind_) {
        case kEllipse: X = a_ * std::cos(u), Y = b_ * std::sin(u); break;
        case kParabolaY: X = s * u, Y = b_ * u * u; break;
        case kParabolaX: X = a_ * u * u, Y = s * u; break;
        case kHyperbolaX: X = third_ * a_ / std::cos(s * u), Y = b_ * std::tan(s * u); break;
        case kHyperbolaY: X = a_ * std::tan(s * u), Y = third_ * b_ / std::cos(s * u); break;
        default: break;
    }
    X += x0_, Y += y0_;
    // The conic is flat, so every computed point takes its z from the start point.
    return Point3d(static_cast<float>(cos_ * X - sin_ * Y), static_cast<float>(sin_ * X + cos_ * Y), Location().z);
}

bool ConicArc::Convert(floatgeom::GeomList& list, int link, float tolerance) {
    detail::ChainWriter out(list, *this, link);
    out.Start(Location());
    if (kind_ == kNone) return out.Lone();
    // The tolerance given here does not affect the range; it is only stored, and replaced two
    // lines on.
    if (!parametrised_) Parametrise(0.01f);
    if (!ok_) return false;
    tolerance_ = tolerance;
    bool ok = true;
    if (kind_ == kEllipse) {
        const double coord = floatgeom::ImportCoordTolerance;
        double theta = u0_;
        const double end = u1_;
        auto radius = [&](double t) { return std::hypot(a_ * std::cos(t), b_ * std::sin(t)); };
        for (;;) {
            double r = radius(theta);
            double step = detail::ArcStep(r, tolerance);
            // A chord deviates most where the ellipse lies farthest out.
            const double rm = radius(theta + step / 2);
            if (rm > r + coord) step = detail::ArcStep(rm, tolerance);
            theta += step;
            // The end is left out here because Finish receives the given end point itself, free of
            // rounding from the parameters.
            if (!(theta < end)) break;
            if (!out.Add(At(theta))) return false;
        }
    } else {
        ok = detail::Bisect([&](double u) { return At(u); }, u0_, Location(), u1_, DirectionSlot(), tolerance,
                            [&](const Point3d& p) { return out.Add(p); });
    }
    return ok && out.Finish(DirectionSlot());
}

}  // namespace cadreader::curves
