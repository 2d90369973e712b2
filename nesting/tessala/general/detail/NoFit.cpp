// No-fit polygons as unions of convex pieces (see NoFit.h).
#include "nesting/tessala/general/detail/NoFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace tsl::general {
namespace {

double Cross(const Pt& o, const Pt& a, const Pt& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

double ScaleOf(const std::vector<Pt>& v) {
    double s = 1;
    for (const Pt& p : v) s = std::max(s, std::max(std::fabs(p.x), std::fabs(p.y)));
    return s;
}

// Drops corners that do not turn (and zero-width spikes): ear cutting and
// the convexity tests need every corner to turn one way or the other. An
// edge flag (edge k runs from corner k to k + 1) follows the edge that
// absorbs a dropped one.
std::vector<Pt> DropStraightCorners(std::vector<Pt> v, std::vector<char>* flags = nullptr) {
    bool changed = true;
    while (changed && v.size() >= 3) {
        changed = false;
        for (std::size_t i = 0; i < v.size() && v.size() >= 3; ++i) {
            const std::size_t n = v.size();
            const Pt& a = v[(i + n - 1) % n];
            const Pt& b = v[i];
            const Pt& c = v[(i + 1) % n];
            const double l1 = std::hypot(b.x - a.x, b.y - a.y), l2 = std::hypot(c.x - b.x, c.y - b.y);
            if (l1 <= 1e-12 || l2 <= 1e-12 || std::fabs(Cross(a, b, c)) <= 1e-12 * l1 * l2) {
                if (flags) {
                    (*flags)[(i + n - 1) % n] |= (*flags)[i];
                    flags->erase(flags->begin() + static_cast<std::ptrdiff_t>(i));
                }
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                --i;
            }
        }
    }
    return v;
}

void FinishConvex(Convex& c) {
    if (c.v.empty()) return;
    c.minX = c.maxX = c.v[0].x;
    c.minY = c.maxY = c.v[0].y;
    for (const Pt& p : c.v) {
        c.minX = std::min(c.minX, p.x);
        c.maxX = std::max(c.maxX, p.x);
        c.minY = std::min(c.minY, p.y);
        c.maxY = std::max(c.maxY, p.y);
    }
    const std::size_t n = c.v.size();
    c.length.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const Pt& a = c.v[k];
        const Pt& b = c.v[k + 1 < n ? k + 1 : 0];
        const double dx = b.x - a.x, dy = b.y - a.y;
        c.length[k] = std::sqrt(dx * dx + dy * dy);
    }
}

bool InTriangle(const Pt& a, const Pt& b, const Pt& c, const Pt& p, double eps) {
    return Cross(a, b, p) >= -eps && Cross(b, c, p) >= -eps && Cross(c, a, p) >= -eps;
}

bool Same(const Pt& a, const Pt& b) { return a.x == b.x && a.y == b.y; }

// Triangles of a counter-clockwise simple ring by ear cutting, as index
// triples into v.
std::vector<std::array<int, 3>> Triangulate(const std::vector<Pt>& v) {
    std::vector<std::array<int, 3>> out;
    const int n = static_cast<int>(v.size());
    if (n < 3) return out;
    const double scale = ScaleOf(v);
    const double eps = 1e-12 * scale * scale;
    std::vector<int> prev(n), next(n);
    for (int i = 0; i < n; ++i) prev[i] = (i + n - 1) % n, next[i] = (i + 1) % n;
    int left = n, at = 0, misses = 0;
    auto isEar = [&](int i) {
        const Pt& a = v[prev[i]];
        const Pt& b = v[i];
        const Pt& c = v[next[i]];
        if (Cross(a, b, c) <= eps) return false;
        for (int k = next[next[i]]; k != prev[i]; k = next[k]) {
            const Pt& p = v[k];
            if (Same(p, a) || Same(p, b) || Same(p, c)) continue;
            if (InTriangle(a, b, c, p, eps)) return false;
        }
        return true;
    };
    while (left > 3) {
        if (isEar(at)) {
            out.push_back({prev[at], at, next[at]});
            next[prev[at]] = next[at];
            prev[next[at]] = prev[at];
            at = prev[at];
            --left;
            misses = 0;
            continue;
        }
        at = next[at];
        if (++misses <= left) continue;
        // No clean ear (a ring that touches itself, or rounding): cut the
        // corner that turns most, so the cutting always ends.
        int best = at;
        double turn = -1e300;
        int k = at;
        for (int s = 0; s < left; ++s, k = next[k]) {
            const double t = Cross(v[prev[k]], v[k], v[next[k]]);
            if (t > turn) turn = t, best = k;
        }
        at = best;
        out.push_back({prev[at], at, next[at]});
        next[prev[at]] = next[at];
        prev[next[at]] = prev[at];
        at = prev[at];
        --left;
        misses = 0;
    }
    out.push_back({prev[at], at, next[at]});
    return out;
}

}  // namespace

