// The bottom-left placer and its search (see BottomLeft.h).
#include "nesting/tessala/general/detail/BottomLeft.h"

#include "nesting/tessala/general/detail/NoFit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>

namespace tsl::general {
namespace {

constexpr double kTie = 1e-6;
// Parts that would touch at slanted edges or corners are left this far
// apart: no rounding of a later transformation can then make the outlines
// cross, and outside judges need not decide near-collinear contacts. Edges
// lying flat against each other across the motion (rows of rectangles)
// touch exactly, so exact fits stay exact.
constexpr double kClear = 1e-3;

// The no-fit cache of a problem holds at most this many corners (about
// 16 bytes each); polygons beyond it are made again when needed.
constexpr std::size_t kNoFitPointLimit = std::size_t{4} << 20;

struct Spot {
    double x = 0, y = 0;
    bool found = false;
};

bool Lower(double ay, double ax, double by, double bx) {
    if (ay < by - kTie) return true;
    if (ay > by + kTie) return false;
    return ax < bx - kTie;
}

// The height a position is judged by: rule 0 the part's bottom, 1 its top
// (which favours lying flat).
double Level(const Poly& p, double y, int rule) { return rule == 1 ? y + p.maxY : y + p.minY; }

// A boundary stretch of a no-fit polygon where it lies on the sheet.
struct Edge {
    double ax, ay, bx, by;
    double minX, maxX, minY, maxY;
    int owner;
};

// A no-fit polygon where it applies: about an obstacle or a placed part.
struct Near {
    std::shared_ptr<const NoFit> fit;
    double dx, dy;
    const Poly* exact;  // the obstacle itself, where it lies
};

struct Scratch {
    std::vector<Near> near;
    std::vector<Edge> edges;
    std::vector<Pt> points;
};

void AddCrossing(const Edge& e, const Edge& f, std::vector<Pt>& out) {
    const double dx = e.bx - e.ax, dy = e.by - e.ay, ex = f.bx - f.ax, ey = f.by - f.ay;
    const double den = dx * ey - dy * ex;
    if (std::fabs(den) <= 1e-14 * (std::fabs(dx) + std::fabs(dy)) * (std::fabs(ex) + std::fabs(ey))) return;
    const double rx = f.ax - e.ax, ry = f.ay - e.ay;
    const double t = (rx * ey - ry * ex) / den, u = (rx * dy - ry * dx) / den;
    if (t < -1e-12 || t > 1 + 1e-12 || u < -1e-12 || u > 1 + 1e-12) return;
    // The end of an axis edge carries its exact coordinate.
    double x = e.ax + t * dx, y = e.ay + t * dy;
    if (dx == 0) x = e.ax;
    else if (ex == 0) x = f.ax;
    if (dy == 0) y = e.ay;
    else if (ey == 0) y = f.ay;
    out.push_back({x, y});
}

bool InsideAny(const Scratch& s, double x, double y, double tol) {
    for (const Near& n : s.near) {
        const NoFit& f = *n.fit;
        const double px = x - n.dx, py = y - n.dy;
        if (px <= f.minX + tol || px >= f.maxX - tol || py <= f.minY + tol || py >= f.maxY - tol) continue;
        for (const Convex& c : f.pieces)
            if (InsideConvex(c, px, py, tol)) return true;
    }
    return false;
}

}  // namespace

struct NoFitContext {
    std::vector<std::vector<Convex>> orientations;  // pieces of each orientation
    std::vector<std::vector<Convex>> obstacles;
    NoFitCache cache;
    NoFitContext(int fixed, int moving) : cache(fixed, moving, kNoFitPointLimit) {}
};

void PrepareNoFit(const Problem& pr) {
    if (pr.noFit) return;
    const int n = static_cast<int>(pr.orientations.size());
    auto ctx = std::make_shared<NoFitContext>(n + static_cast<int>(pr.obstacles.size()), n);
    for (const Orientation& o : pr.orientations) ctx->orientations.push_back(ConvexPieces(o.poly));
    for (const Poly& q : pr.obstacles) ctx->obstacles.push_back(ConvexPieces(q));
    pr.noFit = std::move(ctx);
}

std::size_t NoFitPoints(const Problem& pr) { return pr.noFit ? pr.noFit->cache.Points() : 0; }

namespace {

// The lowest, then leftmost, clear position of p on the sheet, no higher
// than yLimit: the corners of the region left free by the no-fit polygons
// of everything on the sheet within the rectangle of the positions that
// keep p on the sheet, tried from the lowest up.
Spot FindSpot(const Problem& pr, NoFitContext& ctx, const std::vector<const Poly*>& obstacles,
              const std::vector<Placed>& placed, int o, double yLimit, Scratch& s) {
    Spot best;
    const Poly& p = pr.orientations[o].poly;
    const double floorX = -p.minX, ceilX = pr.width - p.maxX;
    const double floorY = -p.minY, ceilY = std::min(pr.length - p.maxY, yLimit);
    if (ceilX < floorX - kContact || ceilY < floorY - kContact) return best;
    const double scale = std::max({1.0, pr.width, pr.length});
    const double tol = std::max(kContact, 1e-11 * scale);
    const double reach = 40 * kClear;  // what pushed-out edges add to a box
    s.near.clear();
    s.edges.clear();
    s.points.clear();
    const int nOrient = static_cast<int>(pr.orientations.size());
    const std::size_t fixedObstacles = pr.obstacles.size();
    for (std::size_t k = 0; k < obstacles.size(); ++k) {
        const Poly& q = *obstacles[k];
        // The no-fit polygon lies within the obstacle's box less p's.
        if (q.maxX - p.minX + reach <= floorX || q.minX - p.maxX - reach >= ceilX || q.maxY - p.minY + reach <= floorY ||
            q.minY - p.maxY - reach >= pr.length - p.maxY)
            continue;
        Near n;
        n.exact = &q;
        if (k < fixedObstacles) {
            n.dx = n.dy = 0;
            const int at = static_cast<int>(k);
            n.fit = ctx.cache.Get(nOrient + at, o, [&]() {
                return MakeNoFit(ctx.obstacles[at], ctx.orientations[o], kClear);
            });
        } else {
            const Placed& pl = placed[k - fixedObstacles];
            n.dx = pl.x;
            n.dy = pl.y;
            n.fit = ctx.cache.Get(pl.orientation, o, [&]() {
                return MakeNoFit(ctx.orientations[pl.orientation], ctx.orientations[o], kClear);
            });
        }
        s.near.push_back(std::move(n));
    }
    auto inside = [&](double x, double y) {
        return x >= floorX - tol && x <= ceilX + tol && y >= floorY - tol && y <= ceilY + tol;
    };
    s.points.push_back({floorX, floorY});
    s.points.push_back({ceilX, floorY});
    for (std::size_t k = 0; k < s.near.size(); ++k) {
        const Near& n = s.near[k];
        for (const Segment& g : n.fit->boundary) {
            Edge e{g.a.x + n.dx, g.a.y + n.dy, g.b.x + n.dx, g.b.y + n.dy, 0, 0, 0, 0, static_cast<int>(k)};
            e.minX = std::min(e.ax, e.bx), e.maxX = std::max(e.ax, e.bx);
            e.minY = std::min(e.ay, e.by), e.maxY = std::max(e.ay, e.by);
            if (e.maxX < floorX - tol || e.minX > ceilX + tol || e.maxY < floorY - tol || e.minY > ceilY + tol) continue;
            if (inside(e.ax, e.ay)) s.points.push_back({e.ax, e.ay});
            if (inside(e.bx, e.by)) s.points.push_back({e.bx, e.by});
            // Where it crosses the sides of the rectangle of positions.
            for (const double x : {floorX, ceilX})
                if (e.minX < x && e.maxX > x) {
                    const double y = e.ay + (e.by - e.ay) * (x - e.ax) / (e.bx - e.ax);
                    if (inside(x, y)) s.points.push_back({x, y});
                }
            if (e.minY < floorY && e.maxY > floorY) {
                const double x = e.ax + (e.bx - e.ax) * (floorY - e.ay) / (e.by - e.ay);
                if (inside(x, floorY)) s.points.push_back({x, floorY});
            }
            s.edges.push_back(e);
        }
    }
    // Crossings of the boundaries of different no-fit polygons.
    std::sort(s.edges.begin(), s.edges.end(), [](const Edge& a, const Edge& b) { return a.minX < b.minX; });
    for (std::size_t i = 0; i < s.edges.size(); ++i) {
        const Edge& e = s.edges[i];
        for (std::size_t j = i + 1; j < s.edges.size() && s.edges[j].minX <= e.maxX + tol; ++j) {
            const Edge& f = s.edges[j];
            if (f.owner == e.owner || f.maxY < e.minY - tol || f.minY > e.maxY + tol) continue;
            const std::size_t had = s.points.size();
            AddCrossing(e, f, s.points);
            if (s.points.size() > had && !inside(s.points.back().x, s.points.back().y)) s.points.pop_back();
        }
    }
    std::sort(s.points.begin(), s.points.end(), [](const Pt& a, const Pt& b) {
        if (a.y != b.y) return a.y < b.y;
        return a.x < b.x;
    });
    for (const Pt& c : s.points) {
        const double x = std::clamp(c.x, floorX, std::max(floorX, ceilX));
        const double y = std::clamp(c.y, floorY, std::max(floorY, ceilY));
        if (InsideAny(s, x, y, tol)) continue;
        // The exact relation has the last word: a position the pieces
        // allow but the outlines do not is passed over.
        bool clear = true;
        for (const Near& n : s.near)
            if (Overlaps(*n.exact, p, x, y)) {
                clear = false;
                break;
            }
        if (!clear) continue;
        best = {x, y, true};
        return best;
    }
    return best;
}

void Measure(const Problem& pr, Trial& t) {
    t.placedArea = 0;
    double maxX = 0, maxY = 0;
    for (const Placed& q : t.placed) {
        const Orientation& o = pr.orientations[q.orientation];
        t.placedArea += pr.types[o.type].area * o.copies;
        t.gravity += pr.types[o.type].area * o.copies * (o.poly.maxY + q.y);
        maxX = std::max(maxX, o.poly.maxX + q.x);
        maxY = std::max(maxY, o.poly.maxY + q.y);
    }
    t.usedLength = maxY;
    t.boxArea = maxX * maxY;
}

}  // namespace

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool Better(const Trial& a, const Trial& b) {
    const double areaTie = 1e-9 * std::max(1.0, std::max(a.placedArea, b.placedArea));
    if (a.placedArea > b.placedArea + areaTie) return true;
    if (a.placedArea < b.placedArea - areaTie) return false;
    if (a.usedLength < b.usedLength - kTie) return true;
    if (a.usedLength > b.usedLength + kTie) return false;
    return a.boxArea < b.boxArea - kTie;
}

Trial RunTrial(const Problem& pr, const Genome& g, const std::atomic<bool>& stop, double deadline) {
    Trial t;
    std::vector<Poly> placedPolys;
    placedPolys.reserve(g.order.size());
    std::vector<const Poly*> obstacles;
    for (const Poly& q : pr.obstacles) obstacles.push_back(&q);
    std::vector<char> failed(pr.types.size(), 0);
    // Copies of each type still to come, and copies already laid with an
    // earlier one as a pair (their own turn is passed).
    std::vector<int> ahead(pr.types.size(), 0), taken(pr.types.size(), 0);
    for (int type : g.order) ++ahead[type];
    std::vector<int> tried;
    PrepareNoFit(pr);
    NoFitContext& ctx = *pr.noFit;
    Scratch scratch;
    for (std::size_t i = 0; i < g.order.size(); ++i) {
        if (stop.load(std::memory_order_relaxed) || (deadline > 0 && Now() > deadline)) return t;
        const int type = g.order[i];
        --ahead[type];
        if (taken[type] > 0) {
            --taken[type];
            continue;
        }
        if (failed[type]) continue;
        const TypeInfo& ti = pr.types[type];
        tried.clear();
        const int n = static_cast<int>(ti.orientations.size());
        const bool asPair = i < g.pair.size() && g.pair[i] && ahead[type] >= 1 && !ti.pairs.empty();
        if (asPair) {
            tried = ti.pairs;
        } else if (g.orientation[i] >= 0 && g.orientation[i] < n) {
            tried.push_back(ti.orientations[g.orientation[i]]);
        } else if (n <= 8) {
            tried = ti.orientations;
        } else {
            for (int k = 0; k < 8; ++k) tried.push_back(ti.orientations[k * n / 8]);
        }
        Spot best;
        int bestO = -1;
        for (int o : tried) {
            const Poly& p = pr.orientations[o].poly;
            const Poly& bp = pr.orientations[std::max(bestO, 0)].poly;
            // Only a position at least as low as the best so far can win.
            const double yLimit = best.found ? Level(bp, best.y, g.rule) - Level(p, 0, g.rule) + kTie : kFar;
            const Spot s = FindSpot(pr, ctx, obstacles, t.placed, o, yLimit, scratch);
            if (!s.found) continue;
            if (!best.found || Lower(Level(p, s.y, g.rule), s.x + p.minX, Level(bp, best.y, g.rule), best.x + bp.minX)) {
                best = s;
                bestO = o;
            }
        }
        if (!best.found && asPair) {
            // No room for the pair: the copy goes on its own.
            tried = ti.orientations;
            if (tried.size() > 8) tried.resize(8);
            for (int o : tried) {
                const Poly& p = pr.orientations[o].poly;
                const Poly& bp = pr.orientations[std::max(bestO, 0)].poly;
                const double yLimit = best.found ? Level(bp, best.y, g.rule) - Level(p, 0, g.rule) + kTie : kFar;
                const Spot s = FindSpot(pr, ctx, obstacles, t.placed, o, yLimit, scratch);
                if (!s.found) continue;
                if (!best.found || Lower(Level(p, s.y, g.rule), s.x + p.minX, Level(bp, best.y, g.rule), best.x + bp.minX)) {
                    best = s;
                    bestO = o;
                }
            }
        }
        if (!best.found) {
            failed[type] = 1;
            continue;
        }
        if (pr.orientations[bestO].copies == 2) ++taken[type];
        t.placed.push_back({bestO, best.x, best.y});
        // Reserved above: the pointers into placedPolys stay valid.
        placedPolys.push_back(Translated(pr.orientations[bestO].poly, best.x, best.y));
        obstacles.push_back(&placedPolys.back());
    }
    t.complete = true;
    Measure(pr, t);
    return t;
}

}  // namespace tsl::general
