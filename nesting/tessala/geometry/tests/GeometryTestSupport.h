// Builders of test polygons and contours, and the Boost.Geometry oracle the
// geometry tests compare the engine against.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/GeometryOracle.h"

namespace tsltest {

using tsl::XY;
using Pts = std::vector<XY>;

inline tsl::NestPolygon* MakePolygon(const Pts& pts) {
    tsl::NestPolygon* p = tsl::NewPolygon();
    for (const XY& q : pts) {
        tsl::PolyVertex* v = tsl::NewVertex();
        v->x = q.x;
        v->y = q.y;
        tsl::AppendVertex(p, v);
    }
    p->count = static_cast<int32_t>(pts.size());
    tsl::ComputePolygonArea(p);
    return p;
}

inline Pts PointsOf(const tsl::NestPolygon* p) {
    Pts r;
    const tsl::PolyVertex* v = p->head;
    for (int32_t i = 0; i < p->count; ++i, v = v->next) r.push_back({v->x, v->y});
    return r;
}

// A ring as coordinate arrays from element 1, closed by its first point
// again after the last.
inline tsl::CoordArrays ClosedArrays(const Pts& p) {
    tsl::CoordArrays a(static_cast<int32_t>(p.size()) + 2);
    for (std::size_t i = 0; i < p.size(); ++i) {
        a.x[i + 1] = p[i].x;
        a.y[i + 1] = p[i].y;
    }
    a.x[p.size() + 1] = p[0].x;
    a.y[p.size() + 1] = p[0].y;
    return a;
}

inline Pts Rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }
inline Pts Reversed(Pts p) { return Pts(p.rbegin(), p.rend()); }
inline Pts Moved(Pts p, double dx, double dy) {
    for (XY& q : p) {
        q.x += dx;
        q.y += dy;
    }
    return p;
}
inline Pts Rotated(Pts p, double a, double cx = 0, double cy = 0) {
    const double c = std::cos(a), s = std::sin(a);
    for (XY& q : p) {
        const double x = q.x - cx, y = q.y - cy;
        q.x = cx + x * c - y * s;
        q.y = cy + x * s + y * c;
    }
    return p;
}
// An L: w x h with the top-right (cw x ch) corner removed.
inline Pts LShape(double w, double h, double cw, double ch) {
    return {{0, 0}, {w, 0}, {w, h - ch}, {w - cw, h - ch}, {w - cw, h}, {0, h}};
}
inline Pts Star(int spikes, double r1, double r2) {
    Pts p;
    for (int i = 0; i < 2 * spikes; ++i) {
        const double a = M_PI * i / spikes;
        const double r = i % 2 ? r2 : r1;
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}
inline Pts RegularPolygon(int n, double r) {
    Pts p;
    for (int i = 0; i < n; ++i) p.push_back({r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n)});
    return p;
}
// A random star-shaped (hence simple) counter-clockwise polygon.
inline Pts RandomPolygon(std::mt19937& rng, int n, double rmin, double rmax) {
    std::uniform_real_distribution<double> ur(rmin, rmax), jitter(-0.3, 0.3);
    Pts p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * (i + 0.5 + jitter(rng)) / n;
        const double r = ur(rng);
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}
// Outlines in the style of the ESICUP nesting sets ("swim", "trousers").
inline Pts SwimPiece() {
    return {{0, 0}, {30, 0}, {38, 6}, {40, 20}, {34, 28}, {26, 24}, {20, 32}, {12, 26}, {4, 30}, {-2, 16}};
}
inline Pts TrousersPiece() {
    return {{0, 0}, {12, 0}, {16, 30}, {20, 0}, {32, 0}, {30, 50}, {2, 50}};
}

// ---- Oracle ------------------------------------------------------------------------------

namespace bg = tsltest::oracle;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false>;  // counter-clockwise rings

inline BPolygon ToBoost(Pts p) {
    BPolygon poly;
    double s = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const XY& a = p[i];
        const XY& b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    if (s < 0) p = Reversed(p);
    for (const XY& q : p) poly.outer().push_back(BPoint(q.x, q.y));
    poly.outer().push_back(BPoint(p[0].x, p[0].y));
    return poly;
}

