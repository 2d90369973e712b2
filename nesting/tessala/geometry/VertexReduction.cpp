// Vertex reduction (see VertexReduction.h).
#include "nesting/tessala/geometry/VertexReduction.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Offset.h"

namespace tsl {

namespace {

using Ring = std::vector<XY>;

double Area(const Ring& r) {
    double s = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const XY& p = r[i];
        const XY& q = r[(i + 1) % r.size()];
        s += (q.y + p.y) * (q.x - p.x) / 2;
    }
    return -s;  // positive counter-clockwise
}

double Len(const XY& a, const XY& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Drops each point that lies on the line of its two original neighbours
// (tolerance relative to the edge lengths); the first point always stays.
void RemoveCollinear(Ring& r) {
    if (r.size() < 4) return;
    Ring out;
    const std::size_t n = r.size();
    out.push_back(r[0]);
    for (std::size_t i = 1; i < n; ++i) {
        const XY& a = r[i - 1];
        const XY& b = r[i];
        const XY& c = r[(i + 1) % n];
        const double d1 = a.x - b.x, d2 = b.x - c.x;
        const double tol = std::fmax(std::fabs(d1 * d2 * 1e-7), 1e-7);
        if (std::fabs((a.y - b.y) * d2 - (b.y - c.y) * d1) >= tol) out.push_back(b);
    }
    if (out.size() >= 3) r.swap(out);
}

void StartAtLowest(Ring& r) {
    std::size_t lo = 0;
    for (std::size_t i = 1; i < r.size(); ++i)
        if (r[i].y < r[lo].y) lo = i;
    std::rotate(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(lo), r.end());
}

// One term of Area's sum, the edge from p to q.
double AreaTerm(const XY& p, const XY& q) { return (q.y + p.y) * (q.x - p.x) / 2; }

// The area between the chord from a path's first point to its last and the
// path is |Area| of the path closed (0 below three points). For a, b, c:
double ChordArea3(const XY& a, const XY& b, const XY& c) {
    double s = 0;
    s += AreaTerm(a, b);
    s += AreaTerm(b, c);
    s += AreaTerm(c, a);
    return std::fabs(s);
}

// A path whose chord area is kept as it grows: the sum of its edges' terms
// in path order, so closing it (with or without one more point) adds the
// same terms in the same order as Area over the whole path.
// Whether c lies left of the line from a to b, or on it: cutting a chord
// from a to b over such a corner only gives up free space on the right.
bool LeftOrOn(const XY& a, const XY& b, const XY& c) {
    const double cr = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return cr >= -1e-12 * (std::fabs(b.x - a.x) + std::fabs(b.y - a.y)) * (std::fabs(c.x - a.x) + std::fabs(c.y - a.y));
}

struct Stretch {
    XY front{}, back{};
    std::size_t size = 0;
    double edges = 0;
    std::vector<XY> inner;  // the corners after front
    void Start(const XY& p) {
        front = back = p;
        size = 1;
        edges = 0;
        inner.clear();
    }
    void Add(const XY& p) {
        edges += AreaTerm(back, p);
        back = p;
        ++size;
        inner.push_back(p);
    }
    // The chord from front to w passes right of every corner it cuts off.
    // The front may be a corner an earlier step moved outward, so the turns
    // of the input alone do not tell.
    bool KeepsLeft(const XY& w) const {
        for (const XY& p : inner)
            if (!LeftOrOn(front, w, p)) return false;
        return true;
    }
    double Chord() const { return size < 3 ? 0 : std::fabs(edges + AreaTerm(back, front)); }
    // The chord area of the path with w appended.
    double ChordWith(const XY& w) const {
        return size + 1 < 3 ? 0 : std::fabs((edges + AreaTerm(back, w)) + AreaTerm(w, front));
    }
};

int TurnClass(const XY& p, const XY& v, const XY& n) {
    const double c = (v.x - p.x) * (n.y - v.y) - (v.y - p.y) * (n.x - v.x);
    if (c < 0) return 1;  // right turn
    if (c > 0) return 2;  // left turn
    return 0;
}

// One round of run walking; returns the new ring.
Ring WalkRuns(const Ring& r, double budget, double maxEdge, double ratio) {
    const std::size_t n = r.size();
    std::vector<int> cls(n);
    for (std::size_t i = 0; i < n; ++i) cls[i] = TurnClass(r[(i + n - 1) % n], r[i], r[(i + 1) % n]);
    Ring out;
    out.push_back(r[0]);
    std::size_t i = 1;
    while (i < n) {
        std::size_t j = i;
        while (j + 1 < n && cls[j + 1] == cls[i]) ++j;
        const std::size_t len = j - i + 1;
        auto next = [&](std::size_t k) -> const XY& { return r[(k + 1) % n]; };
        if (cls[i] == 0) {
            for (std::size_t k = i; k <= j; ++k) out.push_back(r[k]);
        } else if (cls[i] == 1 && len == 1) {
            const XY& v = r[i];
            const XY& p = out.back();
            if (Len(p, v) > maxEdge || Len(v, next(i)) > maxEdge || !LeftOrOn(p, next(i), v)) {
                out.push_back(v);
            } else {
                const double area = ChordArea3(p, v, next(i));
                if (area <= budget)
                    budget -= area;
                else
                    out.push_back(v);
            }
        } else if (cls[i] == 1) {
            // Chords over right-turning corners, stretch by stretch.
            Stretch stretch;
            stretch.Start(out.back());
            for (std::size_t k = i; k + 1 <= j; ++k) {
                const XY& v = r[k];
                stretch.Add(v);
                const XY& w = next(k);
                const double le = Len(r[(k + n - 1) % n], v), lo = Len(v, w);
                const bool ends = le > maxEdge || lo > maxEdge || Len(stretch.front, w) > maxEdge ||
                                  stretch.ChordWith(w) > budget || std::fmax(le, lo) > ratio * std::fmin(le, lo) ||
                                  !stretch.KeepsLeft(w);
                if (ends) {
                    budget -= stretch.Chord();
                    out.push_back(v);
                    stretch.Start(v);
                }
            }
            // The run's last vertex but one, then its end point.
            if (j > i) {
                const XY& before = r[j - 1];
                const bool kept = !out.empty() && out.back().x == before.x && out.back().y == before.y;
                if (!kept) {
                    if (Len(before, r[j]) > maxEdge || stretch.ChordWith(r[j]) > budget || !stretch.KeepsLeft(r[j])) {
                        out.push_back(before);
                        budget -= stretch.Chord();
                    } else {
                        budget -= stretch.ChordWith(r[j]);
                    }
                }
            }
            out.push_back(r[j]);
        } else if (len <= 3) {
            for (std::size_t k = i; k <= j; ++k) out.push_back(r[k]);
        } else {
            // Pairs of left-turning corners replaced by the meeting point of
            // the edges around them.
            std::size_t k = i + 1;
            out.push_back(r[i]);
            while (k <= j) {
                if (k == j) {
                    out.push_back(r[k]);
                    break;
                }
                const XY& a0 = out.size() >= 2 ? out[out.size() - 2] : r[(k + n - 2) % n];
                const XY& a1 = out.back();  // vertex k-1
                const XY& b0 = r[k];
                const XY& b1 = next(k);
                XY x{};
                const double det = (a1.x - a0.x) * (b1.y - b0.y) - (b1.x - b0.x) * (a1.y - a0.y);
                if (std::fabs(det) < 0.0001 ||
                    !LineIntersectionChecked(a0.x, a0.y, a1.x, a1.y, b0.x, b0.y, b1.x, b1.y, &x, 0))
                    x = b0;
                const double before = Len(a1, b0), after = Len(b0, b1);
                const double tri = ChordArea3(a1, x, b0);
                const double ux = a0.x - x.x, uy = a0.y - x.y, vx = b1.x - x.x, vy = b1.y - x.y;
                const double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, (ux * vx + uy * vy) /
                                                                                 (std::hypot(ux, uy) * std::hypot(vx, vy) + 1e-300))));
                // The meeting point must lie ahead of k-1 and behind k, right
                // of the edge between them: the corner it replaces them with
                // then only adds the triangle on that side. (a0 may be a point
                // an earlier step placed, its line not the input's edge.)
                const bool outward = (x.x - a1.x) * (a1.x - a0.x) + (x.y - a1.y) * (a1.y - a0.y) >= 0 &&
                                     (x.x - b0.x) * (b1.x - b0.x) + (x.y - b0.y) * (b1.y - b0.y) <= 0 &&
                                     LeftOrOn(a1, x, b0);
                const bool ok = before <= maxEdge && Len(a0, x) <= maxEdge && after * ratio >= before &&
                                tri >= 0.0001 && tri <= budget && angle >= 1.9198621771937625 && outward;
                if (ok) {
                    budget -= tri;
                    out.back() = x;  // k-1 and k become X
                    k += 1;
                    if (k <= j) {
                        out.push_back(r[k]);
                        ++k;
                    }
                } else {
                    out.push_back(r[k]);
                    ++k;
                }
            }
        }
        i = j + 1;
    }
    return out.size() >= 3 ? out : r;
}

