// Direct slide distances (see DirectSlide.h).
#include "nesting/tessala/geometry/detail/DirectSlide.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/geometry/detail/MinMax.h"

namespace tsl::geo_detail {
namespace {

constexpr double kLevel = 0.0001;   // edges flatter than this across the motion run along it
constexpr double kMeet = 1e-7;      // vertices this close across the motion meet
constexpr double kBehind = 0.0001;  // contacts this far behind the start count at the start
constexpr double kNear = 0.0001;    // a vertex this close to the other's boundary is not inside it

// A polygon in the frame of the motion: the moving polygon goes toward -X;
// Y runs across the motion. The frame is a turn of the plane (for a slide
// along y by a quarter turn), so orientation is kept; the ring is stored
// counter-clockwise. X and Y have one wrap entry before the first vertex
// and one after the last.
struct Ring {
    std::vector<double> X, Y;
    int32_t n = 0;
    double lo = 0, hi = 0;    // Y extent
    bool finite = false;      // every coordinate a finite number (the area is)
    double xlo = 0, xhi = 0;  // X extent
    // Corners by an accessor: at(i, &x, &y) for i = 1..count (count >= 1).
    template <class At>
    void LoadFrom(int32_t count, bool alongX, At at) {
        if (alongX) LoadTurned<true>(count, at);
        else LoadTurned<false>(count, at);
    }
    // The area sign is taken on the corners as given (a quarter turn keeps
    // every product, so the sign is the same in either frame).
    template <bool alongX, class At>
    void LoadTurned(int32_t count, At at) {
        n = count;
        X.resize(static_cast<std::size_t>(n) + 2);
        Y.resize(static_cast<std::size_t>(n) + 2);
        double* xs = X.data();
        double* ys = Y.data();
        double fx, fy;
        at(1, &fx, &fy);
        double area2 = 0;
        double px = fx, py = fy;
        {
            const double x = alongX ? fx : fy, y = alongX ? fy : -fx;
            xs[1] = x;
            ys[1] = y;
            lo = hi = y;
            xlo = xhi = x;
        }
        double l = lo, h = hi, xl = xlo, xh = xhi;
        for (int32_t i = 2; i <= n; ++i) {
            double vx, vy;
            at(i, &vx, &vy);
            area2 += px * vy - vx * py;
            px = vx;
            py = vy;
            const double x = alongX ? vx : vy, y = alongX ? vy : -vx;
            xs[i] = x;
            ys[i] = y;
            l = y < l ? y : l;
            h = y > h ? y : h;
            xl = x < xl ? x : xl;
            xh = x > xh ? x : xh;
        }
        lo = l;
        hi = h;
        xlo = xl;
        xhi = xh;
        area2 += px * fy - fx * py;
        Close(area2);
    }
    void Load(const NestPolygon* p, bool alongX) {
        const PolyVertex* v = p->head;
        LoadFrom(p->count, alongX, [&v](int32_t, double* x, double* y) {
            *x = v->x;
            *y = v->y;
            v = v->next;
        });
    }
    void Load(const double* xs, const double* ys, int32_t count, bool alongX) {
        n = count;
        X.resize(static_cast<std::size_t>(n) + 2);
        Y.resize(static_cast<std::size_t>(n) + 2);
        const double area2 = alongX ? FillTurned<true>(X.data(), Y.data(), xs, ys, n, this)
                                    : FillTurned<false>(X.data(), Y.data(), xs, ys, n, this);
        Close(area2);
    }
    // LoadTurned on arrays (kept apart from the ring so that the compiler
    // may take source and target as distinct); returns twice the area.
    template <bool alongX>
    static double FillTurned(double* __restrict xs, double* __restrict ys, const double* __restrict sx,
                             const double* __restrict sy, int32_t n, Ring* r) {
        const double fx = sx[1], fy = sy[1];
        double area2 = 0;
        double px = fx, py = fy;
        double l, h, xl, xh;
        {
            const double x = alongX ? fx : fy, y = alongX ? fy : -fx;
            xs[1] = x;
            ys[1] = y;
            l = h = y;
            xl = xh = x;
        }
        // One corner: its area product and the extremes.
        auto one = [&](int32_t i) {
            const double vx = sx[i], vy = sy[i];
            area2 += px * vy - vx * py;
            px = vx;
            py = vy;
            const double x = alongX ? vx : vy, y = alongX ? vy : -vx;
            xs[i] = x;
            ys[i] = y;
            l = y < l ? y : l;
            h = y > h ? y : h;
            xl = x < xl ? x : xl;
            xh = x > xh ? x : xh;
        };
#if defined(__SSE2__)
        // Two corners at a time: the area's products of both in one step
        // (each lane the same products as one at a time; they are summed
        // in order), the extremes of the even and the odd corners in the
        // lanes of one register per extreme. Which of two equal values an
        // extreme keeps matters only for zeros of either sign, and of the
        // extremes only the least X ever reaches a result (as a distance
        // when the outlines lie apart): that one is taken again below.
        const __m128d flip = _mm_set1_pd(-0.0);
        __m128d leastX = _mm_set1_pd(xl), mostX = _mm_set1_pd(xh), leastY = _mm_set1_pd(l), mostY = _mm_set1_pd(h);
        int32_t i = 2;
        for (; i + 1 <= n; i += 2) {
            const __m128d x0 = _mm_loadu_pd(sx + i - 1), x1 = _mm_loadu_pd(sx + i);
            const __m128d y0 = _mm_loadu_pd(sy + i - 1), y1 = _mm_loadu_pd(sy + i);
            const __m128d p = _mm_sub_pd(_mm_mul_pd(x0, y1), _mm_mul_pd(x1, y0));
            area2 += _mm_cvtsd_f64(p);
            area2 += _mm_cvtsd_f64(_mm_unpackhi_pd(p, p));
            const __m128d fx = alongX ? x1 : y1, fy = alongX ? y1 : _mm_xor_pd(x1, flip);
            _mm_storeu_pd(xs + i, fx);
            _mm_storeu_pd(ys + i, fy);
            leastX = _mm_min_pd(fx, leastX);
            mostX = _mm_max_pd(fx, mostX);
            leastY = _mm_min_pd(fy, leastY);
            mostY = _mm_max_pd(fy, mostY);
        }
        px = sx[i - 1];
        py = sy[i - 1];
        auto low = [](__m128d v) { return _mm_cvtsd_f64(v); };
        auto high = [](__m128d v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); };
        xl = std::min(low(leastX), high(leastX));
        xh = std::max(low(mostX), high(mostX));
        l = std::min(low(leastY), high(leastY));
        h = std::max(low(mostY), high(mostY));
        for (; i <= n; ++i) one(i);
        if (xl == 0) {
            // One at a time the first of the least values stays.
            int32_t k = 1;
            while (xs[k] != 0) ++k;
            xl = xs[k];
        }
#else
        for (int32_t i = 2; i <= n; ++i) one(i);
#endif
        r->lo = l;
        r->hi = h;
        r->xlo = xl;
        r->xhi = xh;
        return area2 + (px * fy - fx * py);
    }
    // Counter-clockwise and the wrap entries.
    void Close(double area2) {
        finite = std::isfinite(area2);
        if (area2 < 0) {
            std::reverse(X.begin() + 1, X.begin() + 1 + n);
            std::reverse(Y.begin() + 1, Y.begin() + 1 + n);
        }
        X[0] = X[n];
        Y[0] = Y[n];
        X[n + 1] = X[1];
        Y[n + 1] = Y[1];
    }
};

// The edges of a ring (edge i from vertex i to i+1) by the buckets of Y
// they reach, widened by kNear, within a band of Y; per bucket also the
// greatest and the least X its edges reach (a bound on the distances of
// the contacts that can be found there).
struct Buckets {
    double lo = 0, scale = 1, last = 0.5;
    int32_t count = 0;
    std::vector<int32_t> start, items, span, kept, fill;
    std::vector<double> maxX, minX;
    // Only edges that reach X >= keepAbove (moving edges: X <= keepBelow)
    // join: the others lie beyond every contact still to be found.
    // `perEdge`: buckets per edge kept, in halves (kOneOffBuckets,
    // kPreparedBuckets).
    void Build(const Ring& r, double bandLo, double bandHi, double keepAbove, double keepBelow, int32_t perEdge) {
        // (The work arrays only grow: a slide writes what it reads.)
        if (kept.size() < static_cast<std::size_t>(r.n)) kept.resize(static_cast<std::size_t>(r.n));
        int32_t c = 0;
        // On finite coordinates a limit at infinity keeps every edge: the
        // test is left out.
        if (r.finite && keepBelow == HUGE_VAL)
            c = Keep(r, bandLo, bandHi, [keepAbove](double xa, double xb) { return (xa > xb ? xa : xb) >= keepAbove; });
        else if (r.finite && keepAbove == -HUGE_VAL)
            c = Keep(r, bandLo, bandHi, [keepBelow](double xa, double xb) { return (xa < xb ? xa : xb) <= keepBelow; });
        else
            c = Keep(r, bandLo, bandHi, [keepAbove, keepBelow](double xa, double xb) {
                return (xa > xb ? xa : xb) >= keepAbove && (xa < xb ? xa : xb) <= keepBelow;
            });
        count = std::clamp(c * perEdge / 2, 1, 4096);
        lo = bandLo;
        last = count - 0.5;
        const double width = bandHi - bandLo;
        scale = width > 0 ? count / width : 0;
        const std::size_t buckets = static_cast<std::size_t>(count);
        if (start.size() < buckets + 1) {
            start.resize(buckets + 1);
            fill.resize(buckets);
            maxX.resize(buckets);
            minX.resize(buckets);
        }
        std::fill_n(start.data(), buckets + 1, 0);
        std::fill_n(maxX.data(), buckets, -HUGE_VAL);
        std::fill_n(minX.data(), buckets, HUGE_VAL);
        if (span.size() < 2 * static_cast<std::size_t>(c)) span.resize(2 * static_cast<std::size_t>(c));
        const double* X = r.X.data();
        const double* Y = r.Y.data();
        const int32_t* kp = kept.data();
        int32_t* sp = span.data();
        int32_t* st = start.data();
        double* most = maxX.data();
        double* least = minX.data();
        for (int32_t e = 0; e < c; ++e) {
            const int32_t i = kp[e];
            const double ya = Y[i], yb = Y[i + 1];
            const int32_t k0 = Index((ya < yb ? ya : yb) - kNear), k1 = Index((ya < yb ? yb : ya) + kNear);
            sp[2 * e] = k0;
            sp[2 * e + 1] = k1;
            const double xa = X[i], xb = X[i + 1];
            const double high = xa > xb ? xa : xb, low = xa < xb ? xa : xb;
            for (int32_t k = k0; k <= k1; ++k) {
                ++st[k + 1];
                if (high > most[k]) most[k] = high;
                if (low < least[k]) least[k] = low;
            }
        }
        for (int32_t k = 0; k < count; ++k) st[k + 1] += st[k];
        if (items.size() < static_cast<std::size_t>(st[count])) items.resize(static_cast<std::size_t>(st[count]));
        std::copy_n(st, buckets, fill.data());
        int32_t* it = items.data();
        int32_t* fl = fill.data();
        for (int32_t e = 0; e < c; ++e)
            for (int32_t k = sp[2 * e], k1 = sp[2 * e + 1]; k <= k1; ++k) it[fl[k]++] = kp[e];
    }
    // The edges that pass `reaches` on their X and meet the band (widened
    // by kNear) across, into `kept`; their number.
    template <class Reaches>
    int32_t Keep(const Ring& r, double bandLo, double bandHi, Reaches reaches) {
        const double* X = r.X.data();
        const double* Y = r.Y.data();
        int32_t* to = kept.data();
        int32_t c = 0;
        for (int32_t i = 1; i <= r.n; ++i) {
            if (!reaches(X[i], X[i + 1])) continue;
            const double ya = Y[i], yb = Y[i + 1];
            if ((ya < yb ? yb : ya) + kNear >= bandLo && (ya < yb ? ya : yb) - kNear <= bandHi) to[c++] = i;
        }
        return c;
    }
    // (Below 0, or not a number: bucket 0; from count on: the last. The
    // clamp goes to count - 0.5, which truncates to the last bucket.)
    int32_t Index(double y) const {
        const double f = (y - lo) * scale;
        return static_cast<int32_t>(std::min(last, std::max(0.0, f)));
    }
    bool Empty(int32_t k) const { return start[k] == start[k + 1]; }
};

struct Vec {
    double x, y;
};
double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }

