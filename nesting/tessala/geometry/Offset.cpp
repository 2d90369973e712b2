// Polygon offset (see Offset.h).
#include "nesting/tessala/geometry/Offset.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/VertexReduction.h"
#include "nesting/tessala/geometry/detail/Check.h"

namespace tsl {

using geo_detail::InternalCheck;

namespace {

using Ring = std::vector<XY>;

bool IsMarker(double x, double y) {
    return std::fabs(x - kLoopMarker) < 1e-6 && std::fabs(y - kLoopMarker) < 1e-6;
}

// Arrays 1..n (closing point included when present) as an open ring.
Ring ToRing(const CoordArrays& a, int32_t n) {
    Ring r;
    for (int32_t i = 1; i <= n; ++i) r.push_back({a.x[i], a.y[i]});
    if (r.size() >= 2 && std::fabs(r.front().x - r.back().x) < 0.0001 && std::fabs(r.front().y - r.back().y) < 0.0001)
        r.pop_back();
    return r;
}

// Writes the ring closed: elements 1..m, m+1 the first again; *n = m + 1.
void FromRing(const Ring& r, CoordArrays& a, int32_t* n) {
    const int32_t m = static_cast<int32_t>(r.size());
    a.Ensure(m + 2);
    for (int32_t i = 0; i < m; ++i) {
        a.x[i + 1] = r[i].x;
        a.y[i + 1] = r[i].y;
    }
    if (m > 0) {
        a.x[m + 1] = r[0].x;
        a.y[m + 1] = r[0].y;
    }
    *n = m > 0 ? m + 1 : 0;
}

double RingArea(const Ring& r) {
    double s = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const XY& p = r[i];
        const XY& q = r[(i + 1) % r.size()];
        s += (p.x - q.x) * (p.y + q.y);
    }
    return s * 0.5;
}

double Dir(const XY& a, const XY& b) { return std::atan2(b.y - a.y, b.x - a.x); }

// Proper crossing of segments ab and cd (shared end points excluded).
bool ProperCross(const XY& a, const XY& b, const XY& c, const XY& d) {
    auto cross = [](const XY& o, const XY& p, const XY& q) { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); };
    auto same = [](const XY& p, const XY& q) { return std::fabs(p.x - q.x) < 1e-9 && std::fabs(p.y - q.y) < 1e-9; };
    if (same(a, c) || same(a, d) || same(b, c) || same(b, d)) return false;
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool CrossesRing(const Ring& r, const XY& a, const XY& b) {
    for (std::size_t i = 0; i < r.size(); ++i)
        if (ProperCross(a, b, r[i], r[(i + 1) % r.size()])) return true;
    return false;
}

// Rotates the ring to start at its lowest point (least y, then least x).
std::size_t RotateToLowest(Ring& r) {
    std::size_t lo = 0;
    for (std::size_t i = 1; i < r.size(); ++i)
        if (r[i].y < r[lo].y || (r[i].y == r[lo].y && r[i].x < r[lo].x)) lo = i;
    std::rotate(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(lo), r.end());
    return lo;
}

std::size_t Highest(const Ring& r) {
    std::size_t hi = 0;
    for (std::size_t i = 1; i < r.size(); ++i)
        if (r[i].y > r[hi].y || (r[i].y == r[hi].y && r[i].x > r[hi].x)) hi = i;
    return hi;
}

double CcwAngle(double from, double to) {
    double a = to - from;
    while (a < 0) a += kFullTurn;
    while (a >= kFullTurn) a -= kFullTurn;
    return a;
}

// The convex hull of the closed arrays (elements 1..n, the first point
// repeated at n), counter-clockwise and closed the same way.
void ConvexHullOfArrays(CoordArrays& a, int32_t* n) {
    Ring pts = ToRing(a, *n);
    std::sort(pts.begin(), pts.end(), [](const XY& p, const XY& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
    auto cross = [](const XY& o, const XY& p, const XY& q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    Ring hull(2 * pts.size() + 1);
    std::size_t k = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (std::size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    FromRing(hull, a, n);
}

// Whether the counter-clockwise ring `out` is simple and holds every corner
// of `in` at least `d` inside it: what a grown outline must do, whatever way
// its loops were taken apart. The cost is the product of the two sizes,
// paid once per outline grown.
bool HoldsAtDistance(const Ring& in, const Ring& out, double d) {
    const std::size_t m = out.size();
    if (m < 3 || in.empty()) return false;
    auto cross = [](const XY& o, const XY& a, const XY& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    // Edges that are not neighbours may not meet.
    for (std::size_t i = 0; i < m; ++i) {
        const XY& a = out[i];
        const XY& b = out[(i + 1) % m];
        for (std::size_t j = i + 2; j < m; ++j) {
            if (i == 0 && j == m - 1) continue;
            const XY& c = out[j];
            const XY& e = out[(j + 1) % m];
            if (std::fmax(a.x, b.x) < std::fmin(c.x, e.x) || std::fmax(c.x, e.x) < std::fmin(a.x, b.x) ||
                std::fmax(a.y, b.y) < std::fmin(c.y, e.y) || std::fmax(c.y, e.y) < std::fmin(a.y, b.y))
                continue;
            const double d1 = cross(a, b, c), d2 = cross(a, b, e), d3 = cross(c, e, a), d4 = cross(c, e, b);
            if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return false;
        }
    }
    const double least = d * (1 - 1e-6);
    for (const XY& p : in) {
        bool inside = false;
        double nearest = 1e300;
        for (std::size_t i = 0, j = m - 1; i < m; j = i++) {
            const XY& a = out[j];
            const XY& b = out[i];
            if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x) inside = !inside;
            const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
            const double t = l > 0 ? std::fmax(0.0, std::fmin(1.0, ((p.x - a.x) * dx + (p.y - a.y) * dy) / l)) : 0;
            nearest = std::fmin(nearest, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
        }
        if (!inside || nearest < least) return false;
    }
    return true;
}

int TurnLeft(const XY& a, const XY& b, const XY& c) { return TurnDirectionXY(a.x, a.y, b.x, b.y, c.x, c.y) == -1; }

// Whether the points of r after `from` and before `to` lie on the side of
// the line a -> b that the ring's inside takes (`sign` 1: on its left, for a
// counter-clockwise ring; -1 on its right), or within a hair of it. A bridge
// from a to b over such a stretch only adds to what the ring encloses; one
// with a point on the other side would cut off the material there (the tip
// of a convex corner that follows a concave stretch).
bool StretchOnInside(const Ring& r, std::size_t from, std::size_t to, const XY& a, const XY& b, double sign) {
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (!(len > 0)) return false;
    for (std::size_t k = from + 1; k < to; ++k) {
        const double side = ((b.x - a.x) * (r[k].y - a.y) - (b.y - a.y) * (r[k].x - a.x)) / len;
        if (sign * side < -1e-7) return false;
    }
    return true;
}

}  // namespace

void UnitNormal(double angle, double* c, double* s) {
    while (angle > M_PI) angle -= kFullTurn;
    while (angle <= -M_PI) angle += kFullTurn;
    // Axis directions come out exact, so axis-parallel edges stay so.
    if (std::fabs(angle) < 0.0001) {
        *c = 1;
        *s = 0;
    } else if (std::fabs(angle - M_PI / 2) < 0.0001) {
        *c = 0;
        *s = 1;
    } else if (std::fabs(angle + M_PI / 2) < 0.0001) {
        *c = 0;
        *s = -1;
    } else if (std::fabs(std::fabs(angle) - M_PI) < 0.0001) {
        *c = -1;
        *s = 0;
    } else {
        *c = std::cos(angle);
        *s = std::sin(angle);
    }
}

int LineIntersectionChecked(double p1x, double p1y, double p2x, double p2y, double q1x, double q1y,
                            double q2x, double q2y, XY* out, int check) {
    const double det = (p2x - p1x) * (q2y - q1y) - (q2x - q1x) * (p2y - p1y);
    if (std::fabs(det) < 1e-12) return 0;
    const double a = p1x * p2y - p1y * p2x;
    const double b = q1x * q2y - q1y * q2x;
    out->x = (a * (q1x - q2x) - b * (p1x - p2x)) / det;
    out->y = ((p2y - p1y) * b - (q2y - q1y) * a) / det;
    if (check && (!PointOnSegmentXY(out->x, out->y, p1x, p1y, p2x, p2y) ||
                  !PointOnSegmentXY(out->x, out->y, q1x, q1y, q2x, q2y)))
        return 0;
    return 1;
}

void RemoveCollinearPoints(CoordArrays& a, int32_t* n) {
    Ring r = ToRing(a, *n);
    bool changed = true;
    while (changed && r.size() >= 3) {
        changed = false;
        Ring out;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const XY& p = out.empty() ? r[(i + r.size() - 1) % r.size()] : out.back();
            if (std::fabs(r[i].x - p.x) < 1e-6 && std::fabs(r[i].y - p.y) < 1e-6) {
                changed = true;
                continue;
            }
            out.push_back(r[i]);
        }
        r.swap(out);
        if (r.size() < 3) break;
        out.clear();
        for (std::size_t i = 0; i < r.size(); ++i) {
            const XY& p = r[(i + r.size() - 1) % r.size()];
            const XY& q = r[(i + 1) % r.size()];
            const double cr = (r[i].x - p.x) * (q.y - r[i].y) - (r[i].y - p.y) * (q.x - r[i].x);
            const double dot = (r[i].x - p.x) * (q.x - r[i].x) + (r[i].y - p.y) * (q.y - r[i].y);
            if (std::fabs(cr) < 0.0001 && dot > 0 && LineDistanceXY(r[i].x, r[i].y, p.x, p.y, q.x, q.y) < 0.0001) {
                changed = true;
                // Drop one point per pass so its neighbours are judged again.
                for (std::size_t k = i + 1; k < r.size(); ++k) out.push_back(r[k]);
                break;
            }
            out.push_back(r[i]);
        }
        r.swap(out);
    }
    FromRing(r, a, n);
}

double ArraysSignedArea(CoordArrays& a, int32_t n) {
    if (n < 1) return 0;
    if (std::fabs(a.x[n] - a.x[1]) >= 0.0001 || std::fabs(a.y[n] - a.y[1]) >= 0.0001) {
        a.Ensure(n + 1);
        a.x[n + 1] = a.x[1];
        a.y[n + 1] = a.y[1];
        ++n;
    }
    double s = 0;
    for (int32_t i = 1; i < n; ++i) s += (a.x[i] - a.x[i + 1]) * (a.y[i] + a.y[i + 1]);
    return s * 0.5;
}

int BridgeConvexCorners(CoordArrays& a, int32_t* n, double d) {
    if (d < 0.0001) return 0;
    Ring r = ToRing(a, *n);
    if (r.size() < 4) return 0;
    RotateToLowest(r);
    const std::size_t hi = Highest(r);
    const std::size_t m = r.size();
    std::vector<std::size_t> listed;
    for (std::size_t i = 0; i < m; ++i) {
        if (i == 0 || i == m - 1 || TurnLeft(r[(i + m - 1) % m], r[i], r[(i + 1) % m])) listed.push_back(i);
    }
    if (listed.size() == m || listed.size() < 2) return 0;
    const double reach = (2 * d) * (2 * d) * 1.15;
    const double inside = RingArea(r) > 0 ? 1 : -1;
    // The listed corners by x: a corner looks only at those within reach on
    // x (the bound widened for rounding), in their order along the ring.
    std::vector<std::pair<double, std::size_t>> byX;
    bool finite = true;
    for (std::size_t lw = 0; lw < listed.size(); ++lw) {
        finite = finite && std::isfinite(r[listed[lw]].x) && std::isfinite(r[listed[lw]].y);
        byX.push_back({r[listed[lw]].x, lw});
    }
    if (finite) std::sort(byX.begin(), byX.end());
    const double xReach = std::sqrt(reach) * (1 + 1e-9) + 1e-9;
    std::vector<std::size_t> near;
    Ring out;
    bool changed = false;
    std::size_t li = 0;
    double prevDir = M_PI;
    while (li < listed.size()) {
        const std::size_t mi = listed[li];
        if (li > 0) prevDir = Dir(r[listed[li - 1]], r[mi]);
        const double own = CcwAngle(prevDir, Dir(r[mi], r[(mi + 1) % m]));
        std::size_t best = 0;
        double bestAngle = 1e300;
        near.clear();
        if (finite) {
            const double x = r[mi].x;
            for (auto it = std::lower_bound(byX.begin(), byX.end(), std::pair<double, std::size_t>{x - xReach, 0});
                 it != byX.end() && it->first <= x + xReach; ++it)
                if (it->second > li) near.push_back(it->second);
            std::sort(near.begin(), near.end());
        } else {
            for (std::size_t lw = li + 1; lw < listed.size(); ++lw) near.push_back(lw);
        }
        for (const std::size_t lw : near) {
            const std::size_t wi = listed[lw];
            if (wi == mi + 1) continue;
            if (mi < hi && wi > hi) break;
            const double dx = r[wi].x - r[mi].x, dy = r[wi].y - r[mi].y;
            if (dx * dx + dy * dy >= reach) continue;
            // A chord straight on along the previous edge comes out a hair
            // below a full turn when the edge runs a rounding off straight.
            double ang = CcwAngle(prevDir, std::atan2(dy, dx));
            if (ang > kFullTurn - 1e-7) ang = 0;
            if (ang > own) continue;
            bool leftTurn = false;
            for (std::size_t lk = li + 1; lk < lw && !leftTurn; ++lk) leftTurn = TurnLeft(r[mi], r[wi], r[listed[lk]]);
            if (leftTurn || CrossesRing(r, r[mi], r[wi])) continue;
            if (!StretchOnInside(r, mi, wi, r[mi], r[wi], inside)) continue;
            if (ang < bestAngle) {
                bestAngle = ang;
                best = lw;
            }
        }
        if (best) {
            out.push_back(r[mi]);
            changed = true;
            li = best;
            continue;
        }
        const std::size_t end = li + 1 < listed.size() ? listed[li + 1] : m;
        for (std::size_t k = mi; k < end; ++k) out.push_back(r[k]);
        ++li;
    }
    if (!changed || out.size() < 3) return 0;
    FromRing(out, a, n);
    return 1;
}

namespace {

// One pass of BridgeToEdges on a ring that starts at its lowest point.
bool BridgePass(Ring& r, double d, bool wantLeft) {
    const std::size_t m = r.size();
    if (m < 4) return false;
    const std::size_t hi = Highest(r);
    const double reach = (2 * d) * (2 * d) * 1.15;
    // A foot on the segment lies in its box, so an edge whose box is farther
    // than the reach from the corner gives no bridge (the bound is widened a
    // little for the rounding of the foot).
    const double boxReach = std::sqrt(reach) * (1 + 1e-9) + 1e-9;
    std::size_t count = 0;
    for (std::size_t i = 0; i < m; ++i)
        if (TurnLeft(r[(i + m - 1) % m], r[i], r[(i + 1) % m]) == wantLeft) ++count;
    if (!wantLeft && count == m) return false;
    // The edges by the least x of their ends; an edge within reach of a
    // corner on x starts within reach plus the widest edge's x extent.
    std::vector<std::pair<double, std::size_t>> byX;
    double widest = 0;
    bool finite = true;
    for (std::size_t k = 0; k + 1 < m; ++k) {
        const double x0 = std::min(r[k].x, r[k + 1].x), x1 = std::max(r[k].x, r[k + 1].x);
        finite = finite && std::isfinite(x0) && std::isfinite(x1);
        widest = std::max(widest, x1 - x0);
        byX.push_back({x0, k});
    }
    if (finite) std::sort(byX.begin(), byX.end());
    std::vector<std::size_t> near;
    for (std::size_t t = 0; t < m; ++t) {
        if (TurnLeft(r[(t + m - 1) % m], r[t], r[(t + 1) % m]) != wantLeft) continue;
        std::size_t found = m;
        XY foot{};
        near.clear();
        const std::size_t kEnd = t < hi ? std::min(hi, m - 1) : m - 1;  // edges t+2 .. kEnd-1
        if (finite) {
            const double x = r[t].x;
            for (auto it = std::lower_bound(byX.begin(), byX.end(),
                                            std::pair<double, std::size_t>{x - boxReach - widest, 0});
                 it != byX.end() && it->first <= x + boxReach; ++it)
                if (it->second >= t + 2 && it->second < kEnd) near.push_back(it->second);
            std::sort(near.begin(), near.end());
        } else {
            for (std::size_t k = t + 2; k < kEnd; ++k) near.push_back(k);
        }
        for (const std::size_t k : near) {
            const XY& A = r[k];
            const XY& B = r[k + 1];
            const XY& T = r[t];
            if (T.x < std::min(A.x, B.x) - boxReach || T.x > std::max(A.x, B.x) + boxReach ||
                T.y < std::min(A.y, B.y) - boxReach || T.y > std::max(A.y, B.y) + boxReach)
                continue;
            double fx, fy;
            if (std::hypot(B.x - A.x, B.y - A.y) < 1e-9) continue;
            FootXY(r[t].x, r[t].y, A.x, A.y, B.x, B.y, &fx, &fy);
            if (ClassifyPointSegmentXY(fx, fy, A.x, A.y, B.x, B.y) != kOnSegment) continue;
            if (TurnLeft(r[t], A, B) != wantLeft) continue;
            const double dd = (r[t].x - fx) * (r[t].x - fx) + (r[t].y - fy) * (r[t].y - fy);
            if (dd >= reach || dd < 1e-12) continue;
            const XY probe{fx + (r[t].x - fx) * 0.001, fy + (r[t].y - fy) * 0.001};
            if (CrossesRing(r, r[t], probe)) continue;
            if (!StretchOnInside(r, t, k + 1, r[t], XY{fx, fy}, RingArea(r) > 0 ? 1 : -1)) continue;
            found = k;
            foot = {fx, fy};
        }
        if (found < m) {
            Ring out(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(t + 1));
            out.push_back(foot);
            out.insert(out.end(), r.begin() + static_cast<std::ptrdiff_t>(found + 1), r.end());
            // The bridge only cuts a notch off: it must not lose the outline.
            if (out.size() >= 3 && std::fabs(RingArea(out)) > 0 && (RingArea(out) > 0) == (RingArea(r) > 0) &&
                std::fabs(RingArea(out)) >= std::fabs(RingArea(r))) {
                r.swap(out);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

int BridgeToEdges(CoordArrays& a, int32_t* n, double d) {
    if (d < 0.0001) return 0;
    Ring r = ToRing(a, *n);
    if (r.size() < 4) return 0;
    RotateToLowest(r);
    bool changed = BridgePass(r, d, false);
    std::reverse(r.begin(), r.end());
    RotateToLowest(r);
    changed |= BridgePass(r, d, true);
    std::reverse(r.begin(), r.end());
    if (!changed) return 0;
    FromRing(r, a, n);
    return 1;
}

// ---- Loop removal ---------------------------------------------------------------------

namespace {

struct CrossNode {
    double x, y;
    int flag;
};

struct Segment {
    XY s, e;
    double dir;  // degrees in [0, 360)
    std::vector<CrossNode> nodes;
};

double SegDirDeg(const XY& s, const XY& e) {
    const double len = std::hypot(e.x - s.x, e.y - s.y);
    double a;
    if (len <= 0) {
        a = 0;
    } else {
        double t = (e.y - s.y) / len;
        t = std::fmax(-1.0, std::fmin(1.0, t));
        a = std::asin(t) * 57.29577951308232;
    }
    if (e.x < s.x) a = 180 - a;
    if (a < 0) a += 360;
    if (a >= 360) a -= 360;
    return a;
}

double Rev(double d) { return d >= 180 ? d - 180 : d + 180; }

// Strictly inside the sector swept counter-clockwise from a to b (a excluded).
bool Between(double x, double a, double b) {
    double span = b - a;
    while (span < 0) span += 360;
    double off = x - a;
    while (off < 0) off += 360;
    while (off >= 360) off -= 360;
    return off > 1e-9 && off < span;
}

bool CcwWithin180(double from, double to) {
    double d = to - from;
    while (d < 0) d += 360;
    while (d >= 360) d -= 360;
    return d > 0 && d < 180;
}

bool OnSeg(const XY& p, const Segment& s) {
    return DistanceToSegmentXY(p.x, p.y, s.s.x, s.s.y, s.e.x, s.e.y, nullptr, nullptr) < 1e-10 &&
           !(std::fabs(p.x - s.e.x) < 0.00001 && std::fabs(p.y - s.e.y) < 0.00001);
}

void Push(Segment& seg, const XY& p, int flag) { seg.nodes.push_back({p.x, p.y, flag}); }

void Intersect(std::vector<Segment>& segs, std::size_t qi, std::size_t ri) {
    Segment& q = segs[qi];
    Segment& r = segs[ri];
    const std::size_t n = segs.size();
    const Segment& qp = segs[(qi + n - 1) % n];
    const Segment& rp = segs[(ri + n - 1) % n];
    if (std::fabs(q.s.x - r.s.x) < 0.00001 && std::fabs(q.s.y - r.s.y) < 0.00001) {  // code 5
        const bool rIn = Between(r.dir, Rev(qp.dir), q.dir), rpIn = Between(Rev(rp.dir), Rev(qp.dir), q.dir);
        if (rIn && !rpIn) {
            Push(q, q.s, 0);
            Push(r, q.s, 1);
        } else if (rpIn && !rIn) {
            Push(q, q.s, 1);
            Push(r, q.s, 0);
        }
        return;
    }
    const bool qOnR = OnSeg(q.s, r), rOnQ = OnSeg(r.s, q);
    if (qOnR && rOnQ) {  // code 4
        if (CcwWithin180(r.dir, qp.dir)) {
            Push(q, q.s, 0);
            Push(r, q.s, 1);
        }
        if (CcwWithin180(q.dir, rp.dir)) {
            Push(q, r.s, 1);
            Push(r, r.s, 0);
        }
        return;
    }
    if (qOnR) {  // code 2
        const bool rIn = Between(r.dir, Rev(qp.dir), q.dir), rrIn = Between(Rev(r.dir), Rev(qp.dir), q.dir);
        if (rIn && !rrIn) {
            Push(q, q.s, 0);
            Push(r, q.s, 1);
        } else if (rrIn && !rIn) {
            Push(q, q.s, 1);
            Push(r, q.s, 0);
        }
        return;
    }
    if (rOnQ) {  // code 3
        const bool rIn = Between(r.dir, Rev(q.dir), q.dir), rpIn = Between(Rev(rp.dir), Rev(q.dir), q.dir);
        if (rIn && !rpIn) {
            Push(q, r.s, 0);
            Push(r, r.s, 1);
        } else if (rpIn && !rIn) {
            Push(q, r.s, 1);
            Push(r, r.s, 0);
        }
        return;
    }
    XY p;
    const double det = (q.e.x - q.s.x) * (r.e.y - r.s.y) - (r.e.x - r.s.x) * (q.e.y - q.s.y);
    if (std::fabs(det) < 0.00001) return;
    if (!LineIntersectionChecked(q.s.x, q.s.y, q.e.x, q.e.y, r.s.x, r.s.y, r.e.x, r.e.y, &p, 0)) return;
    auto inside = [&](const Segment& s) {
        const double t = std::fabs(s.e.x - s.s.x) >= std::fabs(s.e.y - s.s.y) ? (p.x - s.s.x) / (s.e.x - s.s.x)
                                                                             : (p.y - s.s.y) / (s.e.y - s.s.y);
        return t > 0 && t < 1;
    };
    if (!inside(q) || !inside(r)) return;
    if (CcwWithin180(q.dir, r.dir)) {
        Push(q, p, 1);
        Push(r, p, 0);
    } else {
        Push(q, p, 0);
        Push(r, p, 1);
    }
}

struct Piece {
    XY s, e;
};

// Boxes of non-finite points cannot be ordered.
bool PairsCanBePruned(const std::vector<Segment>& segs) {
    for (const Segment& s : segs)
        if (!std::isfinite(s.s.x) || !std::isfinite(s.s.y) || !std::isfinite(s.e.x) || !std::isfinite(s.e.y))
            return false;
    return true;
}

// The pairs of segments whose boxes, widened by a margin, overlap, in the
// order of the plain walk over all pairs (first index, then second). Every
// pair Intersect records a crossing for lies among them: meeting starts are
// within 0.00001, a start on the other segment within 1e-10, and a crossing
// lies inside both segments; the margin also covers the rounding of the
// crossing point, which grows with the coordinates.
std::vector<std::pair<std::size_t, std::size_t>> NearPairs(const std::vector<Segment>& segs) {
    const std::size_t m = segs.size();
    double extent = 0;
    for (const Segment& s : segs) extent = std::max({extent, std::fabs(s.s.x), std::fabs(s.s.y)});
    const double margin = 0.0001 + 1e-7 * extent;
    struct Box {
        double x0, x1, y0, y1;
    };
    std::vector<Box> boxes(m);
    std::vector<std::size_t> order(m);
    for (std::size_t i = 0; i < m; ++i) {
        const Segment& s = segs[i];
        boxes[i] = {std::min(s.s.x, s.e.x) - margin, std::max(s.s.x, s.e.x) + margin,
                    std::min(s.s.y, s.e.y) - margin, std::max(s.s.y, s.e.y) + margin};
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t u, std::size_t v) {
        return boxes[u].x0 < boxes[v].x0 || (boxes[u].x0 == boxes[v].x0 && u < v);
    });
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    std::vector<std::size_t> active;
    for (const std::size_t i : order) {
        const Box& b = boxes[i];
        std::size_t kept = 0;
        for (const std::size_t k : active) {
            const Box& c = boxes[k];
            // Boxes whose x range ends before this one starts meet no later one.
            if (c.x1 < b.x0) continue;
            active[kept++] = k;
            if (c.y0 <= b.y1 && b.y0 <= c.y1) pairs.emplace_back(std::min(i, k), std::max(i, k));
        }
        active.resize(kept);
        active.push_back(i);
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// allPairs: the plain form, every pair of segments tested for a crossing and
// every piece for the next one of the outline (the reference of the others).
void RemoveLoopsChecked(CoordArrays& a, int32_t* n, int kind, bool allPairs) {
    Ring ring = ToRing(a, *n);
    if (static_cast<int32_t>(ring.size()) > kVertexLimit) InternalCheck("SB");
    const std::size_t m = ring.size();
    if (m < 3) return;
    std::vector<Segment> segs(m);
    for (std::size_t i = 0; i < m; ++i) {
        segs[i].s = ring[i];
        segs[i].e = ring[(i + 1) % m];
        segs[i].dir = SegDirDeg(segs[i].s, segs[i].e);
    }
    if (allPairs) {
        for (std::size_t q = 0; q < m; ++q)
            for (std::size_t r = q + 1; r < m; ++r) {
                if (r == q + 1 || (q == 0 && r == m - 1)) continue;  // neighbours
                Intersect(segs, q, r);
            }
    } else if (!PairsCanBePruned(segs)) {
        for (std::size_t q = 0; q < m; ++q)
            for (std::size_t r = q + 1; r < m; ++r)
                if (!(r == q + 1 || (q == 0 && r == m - 1))) Intersect(segs, q, r);
    } else {
        for (const auto& [q, r] : NearPairs(segs))
            if (!(r == q + 1 || (q == 0 && r == m - 1))) Intersect(segs, q, r);
    }
    for (Segment& s : segs) {
        const bool vertical = std::fabs(s.dir - 90) < 0.00001 || std::fabs(s.dir - 270) < 0.00001;
        const bool descending = vertical ? s.e.y < s.s.y : s.e.x < s.s.x;
        std::stable_sort(s.nodes.begin(), s.nodes.end(), [&](const CrossNode& u, const CrossNode& v) {
            const double ku = vertical ? u.y : u.x, kv = vertical ? v.y : v.x;
            if (std::fabs(ku - kv) < 0.00001) return u.flag < v.flag;
            return descending ? ku > kv : ku < kv;
        });
    }
    // Start where the outline is certainly outer: its lowest, then leftmost start.
    std::size_t start = 0;
    for (std::size_t i = 1; i < m; ++i)
        if (segs[i].s.y < segs[start].s.y - 0.00001 ||
            (std::fabs(segs[i].s.y - segs[start].s.y) <= 0.00001 && segs[i].s.x < segs[start].s.x))
            start = i;
    std::vector<Piece> pieces;
    int depth = 0;
    auto emit = [&](const XY& from, const XY& to) {
        if (std::fabs(to.x - from.x) < 0.00001 && std::fabs(to.y - from.y) < 0.00001) return;
        pieces.push_back({from, to});
    };
    for (std::size_t k = 0; k < m; ++k) {
        const Segment& s = segs[(start + k) % m];
        XY cur = s.s;
        for (const CrossNode& c : s.nodes) {
            const XY p{c.x, c.y};
            if (c.flag == 0) {
                if (depth == 0) emit(cur, p);
                ++depth;
            } else if (depth > 0) {
                if (--depth == 0) cur = p;
            } else {
                pieces.clear();
                cur = p;
            }
        }
        if (depth == 0) emit(cur, s.e);
    }
    Ring out;
    if (kind == 1) {
        if (pieces.empty()) return;
        std::vector<bool> used(pieces.size(), false);
        std::size_t curp = 0;
        used[0] = true;
        const XY first = pieces[0].s;
        std::vector<Piece> chain{pieces[0]};
        // The pieces by the x of their starts: a chain end looks only at the
        // pieces that can start there, in their order.
        std::vector<std::pair<double, std::size_t>> byStart;
        bool finite = !allPairs;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            finite = finite && std::isfinite(pieces[k].s.x) && std::isfinite(pieces[k].e.x);
            byStart.push_back({pieces[k].s.x, k});
        }
        if (finite) std::sort(byStart.begin(), byStart.end());
        std::vector<std::size_t> near;
        for (std::size_t guard = 0; guard < pieces.size(); ++guard) {
            const Piece& p = chain.back();
            if (std::fabs(p.e.x - first.x) < 0.00001 && std::fabs(p.e.y - first.y) < 0.00001 && chain.size() > 1) break;
            const double back = std::atan2(p.s.y - p.e.y, p.s.x - p.e.x);
            std::size_t best = pieces.size();
            double bestTurn = 1e300;
            near.clear();
            if (finite) {
                const double reach = 0.00002 + 1e-9 * std::fabs(p.e.x);
                auto it = std::lower_bound(byStart.begin(), byStart.end(),
                                           std::pair<double, std::size_t>{p.e.x - reach, 0});
                for (; it != byStart.end() && it->first <= p.e.x + reach; ++it) near.push_back(it->second);
                std::sort(near.begin(), near.end());
            } else {
                for (std::size_t k = 0; k < pieces.size(); ++k) near.push_back(k);
            }
            for (const std::size_t k : near) {
                if (used[k]) continue;
                if (std::fabs(pieces[k].s.x - p.e.x) >= 0.00001 || std::fabs(pieces[k].s.y - p.e.y) >= 0.00001) continue;
                double t = std::atan2(pieces[k].e.y - pieces[k].s.y, pieces[k].e.x - pieces[k].s.x) - back;
                while (t < 0) t += kFullTurn;
                while (t >= kFullTurn) t -= kFullTurn;
                if (std::fabs(t) < 0.00001) t = 0;
                if (t < bestTurn) {
                    bestTurn = t;
                    best = k;
                }
            }
            if (best == pieces.size()) break;
            used[best] = true;
            curp = best;
            chain.push_back(pieces[best]);
        }
        (void)curp;
        for (std::size_t k = 0; k < chain.size(); ++k) {
            const Piece& p = chain[k];
            const Piece& q = chain[(k + 1) % chain.size()];
            const double d1 = std::atan2(p.e.y - p.s.y, p.e.x - p.s.x), d2 = std::atan2(q.e.y - q.s.y, q.e.x - q.s.x);
            double dd = std::fabs(d1 - d2);
            if (dd > M_PI) dd = kFullTurn - dd;
            if (dd > 0.00001) out.push_back(p.e);
        }
        if (out.size() < 3) return;
        FromRing(out, a, n);
        return;
    }
    // Kind 2: pieces chained in order; where they do not meet, a loop closes.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        for (std::size_t k = i + 1; k < pieces.size(); ++k) {
            if (std::fabs(pieces[k].s.x - pieces[i].e.x) < 1e-6 && std::fabs(pieces[k].s.y - pieces[i].e.y) < 1e-6) {
                if (k != i + 1) {
                    Piece pk = pieces[k];
                    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(k));
                    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i + 1), pk);
                }
                break;
            }
        }
    }
    std::vector<XY> pts;
    XY loopStart{};
    bool open = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!open) {
            loopStart = pieces[i].s;
            pts.push_back(loopStart);
            open = true;
        }
        pts.push_back(pieces[i].e);
        const bool meets = i + 1 < pieces.size() && std::fabs(pieces[i + 1].s.x - pieces[i].e.x) < 1e-6 &&
                           std::fabs(pieces[i + 1].s.y - pieces[i].e.y) < 1e-6;
        if (!meets) {
            if (std::fabs(pts.back().x - loopStart.x) >= 1e-6 || std::fabs(pts.back().y - loopStart.y) >= 1e-6)
                pts.push_back(loopStart);
            pts.push_back({kLoopMarker, kLoopMarker});
            open = false;
        }
    }
    const int32_t cnt = static_cast<int32_t>(pts.size());
    a.Ensure(cnt + 1);
    for (int32_t i = 0; i < cnt; ++i) {
        a.x[i + 1] = pts[i].x;
        a.y[i + 1] = pts[i].y;
    }
    *n = cnt;
}

}  // namespace

void RemoveLoops(CoordArrays& a, int32_t* n, int kind) { RemoveLoopsChecked(a, n, kind, false); }
void RemoveLoopsByAllPairs(CoordArrays& a, int32_t* n, int kind) { RemoveLoopsChecked(a, n, kind, true); }

// ---- The offset -------------------------------------------------------------------------

namespace {

// Loops of a kind-2 result: runs of closed points separated by markers.
std::vector<Ring> SplitLoops(const CoordArrays& a, int32_t n) {
    std::vector<Ring> loops;
    Ring cur;
    for (int32_t i = 1; i <= n; ++i) {
        if (IsMarker(a.x[i], a.y[i])) {
            if (!cur.empty()) loops.push_back(cur);
            cur.clear();
            continue;
        }
        cur.push_back({a.x[i], a.y[i]});
    }
    if (!cur.empty()) loops.push_back(cur);
    for (Ring& r : loops)
        if (r.size() >= 2 && std::fabs(r.front().x - r.back().x) < 1e-6 && std::fabs(r.front().y - r.back().y) < 1e-6)
            r.pop_back();
    return loops;
}

void WriteLoops(const std::vector<Ring>& loops, CoordArrays& a, int32_t* n) {
    int32_t k = 0;
    for (const Ring& r : loops) {
        a.Ensure(k + static_cast<int32_t>(r.size()) + 3);
        for (const XY& p : r) {
            ++k;
            a.x[k] = p.x;
            a.y[k] = p.y;
        }
        ++k;
        a.x[k] = r[0].x;
        a.y[k] = r[0].y;
        ++k;
        a.x[k] = kLoopMarker;
        a.y[k] = kLoopMarker;
    }
    *n = k;
}

NestPolygon* RingPolygon(const Ring& r) {
    NestPolygon* p = NewPolygon();
    for (const XY& q : r) {
        PolyVertex* v = NewVertex();
        v->x = q.x;
        v->y = q.y;
        AppendVertex(p, v);
    }
    p->count = static_cast<int32_t>(r.size());
    return p;
}

// Removes result points outside the input outline (markers are kept: they
// separate the loops).
void DropOutsidePoints(const Ring& input, CoordArrays& res, int32_t* n) {
    NestPolygon* in = RingPolygon(input);
    std::vector<XY> kept;
    for (int32_t i = 1; i <= *n; ++i) {
        const bool marker = IsMarker(res.x[i], res.y[i]);
        if (i < *n && !marker && !PointInPolygonXY(in, res.x[i], res.y[i])) continue;
        kept.push_back({res.x[i], res.y[i]});
    }
    FreePolygonList(in);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        res.x[i + 1] = kept[i].x;
        res.y[i + 1] = kept[i].y;
    }
    *n = static_cast<int32_t>(kept.size());
}

double BoundaryDistanceOf(const Ring& r, const XY& p) {
    double best = 1e300;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const XY& a = r[i];
        const XY& b = r[(i + 1) % r.size()];
        best = std::fmin(best, DistanceToSegmentXY(p.x, p.y, a.x, a.y, b.x, b.y, nullptr, nullptr));
    }
    return std::sqrt(best);
}

int ValidateShrunk(const Ring& input, CoordArrays& res, int32_t* n, double d) {
    std::vector<Ring> loops = SplitLoops(res, *n);
    std::vector<Ring> keep;
    double total = 0;
    for (const Ring& r : loops) {
        if (r.size() < 3) continue;
        const double area = RingArea(r);
        if (area > 0 || std::fabs(area) < 1e-6) continue;
        bool crosses = false;
        for (std::size_t i = 0; i < r.size() && !crosses; ++i) crosses = CrossesRing(input, r[i], r[(i + 1) % r.size()]);
        if (crosses) continue;
        // Every point of a true inward offset keeps the distance from the
        // input; a loop closer than that is the offset turned inside out (a
        // square shrunk by more than half its side came back as a small
        // inverted square without this test).
        bool tooClose = false;
        for (const XY& p : r) tooClose = tooClose || BoundaryDistanceOf(input, p) < d * (1 - 1e-6) - 1e-9;
        if (tooClose) continue;
        keep.push_back(r);
        total += std::fabs(area);
    }
    if (keep.empty()) return 1;
    if (total > 1.05 * std::fabs(RingArea(input))) return 1;
    WriteLoops(keep, res, n);
    return 0;
}

// The two offset edge lines at a corner: previous (e -> u) and next (f -> g).
struct OffsetEdge {
    XY s, e;
};

void BevelPoints(const XY& q, const XY& p, OffsetEdge& prev, OffsetEdge& next) {
    // The cut line through Q, perpendicular to P -> Q.
    const XY dir{-(q.y - p.y), q.x - p.x};
    XY r;
    if (LineIntersectionChecked(q.x, q.y, q.x + dir.x, q.y + dir.y, prev.s.x, prev.s.y, prev.e.x, prev.e.y, &r, 0))
        prev.e = r;
    if (LineIntersectionChecked(q.x, q.y, q.x + dir.x, q.y + dir.y, next.s.x, next.s.y, next.e.x, next.e.y, &r, 0))
        next.s = r;
}

}  // namespace