void Reduce(Ring& r, int32_t limit) {
    const ApproxSettings& s = Geo().approx;
    const double a0 = std::fabs(Area(r));
    if (s.ratioB <= 0.005 || a0 <= 0) return;
    NestBox box;
    {
        double x0 = r[0].x, x1 = r[0].x, y0 = r[0].y, y1 = r[0].y;
        for (const XY& p : r) {
            x0 = std::fmin(x0, p.x);
            x1 = std::fmax(x1, p.x);
            y0 = std::fmin(y0, p.y);
            y1 = std::fmax(y1, p.y);
        }
        box.width = x1 - x0;
        box.height = y1 - y0;
    }
    const double maxEdge = s.valueD * std::fmax(box.width, box.height);
    double tol = 0.005, bound = 0.01;
    double change = 0;
    while (true) {
        if (s.ratioB >= bound)
            tol *= 2;
        else
            tol = s.ratioB;
        bound *= 2;
        double prevArea = std::fabs(Area(r));
        for (int32_t round = 0; round < s.passCount; ++round) {
            const double budget = (tol - change) * a0;
            r = WalkRuns(r, std::fmax(0.0, budget), maxEdge, s.valueE);
            RemoveCollinear(r);
            const double a = std::fabs(Area(r));
            change = (a - a0) / a0;
            if (std::fabs(change) > tol || std::fabs(a - prevArea) < 0.0001 ||
                static_cast<int32_t>(r.size()) <= limit)
                break;
            prevArea = a;
        }
        if (static_cast<int32_t>(r.size()) <= limit || tol >= s.ratioB) break;
    }
}

