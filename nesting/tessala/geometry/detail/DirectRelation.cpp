// Contacts of two polygons without the sweep (see DirectRelation.h).
#include "nesting/tessala/geometry/detail/DirectRelation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/Utilities.h"

namespace tsl::geo_detail {
namespace {

// Wider than both gates of the judges (boxes within 0.0001, points within
// 0.00021 per axis), so no pair they would look at is left out.
constexpr double kPad = 0.00025;

// A ring's corners from head (edge i runs from corner i to its successor).
struct Edges {
    std::vector<PolyVertex*> v;
    std::vector<double> px, py;  // corners, corner 0 again at the end
    double bx0 = 0, bx1 = 0, by0 = 0, by1 = 0;  // box of the corners
    double area2 = 0;
    // Every coordinate below 1e12 in size (and so finite).
    bool modest = true;

    double Y0(std::size_t i) const { return std::min(py[i], py[i + 1]); }
    double Y1(std::size_t i) const { return std::max(py[i], py[i + 1]); }
    double X0(std::size_t i) const { return std::min(px[i], px[i + 1]); }
    double X1(std::size_t i) const { return std::max(px[i], px[i + 1]); }

    void Load(NestPolygon* p) {
        const auto n = static_cast<std::size_t>(p->count);
        v.resize(n);
        px.resize(n + 1);
        py.resize(n + 1);
        PolyVertex* c = p->head;
        double* X = px.data();
        double* Y = py.data();
        for (std::size_t i = 0; i < n; ++i, c = c->next) {
            v[i] = c;
            X[i] = c->x;
            Y[i] = c->y;
        }
        X[n] = X[0];
        Y[n] = Y[0];
        double lx = X[0], hx = X[0], ly = Y[0], hy = Y[0];
        double sum = 0, nonFinite = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double xa = X[i], ya = Y[i];
            // The summation of PolygonSignedArea2, term for term.
            sum += (ya + Y[i + 1]) * (xa - X[i + 1]);
            lx = std::min(lx, xa);
            hx = std::max(hx, xa);
            ly = std::min(ly, ya);
            hy = std::max(hy, ya);
            nonFinite += xa * 0.0 + ya * 0.0;  // NaN once any is not finite
        }
        bx0 = lx;
        bx1 = hx;
        by0 = ly;
        by1 = hy;
        area2 = sum;
        modest = nonFinite == 0 && std::fabs(lx) < 1e12 && std::fabs(hx) < 1e12 && std::fabs(ly) < 1e12 &&
                 std::fabs(hy) < 1e12;
    }

    // Some corner lies more than two units outside the box of o's corners:
    // then o does not hold all of them (see ContainsAllVertices).
    bool AnyCornerFarOutside(const Edges& o) const {
        if (o.v.size() > 1500 || !o.modest) return false;
        const double xl = o.bx0 - 2, xh = o.bx1 + 2, yl = o.by0 - 2, yh = o.by1 + 2;
        const std::size_t n = v.size();
        for (std::size_t i = 0; i < n; ++i) {
            const double x = px[i], y = py[i];
            if (std::fabs(x) < 1e12 && std::fabs(y) < 1e12 && (x < xl || x > xh || y < yl || y > yh)) return true;
        }
        return false;
    }
};

// Edges of one ring by the buckets of y they reach (padded), within a band.
struct Grid {
    double lo = 0, scale = 0;
    int32_t count = 1;
    std::vector<int32_t> kept, first, start, items, fill;

    int32_t Index(double y) const {
        const double f = (y - lo) * scale;
        if (!(f > 0)) return 0;
        if (f >= count) return count - 1;
        return static_cast<int32_t>(f);
    }