int OffsetCore(const std::string& name, CoordArrays& a, int32_t* n, double d, int kind) {
    RemoveCollinearPoints(a, n);
    if (kind == 1) {
        if (BridgeConvexCorners(a, n, d)) RemoveCollinearPoints(a, n);
        if (BridgeToEdges(a, n, d)) RemoveCollinearPoints(a, n);
    }
    if (*n <= 3) return 1;
    const Ring input = ToRing(a, *n);
    const ExpandSettings& ex = Geo().expand;
    const double bevel = ex.bevelFactor > 0 ? ex.bevelFactor : 1.0;
    const double corner = ex.cornerFactor > 0 ? ex.cornerFactor : 1 / std::sin(M_PI / 4) + 0.0001;
    const double l1 = d * bevel, l2 = d * corner;
    const std::size_t m = input.size();
    std::vector<OffsetEdge> edges(m);
    for (std::size_t k = 0; k < m; ++k) {
        const XY& p = input[k];
        const XY& q = input[(k + 1) % m];
        double c, s;
        UnitNormal(std::atan2(q.y - p.y, q.x - p.x) - M_PI / 2, &c, &s);
        edges[k] = {{p.x + d * c, p.y + d * s}, {q.x + d * c, q.y + d * s}};
    }
    Ring out;
    // Corner k joins offset edge k-1 and edge k at input point k.
    for (std::size_t k = 1; k <= m; ++k) {
        const std::size_t ki = k % m;
        OffsetEdge& prev = edges[k - 1];
        OffsetEdge& next = edges[ki];
        const XY& p = input[ki];
        XY g;
        if (!LineIntersectionChecked(prev.s.x, prev.s.y, prev.e.x, prev.e.y, next.s.x, next.s.y, next.e.x, next.e.y, &g, 0)) {
            if (k < m) out.push_back(next.s);
            continue;
        }
        const double sDist = std::hypot(g.x - p.x, g.y - p.y);
        bool beyond;
        if (k < m) {
            beyond = (g.x - prev.e.x) * (prev.e.x - prev.s.x) + (g.y - prev.e.y) * (prev.e.y - prev.s.y) > 0;
        } else {
            beyond = std::fabs(prev.s.x - g.x) > std::fabs(prev.s.x - prev.e.x) - 0.0001 &&
                     std::fabs(prev.s.y - g.y) > std::fabs(prev.s.y - prev.e.y) - 0.0001;
        }
        if (sDist > l2 && beyond && sDist - l1 > 0) {
            const XY q{p.x + (g.x - p.x) * l1 / sDist, p.y + (g.y - p.y) * l1 / sDist};
            BevelPoints(q, p, prev, next);
            out.push_back(prev.e);
            out.push_back(next.s);
        } else {
            out.push_back(g);
        }
    }
    // The closing corner was produced last; the ring starts at corner 2.
    CoordArrays res;
    int32_t rn = 0;
    FromRing(out, res, &rn);
    if (rn - 1 > kVertexLimit) {
        // The reduction removes the loops itself.
        // An outline grown by the spacing may only grow further, a hole
        // shrunk by it only shrink further, where the limit cannot hold it.
        int32_t cnt = rn;
        CoordArrays given = res;
        if (LimitVertexCount(res, &cnt, kind)) {
            rn = cnt + 1;
            if (kind == 2) rn = cnt;
        } else {
            res = given;
            cnt = rn;
            if (!(kind == 2 ? LimitVertexCountInside(res, &cnt, kind) : LimitVertexCountContaining(res, &cnt, kind)))
                ReportError(315, name);
            rn = cnt + 1;
        }
    } else {
        RemoveCollinearPoints(res, &rn);
        RemoveLoops(res, &rn, kind);
    }
    if (kind == 2) DropOutsidePoints(input, res, &rn);
    if (kind == 1) {
        CoordArrays in = a;
        if (ArraysSignedArea(res, rn) < ArraysSignedArea(in, *n)) return 1;
    } else if (ValidateShrunk(input, res, &rn, d)) {
        return 1;
    }
    if (kind == 1 && rn - 1 > kVertexLimit) ReportError(601, name);
    a = res;
    *n = rn;
    if (kind == 1) {
        if (BridgeConvexCorners(a, n, d / 2)) RemoveCollinearPoints(a, n);
        if (BridgeToEdges(a, n, d / 2)) RemoveCollinearPoints(a, n);
    }
    return 0;
}