// The direction of an edge from a corner; one running along the motion
// within kLevel is made exactly parallel to it.
Vec Direction(const Ring& r, int32_t from, int32_t to) {
    const double dx = r.X[to] - r.X[from], dy = r.Y[to] - r.Y[from];
    if (std::fabs(dy) < kLevel && std::fabs(dx) > std::fabs(dy)) return {dx > 0 ? 1.0 : -1.0, 0.0};
    return {dx, dy};
}

// The open inside of a corner: from r1 (along the next edge) turning
// counter-clockwise to r2 (along the previous edge).
struct Corner {
    Vec r1, r2;
    int kind;  // 1 convex, 2 reflex, 3 straight, 0 a spike (empty)
};

Corner CornerAt(const Ring& r, int32_t i) {
    Corner c{Direction(r, i, i + 1), Direction(r, i, i - 1), 0};
    const double k = Cross(c.r1, c.r2);
    if (k > 0) c.kind = 1;
    else if (k < 0) c.kind = 2;
    else c.kind = c.r1.x * c.r2.x + c.r1.y * c.r2.y < 0 ? 3 : 0;
    return c;
}

bool Inside(const Corner& c, Vec p) {
    const bool in1 = Cross(c.r1, p) > 0, in2 = Cross(p, c.r2) > 0;
    switch (c.kind) {
        case 1: return in1 && in2;
        case 2: return in1 || in2;
        case 3: return in1;
        default: return false;
    }
}