// The side of c seen from the line a-b: 1 left, -1 right, 0 on it.
int Side(const XY& a, const XY& b, const XY& c) {
    const double d = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}

bool OnSegment(const XY& a, const XY& b, const XY& c) {
    return Side(a, b, c) == 0 && std::fmin(a.x, b.x) <= c.x && c.x <= std::fmax(a.x, b.x) &&
           std::fmin(a.y, b.y) <= c.y && c.y <= std::fmax(a.y, b.y);
}

// Whether segments a-b and c-d meet (crossing or touching).
bool SegmentsMeet(const XY& a, const XY& b, const XY& c, const XY& d) {
    const int s1 = Side(a, b, c), s2 = Side(a, b, d), s3 = Side(c, d, a), s4 = Side(c, d, b);
    if (s1 * s2 < 0 && s3 * s4 < 0) return true;
    return OnSegment(a, b, c) || OnSegment(a, b, d) || OnSegment(c, d, a) || OnSegment(c, d, b);
}

// A ring whose edges meet only their two neighbours, at their shared ends.
bool IsSimpleRing(const Ring& r) {
    const std::size_t n = r.size();
    if (n < 3) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const XY& a = r[i];
        const XY& b = r[(i + 1) % n];
        if (a.x == b.x && a.y == b.y) return false;
        // The neighbour edges may not fold back onto this one.
        const XY& c = r[(i + 2) % n];
        if (Side(a, b, c) == 0 && (c.x - b.x) * (b.x - a.x) + (c.y - b.y) * (b.y - a.y) < 0) return false;
    }
    // Edges that are not neighbours may not meet. Only edges whose x ranges
    // overlap can: a sweep along x pairs them without walking every pair.
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    auto lo = [&](std::size_t i) { return std::fmin(r[i].x, r[(i + 1) % n].x); };
    auto hi = [&](std::size_t i) { return std::fmax(r[i].x, r[(i + 1) % n].x); };
    std::sort(order.begin(), order.end(), [&](std::size_t p, std::size_t q) { return lo(p) < lo(q) || (lo(p) == lo(q) && p < q); });
    std::vector<std::size_t> active;
    for (const std::size_t e : order) {
        const double x = lo(e);
        std::size_t kept = 0;
        for (const std::size_t a : active) {
            if (hi(a) < x) continue;
            active[kept++] = a;
            const std::size_t i = std::min(a, e), j = std::max(a, e);
            if (j == i + 1 || (i == 0 && j == n - 1)) continue;
            // Edges whose y ranges miss each other cannot meet either.
            const XY &p = r[i], &q = r[(i + 1) % n], &c = r[j], &d = r[(j + 1) % n];
            if (std::fmax(p.y, q.y) < std::fmin(c.y, d.y) || std::fmax(c.y, d.y) < std::fmin(p.y, q.y)) continue;
            if (SegmentsMeet(p, q, c, d)) return false;
        }
        active.resize(kept);
        active.push_back(e);
    }
    return true;
}

