// A cheap lower bound on the pitch of an array: how close a copy of a
// polygon, moved along y (x), can come to the polygon before the two
// overlap. The array trials use it to pass over a trial whose best
// possible count cannot beat the count already found, without running the
// slides and unions that would only confirm it.
//
// Why it holds: between two neighbouring vertex abscissas a < b no vertex
// lies, so each edge crossing the slab spans it and each inside interval of
// the cross-section changes its length linearly. If the edges keep their
// order over a strip of the slab at least 0.01 wide, an interval is at least
// as long as the shorter of its two ends everywhere on the strip; if it is
// at least `len` long there and the copy sits at a pitch
// p < len - kPitchSlack, the copy and the polygon share
// a region at least 0.01 wide and kPitchSlack high, which the relation test
// reports as an overlap (its tolerances are near 1e-4). Every pitch the
// trials measure is a position the relation test calls touching, so it is at
// least len - kPitchSlack. A union of copies contains the polygon, so its
// pitch has the same bound.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "nesting/tessala/engine/Records.h"

namespace tsl::place {

inline constexpr double kPitchSlack = 0.01;

// The longest inside interval along y (alongY) or x that holds over a whole
// slab between vertex abscissas; 0 when no slab qualifies.
inline double LeastPitchBound(const NestPolygon* p, bool alongY) {
    if (!p || !p->head || p->count < 3) return 0;
    const int32_t n = p->count;
    // Scratch kept between calls: the trials ask this for every turn.
    thread_local std::vector<double> u, w, cuts, at0, at1;
    thread_local std::vector<int32_t> edges;
    thread_local std::vector<std::pair<double, std::size_t>> order;
    u.resize(n);
    w.resize(n);
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < n; ++i, v = v->next) {
        u[i] = alongY ? v->x : v->y;
        w[i] = alongY ? v->y : v->x;
    }
    cuts.assign(u.begin(), u.end());
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    constexpr double kInset = 0.01;
    // Large outlines: every k-th slab is enough for a bound and keeps the
    // cost well below one slide.
    const std::size_t slabs = cuts.size() > 1 ? cuts.size() - 1 : 0;
    const std::size_t stride = std::max<std::size_t>(1, slabs / 48);
    double best = 0;
    // The edges' cross values at x (in `out`, in the order of `edges`).
    auto valuesAt = [&](double x, std::vector<double>& out) {
        out.clear();
        for (int32_t i : edges) {
            const int32_t j = i + 1 == n ? 0 : i + 1;
            out.push_back(w[i] + (w[j] - w[i]) * ((x - u[i]) / (u[j] - u[i])));
        }
    };
    // The inside intervals over [x0, x1]: their least lengths, when the
    // edges keep one order from x0 to x1 (then none cross in between).
    auto boundOver = [&](double x0, double x1) {
        valuesAt(x0, at0);
        valuesAt(x1, at1);
        order.clear();
        for (std::size_t k = 0; k < at0.size(); ++k) order.emplace_back(at0[k], k);
        std::sort(order.begin(), order.end());
        for (std::size_t k = 1; k < order.size(); ++k)
            if (!(order[k].first > order[k - 1].first && at1[order[k].second] > at1[order[k - 1].second])) return;
        for (std::size_t k = 0; k + 1 < order.size(); k += 2) {
            const std::size_t lo = order[k].second, hi = order[k + 1].second;
            best = std::max(best, std::min(at0[hi] - at0[lo], at1[hi] - at1[lo]));
        }
    };
    for (std::size_t s = 0; s < slabs; s += stride) {
        const double a = cuts[s], b = cuts[s + 1];
        if (b - a < 5 * kInset) continue;
        edges.clear();
        for (int32_t i = 0; i < n; ++i) {
            const int32_t j = i + 1 == n ? 0 : i + 1;
            if (std::min(u[i], u[j]) > a || std::max(u[i], u[j]) < b) continue;
            edges.push_back(i);
        }
        if (edges.size() < 2 || edges.size() % 2 != 0) continue;
        // Lengths change linearly across the slab, so the longest lie at its
        // ends: a narrow strip at each end (the whole slab's least length is
        // never more than the larger of theirs).
        boundOver(a + kInset, a + 2 * kInset);
        boundOver(b - 2 * kInset, b - kInset);
    }
    return best;
}

// The same bound for the pitch across a line of copies: the line holds the
// polygon and its copy moved by `step` along the other axis (the first two
// copies of every line sit exactly there), so its cross-section along y
// (alongY) or x holds each inside interval of either copy, and two that meet
// (touch or overlap) hold the span from the lower one's start to the upper
// one's end. Over a strip where the edges of each copy keep their order and
// two intervals stay met and in the same order at both ends, that span
// changes linearly, so its shorter end bounds it on the whole strip. Seams
// left open by the union (two copies just touching, at most kSeamGap apart)
// cut the shared region into pieces: each met pair gives up 2 kPitchSlack
// plus twice the gap, so one piece of the overlap left at a pitch below the bound
// less kPitchSlack stays kPitchSlack long. Never below LeastPitchBound(p).
inline constexpr double kSeamGap = 1e-4;

