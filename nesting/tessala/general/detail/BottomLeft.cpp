// The bottom-left placer and its search (see BottomLeft.h).
#include "nesting/tessala/general/detail/BottomLeft.h"

#include "nesting/tessala/general/detail/CoreGate.h"
#include "nesting/tessala/general/detail/NoFit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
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

// A part's outline is placed by at most this many convex pieces (see
// BoundPieces): a no-fit polygon of two such outlines then has at most the
// square of it, which keeps the cost of one bounded whatever the outline
// (a toothed wheel has some sixty pieces, and the no-fit polygon of two
// took seconds). Outlines of few pieces, as most are, keep their own.
constexpr std::size_t kMostPieces = 16;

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
    // old: of a no-fit polygon the orientation's last search saw; low: old
    // and wholly below the positions that search found covered.
    bool old = false, low = false;
};

// A no-fit polygon where it applies: about an obstacle or a placed part.
struct Near {
    const NoFit* fit = nullptr;
    std::shared_ptr<const NoFit> keep;  // a polygon the cache does not keep
    double dx, dy;
    const Poly* exact;  // the obstacle itself, where it lies
    bool old = false;   // seen by the orientation's last search
};

// What the last search of an orientation within a trial learnt: every
// candidate position the no-fit polygons of the first `obstacles` obstacles
// give that lies below y = deadY is covered. Obstacles are only added
// within a trial, so those positions stay covered and are not tried again.
struct Memo {
    std::size_t obstacles = 0;
    double deadY = -kFar;
};

// The pieces of the no-fit polygons about a part by the cells of a grid
// over the positions the part can take: a position is tested only against
// the pieces whose boxes reach its cell.
struct PieceGrid {
    struct Entry {
        const Convex* piece;
        double dx, dy;
    };
    double x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // the pieces' boxes; empty when x1 < x0
    double qx0 = 0, qy0 = 0, qx1 = -1, qy1 = -1;  // the positions the grid answers for
    double cellX = 1, cellY = 1;              // inverse cell sizes
    int nx = 0, ny = 0;
    std::vector<int> start;  // per cell, into entries (one more than cells)
    std::vector<Entry> entries;
    // Pieces with their cell ranges while the grid is made.
    struct Pending {
        Entry e;
        int ix0, ix1, iy0, iy1;
    };
    std::vector<Pending> pending;
    std::vector<int> fill;
};

struct Box {
    double x0, x1, y0, y1;
};

