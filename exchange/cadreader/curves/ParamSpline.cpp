/*
 * Collects the cubic pieces of a parametric spline one record at a time, then writes the curve
 * into a geometry list as chords. Records must arrive in parameter order, and all of them before
 * conversion, because a piece runs from its own breakpoint to the next one. Each piece is bisected
 * to the chord tolerance, and a chain writer joins the results.
 */
#include "exchange/cadreader/curves/ParamSpline.h"

#include "exchange/cadreader/curves/detail/CurveChain.h"

namespace cadreader::curves {

using floatgeom::Point3d;

ParamSpline::ParamSpline(int n, float lastBreakpoint, int ctype, int h, int ndim)
    : n_(n < 0 ? 0 : n), ctype_(ctype), h_(h), ndim_(ndim) {
    // One breakpoint more than there are pieces: the extra slot holds the final piece's end, which
    // no record supplies.
    t_.assign(static_cast<std::size_t>(n_) + 1, 0.0f);
    t_[static_cast<std::size_t>(n_)] = lastBreakpoint;
    c_.assign(static_cast<std::size_t>(n_), Coefficients{});
}

bool ParamSpline::AddSegment(float t, const Coefficients& c) {
    const int i = ++last_;
    auto refuse = [&] {
        refused_ = true;
        return false;
    };
    if (i >= n_) return false;  // beyond the announced records: nothing to keep
    if (i > 0 && t < t_[static_cast<std::size_t>(i - 1)]) return refuse();
    // c: AX BX CX DX AY BY CY DY AZ BZ CZ DZ
    if (ndim_ == 0 && c[1] != 0 && c[2] != 0 && c[3] != 0 && c[5] != 0 && c[6] != 0 && c[7] != 0) return refuse();
    if (ndim_ == 1 && c[1] != 0 && c[2] != 0 && c[3] != 0 && c[5] != 0 && c[6] != 0 && c[7] != 0 && c[9] != 0 &&
        c[10] != 0 && c[11] != 0)
        return refuse();
    t_[static_cast<std::size_t>(i)] = t;
    c_[static_cast<std::size_t>(i)] = c;
    return true;
}

Point3d ParamSpline::Evaluate(int record, double s) const {
    const Coefficients& c = c_[static_cast<std::size_t>(record)];
    auto cubic = [&](int k) { return c[k] + s * (c[k + 1] + s * (c[k + 2] + s * c[k + 3])); };
    return Point3d(static_cast<float>(cubic(0)), static_cast<float>(cubic(4)), static_cast<float>(cubic(8)));
}

bool ParamSpline::Convert(floatgeom::GeomList& list, int link, float tolerance) {
    // A refused record leaves a piece without coefficients: nothing is drawn.
    if (n_ < 1 || refused_ || last_ + 1 < n_) return false;
    detail::ChainWriter out(list, *this, link);
    const Point3d start = Evaluate(0, 0);
    out.Start(start);
    Point3d previous = start;
    Point3d end = start;
    for (int i = 1; i <= n_; ++i) {
        const double t0 = t_[static_cast<std::size_t>(i - 1)], t1 = t_[static_cast<std::size_t>(i)];
        // Coefficients are local to their piece, so s restarts at 0: with breakpoints 0, 1, 3 the
        // second piece is evaluated for s from 0 to 2.
        const Point3d p = Evaluate(i - 1, t1 - t0);
        auto at = [&](double u) { return Evaluate(i - 1, u - t0); };
        if (!detail::Bisect(at, t0, previous, t1, p, tolerance, [&](const Point3d& q) { return out.Add(q); }))
            return false;
        // Bisect leaves out a piece's end, so joints are added here; the last end goes to Finish,
        // which marks the closing segment.
        if (i < n_ && !out.Add(p)) return false;
        previous = p;
        end = p;
    }
    return out.Finish(end);
}

}  // namespace cadreader::curves
