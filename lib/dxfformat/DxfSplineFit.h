// The curve of a DXF SPLINE given by fit points only: the cubic B-spline
// through the points, as CAD programs build it. Chord-length parameters,
// the "natural" knots of a curve constrained by its end derivatives, and
// the two end derivatives themselves: the directions of groups 12 and 13
// when the entity gives them (else estimated from five points about each
// end), each as long as the polygon of the fit points. The control points
// are the solution of the interpolation system (banded; solved with
// partial pivoting inside the band), so the curve passes through every fit
// point. Header only: every DXF reader of the suite uses it.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace dxfformat {

using FitPoint = std::array<double, 3>;

struct FitSpline {
    std::vector<FitPoint> control;  // n + 3 for n + 1 fit points
    std::vector<double> knots;      // clamped, in [0, 1]
    int order = 4;
};

namespace detail {

inline FitPoint Sub(const FitPoint& a, const FitPoint& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline FitPoint Scaled(const FitPoint& a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }
inline double Length(const FitPoint& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
inline double CrossLength(const FitPoint& a, const FitPoint& b) {
    return Length({a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]});
}

// The non-zero basis functions of degree p at u (span s: knots[s] <= u < knots[s+1]).
inline void Basis(const std::vector<double>& U, int p, int s, double u, double* N) {
    std::vector<double> left(static_cast<std::size_t>(p + 1)), right(left);
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[static_cast<std::size_t>(j)] = u - U[static_cast<std::size_t>(s + 1 - j)];
        right[static_cast<std::size_t>(j)] = U[static_cast<std::size_t>(s + j)] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double den = right[static_cast<std::size_t>(r + 1)] + left[static_cast<std::size_t>(j - r)];
            const double t = den != 0.0 ? N[r] / den : 0.0;
            N[r] = saved + right[static_cast<std::size_t>(r + 1)] * t;
            saved = left[static_cast<std::size_t>(j - r)] * t;
        }
        N[j] = saved;
    }
}

// Tangent directions at both ends from five points (Akima's estimate).
inline std::array<FitPoint, 2> EstimatedEndTangents(const std::vector<FitPoint>& P) {
    const int n = static_cast<int>(P.size());
    if (n < 3) return {Sub(P[1], P[0]), Sub(P[1], P[0])};
    // q[k] = P[k] - P[k-1] for 1 <= k <= n-1, extended two on each side.
    std::vector<FitPoint> q(static_cast<std::size_t>(n + 3));
    auto Q = [&](int k) -> FitPoint& { return q[static_cast<std::size_t>(k + 1)]; };
    for (int k = 1; k < n; ++k) Q(k) = Sub(P[static_cast<std::size_t>(k)], P[static_cast<std::size_t>(k - 1)]);
    Q(0) = Sub(Scaled(Q(1), 2), Q(2));
    Q(n) = Sub(Scaled(Q(n - 1), 2), Q(n - 2));
    Q(n + 1) = Sub(Scaled(Q(n), 2), Q(n - 1));
    Q(-1) = Sub(Scaled(Q(0), 2), Q(1));
    auto at = [&](int k) {
        const double v1 = CrossLength(Q(k - 1), Q(k)), v2 = CrossLength(Q(k + 1), Q(k + 2));
        const double a = v1 + v2 > 0.0 ? v1 / (v1 + v2) : 0.5;
        const FitPoint x = Scaled(Q(k), 1 - a), y = Scaled(Q(k + 1), a);
        return FitPoint{x[0] + y[0], x[1] + y[1], x[2] + y[2]};
    };
    return {at(0), at(n - 1)};
}

}  // namespace detail