struct Scratch {
    std::vector<Near> near;
    std::vector<Box> fresh;  // boxes of the no-fit polygons new to this search
    std::vector<Edge> edges;
    std::vector<Pt> points;
    std::vector<int> cellStart, cellEdges, cellFill;  // edges by grid cells
    std::vector<int> active;                          // edges that are not low
    PieceGrid grid;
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

// Fills the grid with the pieces of every no-fit polygon in s.near whose
// boxes, widened by `margin` (more than any rounding of a translation),
// reach the rectangle [x0, x1] x [y0, y1] of tested positions.
void MakeGrid(Scratch& s, double x0, double x1, double y0, double y1, double margin) {
    PieceGrid& g = s.grid;
    g.pending.clear();
    g.entries.clear();
    g.qx0 = x0, g.qx1 = x1, g.qy0 = y0, g.qy1 = y1;
    double gx0 = kFar, gx1 = -kFar, gy0 = kFar, gy1 = -kFar;
    for (const Near& n : s.near)
        for (const Convex& c : n.fit->pieces) {
            const double bx0 = std::max(x0, c.minX + n.dx - margin), bx1 = std::min(x1, c.maxX + n.dx + margin);
            const double by0 = std::max(y0, c.minY + n.dy - margin), by1 = std::min(y1, c.maxY + n.dy + margin);
            if (bx0 > bx1 || by0 > by1) continue;
            gx0 = std::min(gx0, bx0), gx1 = std::max(gx1, bx1);
            gy0 = std::min(gy0, by0), gy1 = std::max(gy1, by1);
            g.pending.push_back({{&c, n.dx, n.dy}, 0, 0, 0, 0});
        }
    if (g.pending.empty()) {
        g.x0 = 0, g.x1 = -1;
        return;
    }
    g.x0 = gx0, g.x1 = gx1, g.y0 = gy0, g.y1 = gy1;
    // About two pieces a cell, cells about square.
    const double w = std::max(gx1 - gx0, margin), h = std::max(gy1 - gy0, margin);
    const double cells = std::clamp(static_cast<double>(g.pending.size()) / 2, 1.0, 4096.0);
    g.nx = std::clamp(static_cast<int>(std::sqrt(cells * w / h)), 1, 256);
    g.ny = std::clamp(static_cast<int>(cells / g.nx), 1, 256);
    g.cellX = g.nx / w, g.cellY = g.ny / h;
    auto cellOf = [](double v, double from, double inv, int count) {
        return std::clamp(static_cast<int>((v - from) * inv), 0, count - 1);
    };
    const int cellCount = g.nx * g.ny;
    g.start.assign(static_cast<std::size_t>(cellCount) + 1, 0);
    for (PieceGrid::Pending& q : g.pending) {
        const Convex& c = *q.e.piece;
        q.ix0 = cellOf(std::max(x0, c.minX + q.e.dx - margin), gx0, g.cellX, g.nx);
        q.ix1 = cellOf(std::min(x1, c.maxX + q.e.dx + margin), gx0, g.cellX, g.nx);
        q.iy0 = cellOf(std::max(y0, c.minY + q.e.dy - margin), gy0, g.cellY, g.ny);
        q.iy1 = cellOf(std::min(y1, c.maxY + q.e.dy + margin), gy0, g.cellY, g.ny);
        for (int iy = q.iy0; iy <= q.iy1; ++iy)
            for (int ix = q.ix0; ix <= q.ix1; ++ix) ++g.start[static_cast<std::size_t>(iy * g.nx + ix) + 1];
    }
    for (int k = 0; k < cellCount; ++k) g.start[k + 1] += g.start[k];
    g.entries.resize(static_cast<std::size_t>(g.start[cellCount]));
    g.fill.assign(g.start.begin(), g.start.end() - 1);
    for (const PieceGrid::Pending& q : g.pending)
        for (int iy = q.iy0; iy <= q.iy1; ++iy)
            for (int ix = q.ix0; ix <= q.ix1; ++ix) g.entries[static_cast<std::size_t>(g.fill[iy * g.nx + ix]++)] = q.e;
}

// Below this many edges the crossings are found by a sweep along x.
constexpr int kSweepEdges = 256;
// Positions tested one polygon after another before the piece grid is made.
constexpr int kGridAfter = 24;

// The order in which the two edges of a crossing are taken: by their boxes,
// then their first ends; only equal edges tie.
bool EdgeBefore(const Edge& a, const Edge& b) {
    if (a.minX != b.minX) return a.minX < b.minX;
    if (a.minY != b.minY) return a.minY < b.minY;
    if (a.maxX != b.maxX) return a.maxX < b.maxX;
    if (a.maxY != b.maxY) return a.maxY < b.maxY;
    if (a.ax != b.ax) return a.ax < b.ax;
    return a.ay < b.ay;
}

// Calls cross(e, f) once for every pair of edges (e before f by EdgeBefore)
// of different owners whose boxes meet within tol (f.minX <= e.maxX + tol
// and their y ranges overlap within tol), but for pairs of two old edges of
// which one is low: their crossings lie below the covered line.
template <class Cross>
void CrossEdges(Scratch& s, double tol, Cross cross) {
    const int n = static_cast<int>(s.edges.size());
    // Only the edges that are not low go into the grid; a low edge looks
    // for its partners in the cells it reaches.
    s.active.clear();
    double x0 = kFar, x1 = -kFar, y0 = kFar, y1 = -kFar;
    for (int i = 0; i < n; ++i) {
        const Edge& e = s.edges[i];
        if (e.low) continue;
        s.active.push_back(i);
        x0 = std::min(x0, e.minX - tol), x1 = std::max(x1, e.maxX + tol);
        y0 = std::min(y0, e.minY - tol), y1 = std::max(y1, e.maxY + tol);
    }
    if (s.active.empty()) return;
    if (n <= kSweepEdges) {
        // Few edges: a sweep along x costs less than the grid.
        // Edges of equal minX meet each other whichever comes first.
        std::sort(s.edges.begin(), s.edges.end(), [](const Edge& a, const Edge& b) { return a.minX < b.minX; });
        for (int i = 0; i < n; ++i) {
            const Edge& e = s.edges[i];
            for (int j = i + 1; j < n && s.edges[j].minX <= e.maxX + tol; ++j) {
                const Edge& f = s.edges[j];
                if ((e.old && f.old && (e.low || f.low)) || f.owner == e.owner || f.maxY < e.minY - tol || f.minY > e.maxY + tol) continue;
                if (e.minX < f.minX || EdgeBefore(e, f)) cross(e, f);
                else cross(f, e);
            }
        }
        return;
    }
    const double w = std::max(x1 - x0, tol), h = std::max(y1 - y0, tol);
    const double cells = std::clamp(s.active.size() / 2.0, 1.0, 16384.0);
    const int nx = std::clamp(static_cast<int>(std::sqrt(cells * w / h)), 1, 512);
    const int ny = std::clamp(static_cast<int>(cells / nx), 1, 512);
    const double ix = nx / w, iy = ny / h;
    auto cx = [&](double v) { return std::clamp(static_cast<int>((v - x0) * ix), 0, nx - 1); };
    auto cy = [&](double v) { return std::clamp(static_cast<int>((v - y0) * iy), 0, ny - 1); };
    const int count = nx * ny;
    s.cellStart.assign(static_cast<std::size_t>(count) + 1, 0);
    for (const int i : s.active) {
        const Edge& e = s.edges[i];
        for (int b = cy(e.minY - tol), bt = cy(e.maxY + tol); b <= bt; ++b)
            for (int a = cx(e.minX - tol), at = cx(e.maxX + tol); a <= at; ++a) ++s.cellStart[static_cast<std::size_t>(b * nx + a) + 1];
    }
    for (int k = 0; k < count; ++k) s.cellStart[k + 1] += s.cellStart[k];
    s.cellEdges.resize(static_cast<std::size_t>(s.cellStart[count]));
    s.cellFill.assign(s.cellStart.begin(), s.cellStart.end() - 1);
    for (const int i : s.active) {
        const Edge& e = s.edges[i];
        for (int b = cy(e.minY - tol), bt = cy(e.maxY + tol); b <= bt; ++b)
            for (int a = cx(e.minX - tol), at = cx(e.maxX + tol); a <= at; ++a)
                s.cellEdges[static_cast<std::size_t>(s.cellFill[b * nx + a]++)] = i;
    }
    // A pair is met in every cell both widened boxes reach: only the one
    // holding the corner where they meet counts.
    auto pair = [&](int p, int q, int cell) {
        const Edge& a = s.edges[p];
        const Edge& b = s.edges[q];
        if (a.owner == b.owner || (a.old && b.old && (a.low || b.low)) || a.minX > b.maxX + tol || b.minX > a.maxX + tol ||
            a.maxY < b.minY - tol || b.maxY < a.minY - tol)
            return;
        const double mx = std::max(a.minX, b.minX) - tol, my = std::max(a.minY, b.minY) - tol;
        if (cy(my) * nx + cx(mx) != cell) return;
        if (EdgeBefore(a, b)) cross(a, b);
        else cross(b, a);
    };
    for (int cell = 0; cell < count; ++cell) {
        const int from = s.cellStart[cell], to = s.cellStart[cell + 1];
        for (int p = from; p < to; ++p)
            for (int q = p + 1; q < to; ++q) pair(s.cellEdges[p], s.cellEdges[q], cell);
    }
    for (int i = 0; i < n; ++i) {
        const Edge& e = s.edges[i];
        if (!e.low || e.maxX + tol < x0 || e.minX - tol > x1 || e.maxY + tol < y0 || e.minY - tol > y1) continue;
        for (int b = cy(e.minY - tol), bt = cy(e.maxY + tol); b <= bt; ++b)
            for (int a = cx(e.minX - tol), at = cx(e.maxX + tol); a <= at; ++a) {
                const int cell = b * nx + a;
                for (int q = s.cellStart[cell]; q < s.cellStart[cell + 1]; ++q) pair(i, s.cellEdges[q], cell);
            }
    }
}

// True when (x, y) lies inside a piece by more than tol: by the grid where
// it answers, else by every no-fit polygon.
bool InsideAny(const Scratch& s, double x, double y, double tol) {
    const PieceGrid& g = s.grid;
    if (x < g.qx0 || x > g.qx1 || y < g.qy0 || y > g.qy1) {
        for (const Near& n : s.near) {
            const NoFit& f = *n.fit;
            const double px = x - n.dx, py = y - n.dy;
            if (px <= f.minX + tol || px >= f.maxX - tol || py <= f.minY + tol || py >= f.maxY - tol) continue;
            for (const Convex& c : f.pieces)
                if (InsideConvex(c, px, py, tol)) return true;
        }
        return false;
    }
    if (x < g.x0 || x > g.x1 || y < g.y0 || y > g.y1) return false;
    const int ix = std::clamp(static_cast<int>((x - g.x0) * g.cellX), 0, g.nx - 1);
    const int iy = std::clamp(static_cast<int>((y - g.y0) * g.cellY), 0, g.ny - 1);
    const int cell = iy * g.nx + ix;
    for (int k = g.start[cell]; k < g.start[cell + 1]; ++k) {
        const PieceGrid::Entry& e = g.entries[static_cast<std::size_t>(k)];
        if (InsideConvex(*e.piece, x - e.dx, y - e.dy, tol)) return true;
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

void PrepareNoFit(const Problem& pr, double deadline) {
    if (pr.noFit) return;
    const int n = static_cast<int>(pr.orientations.size());
    auto ctx = std::make_shared<NoFitContext>(n + static_cast<int>(pr.obstacles.size()), n);
    const std::function<bool()> late = [deadline]() { return deadline > 0 && Now() > deadline; };
    for (const Orientation& o : pr.orientations)
        ctx->orientations.push_back(BoundPieces(ConvexPieces(o.poly), kMostPieces, late));
    for (const Poly& q : pr.obstacles) ctx->obstacles.push_back(ConvexPieces(q));
    pr.noFit = std::move(ctx);
}

std::size_t NoFitPoints(const Problem& pr) { return pr.noFit ? pr.noFit->cache.Points() : 0; }

std::shared_ptr<const NoFit> ProblemNoFit(const Problem& pr, int fixed, int moving) {
    PrepareNoFit(pr);
    NoFitContext& ctx = *pr.noFit;
    const int nOrient = static_cast<int>(pr.orientations.size());
    return ctx.cache.Get(fixed, moving, [&]() {
        const std::vector<Convex>& a = fixed < nOrient ? ctx.orientations[fixed] : ctx.obstacles[fixed - nOrient];
        return MakeNoFit(a, ctx.orientations[moving], kClear);
    });
}

namespace {

// The lowest, then leftmost, clear position of p on the sheet, no higher
// than yLimit: the corners of the region left free by the no-fit polygons
// of everything on the sheet within the rectangle of the positions that
// keep p on the sheet, tried from the lowest up.
Spot FindSpot(const Problem& pr, NoFitContext& ctx, const std::vector<const Poly*>& obstacles,
              const std::vector<Placed>& placed, int o, double yLimit, Memo& memo, Scratch& s) {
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
        n.old = k < memo.obstacles;
        if (k < fixedObstacles) {
            n.dx = n.dy = 0;
            const int at = static_cast<int>(k);
            n.fit = ctx.cache.Find(nOrient + at, o);
            if (!n.fit) {
                n.keep = ctx.cache.Get(nOrient + at, o, [&]() {
                    return MakeNoFit(ctx.obstacles[at], ctx.orientations[o], kClear);
                });
                n.fit = n.keep.get();
            }
        } else {
            const Placed& pl = placed[k - fixedObstacles];
            n.dx = pl.x;
            n.dy = pl.y;
            n.fit = ctx.cache.Find(pl.orientation, o);
            if (!n.fit) {
                n.keep = ctx.cache.Get(pl.orientation, o, [&]() {
                    return MakeNoFit(ctx.orientations[pl.orientation], ctx.orientations[o], kClear);
                });
                n.fit = n.keep.get();
            }
        }
        s.near.push_back(std::move(n));
    }
    auto inside = [&](double x, double y) {
        return x >= floorX - tol && x <= ceilX + tol && y >= floorY - tol && y <= ceilY + tol;
    };
    // Candidates the last search of this orientation found covered are
    // left out: points of the no-fit polygons it saw below deadY, and the
    // crossings of two of their edges one of which lies wholly below it
    // (with a margin for the rounding of a crossing).
    const double deadY = memo.deadY;
    const double margin = 1e-9 * scale;
    auto live = [&](bool old, double y) { return !old || y >= deadY; };
    if (live(true, floorY)) {
        s.points.push_back({floorX, floorY});
        s.points.push_back({ceilX, floorY});
    }
    // A no-fit polygon the last search saw that lies wholly below deadY
    // gives only covered points, and crossings only with the new polygons:
    // where its box meets none of theirs, its edges are left out.
    s.fresh.clear();
    for (const Near& n : s.near)
        if (!n.old) s.fresh.push_back({n.fit->minX + n.dx - tol, n.fit->maxX + n.dx + tol, n.fit->minY + n.dy - tol, n.fit->maxY + n.dy + tol});
    auto apart = [&](const Near& n) {
        const double x0 = n.fit->minX + n.dx - margin, x1 = n.fit->maxX + n.dx + margin;
        const double y0 = n.fit->minY + n.dy - margin, y1 = n.fit->maxY + n.dy + margin;
        if (y1 >= deadY) return false;
        for (const Box& b : s.fresh)
            if (x1 >= b.x0 && x0 <= b.x1 && y1 >= b.y0 && y0 <= b.y1) return false;
        return true;
    };
    for (std::size_t k = 0; k < s.near.size(); ++k) {
        const Near& n = s.near[k];
        if (n.old && apart(n)) continue;
        for (const Segment& g : n.fit->boundary) {
            Edge e{g.a.x + n.dx, g.a.y + n.dy, g.b.x + n.dx, g.b.y + n.dy, 0, 0, 0, 0, static_cast<int>(k)};
            e.minX = std::min(e.ax, e.bx), e.maxX = std::max(e.ax, e.bx);
            e.minY = std::min(e.ay, e.by), e.maxY = std::max(e.ay, e.by);
            if (e.maxX < floorX - tol || e.minX > ceilX + tol || e.maxY < floorY - tol || e.minY > ceilY + tol) continue;
            e.old = n.old;
            e.low = n.old && e.maxY + margin < deadY;
            s.edges.push_back(e);
            if (e.low) continue;
            if (inside(e.ax, e.ay) && live(e.old, e.ay)) s.points.push_back({e.ax, e.ay});
            if (inside(e.bx, e.by) && live(e.old, e.by)) s.points.push_back({e.bx, e.by});
            // Where it crosses the sides of the rectangle of positions.
            for (const double x : {floorX, ceilX})
                if (e.minX < x && e.maxX > x) {
                    const double y = e.ay + (e.by - e.ay) * (x - e.ax) / (e.bx - e.ax);
                    if (inside(x, y) && live(e.old, y)) s.points.push_back({x, y});
                }
            if (e.minY < floorY && e.maxY > floorY) {
                const double x = e.ax + (e.bx - e.ax) * (floorY - e.ay) / (e.by - e.ay);
                if (inside(x, floorY) && live(e.old, floorY)) s.points.push_back({x, floorY});
            }
        }
    }
    // Crossings of the boundaries of different no-fit polygons, each worked
    // out with the edges in one fixed order, so its rounding does not
    // depend on how the pair was found.
    CrossEdges(s, tol, [&](const Edge& e, const Edge& f) {
        const std::size_t had = s.points.size();
        AddCrossing(e, f, s.points);
        if (s.points.size() > had &&
            (!inside(s.points.back().x, s.points.back().y) || !live(e.old && f.old, s.points.back().y)))
            s.points.pop_back();
    });
    // The first few positions are tested against every polygon; the grid is
    // made only for a search that goes on. It covers the tested positions
    // from deadY up; the few new candidates below it are tested against
    // every polygon still.
    const double hiY = std::max(floorY, ceilY);
    s.grid.qx0 = 0, s.grid.qx1 = -1;
    int tested = 0;
    // Lowest first, then leftmost; the first clear one wins, so the points
    // are put in order a stretch at a time (each stretch the lowest of what
    // is left), not all at once.
    auto lower = [](const Pt& a, const Pt& b) {
        if (a.y != b.y) return a.y < b.y;
        return a.x < b.x;
    };
    for (std::size_t done = 0, n = s.points.size(); done < n;) {
        const std::size_t chunk = n <= 512 ? n : std::min(n - done, std::max<std::size_t>(64, done));
        const auto first = s.points.begin() + static_cast<std::ptrdiff_t>(done);
        const auto mid = first + static_cast<std::ptrdiff_t>(chunk);
        if (mid != s.points.end()) std::nth_element(first, mid, s.points.end(), lower);
        std::sort(first, mid, lower);
        done += chunk;
        for (auto it = first; it != mid; ++it) {
            const Pt& c = *it;
            const double x = std::clamp(c.x, floorX, std::max(floorX, ceilX));
            const double y = std::clamp(c.y, floorY, std::max(floorY, ceilY));
            if (++tested == kGridAfter) MakeGrid(s, floorX, std::max(floorX, ceilX), std::clamp(deadY, floorY, hiY), hiY, margin);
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
            memo.obstacles = obstacles.size();
            memo.deadY = c.y;
            return best;
        }
    }
    // Every candidate up to the top of the rectangle is covered.
    memo.obstacles = obstacles.size();
    memo.deadY = ceilY + tol;
    return best;
}

}  // namespace

void MeasureTrial(const Problem& pr, Trial& t) {
    t.placedArea = 0;
    t.gravity = 0;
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
    std::vector<Memo> memo(pr.orientations.size());
    for (std::size_t i = 0; i < g.order.size(); ++i) {
        YieldToLead();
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
            // A copy among outlines of many arcs may build no-fit polygons
            // for a good while at each of its angles: past the deadline the
            // trial ends without it.
            if (deadline > 0 && Now() > deadline) return t;
            const Poly& p = pr.orientations[o].poly;
            const Poly& bp = pr.orientations[std::max(bestO, 0)].poly;
            // Only a position at least as low as the best so far can win.
            const double yLimit = best.found ? Level(bp, best.y, g.rule) - Level(p, 0, g.rule) + kTie : kFar;
            const Spot s = FindSpot(pr, ctx, obstacles, t.placed, o, yLimit, memo[o], scratch);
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
                const Spot s = FindSpot(pr, ctx, obstacles, t.placed, o, yLimit, memo[o], scratch);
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
    MeasureTrial(pr, t);
    return t;
}

}  // namespace tsl::general