std::size_t NoFit::Points() const {
    std::size_t n = 2 * boundary.size();
    for (const Convex& c : pieces) n += c.v.size();
    return n;
}

std::vector<Convex> ConvexPieces(const Poly& poly) {
    std::vector<Convex> out;
    std::vector<Pt> v = DropStraightCorners(poly.v);
    const int n = static_cast<int>(v.size());
    if (n < 3) return out;
    const double scale = ScaleOf(v);
    const double eps = 1e-12 * scale * scale;
    bool convex = true;
    for (int i = 0; i < n && convex; ++i)
        if (Cross(v[(i + n - 1) % n], v[i], v[(i + 1) % n]) < -eps) convex = false;
    if (convex) {
        Convex c;
        c.v = v;
        c.outer.assign(v.size(), 1);
        FinishConvex(c);
        out.push_back(std::move(c));
        return out;
    }
    const auto triangles = Triangulate(v);
    // Pieces as index rings; every directed edge knows its piece.
    std::vector<std::vector<int>> pieces;
    std::map<std::pair<int, int>, int> edgeOf;
    for (const auto& t : triangles) {
        const int id = static_cast<int>(pieces.size());
        pieces.push_back({t[0], t[1], t[2]});
        for (int k = 0; k < 3; ++k) edgeOf[{t[k], t[(k + 1) % 3]}] = id;
    }
    std::vector<char> alive(pieces.size(), 1);
    auto turnsLeft = [&](const std::vector<int>& ring, std::size_t k) {
        const std::size_t m = ring.size();
        return Cross(v[ring[(k + m - 1) % m]], v[ring[k]], v[ring[(k + 1) % m]]) >= -eps;
    };
    // Each inner diagonal once: remove it where the joined piece stays convex.
    for (const auto& t : triangles)
        for (int k = 0; k < 3; ++k) {
            const int u = t[k], w = t[(k + 1) % 3];
            auto f = edgeOf.find({u, w});
            auto g = edgeOf.find({w, u});
            if (f == edgeOf.end() || g == edgeOf.end()) continue;
            const int pi = f->second, qi = g->second;
            if (pi == qi || !alive[pi] || !alive[qi]) continue;
            const std::vector<int>& P = pieces[pi];
            const std::vector<int>& Q = pieces[qi];
            // P holds u -> w, Q holds w -> u: walk P from w round to u,
            // then Q from after u to before w.
            const std::size_t pu = static_cast<std::size_t>(std::find(P.begin(), P.end(), u) - P.begin());
            const std::size_t qw = static_cast<std::size_t>(std::find(Q.begin(), Q.end(), w) - Q.begin());
            std::vector<int> joined;
            for (std::size_t s = 1; s <= P.size(); ++s) joined.push_back(P[(pu + s) % P.size()]);  // w .. u
            for (std::size_t s = 2; s < Q.size(); ++s) joined.push_back(Q[(qw + s) % Q.size()]);  // after u .. before w
            const std::size_t atW = 0, atU = P.size() - 1;
            if (!turnsLeft(joined, atW) || !turnsLeft(joined, atU)) continue;
            pieces[pi] = joined;
            alive[qi] = 0;
            const std::vector<int>& J = pieces[pi];
            edgeOf.erase({u, w});
            edgeOf.erase({w, u});
            for (std::size_t s = 0; s < J.size(); ++s) edgeOf[{J[s], J[(s + 1) % J.size()]}] = pi;
        }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!alive[i]) continue;
        Convex c;
        const std::vector<int>& ring = pieces[i];
        for (std::size_t s = 0; s < ring.size(); ++s) {
            c.v.push_back(v[ring[s]]);
            c.outer.push_back(ring[(s + 1) % ring.size()] == (ring[s] + 1) % n ? 1 : 0);
        }
        c.v = DropStraightCorners(std::move(c.v), &c.outer);
        if (c.v.size() < 3) continue;
        FinishConvex(c);
        out.push_back(std::move(c));
    }
    return out;
}