// Whether the ray o + s*d (s > 0) enters the inside of the corner (apex at
// the origin). Each side of the corner is a half-plane a + s*b > 0 in s.
bool RayEnters(const Corner& c, Vec o, Vec d) {
    struct Span {
        double lo, hi;
    };
    auto half = [](double a, double b) -> Span {
        if (b > 0) return {std::max(0.0, -a / b), HUGE_VAL};
        if (b < 0) return a > 0 ? Span{0.0, -a / b} : Span{0.0, 0.0};
        return a > 0 ? Span{0.0, HUGE_VAL} : Span{0.0, 0.0};
    };
    const Span s1 = half(Cross(c.r1, o), Cross(c.r1, d));
    const Span s2 = half(Cross(o, c.r2), Cross(d, c.r2));
    const bool e1 = s1.lo < s1.hi, e2 = s2.lo < s2.hi;
    switch (c.kind) {
        case 1: return std::max(s1.lo, s2.lo) < std::min(s1.hi, s2.hi);
        case 2: return e1 || e2;
        case 3: return e1;
        default: return false;
    }
}

bool SameDirection(Vec a, Vec b) { return Cross(a, b) == 0 && a.x * b.x + a.y * b.y > 0; }

// Two corners at one point: whether moving the corner B on toward -X makes
// the insides overlap. By scale the move is taken as one unit: B's apex at
// m = (-1, 0), A's at the origin.
bool CornersBlock(const Corner& A, const Corner& B) {
    if (A.kind == 0 || B.kind == 0) return false;
    const Vec m{-1, 0}, back{1, 0};
    if (Inside(A, m) || Inside(B, back)) return true;
    if (RayEnters(A, m, B.r1) || RayEnters(A, m, B.r2)) return true;
    if (RayEnters(B, back, A.r1) || RayEnters(B, back, A.r2)) return true;
    return SameDirection(A.r1, B.r1) || SameDirection(A.r2, B.r2);
}