// The reduction one corner at a time, for a simple ring whose run-walking
// reduction crossed itself: each step drops the right-turning corner whose
// chord adds the least area on the left of the walk and meets no other
// edge, so the ring stays simple, keeps its turn and still encloses the
// input on that side. It goes on toward `limit` while the added area stays
// within `budget`; false when more than kVertexLimit corners are left.
bool ReduceByCorners(Ring& r, int32_t limit, double budget) {
    // The ring as a linked list over the input's indices: a dropped corner
    // changes only its two neighbours' chords, so the candidates are kept
    // ordered (by added area, then by place along the ring, as a fresh sort
    // of the remaining corners would give them) and only those two are
    // weighed again after each drop.
    const std::size_t n0 = r.size();
    std::vector<std::size_t> prev(n0), next(n0);
    for (std::size_t i = 0; i < n0; ++i) {
        prev[i] = (i + n0 - 1) % n0;
        next[i] = (i + 1) % n0;
    }
    std::vector<double> weight(n0, 0);
    std::vector<char> listed(n0, 0);
    std::set<std::pair<double, std::size_t>> order;
    auto weigh = [&](std::size_t i) {
        if (listed[i]) order.erase({weight[i], i});
        listed[i] = 0;
        // A left turn would cut into the left side.
        if (TurnClass(r[prev[i]], r[i], r[next[i]]) == 2) return;
        weight[i] = ChordArea3(r[prev[i]], r[i], r[next[i]]);
        order.insert({weight[i], i});
        listed[i] = 1;
    };
    for (std::size_t i = 0; i < n0; ++i) weigh(i);
    std::size_t n = n0, first = 0;
    while (static_cast<int32_t>(n) > limit && n > 3) {
        std::size_t chosen = n0;
        for (const auto& [area, i] : order) {
            if (area > budget) break;
            const XY& p = r[prev[i]];
            const XY& q = r[next[i]];
            const double lx = std::fmin(p.x, q.x), hx = std::fmax(p.x, q.x);
            const double ly = std::fmin(p.y, q.y), hy = std::fmax(p.y, q.y);
            bool clear = true;
            // Every edge but the two at the corner and their neighbours at
            // p and q; an edge whose box misses the chord's cannot meet it.
            const std::size_t stop = prev[i];
            for (std::size_t k = next[next[i]]; clear && next[k] != stop; k = next[k]) {
                const XY& c = r[k];
                const XY& d = r[next[k]];
                if (std::fmax(c.x, d.x) < lx || std::fmin(c.x, d.x) > hx || std::fmax(c.y, d.y) < ly ||
                    std::fmin(c.y, d.y) > hy)
                    continue;
                if (SegmentsMeet(p, q, c, d)) clear = false;
            }
            if (!clear) continue;
            budget -= area;
            chosen = i;
            break;
        }
        if (chosen == n0) break;
        order.erase({weight[chosen], chosen});
        listed[chosen] = 0;
        const std::size_t a = prev[chosen], b = next[chosen];
        next[a] = b;
        prev[b] = a;
        if (chosen == first) first = b;
        --n;
        weigh(a);
        weigh(b);
    }
    if (static_cast<int32_t>(n) > kVertexLimit) return false;
    Ring ring;
    ring.reserve(n);
    std::size_t k = first;
    for (std::size_t m = 0; m < n; ++m, k = next[k]) ring.push_back(r[k]);
    r.swap(ring);
    return true;
}