namespace {

double RingArea(const std::vector<Pt>& v) {
    double a = 0;
    for (std::size_t i = 0, n = v.size(); i < n; ++i) a += v[i].x * v[(i + 1) % n].y - v[(i + 1) % n].x * v[i].y;
    return a / 2;
}

// The convex hull of two convex pieces, counter-clockwise, without corners
// that do not turn.
Convex HullOf(const Convex& a, const Convex& b) {
    std::vector<Pt> pts(a.v);
    pts.insert(pts.end(), b.v.begin(), b.v.end());
    std::sort(pts.begin(), pts.end(), [](const Pt& p, const Pt& q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
    std::vector<Pt> h(2 * pts.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && Cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
        h[k++] = pts[i];
    }
    for (std::size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
        h[k++] = pts[i];
    }
    h.resize(k > 1 ? k - 1 : k);
    Convex c;
    c.outer.assign(h.size(), 1);
    c.v = DropStraightCorners(std::move(h), &c.outer);
    FinishConvex(c);
    return c;
}

}  // namespace

std::vector<Convex> BoundPieces(std::vector<Convex> pieces, std::size_t most, const std::function<bool()>& late) {
    most = std::max<std::size_t>(most, 1);
    if (pieces.size() <= most) return pieces;
    // Neighbours in the list (the cutting's order, so mostly neighbours on
    // the outline) joined two by two until at most `limit` are left.
    auto halve = [](std::vector<Convex>& list, std::size_t limit) {
        while (list.size() > limit) {
            std::vector<Convex> halved;
            for (std::size_t i = 0; i < list.size(); i += 2)
                halved.push_back(i + 1 < list.size() ? HullOf(list[i], list[i + 1]) : std::move(list[i]));
            list = std::move(halved);
        }
    };
    // Far too many: halved first, which keeps the choice below to a few
    // dozen pieces.
    halve(pieces, late && late() ? most : 4 * most);
    if (pieces.size() <= most) return pieces;
    const std::size_t n = pieces.size();
    std::vector<double> area(n);
    for (std::size_t i = 0; i < n; ++i) area[i] = RingArea(pieces[i].v);
    // cost[i * n + j], i < j: the area the hull of the two adds.
    std::vector<double> cost(n * n, 0);
    auto price = [&](std::size_t i, std::size_t j) {
        cost[i * n + j] = RingArea(HullOf(pieces[i], pieces[j]).v) - area[i] - area[j];
    };
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) price(i, j);
    std::vector<char> alive(n, 1);
    for (std::size_t left = n; left > most; --left) {
        if (late && late()) {
            std::vector<Convex> rest;
            for (std::size_t i = 0; i < n; ++i)
                if (alive[i]) rest.push_back(std::move(pieces[i]));
            halve(rest, most);
            return rest;
        }
        std::size_t bi = 0, bj = 0;
        double best = 1e300;
        for (std::size_t i = 0; i < n; ++i) {
            if (!alive[i]) continue;
            for (std::size_t j = i + 1; j < n; ++j)
                if (alive[j] && cost[i * n + j] < best) best = cost[i * n + j], bi = i, bj = j;
        }
        pieces[bi] = HullOf(pieces[bi], pieces[bj]);
        area[bi] = RingArea(pieces[bi].v);
        alive[bj] = 0;
        for (std::size_t k = 0; k < n; ++k)
            if (alive[k] && k != bi) k < bi ? price(k, bi) : price(bi, k);
    }
    std::vector<Convex> out;
    for (std::size_t i = 0; i < n; ++i)
        if (alive[i]) out.push_back(std::move(pieces[i]));
    return out;
}

namespace {

// The sum of two convex counter-clockwise polygons: their edges merged by
// direction, both started at their lowest corner.
std::vector<Pt> ConvexSum(const Convex& A, const std::vector<Pt>& Q0, const std::vector<char>& qOuter,
                          std::vector<char>& outer) {
    const std::vector<Pt>& P0 = A.v;
    auto lowest = [](const std::vector<Pt>& v) {
        std::size_t b = 0;
        for (std::size_t i = 1; i < v.size(); ++i)
            if (v[i].y < v[b].y || (v[i].y == v[b].y && v[i].x < v[b].x)) b = i;
        return b;
    };
    auto fromLowest = [](const std::vector<Pt>& v, std::size_t b) {
        std::vector<Pt> r;
        r.reserve(v.size() + 2);
        for (std::size_t i = 0; i < v.size() + 2; ++i) r.push_back(v[(b + i) % v.size()]);
        return r;
    };
    const std::size_t pb = lowest(P0), qb = lowest(Q0);
    const std::vector<Pt> P = fromLowest(P0, pb), Q = fromLowest(Q0, qb);
    const std::size_t n = P0.size(), m = Q0.size();
    std::vector<Pt> out;
    out.reserve(n + m);
    outer.clear();
    std::size_t i = 0, j = 0;
    while ((i < n || j < m) && out.size() <= n + m) {
        out.push_back({P[i].x + Q[j].x, P[i].y + Q[j].y});
        const double c = Cross(P[i + 1].x - P[i].x, P[i + 1].y - P[i].y, Q[j + 1].x - Q[j].x, Q[j + 1].y - Q[j].y);
        const std::size_t i0 = i, j0 = j;
        if (c >= 0 && i < n) ++i;
        if (c <= 0 && j < m) ++j;
        if (i == i0 && j == j0) {
            // Only one ring has edges left.
            if (i < n) ++i;
            else ++j;
        }
        // The edge just added comes from an outline edge of either ring.
        char o = 0;
        if (i != i0 && A.outer[(pb + i0) % n]) o = 1;
        if (j != j0 && qOuter[(qb + j0) % m]) o = 1;
        outer.push_back(o);
    }
    return out;
}

// How far an edge is pushed out: the clearance for edges well away from the
// axes, tapering to none along an axis, so corners between an axis edge and
// an edge just off it never grow long points.
double PushOf(double dx, double dy, double clearance) {
    const double ax = std::fabs(dx), ay = std::fabs(dy);
    const double off = std::atan2(std::min(ax, ay), std::max(ax, ay));  // 0 .. pi/4
    constexpr double kTaper = 0.1;
    return clearance * std::min(1.0, off / kTaper);
}

std::vector<Pt> Grown(const std::vector<Pt>& v, const std::vector<char>& outer, double clearance) {
    const std::size_t n = v.size();
    if (clearance <= 0 || n < 3) return v;
    std::vector<Pt> nrm(n);
    std::vector<double> push(n);
    for (std::size_t k = 0; k < n; ++k) {
        const Pt& a = v[k];
        const Pt& b = v[(k + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        nrm[k] = {dy / len, -dx / len};
        // Edges from the pieces' inner diagonals lie inside the union; pushed,
        // their ends would stand out of it.
        push[k] = outer[k] ? PushOf(dx, dy, clearance) : 0;
    }
    std::vector<Pt> out;
    out.reserve(n + 4);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t e1 = (k + n - 1) % n, e2 = k;
        const Pt& n1 = nrm[e1];
        const Pt& n2 = nrm[e2];
        const double o1 = push[e1], o2 = push[e2];
        const Pt& at = v[k];
        if (o1 == 0 && o2 == 0) {
            out.push_back(at);
            continue;
        }
        const double det = Cross(n1.x, n1.y, n2.x, n2.y);
        double wx = 0, wy = 0;
        bool far = std::fabs(det) < 1e-9;
        if (!far) {
            wx = (o1 * n2.y - o2 * n1.y) / det;
            wy = (n1.x * o2 - n2.x * o1) / det;
            far = std::hypot(wx, wy) > 30 * clearance;
        }
        if (!far) {
            out.push_back({at.x + wx, at.y + wy});
        } else if (n1.x * n2.x + n1.y * n2.y < 0) {
            // A sharp point: cut across it.
            out.push_back({at.x + o1 * n1.x, at.y + o1 * n1.y});
            out.push_back({at.x + o2 * n2.x, at.y + o2 * n2.y});
        } else {
            // Nearly straight between a pushed and an unpushed edge: the
            // corner moves out with the pushed one.
            const Pt& nn = o1 >= o2 ? n1 : n2;
            const double o = std::max(o1, o2);
            out.push_back({at.x + o * nn.x, at.y + o * nn.y});
        }
    }
    return out;
}

// The parameters along p->q where the edge r->s meets it; l1 and l2 are the
// lengths of the two edges.
void MeetingsOn(const Pt& p, const Pt& q, double l1, const Pt& r, const Pt& s, double l2, double tol,
                std::vector<double>& ts) {
    const double dx = q.x - p.x, dy = q.y - p.y, ex = s.x - r.x, ey = s.y - r.y;
    const double den = Cross(dx, dy, ex, ey);
    if (l1 <= 0 || l2 <= 0) return;
    if (std::fabs(den) > 1e-12 * l1 * l2) {
        const double t = Cross(r.x - p.x, r.y - p.y, ex, ey) / den;
        const double u = Cross(r.x - p.x, r.y - p.y, dx, dy) / den;
        if (t > 0 && t < 1 && u >= -1e-12 && u <= 1 + 1e-12) ts.push_back(t);
        return;
    }
    // Parallel: where they overlap along one line, r and s split p->q.
    if (std::fabs(Cross(dx, dy, r.x - p.x, r.y - p.y)) / l1 > tol) return;
    for (const Pt& c : {r, s}) {
        const double t = ((c.x - p.x) * dx + (c.y - p.y) * dy) / (l1 * l1);
        if (t > 0 && t < 1) ts.push_back(t);
    }
}


// The pieces of a no-fit polygon by the cells of a grid over its box: a
// cell lists every piece whose box, widened by `widen`, meets it, in
// the pieces' order.
class PieceCells {
public:
    PieceCells(const NoFit& nf, double widen) {
        const std::size_t n = nf.pieces.size();
        const int side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(n))), 1, 48);
        nx_ = ny_ = side;
        x0_ = nf.minX - widen, y0_ = nf.minY - widen;
        const double w = std::max(nf.maxX + widen - x0_, 1e-300), h = std::max(nf.maxY + widen - y0_, 1e-300);
        sx_ = nx_ / w, sy_ = ny_ / h;
        cells_.resize(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_));
        for (std::size_t i = 0; i < n; ++i) {
            const Convex& c = nf.pieces[i];
            const int ix0 = Col(c.minX - widen), ix1 = Col(c.maxX + widen);
            const int iy0 = Row(c.minY - widen), iy1 = Row(c.maxY + widen);
            for (int iy = iy0; iy <= iy1; ++iy)
                for (int ix = ix0; ix <= ix1; ++ix) cells_[Cell(ix, iy)].push_back(i);
        }
    }
    const std::vector<std::size_t>& At(double x, double y) const { return cells_[Cell(Col(x), Row(y))]; }
    template <class F>
    void Gather(double x0, double x1, double y0, double y1, F&& f) const {
        for (int iy = Row(y0), iy1 = Row(y1); iy <= iy1; ++iy)
            for (int ix = Col(x0), ix1 = Col(x1); ix <= ix1; ++ix)
                for (const std::size_t j : cells_[Cell(ix, iy)]) f(j);
    }