inline double TwoCopyPitchBound(const NestPolygon* p, bool alongY, double step) {
    double best = LeastPitchBound(p, alongY);
    if (!p || !p->head || p->count < 3 || !(std::fabs(step) > 0)) return best;
    const int32_t n = p->count;
    thread_local std::vector<double> u, w, cuts, at0, at1;
    thread_local std::vector<int32_t> edges;
    thread_local std::vector<std::pair<double, std::size_t>> order;
    struct Span {
        double lo0, hi0, lo1, hi1;
    };
    thread_local std::vector<Span> spans;
    // Copy 0 at the polygon, copy 1 moved by `step` along the cross axis
    // (the abscissa u here, as the slabs run across the line).
    u.resize(2 * n);
    w.resize(2 * n);
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < n; ++i, v = v->next) {
        u[i] = alongY ? v->x : v->y;
        w[i] = alongY ? v->y : v->x;
        u[n + i] = u[i] + step;
        w[n + i] = w[i];
    }
    cuts.assign(u.begin(), u.end());
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    constexpr double kInset = 0.01;
    const std::size_t slabs = cuts.size() > 1 ? cuts.size() - 1 : 0;
    const std::size_t stride = std::max<std::size_t>(1, slabs / 96);
    // The inside intervals of copy c over [x0, x1] into `spans`; false when
    // its edges do not keep one order there.
    auto intervals = [&](int c, double a, double b, double x0, double x1) {
        edges.clear();
        const int32_t off = c * n;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t j = i + 1 == n ? 0 : i + 1;
            if (std::min(u[off + i], u[off + j]) > a || std::max(u[off + i], u[off + j]) < b) continue;
            edges.push_back(i);
        }
        if (edges.empty()) return true;
        if (edges.size() % 2 != 0) return false;
        auto valuesAt = [&](double x, std::vector<double>& out) {
            out.clear();
            for (int32_t i : edges) {
                const int32_t j = i + 1 == n ? 0 : i + 1;
                out.push_back(w[off + i] + (w[off + j] - w[off + i]) * ((x - u[off + i]) / (u[off + j] - u[off + i])));
            }
        };
        valuesAt(x0, at0);
        valuesAt(x1, at1);
        order.clear();
        for (std::size_t k = 0; k < at0.size(); ++k) order.emplace_back(at0[k], k);
        std::sort(order.begin(), order.end());
        for (std::size_t k = 1; k < order.size(); ++k)
            if (!(order[k].first > order[k - 1].first && at1[order[k].second] > at1[order[k - 1].second])) return false;
        for (std::size_t k = 0; k + 1 < order.size(); k += 2) {
            const std::size_t lo = order[k].second, hi = order[k + 1].second;
            spans.push_back({at0[lo], at0[hi], at1[lo], at1[hi]});
        }
        return true;
    };
    auto boundOver = [&](double a, double b, double x0, double x1) {
        spans.clear();
        if (!intervals(0, a, b, x0, x1) || !intervals(1, a, b, x0, x1)) return;
        std::sort(spans.begin(), spans.end(), [](const Span& s, const Span& t) { return s.lo0 < t.lo0; });
        for (std::size_t k = 0; k < spans.size();) {
            // A run of met intervals, ordered alike at both ends.
            const Span& first = spans[k];
            std::size_t e = k;
            double gaps = 0;
            while (e + 1 < spans.size()) {
                const Span& x = spans[e];
                const Span& y = spans[e + 1];
                const bool sameOrder = y.lo0 >= x.lo0 && y.lo1 >= x.lo1 && y.hi0 >= x.hi0 && y.hi1 >= x.hi1;
                const bool met = y.lo0 <= x.hi0 + kSeamGap && y.lo1 <= x.hi1 + kSeamGap;
                if (!sameOrder || !met) break;
                gaps += 2 * kPitchSlack + 2 * kSeamGap;
                ++e;
            }
            const Span& last = spans[e];
            best = std::max(best, std::min(last.hi0 - first.lo0, last.hi1 - first.lo1) - gaps);
            k = e + 1;
        }
    };
    for (std::size_t s = 0; s < slabs; s += stride) {
        const double a = cuts[s], b = cuts[s + 1];
        if (b - a < 5 * kInset) continue;
        boundOver(a, b, a + kInset, a + 2 * kInset);
        boundOver(a, b, b - 2 * kInset, b - kInset);
    }
    return best;
}

}  // namespace tsl::place