inline double OverlapArea(const Pts& a, const Pts& b) {
    std::vector<BPolygon> out;
    bg::intersection(ToBoost(a), ToBoost(b), out);
    double s = 0;
    for (const BPolygon& q : out) s += bg::area(q);
    return s;
}

inline double UnionArea(const Pts& a, const Pts& b) {
    std::vector<BPolygon> out;
    bg::union_(ToBoost(a), ToBoost(b), out);
    double s = 0;
    for (const BPolygon& q : out) s += bg::area(q);
    return s;
}

inline double Distance(const Pts& a, const Pts& b) { return bg::distance(ToBoost(a), ToBoost(b)); }

inline double RingArea(const Pts& p) {
    double s = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const XY& a = p[i];
        const XY& b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s / 2;
}

// 1 overlap, 2 touching, 0 apart, -1 too close to the tolerances to judge.
inline int OracleRelation(const Pts& a, const Pts& b) {
    const double ov = OverlapArea(a, b);
    if (ov > 1e-3) return 1;
    const double d = Distance(a, b);
    if (d > 1e-3) return 0;
    if (ov < 1e-9 && d < 1e-9) return 2;
    return -1;
}

// Whether the inner region lies inside the outer one: the area of inner
// that the intersection misses is at most tol times inner's area.
inline bool Covers(const Pts& outer, const Pts& inner, double tol) {
    const double area = bg::area(ToBoost(inner));
    const double lost = area - OverlapArea(outer, inner);
    return lost <= tol * std::fmax(1.0, area);
}

// Whether the two rings overlap by more than tol: a corner of one inside the
// other farther than tol from its boundary, or two edges crossing each
// other's lines by more than tol. (Boost's overlay is not reliable for
// rings that touch at a corner lying on an edge, which is how slid pairs
// end.)
inline bool Penetrate(const Pts& a, const Pts& b, double tol) {
    auto boundaryDistance = [](const Pts& ring, const XY& p) {
        double best = 1e300;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const XY& u = ring[i];
            const XY& v = ring[(i + 1) % ring.size()];
            const double dx = v.x - u.x, dy = v.y - u.y, l2 = dx * dx + dy * dy;
            double t = l2 > 0 ? ((p.x - u.x) * dx + (p.y - u.y) * dy) / l2 : 0;
            t = std::fmin(1, std::fmax(0, t));
            best = std::fmin(best, std::hypot(p.x - (u.x + t * dx), p.y - (u.y + t * dy)));
        }
        return best;
    };
    auto inside = [&](const Pts& ring, const XY& p) {
        return bg::within(BPoint(p.x, p.y), ToBoost(ring)) && boundaryDistance(ring, p) > tol;
    };
    for (const XY& p : a)
        if (inside(b, p)) return true;
    for (const XY& p : b)
        if (inside(a, p)) return true;
    auto cross = [](const XY& o, const XY& u, const XY& v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
    for (std::size_t i = 0; i < a.size(); ++i) {
        const XY& p = a[i];
        const XY& q = a[(i + 1) % a.size()];
        for (std::size_t j = 0; j < b.size(); ++j) {
            const XY& r = b[j];
            const XY& t = b[(j + 1) % b.size()];
            const double d1 = cross(p, q, r), d2 = cross(p, q, t), d3 = cross(r, t, p), d4 = cross(r, t, q);
            if (!((d1 < 0 && d2 > 0) || (d1 > 0 && d2 < 0)) || !((d3 < 0 && d4 > 0) || (d3 > 0 && d4 < 0))) continue;
            // How far the crossing reaches: the nearer end of each edge
            // beyond the other's line.
            const double pq = std::hypot(q.x - p.x, q.y - p.y), rt = std::hypot(t.x - r.x, t.y - r.y);
            const double depth = std::fmin(std::fmin(std::fabs(d1), std::fabs(d2)) / pq,
                                           std::fmin(std::fabs(d3), std::fabs(d4)) / rt);
            if (depth > tol) return true;
        }
    }
    return false;
}

}  // namespace tsltest