    // Edges reaching into the band and, across it, into [xLo, xHi].
    void Build(const Edges& e, double bandLo, double bandHi, double xLo, double xHi) {
        kept.clear();
        const auto n = static_cast<int32_t>(e.v.size());
        for (int32_t i = 0; i < n; ++i)
            if (e.Y1(i) + kPad >= bandLo && e.Y0(i) - kPad <= bandHi && e.X1(i) + kPad >= xLo &&
                e.X0(i) - kPad <= xHi)
                kept.push_back(i);
        count = std::clamp(static_cast<int32_t>(kept.size()), 1, 4096);
        lo = bandLo;
        scale = bandHi > bandLo ? count / (bandHi - bandLo) : 0;
        first.resize(2 * kept.size());
        start.assign(static_cast<std::size_t>(count) + 1, 0);
        for (std::size_t k = 0; k < kept.size(); ++k) {
            const int32_t i = kept[k];
            const int32_t b0 = Index(e.Y0(i) - kPad), b1 = Index(e.Y1(i) + kPad);
            first[2 * k] = b0;
            first[2 * k + 1] = b1;
            for (int32_t b = b0; b <= b1; ++b) ++start[b + 1];
        }
        for (int32_t b = 0; b < count; ++b) start[b + 1] += start[b];
        items.resize(static_cast<std::size_t>(start[count]));
        fill.assign(start.begin(), start.end() - 1);
        for (std::size_t k = 0; k < kept.size(); ++k)
            for (int32_t b = first[2 * k]; b <= first[2 * k + 1]; ++b) items[fill[b]++] = static_cast<int32_t>(k);
    }
};

struct Scratch {
    Edges a, b;
    Grid grid;
};

// The judges keep what they decided per vertex pair for one test only.
struct CheckedPairs {
    CheckedPairs() { Clear(); }
    ~CheckedPairs() { Clear(); }
    static void Clear() {
        RelationSweepState& st = RelationState();
        FreeEdgeList(st.checkedPairs);
        st.checkedPairs = nullptr;
    }
};

}  // namespace

DirectContacts FindContactsDirect(NestPolygon* a, NestPolygon* b) {
    DirectContacts out;
    if (!a || !b || !a->head || !b->head || a->count <= 0 || b->count <= 0) return out;
    thread_local Scratch s;
    s.a.Load(a);
    s.b.Load(b);
    out.signedArea2[0] = s.a.area2;
    out.signedArea2[1] = s.b.area2;
    const Edges& ea = s.a;
    const Edges& eb = s.b;
    // What the containment rules need, once no contact overlaps.
    auto far = [&] {
        out.bOutsideA = eb.AnyCornerFarOutside(ea);
        out.aOutsideB = ea.AnyCornerFarOutside(eb);
        return out;
    };
    if (ea.bx0 - eb.bx1 > kPad || eb.bx0 - ea.bx1 > kPad || ea.by0 - eb.by1 > kPad || eb.by0 - ea.by1 > kPad)
        return far();
    const double bandLo = std::max(ea.by0, eb.by0) - kPad, bandHi = std::min(ea.by1, eb.by1) + kPad;
    const double xLo = std::max(ea.bx0, eb.bx0) - kPad, xHi = std::min(ea.bx1, eb.bx1) + kPad;
    RelationSweepState& st = RelationState();
    st.outcome = 0;
    st.collect = 0;
    const CheckedPairs checked;
    Grid& g = s.grid;
    g.Build(ea, bandLo, bandHi, xLo, xHi);
    const auto nb = static_cast<int32_t>(eb.v.size());
    for (int32_t j = 0; j < nb; ++j) {
        const double jy0 = eb.Y0(j), jy1 = eb.Y1(j);
        if (jy1 + kPad < bandLo || jy0 - kPad > bandHi) continue;
        const double jx0 = eb.X0(j) - kPad, jx1 = eb.X1(j) + kPad;
        if (jx1 < xLo || jx0 > xHi) continue;
        const int32_t b0 = g.Index(jy0 - kPad), b1 = g.Index(jy1 + kPad);
        PolyVertex* sj = eb.v[j];
        for (int32_t k = b0; k <= b1; ++k) {
            for (int32_t t = g.start[k], te = g.start[k + 1]; t < te; ++t) {
                const int32_t m = g.items[t];
                // Each pair once: in the first bucket both reach.
                if (std::max(g.first[2 * m], b0) != k) continue;
                const int32_t i = g.kept[m];
                if (ea.X0(i) > jx1 || ea.X1(i) < jx0) continue;
                PolyVertex* pi = ea.v[i];
                // Two corners at one point: the sweep's coincident events.
                if (SamePointLoose(*pi, *sj)) {
                    if (TestVertexMeeting(pi, sj, pi->prev, pi->next, sj->prev, sj->next) == 1) {
                        out.outcome = 1;
                        return out;
                    }
                    MarkSweepTouch();
                }
                if (TestEdgePair(0, pi, pi->next, sj, sj->next) == 1) {
                    out.outcome = 1;
                    return out;
                }
            }
        }
    }
    out.outcome = st.outcome;
    return far();
}

}  // namespace tsl::geo_detail