private:
    // A point past the box falls in the edge cells, whose pieces are all
    // the pieces that can meet it.
    int Col(double x) const { return static_cast<int>(std::clamp(std::floor((x - x0_) * sx_), 0.0, nx_ - 1.0)); }
    int Row(double y) const { return static_cast<int>(std::clamp(std::floor((y - y0_) * sy_), 0.0, ny_ - 1.0)); }
    std::size_t Cell(int ix, int iy) const { return static_cast<std::size_t>(iy) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(ix); }
    int nx_ = 1, ny_ = 1;
    double x0_ = 0, y0_ = 0, sx_ = 1, sy_ = 1;
    std::vector<std::vector<std::size_t>> cells_;
};

}  // namespace

bool InsideConvex(const Convex& c, double x, double y, double tol) {
    if (x <= c.minX + tol || x >= c.maxX - tol || y <= c.minY + tol || y >= c.maxY - tol) return false;
    const std::size_t n = c.v.size();
    const bool known = c.length.size() == n;
    for (std::size_t i = 0; i < n; ++i) {
        const Pt& a = c.v[i];
        const Pt& b = c.v[i + 1 < n ? i + 1 : 0];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double side = dx * (y - a.y) - dy * (x - a.x);
        // Left of every edge by more than tol (side is the distance times
        // the edge length).
        if (side <= tol * (known ? c.length[i] : std::sqrt(dx * dx + dy * dy))) return false;
    }
    return true;
}