// The convex hull, counter-clockwise, without collinear points.
Ring ConvexHull(const Ring& r) {
    Ring pts(r);
    std::sort(pts.begin(), pts.end(), [](const XY& a, const XY& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](const XY& o, const XY& a, const XY& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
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
    return hull;
}

// A convex outline of at most `sides` corners holding every point: the
// support lines of the points in `sides` evenly turned directions. Each of
// them touches the points, so each pair of neighbours meets at a corner of
// the outline; it stands at most r (1 / cos(pi / sides) - 1) off the hull.
Ring SupportOutline(const Ring& pts, int sides) {
    std::vector<double> h(static_cast<std::size_t>(sides));
    std::vector<double> c(h.size()), s(h.size());
    for (int k = 0; k < sides; ++k) {
        const double t = 2 * M_PI * k / sides;
        c[k] = std::cos(t);
        s[k] = std::sin(t);
        double best = -1e300;
        for (const XY& p : pts) best = std::fmax(best, p.x * c[k] + p.y * s[k]);
        h[k] = best;
    }
    Ring out;
    for (int k = 0; k < sides; ++k) {
        const int m = (k + 1) % sides;
        const double det = c[k] * s[m] - s[k] * c[m];
        XY v{(h[k] * s[m] - h[m] * s[k]) / det, (c[k] * h[m] - c[m] * h[k]) / det};
        if (out.empty() || Len(out.back(), v) > 1e-9) out.push_back(v);
    }
    if (out.size() > 1 && Len(out.back(), out.front()) <= 1e-9) out.pop_back();
    return out;
}

// Some outline holding the counter-clockwise ring r with at most `limit`
// corners: its notches filled corner by corner while that keeps the ring
// simple, else its convex hull, reduced to support lines when the hull is
// still too rich.
Ring ContainingOutline(const Ring& r, int32_t limit) {
    if (IsSimpleRing(r)) {
        Ring filled(r);
        if (ReduceByCorners(filled, limit, 1e300) && static_cast<int32_t>(filled.size()) <= limit) return filled;
    }
    Ring hull = ConvexHull(r);
    if (static_cast<int32_t>(hull.size()) <= limit && hull.size() >= 3) return hull;
    return SupportOutline(hull.size() >= 3 ? hull : r, std::min<int32_t>(limit, 128));
}

}  // namespace

void ResetVertexLimit() {}

int LimitVertexCountContaining(CoordArrays& a, int32_t* count, int mode) {
    CoordArrays saved = a;
    const int32_t given = *count;
    if (LimitVertexCount(a, count, mode)) return 1;
    a = saved;
    *count = given;
    Ring r;
    for (int32_t i = 1; i <= *count; ++i) r.push_back({a.x[i], a.y[i]});
    if (r.size() >= 2 && std::fabs(r.back().x - r.front().x) < 0.0001 && std::fabs(r.back().y - r.front().y) < 0.0001)
        r.pop_back();
    // Only an outline's material may grow: a clockwise ring bounds free
    // space, which no containing outline keeps safe.
    if (r.size() < 3 || Area(r) <= 0) return 0;
    for (const XY& p : r)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return 0;
    // As close to the input as the bound allows: only the hard limit counts.
    Ring out = ContainingOutline(r, kVertexLimit);
    if (out.size() < 3 || static_cast<int32_t>(out.size()) > kVertexLimit) return 0;
    StartAtLowest(out);
    const int32_t m = static_cast<int32_t>(out.size());
    CoordArrays work(m + 2);
    for (int32_t i = 0; i < m; ++i) {
        work.x[i + 1] = out[i].x;
        work.y[i + 1] = out[i].y;
    }
    work.x[m + 1] = out[0].x;
    work.y[m + 1] = out[0].y;
    a = work;
    *count = m;
    return 1;
}

int LimitVertexCountInside(CoordArrays& a, int32_t* count, int mode) {
    CoordArrays saved = a;
    const int32_t given = *count;
    if (LimitVertexCount(a, count, mode)) return 1;
    a = saved;
    *count = given;
    Ring r;
    for (int32_t i = 1; i <= *count; ++i) r.push_back({a.x[i], a.y[i]});
    if (r.size() >= 2 && std::fabs(r.back().x - r.front().x) < 0.0001 && std::fabs(r.back().y - r.front().y) < 0.0001)
        r.pop_back();
    for (const XY& p : r)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return 0;
    RemoveCollinear(r);
    if (r.size() < 3 || Area(r) >= 0 || !IsSimpleRing(r)) return 0;
    // Each cut corner's chord adds material on the walk's left, which for a
    // clockwise ring is outside the hole.
    if (!ReduceByCorners(r, kVertexLimit, 1e300) || r.size() < 3) return 0;
    StartAtLowest(r);
    const int32_t m = static_cast<int32_t>(r.size());
    CoordArrays work(m + 2);
    for (int32_t i = 0; i < m; ++i) {
        work.x[i + 1] = r[i].x;
        work.y[i + 1] = r[i].y;
    }
    work.x[m + 1] = r[0].x;
    work.y[m + 1] = r[0].y;
    a = work;
    *count = m;
    return 1;
}

int LimitVertexCount(CoordArrays& a, int32_t* count, int mode) {
    Ring r;
    for (int32_t i = 1; i <= *count; ++i) r.push_back({a.x[i], a.y[i]});
    if (r.size() >= 2 && std::fabs(r.back().x - r.front().x) < 0.0001 && std::fabs(r.back().y - r.front().y) < 0.0001)
        r.pop_back();
    if (r.size() < 3) return 0;
    RemoveCollinear(r);
    StartAtLowest(r);
    const int32_t limit = std::min<int32_t>(Geo().approx.vertexLimit, kVertexLimit);
    if (static_cast<int32_t>(r.size()) > limit) {
        // A simple ring must come out simple: the run walking's chords can
        // reach across a narrow neck of the ring, and the loops removed after
        // it would then leave a piece of the wrong turn in its place.
        const bool simple = IsSimpleRing(r);
        const Ring input = simple ? r : Ring();
        Reduce(r, limit);
        if (simple && !IsSimpleRing(r)) {
            r = input;
            const double budget = std::fmax(Geo().approx.ratioB, 0.0) * std::fabs(Area(r));
            if (!ReduceByCorners(r, limit, budget)) return 0;
        }
    }
    if (static_cast<int32_t>(r.size()) > kVertexLimit) return 0;
    const int32_t m = static_cast<int32_t>(r.size());
    CoordArrays work(m + 2);
    for (int32_t i = 0; i < m; ++i) {
        work.x[i + 1] = r[i].x;
        work.y[i + 1] = r[i].y;
    }
    work.x[m + 1] = r[0].x;
    work.y[m + 1] = r[0].y;
    int32_t n = m + 1;
    RemoveLoops(work, &n, mode);
    if (mode == 2) {
        a = work;
        *count = n;
        return 1;
    }
    // Closed again: elements 1..n-1 and the first point behind them.
    if (!(std::fabs(work.x[n] - work.x[1]) < 0.0001 && std::fabs(work.y[n] - work.y[1]) < 0.0001)) {
        work.Ensure(n + 1);
        work.x[n + 1] = work.x[1];
        work.y[n + 1] = work.y[1];
        ++n;
    }
    a = work;
    *count = n - 1;
    return 1;
}

std::vector<XY> ExtremePointCandidates(const std::vector<XY>& points) {
    const std::size_t n = points.size();
    if (n < 8) return points;
    double scale = 0;
    for (const XY& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return points;
        scale = std::max(scale, std::fabs(p.x) + std::fabs(p.y));
    }
    // The convex hull, counter-clockwise, without collinear points.
    std::vector<XY> sorted(points);
    std::sort(sorted.begin(), sorted.end(),
              [](const XY& a, const XY& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](const XY& o, const XY& a, const XY& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<XY> hull(2 * n);
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], sorted[i]) <= 0) --k;
        hull[k++] = sorted[i];
    }
    for (std::size_t i = n - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], sorted[i]) <= 0) --k;
        hull[k++] = sorted[i];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    if (hull.size() < 3) return points;
    // A rounded value x * c + y * s is off by a few units in the last place
    // of the scale; a point farther than depth inside every hull edge has an
    // exact value at least depth beyond the hull's in every direction.
    const double depth = 1e-10 * (scale + 1);
    struct Edge {
        XY a;
        double ux, uy;  // unit direction
    };
    std::vector<Edge> edges;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const XY& a = hull[i];
        const XY& b = hull[(i + 1) % hull.size()];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len <= 0) return points;
        edges.push_back({a, (b.x - a.x) / len, (b.y - a.y) / len});
    }
    // Chords over every few hull corners bound a convex polygon inside the
    // hull: what lies deeper than depth inside it goes without a look at
    // every hull edge.
    std::vector<Edge> chords;
    const std::size_t step = std::max<std::size_t>(1, hull.size() / 16);
    if (hull.size() / step >= 3) {
        std::vector<std::size_t> corners;
        for (std::size_t i = 0; i + step / 2 < hull.size(); i += step) corners.push_back(i);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const XY& a = hull[corners[i]];
            const XY& b = hull[corners[(i + 1) % corners.size()]];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len <= 0) {
                chords.clear();
                break;
            }
            chords.push_back({a, (b.x - a.x) / len, (b.y - a.y) / len});
        }
    }
    std::vector<XY> kept;
    std::size_t last = 0;  // neighbouring points tend to lie near one edge
    for (const XY& p : points) {
        bool deep = !chords.empty();
        for (std::size_t j = 0; j < chords.size() && deep; ++j) {
            const Edge& e = chords[j];
            deep = e.ux * (p.y - e.a.y) - e.uy * (p.x - e.a.x) > depth;
        }
        if (deep) continue;
        for (std::size_t j = 0; j < edges.size(); ++j) {
            const Edge& e = edges[(last + j) % edges.size()];
            if (e.ux * (p.y - e.a.y) - e.uy * (p.x - e.a.x) <= depth) {
                kept.push_back(p);
                last = (last + j) % edges.size();
                break;
            }
        }
    }
    return kept;
}

}  // namespace tsl