double XOnEdge(const Ring& r, int32_t i, double y) {
    return r.X[i] + (r.X[i + 1] - r.X[i]) * (y - r.Y[i]) / (r.Y[i + 1] - r.Y[i]);
}

// The distance from (x, y) to the edge i of r, squared.
double EdgeDistance2(const Ring& r, int32_t i, double x, double y) {
    const double ex = r.X[i + 1] - r.X[i], ey = r.Y[i + 1] - r.Y[i];
    const double px = x - r.X[i], py = y - r.Y[i];
    const double len2 = ex * ex + ey * ey;
    double t = len2 > 0 ? (px * ex + py * ey) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = px - t * ex, dy = py - t * ey;
    return dx * dx + dy * dy;
}

// Buckets per edge kept, in halves: a grid built for one slide holds one
// bucket per edge, one prepared for many slides two (it is built once;
// finer buckets give fewer edges per cast and closer bounds).
// The cast order follows the bounds, so with a threshold a slide that ends
// within it may end at another contact (any distance within it).
constexpr int32_t kOneOffBuckets = 2;
constexpr int32_t kPreparedBuckets = 4;

// A vertex to cast with the least distance of any contact it can make.
struct Probe {
    double bound;
    int32_t vertex, bucket;
    bool moving;
};

// Scratch kept between calls (one per thread): a slide is a few
// microseconds of work, the allocations would be a good part of it.
struct Work {
    Ring a, b;
    Buckets fixedEdges, movingEdges;
    std::vector<Probe> probes;
};