// The B-spline through `fit` (at least two points, no two neighbours at
// the same place); `start` and `end` are the tangent directions given by
// the entity, or null. An empty result when the points do not define a
// curve.
inline FitSpline SplineThroughFitPoints(std::vector<FitPoint> fit, const FitPoint* start, const FitPoint* end) {
    FitSpline out;
    const int n = static_cast<int>(fit.size()) - 1;
    if (n < 1) return out;
    constexpr int p = 3;
    std::vector<double> t(static_cast<std::size_t>(n + 1), 0.0);
    double total = 0.0;
    for (int k = 1; k <= n; ++k) {
        const double d = detail::Length(detail::Sub(fit[static_cast<std::size_t>(k)], fit[static_cast<std::size_t>(k - 1)]));
        if (!(d > 0.0) || !std::isfinite(d)) return out;
        total += d;
        t[static_cast<std::size_t>(k)] = total;
    }
    for (double& v : t) v /= total;
    t.back() = 1.0;
    // Tangents: the given directions, else the estimate; as long as the
    // polygon.
    std::array<FitPoint, 2> tangent = detail::EstimatedEndTangents(fit);
    if (start && detail::Length(*start) > 0.0) tangent[0] = *start;
    if (end && detail::Length(*end) > 0.0) tangent[1] = *end;
    for (FitPoint& v : tangent) {
        const double l = detail::Length(v);
        if (!(l > 0.0)) return out;
        v = detail::Scaled(v, total / l);
    }
    const int count = n + 3;  // control points
    out.knots.assign(p + 1, 0.0);
    for (int k = 1; k < n; ++k) out.knots.push_back(t[static_cast<std::size_t>(k)]);
    out.knots.insert(out.knots.end(), p + 1, 1.0);
    const std::vector<double>& U = out.knots;
    // The rows: the curve at each parameter, with the two derivative rows
    // second and last but one.
    constexpr int W = 8;  // half band width, fill-in of the pivoting included
    const int N = count;
    std::vector<double> A(static_cast<std::size_t>(N * (2 * W + 1)), 0.0);
    auto a = [&](int i, int j) -> double& { return A[static_cast<std::size_t>(i * (2 * W + 1) + (j - i + W))]; };
    std::vector<FitPoint> b(static_cast<std::size_t>(N));
    auto basisRow = [&](int row, double u) {
        int s = p;
        while (s < count - 1 && u >= U[static_cast<std::size_t>(s + 1)]) ++s;
        double Nb[p + 1];
        detail::Basis(U, p, s, u, Nb);
        for (int j = 0; j <= p; ++j) a(row, s - p + j) = Nb[j];
    };
    int row = 0;
    for (int k = 0; k <= n; ++k) {
        basisRow(row, t[static_cast<std::size_t>(k)]);
        b[static_cast<std::size_t>(row)] = fit[static_cast<std::size_t>(k)];
        ++row;
        if (k == 0) {
            a(row, 0) = -1.0, a(row, 1) = 1.0;
            b[static_cast<std::size_t>(row)] = detail::Scaled(tangent[0], U[p + 1] / p);
            ++row;
        }
        if (k == n - 1) {
            a(row, N - 2) = -1.0, a(row, N - 1) = 1.0;
            b[static_cast<std::size_t>(row)] = detail::Scaled(tangent[1], (1.0 - U[U.size() - p - 2]) / p);
            ++row;
        }
    }
    // Gaussian elimination with partial pivoting inside the band.
    for (int j = 0; j < N; ++j) {
        int best = j;
        for (int i = j + 1; i < std::min(N, j + W / 2 + 1); ++i)
            if (std::fabs(a(i, j)) > std::fabs(a(best, j))) best = i;
        if (!(std::fabs(a(best, j)) > 1e-300)) return FitSpline{};
        if (best != j) {
            for (int c = std::max(0, j - W); c < std::min(N, j + W + 1); ++c) {
                if (std::abs(c - best) > W || std::abs(c - j) > W) continue;
                std::swap(a(j, c), a(best, c));
            }
            std::swap(b[static_cast<std::size_t>(j)], b[static_cast<std::size_t>(best)]);
        }
        for (int i = j + 1; i < std::min(N, j + W / 2 + 1); ++i) {
            const double f = a(i, j) / a(j, j);
            if (f == 0.0) continue;
            for (int c = j; c < std::min(N, j + W + 1); ++c)
                if (std::abs(c - i) <= W) a(i, c) -= f * a(j, c);
            for (int d = 0; d < 3; ++d) b[static_cast<std::size_t>(i)][static_cast<std::size_t>(d)] -= f * b[static_cast<std::size_t>(j)][static_cast<std::size_t>(d)];
        }
    }
    out.control.assign(static_cast<std::size_t>(N), FitPoint{0, 0, 0});
    for (int i = N - 1; i >= 0; --i) {
        FitPoint v = b[static_cast<std::size_t>(i)];
        for (int c = i + 1; c < std::min(N, i + W + 1); ++c)
            for (int d = 0; d < 3; ++d) v[static_cast<std::size_t>(d)] -= a(i, c) * out.control[static_cast<std::size_t>(c)][static_cast<std::size_t>(d)];
        for (int d = 0; d < 3; ++d) v[static_cast<std::size_t>(d)] /= a(i, i);
        if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) return FitSpline{};
        out.control[static_cast<std::size_t>(i)] = v;
    }
    return out;
}

}  // namespace dxfformat