NoFit MakeNoFit(const std::vector<Convex>& a, const std::vector<Convex>& b, double clearance) {
    NoFit nf;
    for (const Convex& pa : a)
        for (const Convex& pb : b) {
            std::vector<Pt> turned;
            turned.reserve(pb.v.size());
            for (const Pt& p : pb.v) turned.push_back({-p.x, -p.y});
            Convex c;
            c.v = DropStraightCorners(ConvexSum(pa, turned, pb.outer, c.outer), &c.outer);
            if (c.v.size() < 3) continue;
            c.v = Grown(c.v, c.outer, clearance);
            c.outer.clear();
            FinishConvex(c);
            nf.pieces.push_back(std::move(c));
        }
    if (nf.pieces.empty()) return nf;
    nf.minX = nf.pieces[0].minX, nf.maxX = nf.pieces[0].maxX;
    nf.minY = nf.pieces[0].minY, nf.maxY = nf.pieces[0].maxY;
    for (const Convex& c : nf.pieces) {
        nf.minX = std::min(nf.minX, c.minX);
        nf.maxX = std::max(nf.maxX, c.maxX);
        nf.minY = std::min(nf.minY, c.minY);
        nf.maxY = std::max(nf.maxY, c.maxY);
    }
    if (nf.pieces.size() == 1) {
        const Convex& c = nf.pieces[0];
        for (std::size_t k = 0; k < c.v.size(); ++k) nf.boundary.push_back({c.v[k], c.v[(k + 1) % c.v.size()]});
        return nf;
    }
    // The union's boundary: each piece edge split where other pieces' edges
    // meet it; a stretch stays unless its middle lies inside another piece.
    // Two pieces that only touch along a line leave that line free (a slot
    // exactly as wide as the part): both sides of it stay.
    const double scale = std::max({1.0, std::fabs(nf.minX), std::fabs(nf.maxX), std::fabs(nf.minY), std::fabs(nf.maxY)});
    const double eps = 1e-9 * scale;
    // Every piece edge's length, made once: the splitting below meets each
    // edge many times.
    // Every piece edge's length and box, made once: the splitting below
    // meets each edge many times.
    struct EdgeBox {
        double minX, maxX, minY, maxY;
    };
    std::vector<std::vector<double>> lengths(nf.pieces.size());
    std::vector<std::vector<EdgeBox>> boxes(nf.pieces.size());
    for (std::size_t i = 0; i < nf.pieces.size(); ++i) {
        const std::vector<Pt>& v = nf.pieces[i].v;
        lengths[i].resize(v.size());
        boxes[i].resize(v.size());
        for (std::size_t k = 0; k < v.size(); ++k) {
            const Pt& a = v[k];
            const Pt& b = v[(k + 1) % v.size()];
            lengths[i][k] = std::hypot(b.x - a.x, b.y - a.y);
            boxes[i][k] = {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
        }
    }
    // Pieces by the cells of a grid over the polygon's box that their boxes
    // (widened by the tolerance) meet: every piece a point or an edge can
    // meet is found in the cells of that point or edge. The sum of two
    // many-piece outlines has thousands of pieces, each edge of which
    // would otherwise be held against every other piece.
    const PieceCells cells(nf, 2 * eps);
    std::vector<std::size_t> near;
    std::vector<unsigned> seen(nf.pieces.size(), 0);
    unsigned stamp = 0;
    // The piece that covered the last stretch is asked first: neighbouring
    // stretches mostly lie in the same piece.
    std::size_t lastCover = 0;
    std::vector<double> ts;
    for (std::size_t i = 0; i < nf.pieces.size(); ++i) {
        const Convex& c = nf.pieces[i];
        for (std::size_t k = 0; k < c.v.size(); ++k) {
            const Pt& p = c.v[k];
            const Pt& q = c.v[(k + 1) % c.v.size()];
            const double lox = std::min(p.x, q.x) - eps, hix = std::max(p.x, q.x) + eps;
            const double loy = std::min(p.y, q.y) - eps, hiy = std::max(p.y, q.y) + eps;
            const double len = lengths[i][k];
            if (len <= 0) continue;
            const double in = eps / 4;
            // An edge with both ends inside another (convex) piece lies
            // inside it all along: every stretch of it would be found
            // covered.
            auto holds = [&](std::size_t j) {
                return j != i && InsideConvex(nf.pieces[j], p.x, p.y, in) && InsideConvex(nf.pieces[j], q.x, q.y, in);
            };
            bool inner = lastCover < nf.pieces.size() && holds(lastCover);
            for (const std::size_t j : cells.At(p.x, p.y)) {
                if (inner) break;
                if (holds(j)) inner = true, lastCover = j;
            }
            if (inner) continue;
            ++stamp;
            near.clear();
            cells.Gather(lox - eps, hix + eps, loy - eps, hiy + eps, [&](std::size_t j) {
                if (j == i || seen[j] == stamp) return;
                seen[j] = stamp;
                near.push_back(j);
            });
            std::sort(near.begin(), near.end());
            ts.assign({0.0, 1.0});
            for (const std::size_t j : near) {
                const Convex& o = nf.pieces[j];
                if (o.maxX < lox || o.minX > hix || o.maxY < loy || o.minY > hiy) continue;
                const std::size_t m = o.v.size();
                const EdgeBox* eb = boxes[j].data();
                for (std::size_t s = 0; s < m; ++s) {
                    // An edge clear of this one's box (widened by the
                    // tolerance) neither crosses it nor runs along it.
                    if (eb[s].maxX < lox - eps || eb[s].minX > hix + eps || eb[s].maxY < loy - eps || eb[s].minY > hiy + eps)
                        continue;
                    MeetingsOn(p, q, len, o.v[s], o.v[s + 1 < m ? s + 1 : 0], lengths[j][s], eps, ts);
                }
            }
            std::sort(ts.begin(), ts.end());
            const double dx = q.x - p.x, dy = q.y - p.y;
            for (std::size_t s = 0; s + 1 < ts.size(); ++s) {
                const double t0 = ts[s], t1 = ts[s + 1];
                if ((t1 - t0) * len <= eps) continue;
                const double tm = (t0 + t1) / 2;
                const double mx = p.x + tm * dx, my = p.y + tm * dy;
                bool covered = false;
                auto covers = [&](std::size_t j) {
                    const Convex& o = nf.pieces[j];
                    if (j == i || mx <= o.minX + in || mx >= o.maxX - in || my <= o.minY + in || my >= o.maxY - in) return false;
                    return InsideConvex(o, mx, my, in);
                };
                const std::vector<std::size_t>& here = cells.At(mx, my);
                if (lastCover < nf.pieces.size() && covers(lastCover)) covered = true;
                for (std::size_t h = 0; h < here.size() && !covered; ++h)
                    if (covers(here[h])) covered = true, lastCover = here[h];
                // An earlier piece with an edge along this one, same way
                // round, has given this stretch already.
                for (std::size_t h = 0; h < here.size() && !covered; ++h) {
                    const std::size_t j = here[h];
                    if (j >= i) continue;
                    const Convex& o = nf.pieces[j];
                    if (mx < o.minX - eps || mx > o.maxX + eps || my < o.minY - eps || my > o.maxY + eps) continue;
                    for (std::size_t e = 0; e < o.v.size() && !covered; ++e) {
                        const Pt& r = o.v[e];
                        const Pt& w = o.v[(e + 1) % o.v.size()];
                        const double ex = w.x - r.x, ey = w.y - r.y, el = lengths[j][e];
                        if (el <= 0 || ex * dx + ey * dy <= 0) continue;
                        if (std::fabs(Cross(ex, ey, dx, dy)) > 1e-9 * el * len) continue;
                        if (std::fabs(Cross(ex, ey, mx - r.x, my - r.y)) > eps * el) continue;
                        const double t = ((mx - r.x) * ex + (my - r.y) * ey) / (el * el);
                        if (t > 0 && t < 1) covered = true;
                    }
                }
                if (covered) continue;
                nf.boundary.push_back({{p.x + t0 * dx, p.y + t0 * dy}, {p.x + t1 * dx, p.y + t1 * dy}});
            }
        }
    }
    return nf;
}

NoFitCache::NoFitCache(int fixedCount, int movingCount, std::size_t pointLimit)
    : moving_(movingCount),
      slots_(static_cast<std::size_t>(std::max(0, fixedCount)) * static_cast<std::size_t>(std::max(0, movingCount))),
      known_(slots_.size()),
      limit_(pointLimit) {}

std::shared_ptr<const NoFit> NoFitCache::Get(int fixed, int moving, const std::function<NoFit()>& make) {
    const std::size_t at = static_cast<std::size_t>(fixed) * static_cast<std::size_t>(moving_) + static_cast<std::size_t>(moving);
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (at < slots_.size() && slots_[at]) return slots_[at];
    }
    // Made outside the lock: two threads may make the same polygon, and
    // both make the same one.
    auto made = std::make_shared<const NoFit>(make());
    std::lock_guard<std::mutex> hold(lock_);
    if (at >= slots_.size()) return made;
    if (slots_[at]) return slots_[at];
    const std::size_t pts = made->Points();
    if (points_ + pts > limit_) return made;
    points_ += pts;
    slots_[at] = made;
    known_[at].store(made.get(), std::memory_order_release);
    return made;
}

std::size_t NoFitCache::Points() const {
    std::lock_guard<std::mutex> hold(lock_);
    return points_;
}

}  // namespace tsl::general