// The length of the head of a prepared X order before the first vertex
// that is `past` (the order is monotone in X, so `past` holds from there on).
template <class Past>
int32_t OrderEnd(const int32_t* order, int32_t n, Past past) {
    int32_t lo = 0, hi = n;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (past(order[mid])) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

Work& Scratch() {
    thread_local Work w;
    return w;
}

class Collector {
public:
    explicit Collector(double limit) : limit_(limit) { r_.blocking = HUGE_VAL; }
    void Contact(double t, bool blocks) {
        if (t < -kBehind) return;
        r_.anyContact = true;
        if (blocks) r_.blocking = std::min(r_.blocking, std::max(t, 0.0));
        if (t > 0 && t <= limit_ + 1e-6) r_.lastContact = std::max(r_.lastContact, std::min(t, limit_));
    }
    // A contact with an edge facing away, at the start: it never blocks.
    void Touch(double t) {
        if (std::fabs(t) <= kBehind) r_.anyContact = true;
    }
    void Overlapping() { r_.overlapping = true; }
    const DirectSlide& Result() const { return r_; }
    // Contacts beyond this cannot change the result: past the blocking
    // found so far nothing counts, and past the limit only a blocking does,
    // which is then beyond the limit anyway.
    double Bound() const { return std::min(r_.blocking, limit_ + 1e-6); }
    bool BlockedWithin(double settle) const { return r_.blocking <= settle; }

private:
    DirectSlide r_;
    double limit_;
};

// What edge i of es, not passed over (see PassedOver), tells of the vertex
// (x, y) of vs (index j); CastVertex below says what the arguments are.
inline void CastOnEdge(const Ring& vs, int32_t j, double x, double y, const Ring& es, int32_t i, double sign,
                       Collector& out, int32_t& crossings) {
    const double y0 = es.Y[i], y1 = es.Y[i + 1];
    const double d0 = y0 - y;
    // Where the edge crosses the line of the vertex (it does, strictly,
    // whenever a contact with its inside is judged below).
    double across = 0;
    if ((y0 > y) != (y1 > y)) {
        across = XOnEdge(es, i, y);
        if (sign * (across - x) > 0) ++crossings;
    }
    // Meeting vertices, judged once: from the moving ring's side.
    if (sign > 0 && std::fabs(d0) <= kMeet) out.Contact(x - es.X[i], CornersBlock(CornerAt(es, i), CornerAt(vs, j)));
    const double dy = y1 - y0;
    if (std::fabs(dy) < kLevel) return;
    if (y < std::min(y0, y1) || y > std::max(y0, y1)) return;
    if (std::fabs(y - y0) <= kMeet || std::fabs(y - y1) <= kMeet) return;
    // The inside of the edge: it blocks when it faces the motion (a
    // fixed edge rising, a moving edge falling, both rings counter-
    // clockwise); one facing away is met only from inside, which
    // matters at the start alone.
    const double t = sign * (x - across);
    const bool facing = sign > 0 ? dy > 0 : dy < 0;
    if (facing) out.Contact(t, true);
    else out.Touch(t);
}

// An edge with both ends more than kMeet to one side of the vertex is
// neither crossed nor met (a difference keeps the sign of the comparison):
// most edges end at this test.
inline bool PassedOver(double y0, double y1, double y) {
    const double d0 = y0 - y, d1 = y1 - y;
    return (d0 > kMeet && d1 > kMeet) || (d0 < -kMeet && d1 < -kMeet);
}

void NearOrInside(double x, double y, const Ring& es, const int32_t* list, int32_t first, int32_t last,
                  int32_t crossings, Collector& out) {
    if (crossings % 2 == 1) {
        bool near = false;
        for (int32_t s = first; s < last && !near; ++s)
            near = EdgeDistance2(es, list ? list[s] : s, x, y) < kNear * kNear;
        if (!near) out.Overlapping();
    }
}

// Vertex j of `vs`, moved by (ox, oy) into the frame of `es`, against the
// edges of `es` listed in [first, last) (all edges when `list` is null). sign +1: the vertex belongs to the moving
// ring (it goes toward -X and meets edges ahead of it); -1: it belongs to
// the fixed ring and the edges come toward it. The crossings that tell
// whether the vertex lies inside the other ring are counted on the side
// where the edges kept by Buckets::Build lie (+X of a moving vertex, -X of
// a fixed one).
void CastVertex(const Ring& vs, int32_t j, double ox, double oy, const Ring& es, const int32_t* list, int32_t first,
                int32_t last, double sign, Collector& out) {
    const double y = vs.Y[j] + oy, x = vs.X[j] + ox;
    int32_t crossings = 0;
    for (int32_t s = first; s < last; ++s) {
        const int32_t i = list ? list[s] : s;
        if (PassedOver(es.Y[i], es.Y[i + 1], y)) continue;
        CastOnEdge(vs, j, x, y, es, i, sign, out, crossings);
    }
    NearOrInside(x, y, es, list, first, last, crossings, out);
}

// CastVertex against all edges of es: the test that passes an edge over is
// made on two edges at once (each lane the same subtractions and
// comparisons), in edge order.
void CastVertexOnAll(const Ring& vs, int32_t j, double ox, double oy, const Ring& es, double sign, Collector& out) {
#if defined(__SSE2__)
    const double y = vs.Y[j] + oy, x = vs.X[j] + ox;
    int32_t crossings = 0;
    const double* Y = es.Y.data();
    const __m128d vy = _mm_set1_pd(y), up = _mm_set1_pd(kMeet), down = _mm_set1_pd(-kMeet);
    int32_t i = 1;
    if (es.finite && std::isfinite(y)) {
        // (No difference is then a NaN: both ends beyond kMeet is the
        // nearer end beyond it.)
        for (; i + 1 <= es.n; i += 2) {
            const __m128d d0 = _mm_sub_pd(_mm_loadu_pd(Y + i), vy), d1 = _mm_sub_pd(_mm_loadu_pd(Y + i + 1), vy);
            const __m128d over =
                _mm_or_pd(_mm_cmpgt_pd(_mm_min_pd(d0, d1), up), _mm_cmplt_pd(_mm_max_pd(d0, d1), down));
            const int passed = _mm_movemask_pd(over);
            if (passed == 3) continue;
            if (!(passed & 1)) CastOnEdge(vs, j, x, y, es, i, sign, out, crossings);
            if (!(passed & 2)) CastOnEdge(vs, j, x, y, es, i + 1, sign, out, crossings);
        }
    }
    for (; i + 1 <= es.n; i += 2) {
        const __m128d d0 = _mm_sub_pd(_mm_loadu_pd(Y + i), vy), d1 = _mm_sub_pd(_mm_loadu_pd(Y + i + 1), vy);
        const __m128d over = _mm_or_pd(_mm_and_pd(_mm_cmpgt_pd(d0, up), _mm_cmpgt_pd(d1, up)),
                                       _mm_and_pd(_mm_cmplt_pd(d0, down), _mm_cmplt_pd(d1, down)));
        const int passed = _mm_movemask_pd(over);
        if (passed == 3) continue;
        if (!(passed & 1)) CastOnEdge(vs, j, x, y, es, i, sign, out, crossings);
        if (!(passed & 2)) CastOnEdge(vs, j, x, y, es, i + 1, sign, out, crossings);
    }
    for (; i <= es.n; ++i)
        if (!PassedOver(Y[i], Y[i + 1], y)) CastOnEdge(vs, j, x, y, es, i, sign, out, crossings);
    NearOrInside(x, y, es, nullptr, 1, es.n + 1, crossings, out);
#else
    CastVertex(vs, j, ox, oy, es, nullptr, 1, es.n + 1, sign, out);
#endif
}

// The first corner of least (`least`) or greatest X among those with
// lo <= Y <= hi; 0 when none. Mostly the extreme of the whole ring lies in
// the band, and finding that needs no comparison of Y: its first corner is
// the answer then (of equal X the first, as in the scan of the band).
template <bool least>
int32_t FirstExtremeInBand(const Ring& r, double lo, double hi) {
    const double* X = r.X.data();
    const double* Y = r.Y.data();
    if (r.finite) {
        // The load kept the extreme value: its first corner.
        const double extreme = least ? r.xlo : r.xhi;
        int32_t e = 1;
#if defined(__SSE2__)
        // (Two at a time; the pair that holds it, then which of the two.)
        const __m128d v = _mm_set1_pd(extreme);
        while (e + 1 <= r.n && _mm_movemask_pd(_mm_cmpeq_pd(_mm_loadu_pd(X + e), v)) == 0) e += 2;
#endif
        while (e < r.n && X[e] != extreme) ++e;
        if (Y[e] >= lo && Y[e] <= hi) return e;
    }
    int32_t e = 0;
    for (int32_t j = 1; j <= r.n; ++j) {
        const double y = Y[j];
        if (y >= lo && y <= hi && (e == 0 || (least ? X[j] < X[e] : X[j] > X[e]))) e = j;
    }
    return e;
}

// What a ring prepared for many slides keeps beside it: a grid of all its
// edges and its vertices by X, ascending and descending (ties by index).
struct Prepared {
    const Buckets* grid = nullptr;
    const int32_t* up = nullptr;
    const int32_t* down = nullptr;
    // Y of the vertices in those orders (read in order, two at a time).
    const double* upY = nullptr;
    const double* downY = nullptr;
};

// The first entry of `order` (n of them, `ys` their Y in that order) with
// lo <= Y <= hi; 0 when none.
int32_t FirstInBand(const int32_t* order, const double* ys, int32_t n, double lo, double hi) {
    int32_t s = 0;
#if defined(__SSE2__)
    const __m128d l = _mm_set1_pd(lo), h = _mm_set1_pd(hi);
    for (; s + 1 < n; s += 2) {
        const __m128d v = _mm_loadu_pd(ys + s);
        const int in = _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(v, l), _mm_cmple_pd(v, h)));
        if (in) return order[s + ((in & 1) ? 0 : 1)];
    }