int OffsetArrays(const std::string& name, CoordArrays& a, int32_t* n, double d) {
    NestBox box;
    GetArraysBox(a, *n, &box);
    const double side = std::fmin(box.width, box.height) / 1000;
    // Small outlines are computed scaled up so the fixed tolerances fit them.
    double s = 1;
    if (side < 1) {
        s = 10;
        while (s * side < 1 && s < 1e12) s *= 10;
    }
    if (s >= 2) {
        for (int32_t i = 1; i <= *n; ++i) {
            a.x[i] *= s;
            a.y[i] *= s;
        }
        d *= s;
    }
    const int kind = ArraysSignedArea(a, *n) > 0 ? 1 : 2;
    int failed = 1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        CoordArrays work = a;
        int32_t wn = *n;
        failed = OffsetCore(name, work, &wn, d, kind);
        // A grown outline that crosses itself or leaves a corner of the
        // outline nearer than the distance (its loops taken apart the wrong
        // way where the distance far exceeds the outline's notches) is no
        // spaced outline: the convex hull below is grown instead.
        if (!failed && kind == 1) {
            int32_t first = wn;  // the first loop is the one kept
            for (int32_t i = 1; i <= wn; ++i)
                if (IsMarker(work.x[i], work.y[i])) {
                    first = i - 1;
                    break;
                }
            if (!HoldsAtDistance(ToRing(a, *n), ToRing(work, first), d)) failed = 1;
        }
        if (!failed) {
            a = work;
            *n = wn;
            break;
        }
        if (kind == 2) break;
        d *= 1.0025;
    }
    if (failed && kind == 1) {
        // The loops of an outline whose notches almost match the distance
        // can defeat the loop removal; the grown convex hull still holds the
        // outline at the distance, a bound the nesting can go on with.
        CoordArrays hull = a;
        int32_t hn = *n;
        ConvexHullOfArrays(hull, &hn);
        if (hn >= 4) failed = OffsetCore(name, hull, &hn, d, kind);
        if (!failed) {
            a = hull;
            *n = hn;
        }
    }
    if (failed) {
        if (kind == 1) ReportError(602, name);
        if (s >= 2)
            for (int32_t i = 1; i <= *n; ++i) {
                a.x[i] /= s;
                a.y[i] /= s;
            }
        return 0;
    }
    // Only the first loop is kept.
    for (int32_t i = 1; i <= *n; ++i)
        if (IsMarker(a.x[i], a.y[i])) {
            *n = i - 1;
            break;
        }
    if (s >= 2)
        for (int32_t i = 1; i <= *n; ++i) {
            a.x[i] /= s;
            a.y[i] /= s;
        }
    return 1;
}