#endif
    for (; s < n; ++s)
        if (ys[s] >= lo && ys[s] <= hi) return order[s];
    return 0;
}


// The slide of the ring `moving`, lying at (sx, sy) in the frame of
// `fixed`, toward -X against `fixed`. Each grid is in its own ring's frame:
// given (prepared), it holds all of that ring's edges; else one is built
// for this slide alone with only the edges that can still matter.
// With `settle` 0 or more the slide ends once a contact blocks within
// `settle` of the start: the least blocking only falls from there, so the
// distance (ContactDistance) is at most `settle` whatever else would be
// found, an overlap included; with `settle` 0 it is then 0, the exact
// answer. The other fields of the result are not complete then.
DirectSlide SlideRings(Work& w, const Ring& fixed, const Prepared& fp, const Ring& moving, const Prepared& mp,
                       double sx, double sy, double limit, double settle = -1) {
    const Buckets* fixedGrid = fp.grid;
    const Buckets* movingGrid = mp.grid;
    Collector out(limit);
    if (fixed.n < 3 || moving.n < 3) return out.Result();
    const double pad = kNear + kMeet;
    const double bandLo = std::max(fixed.lo, moving.lo + sy) - pad, bandHi = std::min(fixed.hi, moving.hi + sy) + pad;
    if (!(bandLo <= bandHi)) return out.Result();
    // First the moving ring's vertex farthest toward -X and the fixed
    // ring's farthest toward +X (within the band), each against every edge
    // of the other: what they meet bounds the distances still to look for,
    // and the edges that lie beyond that bound are left out of the buckets.
    int32_t jm = 0, jf = 0;
    const double mLo = bandLo - sy, mHi = bandHi - sy;  // the band in the moving ring's frame
    // (Of equal X the first vertex: in the prepared orders too.)
    if (mp.up) {
        jm = FirstInBand(mp.up, mp.upY, moving.n, mLo, mHi);
    } else {
        jm = FirstExtremeInBand<true>(moving, mLo, mHi);
    }
    if (fp.down) {
        jf = FirstInBand(fp.down, fp.downY, fixed.n, bandLo, bandHi);
    } else {
        jf = FirstExtremeInBand<false>(fixed, bandLo, bandHi);
    }
    // (Either ring may have no vertex in the band: its edges still cross it.)
    // With grids given, the edges a vertex can meet or cross, or lie near,
    // are all in its bucket.
    if (jm != 0) {
        if (fixedGrid) {
            const int32_t k = fixedGrid->Index(moving.Y[jm] + sy);
            CastVertex(moving, jm, sx, sy, fixed, fixedGrid->items.data(), fixedGrid->start[k],
                       fixedGrid->start[k + 1], 1, out);
        } else {
            CastVertexOnAll(moving, jm, sx, sy, fixed, 1, out);
        }
    }
    if (jf != 0) {
        if (movingGrid) {
            const int32_t k = movingGrid->Index(fixed.Y[jf] - sy);
            CastVertex(fixed, jf, -sx, -sy, moving, movingGrid->items.data(), movingGrid->start[k],
                       movingGrid->start[k + 1], -1, out);
        } else {
            CastVertexOnAll(fixed, jf, -sx, -sy, moving, -1, out);
        }
    }
    if (out.BlockedWithin(settle)) return out.Result();
    const double reach = out.Bound() + kNear + kMeet;
    if (!fixedGrid) {
        w.fixedEdges.Build(fixed, bandLo, bandHi, jm != 0 ? moving.X[jm] + sx - reach : HUGE_VAL, HUGE_VAL,
                           kOneOffBuckets);
        fixedGrid = &w.fixedEdges;
    }
    if (!movingGrid) {
        w.movingEdges.Build(moving, mLo, mHi, -HUGE_VAL, jf != 0 ? fixed.X[jf] - sx + reach : -HUGE_VAL,
                            kOneOffBuckets);
        movingGrid = &w.movingEdges;
    }
    // The other vertices that can meet anything, with the least distance at
    // which they can (from the X extremes of the buckets they fall in); the
    // nearest goes first, so that what it finds lets most others be passed
    // over. A vertex inside the other ring has a bound of 0 or less and is
    // always cast, so an overlap at the start is seen. What a slide finds
    // does not depend on the order of the casts (the least blocking, the
    // farthest contact within the limit), so prepared rings are walked by X
    // and left where the X extreme is passed.
    // (At most one probe per corner of either ring.)
    if (w.probes.size() < static_cast<std::size_t>(moving.n + fixed.n))
        w.probes.resize(static_cast<std::size_t>(moving.n + fixed.n));
    Probe* probes = w.probes.data();
    std::size_t probeCount = 0;
    std::size_t first = 0;
    auto addProbe = [&](double bound, int32_t j, int32_t k, bool isMoving) {
        if (probeCount != 0 && bound < probes[first].bound) first = probeCount;
        probes[probeCount++] = {bound, j, k, isMoving};
    };
    // Beyond the X extreme of the other ring nothing is met within the
    // bound, and outside the band nothing at all: only the vertices left by
    // these two tests (for a prepared ring only up to where its X order
    // passes the extreme) are looked up in the buckets.
    {
        const Buckets& eb = *fixedGrid;
        const double reachX = fixed.xhi + out.Bound() - sx;
        const double* X = moving.X.data();
        const double* Y = moving.Y.data();
        auto consider = [&](int32_t j) {
            if (j == jm) return;
            const int32_t k = eb.Index(Y[j] + sy);
            if (eb.Empty(k)) return;
            const double bound = X[j] + sx - eb.maxX[k];
            if (!(bound > out.Bound())) addProbe(bound, j, k, true);
        };
        if (mp.up) {
            const int32_t end = OrderEnd(mp.up, moving.n, [X, reachX](int32_t j) { return X[j] > reachX; });
            for (int32_t s = 0; s < end; ++s)
                if (mp.upY[s] >= mLo && mp.upY[s] <= mHi) consider(mp.up[s]);
        } else {
            // (Here the X test passes few: it goes first.)
            for (int32_t j = 1; j <= moving.n; ++j)
                if (!(X[j] > reachX) && Y[j] >= mLo && Y[j] <= mHi) consider(j);
        }
    }
    {
        const Buckets& eb = *movingGrid;
        const double reachX = moving.xlo + sx - out.Bound();
        const double* X = fixed.X.data();
        const double* Y = fixed.Y.data();
        auto consider = [&](int32_t j) {
            if (j == jf) return;
            const int32_t k = eb.Index(Y[j] - sy);
            if (eb.Empty(k)) return;
            const double bound = eb.minX[k] + sx - X[j];
            if (!(bound > out.Bound())) addProbe(bound, j, k, false);
        };
        if (fp.down) {
            const int32_t end = OrderEnd(fp.down, fixed.n, [X, reachX](int32_t j) { return X[j] < reachX; });
            for (int32_t s = 0; s < end; ++s)
                if (fp.downY[s] >= bandLo && fp.downY[s] <= bandHi) consider(fp.down[s]);
        } else {
            for (int32_t j = 1; j <= fixed.n; ++j)
                if (!(X[j] < reachX) && Y[j] >= bandLo && Y[j] <= bandHi) consider(j);
        }
    }
    auto cast = [&](const Probe& p) {
        const Buckets& eb = p.moving ? *fixedGrid : *movingGrid;
        const int32_t* list = eb.items.data();
        if (p.moving)
            CastVertex(moving, p.vertex, sx, sy, fixed, list, eb.start[p.bucket], eb.start[p.bucket + 1], 1, out);
        else
            CastVertex(fixed, p.vertex, -sx, -sy, moving, list, eb.start[p.bucket], eb.start[p.bucket + 1], -1, out);
    };
    if (probeCount != 0) cast(probes[first]);
    for (std::size_t i = 0; i < probeCount; ++i) {
        if (out.BlockedWithin(settle)) break;
        if (i != first && probes[i].bound <= out.Bound()) cast(probes[i]);
    }
    return out.Result();
}

double ContactDistance(const DirectSlide& s, double limit) {
    if (s.overlapping) return 0;
    if (s.blocking <= limit + 1e-6) return std::min(s.blocking, limit);
    return s.lastContact;
}

bool Usable(const NestPolygon* p) { return p && p->head && p->count >= 3; }

}  // namespace

DirectSlide SlideAgainst(const NestPolygon* fixed, const NestPolygon* moving, bool alongX, double limit) {
    if (!Usable(fixed) || !Usable(moving)) {
        DirectSlide none;
        none.blocking = HUGE_VAL;
        return none;
    }
    Work& w = Scratch();
    w.a.Load(fixed, alongX);
    w.b.Load(moving, alongX);
    return SlideRings(w, w.a, Prepared(), w.b, Prepared(), 0, 0, limit);
}

double SlideToContactDirect(const NestPolygon* fixed, const NestPolygon* moving, bool alongX, double limit) {
    return ContactDistance(SlideAgainst(fixed, moving, alongX, limit), limit);
}

namespace {

// SlideDistanceDirect on two rings, b lying at (dx, dy) in the frame of a.
double SlideRingsSigned(Work& w, const Ring& ra, const Prepared& ga, const Ring& rb, const Prepared& gb, double dx,
                        double dy, double settle = 0) {
    // Ranges across the slide must overlap by 0.0001 or more.
    const double bLo = rb.lo + dy, bHi = rb.hi + dy, bX = rb.xlo + dx;
    if (!(ra.hi - bLo >= 0.0001 && bHi - ra.lo >= 0.0001)) return bX - ra.xlo;
    const double limit = std::fabs(bX - ra.xlo);
    if (bX > ra.xlo) return ContactDistance(SlideRings(w, ra, ga, rb, gb, dx, dy, limit, settle), limit);
    return -ContactDistance(SlideRings(w, rb, gb, ra, ga, -dx, -dy, limit, settle), limit);
}

}  // namespace