void ExpandPolygon(NestPolygon** polygon, double d) {
    if (d <= 0.0001 || !polygon || !*polygon) return;
    CoordArrays a;
    int32_t n = PolygonToArrays(*polygon, a);
    if (!OffsetArrays("", a, &n, d)) return;
    // Drop a closing repetition before building the polygon.
    if (n >= 2 && std::fabs(a.x[n] - a.x[1]) < 0.0001 && std::fabs(a.y[n] - a.y[1]) < 0.0001) {
    } else {
        a.Ensure(n + 1);
        a.x[n + 1] = a.x[1];
        a.y[n + 1] = a.y[1];
        ++n;
    }
    if (n < 4) return;
    NestPolygon* p = ArraysToPolygon(a, n);
    p->tag = (*polygon)->tag;
    p->next = (*polygon)->next;
    RemoveRedundantVertices(p);
    ComputePolygonArea(p);
    (*polygon)->next = nullptr;
    FreePolygonList(*polygon);
    *polygon = p;
}

void ExpandPolygonInSteps(NestPolygon** polygon, double d) {
    if (!polygon || !*polygon) return;
    for (int i = 2; i <= 4; ++i) {
        NestPolygon* copy = CopyPolygon(*polygon);
        bool ok = true;
        for (int k = 0; k < i && ok; ++k) {
            ExpandPolygon(&copy, d / i);
            ComputePolygonArea(copy);
            ok = ContainsAllVertices(*polygon, copy) && copy->area >= 0.001;
        }
        if (ok) {
            copy->next = (*polygon)->next;
            (*polygon)->next = nullptr;
            FreePolygonList(*polygon);
            *polygon = copy;
            return;
        }
        FreePolygonList(copy);
    }
    (*polygon)->next = nullptr;
    FreePolygonList(*polygon);
    *polygon = nullptr;
}

}  // namespace tsl