double SlideDistanceDirect(const NestPolygon* a, const NestPolygon* b, bool alongX) {
    if (!Usable(a) || !Usable(b)) return 0;
    Work& w = Scratch();
    w.a.Load(a, alongX);
    w.b.Load(b, alongX);
    return SlideRingsSigned(w, w.a, Prepared(), w.b, Prepared(), 0, 0);
}

double SlideDistanceArrays(const CoordArrays& a, const CoordArrays& b, int32_t corners, bool alongX) {
    if (corners < 3) return 0;
    Work& w = Scratch();
    w.a.Load(a.x.data(), a.y.data(), corners, alongX);
    w.b.Load(b.x.data(), b.y.data(), corners, alongX);
    return SlideRingsSigned(w, w.a, Prepared(), w.b, Prepared(), 0, 0);
}

}  // namespace tsl::geo_detail

namespace tsl {

// Both frames of the outline (0: motion along x, 1: along y) with grids of
// all their edges.
struct SlideOutline::Frames {
    geo_detail::Ring ring[2];
    geo_detail::Buckets grid[2];
    std::vector<int32_t> up[2], down[2];
    std::vector<double> upY[2], downY[2];
    geo_detail::Prepared Of(int k) const {
        return {&grid[k], up[k].data(), down[k].data(), upY[k].data(), downY[k].data()};
    }
};

SlideOutline::SlideOutline() = default;
SlideOutline::~SlideOutline() = default;
SlideOutline::SlideOutline(SlideOutline&&) noexcept = default;
SlideOutline& SlideOutline::operator=(SlideOutline&&) noexcept = default;

void SlideOutline::Assign(const CoordArrays& a, int32_t count) {
    corners_ = count;
    GetArraysBox(a, count, &box_);
    if (count < 1) return;
    if (!frames_) frames_ = std::make_unique<Frames>();
    if (count < 3) return;
    constexpr double pad = geo_detail::kNear + geo_detail::kMeet;
    for (int k = 0; k < 2; ++k) {
        geo_detail::Ring& r = frames_->ring[k];
        r.Load(a.x.data(), a.y.data(), count, k == 0);
        frames_->grid[k].Build(r, r.lo - pad, r.hi + pad, -HUGE_VAL, HUGE_VAL, geo_detail::kPreparedBuckets);
        std::vector<int32_t>& up = frames_->up[k];
        std::vector<int32_t>& down = frames_->down[k];
        up.resize(static_cast<std::size_t>(count));
        for (int32_t i = 0; i < count; ++i) up[i] = i + 1;
        down = up;
        std::sort(up.begin(), up.end(), [&r](int32_t i, int32_t j) { return r.X[i] < r.X[j] || (r.X[i] == r.X[j] && i < j); });
        std::sort(down.begin(), down.end(),
                  [&r](int32_t i, int32_t j) { return r.X[i] > r.X[j] || (r.X[i] == r.X[j] && i < j); });
        frames_->upY[k].resize(static_cast<std::size_t>(count));
        frames_->downY[k].resize(static_cast<std::size_t>(count));
        for (int32_t s = 0; s < count; ++s) {
            frames_->upY[k][s] = r.Y[up[s]];
            frames_->downY[k][s] = r.Y[down[s]];
        }
    }
}

NestBox SlideOutline::BoxAt(double dx, double dy) const {
    NestBox b;
    SetBox(box_.minX + dx, box_.minY + dy, box_.maxX + dx, box_.maxY + dy, &b);
    return b;
}

double SlideDistanceBetween(const SlideOutline& a, double ax, double ay, const SlideOutline& b, double bx, double by,
                            bool alongX, double settle) {
    if (a.corners_ < 3 || b.corners_ < 3) return 0;
    const int k = alongX ? 0 : 1;
    // The offset of b from a turned into the frame of the motion.
    const double ox = bx - ax, oy = by - ay;
    const double dx = alongX ? ox : oy, dy = alongX ? oy : -ox;
    return geo_detail::SlideRingsSigned(geo_detail::Scratch(), a.frames_->ring[k], a.frames_->Of(k),
                                        b.frames_->ring[k], b.frames_->Of(k), dx, dy, std::max(settle, 0.0));
}

}  // namespace tsl
