// Outline building from the input elements (see Outlines.h).
#include "nesting/tessala/interface/Outlines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "nesting/tessala/engine/EngineFiles.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Language.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/engine/ProfileFiles.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "nesting/tessala/geometry/ArcApprox.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/Offset.h"
#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/geometry/VertexReduction.h"
#include "nesting/tessala/interface/InputStore.h"

namespace tsl {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// The test per axis turns most distant pairs away before anything is squared, then the true
// distance must be below t. With t = 0.001 a gap of (0.0008, 0.0008) passes the first test but not
// the second (1.28e-6 against 1e-6). A zero t meets nothing, and neither does a NaN.
bool Meet(double ax, double ay, double bx, double by, double t) {
    const double dx = std::fabs(ax - bx), dy = std::fabs(ay - by);
    return dx <= t && dy <= t && dx * dx + dy * dy < t * t;
}

// Left squared because it only ranks candidates against each other.
double Dist2(double ax, double ay, double bx, double by) {
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// Unhooks every element and empties the list, so the owner of the list can be freed afterwards
// without taking the elements along. ChainLoops depends on this.
std::vector<ProfileElement*> TakeElements(ProfileElement*& list) {
    std::vector<ProfileElement*> v;
    for (ProfileElement* e = list; e;) {
        ProfileElement* n = e->next;
        e->next = nullptr;
        v.push_back(e);
        e = n;
    }
    list = nullptr;
    return v;
}

// Overwrites each `next`, so the order of the vector alone decides the list; an empty vector gives
// a null list.
void LinkElements(ProfileElement*& list, const std::vector<ProfileElement*>& v) {
    list = nullptr;
    ProfileElement** tail = &list;
    for (ProfileElement* e : v) {
        e->next = nullptr;
        *tail = e;
        tail = &e->next;
    }
}

// Text without a leading number gives 0, which AddToolCuts and ClassifyOutlineKind take as no
// tool.
int32_t ToolNumber(const char* text) { return static_cast<int32_t>(std::strtol(text, nullptr, 10)); }

// Compares numbers and not texts, so "07" finds tool "7". The first match in the list wins.
const NestTool* FindTool(const NestTool* tools, int32_t number) {
    for (const NestTool* t = tools; t; t = t->next)
        if (ToolNumber(t->number) == number) return t;
    return nullptr;
}

int32_t ElementCount(const ProfileSet* loop) {
    int32_t n = 0;
    for (const ProfileElement* e = loop->elements; e; e = e->next) ++n;
    return n;
}

// One element as the 403/401 details print it, in its input direction.
std::string ElementLine(const ProfileElement* e) {
    // Works on a copy, since the element itself must keep the turn its chain needs. Reversing a
    // second time restores the input direction.
    ProfileElement c = *e;
    if (c.reversed) ReverseElement(&c);
    if (c.type == 1)
        return FormatText("\n%d %d %lf %lf %lf %lf", c.type, c.boundaryCode, c.x, c.y, c.offsetX,
                          c.offsetY);
    return FormatText("\n%d %d %lf %lf %lf %lf %lf", c.type, c.boundaryCode, c.x, c.y, c.radius,
                      c.startAngle, c.sweepAngle);
}

// The end points of a pool's elements, taken once, and the elements by the
// x of their end points, so that a chain end finds the elements that can
// meet it without a walk over the pool. Elements are turned only when they
// join a chain, after which they are no candidates: the points stay valid.
struct PoolEnds {
    // Every element is entered twice in byX, once for each end point. The indexes are those of the
    // pool, so the pool must not be reordered while this lives.
    explicit PoolEnds(const std::vector<ProfileElement*>& pool) : start(pool.size()), end(pool.size()) {
        byX.reserve(2 * pool.size());
        for (std::size_t i = 0; i < pool.size(); ++i) {
            ElementStart(pool[i], &start[i].x, &start[i].y);
            ElementEnd(pool[i], &end[i].x, &end[i].y);
            for (const XY* p : {&start[i], &end[i]}) {
                // A NaN has no place in an order and would break the sort and the binary search.
                // One such value switches the search by x off, and JoinChain then walks the whole
                // pool.
                if (!std::isfinite(p->x) || !std::isfinite(p->y)) finite = false;
                byX.push_back({p->x, i});
            }
        }
        if (finite) std::sort(byX.begin(), byX.end());
        seen.assign(pool.size(), 0);
    }
    // The elements with an end point within reach of (x, y) on x, by index.
    void Near(double x, double reach, std::vector<std::size_t>& out) {
        // Index 0 makes the smallest pair for this x, so the search lands on the first entry at or
        // beyond x - reach.
        const auto lo = std::lower_bound(byX.begin(), byX.end(), std::pair<double, std::size_t>{x - reach, 0});
        for (auto it = lo; it != byX.end() && it->first <= x + reach; ++it)
            if (seen[it->second] != stamp) {
                // The mark keeps an element from being listed twice in a round, whether both of
                // its ends are near or it is near both ends of the chain.
                seen[it->second] = stamp;
                out.push_back(it->second);
            }
    }
    std::vector<XY> start, end;
    std::vector<std::pair<double, std::size_t>> byX;
    std::vector<uint32_t> seen;
    uint32_t stamp = 0;
    bool finite = true;
};

// Joins elements of `pool` (those `eligible`) onto the chain until none
// meets or, when `closeAt` is positive, the chain closes within it. The
// element whose end meets a chain end nearest wins, the first of the pool
// on a tie.
void JoinChain(std::vector<ProfileElement*>& chain, std::vector<ProfileElement*>& pool, PoolEnds& ends,
               std::vector<char>& taken, bool (*eligible)(const ProfileElement*), double closeAt) {
    // The joining tolerance, at least 0.001 whatever the parameter says. It is wider than the
    // 0.0001 ChainLoops passes as `closeAt`, so a chain whose ends are 0.0005 apart still looks
    // for another element before it settles.
    const double t = ConnectionTolerance();
    std::vector<std::size_t> near;
    while (true) {
        if (closeAt > 0) {
            double sx, sy, ex, ey;
            ElementStart(chain.front(), &sx, &sy);
            ElementEnd(chain.back(), &ex, &ey);
            // A chain of one element is not tested, or a very short element would count as closed
            // by itself and stop the search.
            if (chain.size() > 1 && Meet(sx, sy, ex, ey, closeAt)) return;
        }
        double sx, sy, ex, ey;
        ElementStart(chain.front(), &sx, &sy);
        ElementEnd(chain.back(), &ex, &ey);
        // The pool size serves as "nothing found yet".
        std::size_t best = pool.size();
        int bestHow = 0;
        double bestD = 0;
        auto consider = [&](std::size_t i) {
            if (taken[i] || !eligible(pool[i])) return;
            const double cs[2] = {ends.start[i].x, ends.start[i].y}, ce[2] = {ends.end[i].x, ends.end[i].y};
            // The four ways to meet, numbered 1 to 4 in `how`: the candidate's start or end at the
            // chain's start, then its start or end at the chain's end. The switch below depends on
            // this order.
            const double cand[4][4] = {{cs[0], cs[1], sx, sy},
                                       {ce[0], ce[1], sx, sy},
                                       {cs[0], cs[1], ex, ey},
                                       {ce[0], ce[1], ex, ey}};
            int how = 0;
            double d = 0;
            for (int k = 0; k < 4; ++k) {
                if (!Meet(cand[k][0], cand[k][1], cand[k][2], cand[k][3], t)) continue;
                const double dk = Dist2(cand[k][0], cand[k][1], cand[k][2], cand[k][3]);
                if (how == 0 || dk < d) {
                    how = k + 1;
                    d = dk;
                }
            }
            // Strictly nearer is required, so the lower index wins a tie as long as candidates
            // come in rising order.
            if (how && (best == pool.size() || d < bestD)) {
                best = i;
                bestHow = how;
                bestD = d;
            }
        };
        if (ends.finite && std::isfinite(sx) && std::isfinite(sy) && std::isfinite(ex) && std::isfinite(ey)) {
            // Meet asks for |dx| <= t; the reach leaves room for the rounding
            // of x -/+ reach.
            near.clear();
            // A new stamp makes all earlier marks void without clearing the array. It is raised
            // once for both queries, so they share their marks.
            ++ends.stamp;
            ends.Near(sx, 2 * t + 1e-9 * std::fabs(sx), near);
            ends.Near(ex, 2 * t + 1e-9 * std::fabs(ex), near);
            // Near returns the elements by x. Sorting by index gives the same order as the walk
            // over the whole pool, so ties end the same way on both paths.
            std::sort(near.begin(), near.end());
            for (const std::size_t i : near) consider(i);
        } else {
            for (std::size_t i = 0; i < pool.size(); ++i) consider(i);
        }
        if (best == pool.size()) return;
        ProfileElement* e = pool[best];
        taken[best] = 1;
        // Keeps the rule that each element's end meets the next one's start. Example: the chain
        // runs (0,0) to (10,0) and the candidate (20,0) to (10,0). Its end meets the chain's end,
        // case 4, so it is turned to run (10,0) to (20,0) and goes to the back.
        switch (bestHow) {
            case 1: ReverseElement(e); chain.insert(chain.begin(), e); break;
            case 2: chain.insert(chain.begin(), e); break;
            case 3: chain.push_back(e); break;
            default: ReverseElement(e); chain.push_back(e); break;
        }
    }
}

bool AnyElement(const ProfileElement*) { return true; }
// Open cuts (code -1) stay out of the loops, and a full circle is a loop by itself, so neither may
// become a link of a chain.
bool LoopElement(const ProfileElement* e) { return e->boundaryCode != -1 && !IsFullCircle(e); }

// The bulge belongs to the edge that leaves this vertex: 0 for a straight edge, tan(sweep / 4) for
// an arc. In a contour of one vertex it holds the radius of a circle instead.
ArcVertex* PushArcPoint(NestContour* c, double x, double y, double bulge) {
    ArcVertex* v = NewArcVertex();
    v->x = x;
    v->y = y;
    v->bulge = bulge;
    AppendArcVertex(c, v);
    ++c->count;
    return v;
}

// A circle is a single vertex at the centre with the radius as its bulge; a negative radius means
// a clockwise circle. Code that reads a bulge has to look at the count first.
NestContour* CircleContour(double cx, double cy, double r) {
    NestContour* c = NewContour();
    PushArcPoint(c, cx, cy, r);
    ComputeContourArea(c);
    return c;
}

// Accepts null, so results of Unite or LoopToContour can be passed on unchecked.
void MakeCounterClockwise(NestContour* c) {
    if (c && IsContourClockwise(c)) ReverseContour(c);
    if (c) ComputeContourArea(c);
}

// Turns the contour only when its present direction differs from the wanted one, then refreshes
// the stored area in either case.
void OrientContour(NestContour* c, bool clockwise) {
    if (!c) return;
    if ((IsContourClockwise(c) != 0) != clockwise) ReverseContour(c);
    ComputeContourArea(c);
}

// Fewer than three vertices have no direction and are left alone. A negative doubled area marks a
// clockwise polygon.
void OrientPolygon(NestPolygon* p, bool clockwise) {
    if (!p || p->count < 3) return;
    if ((PolygonSignedArea2(p) < 0) != clockwise) ReversePolygon(p);
    ComputePolygonArea(p);
}

void ContourBox(const NestContour* c, NestBox* box) { GetContourBox(c, box); }

// Boxes up to t apart still count as meeting, so shapes that merely touch are passed on to the
// merge: x ranges 0 to 10 and 10.00005 to 20 meet.
bool BoxesMeet(const NestBox& a, const NestBox& b, double t = 0.0001) {
    return !(a.maxX < b.minX - t || b.maxX < a.minX - t || a.maxY < b.minY - t || b.maxY < a.minY - t);
}

// The tool's contour placed at a location, counter-clockwise.
NestContour* PlacedTool(const NestTool* tool, const NestPlacement* at) {
    NestContour* c = CopyContour(tool->contour);
    if (!c) return nullptr;
    // The turn comes before the shift, so that the location's x and y stay plain offsets; the
    // other way round they would be swung along. The tool's own contour is copied and not changed,
    // and the caller frees the result.
    if (std::fabs(at->angle) > 0.0001) RotateContourOrigin(c, at->angle);
    MoveContour(c, at->x, at->y);
    MakeCounterClockwise(c);
    return c;
}

// The union of `cut` and `shape` (both consumed). A shape that does not
// reach the cut contour leaves it as it is. Null when the union failed.
NestContour* Unite(NestContour* cut, NestContour* shape) {
    // A lost cut stays lost: the shape is still freed because this function owns both arguments.
    if (!cut) {
        FreeContourList(shape);
        return nullptr;
    }
    if (!shape) return cut;
    NestBox a, b;
    ContourBox(cut, &a);
    ContourBox(shape, &b);
    // Shapes clearly apart are settled here, without the cost of a merge.
    if (!BoxesMeet(a, b)) {
        FreeContourList(shape);
        return cut;
    }
    // The merge takes over both inputs, so the untouched cut has to be copied beforehand to be
    // returned when the two turn out to be apart.
    NestContour* keep = CopyContour(cut);
    int status = 0;
    NestContour* r = MergeContours(&cut, &shape, 0, &status);
    if (status != 2) {
        // Apart: the merge answers with one of the two, the cut stays.
        FreeContourList(r);
        return keep;
    }
    FreeContourList(keep);
    // The callers carry one cut contour per loop, so only the first contour of the union goes on.
    if (r && r->next) {
        FreeContourList(r->next);
        r->next = nullptr;
    }
    return r;
}

// Vertices of a contour as a straight-edged copy (arcs as chords outside).
std::vector<XY> ContourPoints(const NestContour* c) {
    std::vector<XY> pts;
    NestContour* copy = CopyContour(c);
    if (!copy) return pts;
    // For a circle the sign of the bulge is its turn. It is made positive so that the chords are
    // laid out as for a counter-clockwise circle.
    if (copy->count == 1) copy->head->bulge = std::fabs(copy->head->bulge);
    ApproximateContour(copy);
    const ArcVertex* v = copy->head;
    for (int32_t i = 0; i < copy->count; ++i, v = v->next) pts.push_back({v->x, v->y});
    FreeContourList(copy);
    return pts;
}

// The band a tool sweeps between the first and the last location of a
// multi-hit block along an element.
NestContour* ToolBand(const ProfileElement* e, const NestTool* tool, const NestPlacement* first,
                      const NestPlacement* last) {
    // Only the first location is turned into a shape: the band takes its width from there, so the
    // other locations must share its line or radius, which SplitToolhitRuns arranges.
    NestContour* placed = PlacedTool(tool, first);
    const std::vector<XY> pts = ContourPoints(placed);
    FreeContourList(placed);
    if (pts.empty()) return nullptr;
    if (e->type == 1) {
        double dx = last->x - first->x, dy = last->y - first->y;
        double len = std::hypot(dx, dy);
        if (len < 1e-9) {
            dx = e->offsetX;
            dy = e->offsetY;
            len = std::hypot(dx, dy);
            if (len < 1e-9) return nullptr;
        }
        // u points along the travel and n to its left. The extremes of the tool's points along n
        // are the sides of the band. A tool reaching 2 to either side, moved from (0,0) to (50,0),
        // gives lo = -2, hi = 2 and the rectangle (0,-2) to (50,2). What the tool covers beyond
        // the two end locations is added by AddToolCuts.
        const double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
        double lo = 1e300, hi = -1e300;
        for (const XY& p : pts) {
            const double s = (p.x - first->x) * nx + (p.y - first->y) * ny;
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
        const double L = std::hypot(last->x - first->x, last->y - first->y);
        NestContour* c = NewContour();
        const double bx = first->x, by = first->y;
        PushArcPoint(c, bx + nx * lo, by + ny * lo, 0);
        PushArcPoint(c, bx + ux * L + nx * lo, by + uy * L + ny * lo, 0);
        PushArcPoint(c, bx + ux * L + nx * hi, by + uy * L + ny * hi, 0);
        PushArcPoint(c, bx + nx * hi, by + ny * hi, 0);
        MakeCounterClockwise(c);
        return c;
    }
    // Around an arc the width is measured as distance from the arc's centre: points between 45 and
    // 55 give a slot of radius 50 and width 10.
    double rlo = 1e300, rhi = 0;
    for (const XY& p : pts) {
        const double r = std::hypot(p.x - e->x, p.y - e->y);
        rlo = std::min(rlo, r);
        rhi = std::max(rhi, r);
    }
    // The whole disc out to the farthest point is taken, not a ring.
    if (IsFullCircle(e)) return CircleContour(e->x, e->y, rhi);
    const double a0 = std::atan2(first->y - e->y, first->x - e->x);
    double a1 = std::atan2(last->y - e->y, last->x - e->x);
    // Both angles come from atan2, so their difference can have the wrong sign where the path
    // crosses the half turn. Going from 3.0 to -3.0 on a positive arc gives -6.0, and adding a
    // full turn gives the true 0.283.
    double sweep = a1 - a0;
    if (e->sweepAngle >= 0) {
        while (sweep < 0) sweep += kTwoPi;
    } else {
        while (sweep > 0) sweep -= kTwoPi;
    }
    ProfileElement path;
    path.type = 2;
    path.x = e->x;
    path.y = e->y;
    path.radius = (rlo + rhi) / 2;
    path.startAngle = a0;
    path.sweepAngle = sweep;
    if (std::fabs(sweep * path.radius) < 0.001) return nullptr;
    // No extension at the ends, since the tool's own shape is united there afterwards.
    return MakeSlot(&path, rhi - rlo, 0);
}

// ---- Polygons from contours -------------------------------------------------------

// A circle is taken counter-clockwise unless `asOriented`: then a circle
// oriented clockwise (a part's hole, a stock's outside) keeps that turn, so
// its chords lie inside the arc and the region left of its walk (the part's
// material, the stock beyond its border) is never cut into.
NestPolygon* PolygonOf(const NestContour* c, bool asOriented = false) {
    // The approximation replaces arcs in place, so it runs on a copy and the caller's contour
    // keeps its true arcs. A null contour is not allowed here.
    NestContour* copy = CopyContour(c);
    if (copy->count == 1 && !asOriented) copy->head->bulge = std::fabs(copy->head->bulge);
    ApproximateContour(copy);
    NestPolygon* p = ContourToPolygon(copy);
    FreeContourList(copy);
    return p;
}

void PolygonsOfPair(const NestContour* a, const NestContour* b, NestPolygon** pa, NestPolygon** pb,
                    bool asOriented = false) {
    // Both contours are handed to one joint approximation when each has more than one vertex; a
    // circle, being a single vertex, sends both through the plain one. The caller owns the two
    // polygons.
    NestContour* ca = CopyContour(a);
    NestContour* cb = CopyContour(b);
    if (ca->count == 1 && !asOriented) ca->head->bulge = std::fabs(ca->head->bulge);
    if (cb->count == 1 && !asOriented) cb->head->bulge = std::fabs(cb->head->bulge);
    if (ca->count > 1 && cb->count > 1) {
        ApproximateContourPair(ca, cb);
    } else {
        ApproximateContour(ca);
        ApproximateContour(cb);
    }
    *pa = ContourToPolygon(ca);
    *pb = ContourToPolygon(cb);
    FreeContourList(ca);
    FreeContourList(cb);
}

// Redundant corners removed where the polygon stays a polygon.
void Clean(NestPolygon* p) {
    // A triangle has no corner to spare. The area is refreshed even when nothing was removed, as
    // later tests read the stored value.
    if (p && p->count > 3) RemoveRedundantVertices(p);
    if (p) ComputePolygonArea(p);
}

// Vertex limits of a converted polygon: 1502 or more is simplified first
// (204 when that does not help), 356 or more reduced to the limit. An
// outline the reduction cannot hold becomes a coarser one around it, a hole
// one inside it; a hole that no such ring holds gives nullptr (no room).
NestPolygon* LimitPolygon(NestPolygon* p, const std::string& name, const char* simplifyTag,
                          int mode) {
    // Takes over p and returns the polygon to use from then on, which may be another one or null;
    // the caller has to store the result. Null passes through, so optional outlines need no check.
    if (!p) return p;
    if (p->count >= 1502) {
        // The direction is noted first and put back after the reduction, because outlines and
        // holes are told apart by it in later steps.
        const bool cw = PolygonSignedArea2(p) < 0;
        NestPolygon* s = SimplifyPolygonScaled(p, 0);
        if (!s) ReportError(652, simplifyTag);
        FreePolygonList(s->next);
        s->next = nullptr;
        p = s;
        OrientPolygon(p, cw);
        if (p->count >= 1502) ReportError(204, name);
    }
    if (p->count >= 356) {
        const bool cw = PolygonSignedArea2(p) < 0;
        CoordArrays a;
        int32_t n = PolygonToArrays(p, a);
        // Mode 2 is used for holes and keeps the ring inside the given one, mode 1 for outlines
        // and keeps it around. In both cases the part's material is not cut into.
        const int held = mode == 2 ? LimitVertexCountInside(a, &n, mode) : LimitVertexCountContaining(a, &n, mode);
        if (!held && mode == 2) {
            FreePolygonList(p);
            return nullptr;
        }
        if (!held) ReportError(315, name);
        if (mode == 2) {
            // Loops separated by marker points: keep the first one.
            int32_t m = 1;
            while (m <= n && !(std::fabs(a.x[m] - kLoopMarker) < 1e-6 && std::fabs(a.y[m] - kLoopMarker) < 1e-6))
                ++m;
            // The points are numbered from 1 and m stands on the first marker or just past the
            // end: a marker at place 5 leaves n = 4.
            n = m - 1;
            // The polygon closes by itself, so a last point that repeats the first would be a
            // double vertex.
            if (n >= 2 && std::fabs(a.x[n] - a.x[1]) < 0.0001 && std::fabs(a.y[n] - a.y[1]) < 0.0001) --n;
        }
        if (n < 3) ReportError(315, name);
        NestPolygon* r = ArraysToPolygon(a, n + 1);
        FreePolygonList(p);
        p = r;
        Clean(p);
        OrientPolygon(p, cw);
    }
    return p;
}

// ---- Lead-ins -------------------------------------------------------------------

bool LeadinElementUsable(const ProfileElement* e) {
    // Elements without extent are passed over silently. MakeSlot has a limit of its own and may
    // still answer null for what passes here.
    if (e->type == 1) return std::hypot(e->offsetX, e->offsetY) >= 0.0001;
    return std::fabs(e->radius) >= 0.0001 && std::fabs(e->sweepAngle) >= 0.0001;
}

// Joins the lead-in slots to the hole and outline polygons in repeated passes, because a slot that
// joins may bring the next element of the same lead-in within reach. A pass counts as a change
// only when an element was used up, so the loop ends after at most one pass more than there are
// elements.
void AddLeadins(PartType* pt, const ProfileSet* leadins, bool spaced, const std::string& name) {
    const NestParameters& p = Engine().params;
    std::vector<const ProfileElement*> els;
    for (const ProfileSet* s = leadins; s; s = s->next)
        for (const ProfileElement* e = s->elements; e; e = e->next) els.push_back(e);
    if (els.empty()) return;
    std::vector<char> used(els.size(), 0);
    std::vector<char> restAdded(els.size(), 0);
    // A full beam width on either side of the element, and with `spaced` half the spacing on
    // either side as well: beam 0.1 and spacing 5 give 5.2. Without beam and spacing the slot
    // would have no area to merge, so it gets 0.002.
    double w = 2 * p.beamWidth + (spaced ? p.partSpacing : 0);
    if (w < 0.002) w += 0.002;
    // References into the part record: the same code fills the plain or the spaced fields, and an
    // assignment to `outline` or `rest` goes straight to the part.
    NestPolygon*& outline = spaced ? pt->leadinSpacedOutline : pt->leadinOutline;
    NestPolygon*& rest = spaced ? pt->leadinSpacedRest : pt->leadinRest;
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::size_t i = 0; i < els.size(); ++i) {
            if (used[i] || !LeadinElementUsable(els[i])) continue;
            NestContour* slot = MakeSlot(els[i], w, 1);
            if (!slot) continue;
            NestPolygon* sp = PolygonOf(slot);
            FreeContourList(slot);
            OrientPolygon(sp, false);
            NestBox sb;
            GetPolygonBox(sp, &sb);
            bool tookHole = false;
            // Holes are tried before the outline, and a slot that joined one is not merged with
            // the outline too. There is no early exit, so a slot reaching two holes joins both.
            for (NestHole* h = pt->holes; h; h = h->next) {
                NestPolygon*& hp = spaced ? h->leadinSpacedOutline : h->leadinOutline;
                if (!hp) continue;
                NestBox hb;
                GetPolygonBox(hp, &hb);
                if (!BoxesMeet(hb, sb)) continue;
                // Copies go into the merge because it takes over its inputs, while the hole's
                // polygon must survive when the two are apart and the slot is needed for the next
                // hole.
                NestPolygon* a = CopyPolygon(hp);
                NestPolygon* b = CopyPolygon(sp);
                int status = 0;
                NestPolygon* r = MergePolygons(&a, &b, 0, &status);
                if (status == 2 && r) {
                    FreePolygonList(r->next);
                    r->next = nullptr;
                    FreePolygonList(hp);
                    hp = r;
                    used[i] = 1;
                    tookHole = true;
                    changed = true;
                } else {
                    FreePolygonList(r);
                }
            }
            // Here the merge may return several polygons. The first becomes the new outline and
            // the others go to the rest list.
            if (!tookHole && outline) {
                NestBox ob;
                GetPolygonBox(outline, &ob);
                if (BoxesMeet(ob, sb) && !(restAdded[i])) {
                    NestPolygon* a = CopyPolygon(outline);
                    NestPolygon* b = CopyPolygon(sp);
                    int status = 0;
                    NestPolygon* r = MergePolygons(&a, &b, 1, &status);
                    if (!r) ReportError(652, "LEADIN-1");
                    NestPolygon* more = r->next;
                    r->next = nullptr;
                    r = LimitPolygon(r, name, "F07", 1);
                    FreePolygonList(outline);
                    outline = r;
                    if (more) {
                        AppendPolygon(&rest, more);
                        // The element may stay unused and be met again in a later pass. The mark
                        // stops its leftover pieces from being appended twice.
                        restAdded[i] = 1;
                    }
                    if (status == 2) {
                        pt->leadinJoined = 1;
                        used[i] = 1;
                        changed = true;
                    }
                }
            }
            FreePolygonList(sp);
        }
    }
}

// Tests vertices only; a missing polygon on either side counts as not inside.
bool PolygonInside(const NestPolygon* inner, const NestPolygon* outer) {
    return inner && outer && ContainsAllVertices(outer, inner);
}

// The hole keeps its contours, `outline` and `leadinOutline`. The pointers are cleared because
// later code reads null as no room in this hole.
void FreeHolePolys(NestHole* h) {
    FreePolygonList(h->cutOutline);
    FreePolygonList(h->spacedOutline);
    FreePolygonList(h->leadinSpacedOutline);
    h->cutOutline = h->spacedOutline = h->leadinSpacedOutline = nullptr;
}

}  // namespace

// ---- Elements ----------------------------------------------------------------------

double ConnectionTolerance() { return std::fmax(Engine().params.tolerance, 0.001); }

// For an arc (type 2) x and y are the centre and the start lies on the circle; for a line they are
// the start itself. Code that needs an end point should come through here and ElementEnd.
void ElementStart(const ProfileElement* e, double* x, double* y) {
    if (e->type == 2) {
        *x = e->x + e->radius * std::cos(e->startAngle);
        *y = e->y + e->radius * std::sin(e->startAngle);
    } else {
        *x = e->x;
        *y = e->y;
    }
}

void ElementEnd(const ProfileElement* e, double* x, double* y) {
    if (e->type == 2) {
        *x = e->x + e->radius * std::cos(e->startAngle + e->sweepAngle);
        *y = e->y + e->radius * std::sin(e->startAngle + e->sweepAngle);
    } else {
        *x = e->x + e->offsetX;
        *y = e->y + e->offsetY;
    }
}

// Holds for both directions of turn. The margin of 0.0001 lets a full turn count that rounding
// left slightly short.
bool IsFullCircle(const ProfileElement* e) {
    return e->type == 2 && std::fabs(e->sweepAngle) >= kTwoPi - 0.0001;
}

void ReverseElement(ProfileElement* e) {
    if (e->type == 2) {
        e->startAngle += e->sweepAngle;
        e->sweepAngle = -e->sweepAngle;
    } else {
        e->x += e->offsetX;
        e->y += e->offsetY;
        e->offsetX = -e->offsetX;
        e->offsetY = -e->offsetY;
    }
    e->reversed ^= 1;
}

// Checks all seven numbers whatever the element's type, along with every tool location, since one
// NaN or infinity would spread through each later area and box.
bool ElementsFinite(const ProfileElement* list) {
    for (const ProfileElement* e = list; e; e = e->next) {
        const double v[7] = {e->x, e->y, e->offsetX, e->offsetY, e->radius, e->startAngle, e->sweepAngle};
        for (double d : v)
            if (!std::isfinite(d)) return false;
        for (const Toolhit* t = e->toolhits; t; t = t->next)
            for (const NestPlacement* p = t->locations; p; p = p->next)
                if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->angle)) return false;
    }
    return true;
}

// ---- Tools and loops -----------------------------------------------------------------

void ProcessTools(NestTool* tools) {
    // Strings each tool's elements into one chain that starts at its first element, and builds the
    // contour from it. Must run before BuildPartGeometry and ComputeProfileBox, which read the
    // contours.
    for (NestTool* t = tools; t; t = t->next) {
        std::vector<ProfileElement*> pool = TakeElements(t->elements);
        if (pool.empty()) continue;
        std::vector<char> taken(pool.size(), 0);
        std::vector<ProfileElement*> chain{pool[0]};
        taken[0] = 1;
        PoolEnds ends(pool);
        // With `closeAt` 0 the chain does not stop at closing but grows until nothing more meets
        // it.
        if (!IsFullCircle(pool[0])) JoinChain(chain, pool, ends, taken, AnyElement, 0);
        // Elements that did not join are dropped for good. TakeElements cleared their links, so
        // each call frees one element.
        for (std::size_t i = 0; i < pool.size(); ++i)
            if (!taken[i]) FreeProfileElements(pool[i]);
        LinkElements(t->elements, chain);
        ProfileSet loop;
        loop.elements = t->elements;
        // A tool's loop is closed or not; its contour is built either way
        // when it closes, and a tool that does not close has none.
        for (ProfileElement* e = t->elements; e; e = e->next) e->boundaryCode = 0;
        // Replaces a contour from an earlier call, so running this again does not pile up
        // contours.
        FreeContourList(t->contour);
        // With every code set to 0, LoopToContour answers null for an open shape instead of
        // raising 306.
        t->contour = LoopToContour(&loop);
        if (t->contour) MakeCounterClockwise(t->contour);
    }
}

// Makes one vertex per element, placed at the element's start. Only the gap between the last end
// and the first start is checked, so the elements must already be in chain order as JoinChain
// leaves them. An open loop is error 306 when its first element has code 1 and null otherwise.
NestContour* LoopToContour(const ProfileSet* loop) {
    const ProfileElement* first = loop->elements;
    if (!first) return nullptr;
    const int32_t n = ElementCount(loop);
    if (n == 1) {
        // A single element closes only as a full circle of some size.
        if (first->type == 1 || first->radius < 0.0001 || !IsFullCircle(first)) {
            if (first->boundaryCode != 1) return nullptr;
            ReportError(306, "");
        }
        // The direction of the sweep goes into the sign of the radius, where the orientation
        // helpers and PolygonOf look for it.
        return CircleContour(first->x, first->y, first->sweepAngle >= 0 ? first->radius : -first->radius);
    }
    const ProfileElement* last = first;
    while (last->next) last = last->next;
    double sx, sy, ex, ey;
    ElementStart(first, &sx, &sy);
    ElementEnd(last, &ex, &ey);
    if (!Meet(sx, sy, ex, ey, ConnectionTolerance())) {
        if (first->boundaryCode == 1) ReportError(306, "");
        return nullptr;
    }
    NestContour* c = NewContour();
    for (const ProfileElement* e = first; e; e = e->next) {
        double x, y;
        ElementStart(e, &x, &y);
        if (e->type == 1) {
            PushArcPoint(c, x, y, 0);
        } else if (e->type == 2) {
            // A full turn inside a chain cannot be one bulge: it is kept
            // just short of it.
            const double s = std::clamp(e->sweepAngle, -(kTwoPi - 1e-6), kTwoPi - 1e-6);
            // A quarter turn gives tan(22.5 degrees) = 0.4142 and a half turn 1; a negative sweep
            // gives a negative bulge. Towards a full turn the value grows without limit, hence the
            // clamp.
            PushArcPoint(c, x, y, std::tan(s / 4));
        }
    }
    if (c->count < 1) {
        FreeContourList(c);
        return nullptr;
    }
    ComputeContourArea(c);
    return c;
}

// Sorts the elements into closed loops and open cuts. How the input grouped them does not matter:
// all sets are poured into one pool and new sets are built, one for each loop.
void ChainLoops(ProfileSet*& outline, ProfileSet*& loose) {
    std::vector<ProfileElement*> pool;
    for (ProfileSet* s = outline; s; s = s->next) {
        std::vector<ProfileElement*> v = TakeElements(s->elements);
        pool.insert(pool.end(), v.begin(), v.end());
    }
    // The sets are empty by now, so this frees the records and not the elements.
    FreeProfileSets(outline);
    outline = nullptr;
    std::vector<char> taken(pool.size(), 0);
    std::vector<std::vector<ProfileElement*>> chains;
    PoolEnds ends(pool);
    // The first element not yet taken starts the next loop, so loops come out in input order of
    // their first elements and that element's direction sets the loop's.
    for (std::size_t seed = 0; seed < pool.size(); ++seed) {
        if (taken[seed] || pool[seed]->boundaryCode == -1) continue;
        taken[seed] = 1;
        std::vector<ProfileElement*> chain{pool[seed]};
        if (!IsFullCircle(pool[seed])) JoinChain(chain, pool, ends, taken, LoopElement, 0.0001);
        chains.push_back(std::move(chain));
    }
    // Every element with a boundary code other than -1 seeds or joins a
    // chain above, so what is left is the open cuts.
    std::vector<ProfileElement*> rest;
    for (std::size_t i = 0; i < pool.size(); ++i)
        if (!taken[i]) {
            if (pool[i]->boundaryCode != -1) ReportError(652, "TSL-1");
            rest.push_back(pool[i]);
        }
    std::vector<ProfileSet*> loops;
    std::vector<double> areas;
    ProfileSet** tail = &outline;
    for (const auto& chain : chains) {
        ProfileSet* s = NewProfileSet();
        LinkElements(s->elements, chain);
        *tail = s;
        tail = &s->next;
        loops.push_back(s);
        // The contour is built only for its area and freed again. A chain that does not close is
        // recorded with -1, below any closed loop, and warning 403 names its two ends.
        NestContour* c = LoopToContour(s);
        if (!c) {
            std::string detail = ElementLine(chain.front());
            if (chain.size() > 1) detail += ElementLine(chain.back());
            ReportWarning(403, detail);
            areas.push_back(-1);
        } else {
            areas.push_back(c->area);
            FreeContourList(c);
        }
    }
    // The loop with the largest area is taken as the outside and gets number 0, the first one on a
    // tie. The others count from 1 in order: areas 30, 500, 20 give numbers 1, 0, 2.
    std::size_t outside = 0;
    for (std::size_t i = 1; i < areas.size(); ++i)
        if (areas[i] > areas[outside]) outside = i;
    int32_t number = 1;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        const int32_t ln = i == outside ? 0 : number++;
        for (ProfileElement* e = loops[i]->elements; e; e = e->next) e->loopNumber = ln;
    }
    for (ProfileSet* s = outline; s; s = s->next) {
        bool warned = false;
        for (ProfileElement* e = s->elements; e; e = e->next) {
            // The outside should carry code 1 and inner loops code 0. The first element that
            // disagrees gives warning 401 and ends the check for all loops, so one wrong outline
            // does not flood the log.
            const bool fits = e->loopNumber == 0 ? e->boundaryCode == 1 : e->boundaryCode == 0;
            if (!fits) {
                ReportWarning(401, ElementLine(e));
                warned = true;
                break;
            }
        }
        if (warned) break;
    }
    // The set exists afterwards even when there are no open cuts. New cuts go behind those it
    // already holds.
    if (!loose) loose = NewProfileSet();
    ProfileElement* more = nullptr;
    LinkElements(more, rest);
    if (more) {
        ProfileElement** t = &loose->elements;
        while (*t) t = &(*t)->next;
        *t = more;
    }
}

// Finds one box around all loops and their tool hits and stores it on the first set only.
void ComputeProfileBox(ProfileSet* loops, const NestTool* tools) {
    if (!loops) return;
    // The box starts inside out, so the first point sets all four sides; if it is still inside out
    // at the end, nothing was found and the stored box is left alone.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    auto grow = [&](double x, double y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    };
    for (ProfileSet* s = loops; s; s = s->next) {
        for (const ProfileElement* e = s->elements; e; e = e->next) {
            double x, y;
            ElementStart(e, &x, &y);
            grow(x, y);
            ElementEnd(e, &x, &y);
            grow(x, y);
            if (e->type == 2) {
                double a = e->sweepAngle >= 0 ? e->startAngle : e->startAngle + e->sweepAngle;
                const double s = std::fabs(e->sweepAngle);
                // An arc can bulge beyond its end points only where it passes a multiple of 90
                // degrees. For a start at 0.5 and a sweep of 1.57 the angle 1.571 lies 1.071 into
                // the arc and its point counts, while 3.142 lies 2.642 in and is skipped. Running
                // over two turns either way only repeats points, which does no harm.
                for (int k = -8; k <= 8; ++k) {
                    const double q = k * M_PI / 2;
                    double d = q - a;
                    while (d < 0) d += kTwoPi;
                    if (d <= s) grow(e->x + e->radius * std::cos(q), e->y + e->radius * std::sin(q));
                }
            }
            // A tool reaches beyond the element it works on, so the box of its placed contour is
            // added for every location. Tools without a contour add nothing.
            for (const Toolhit* h = e->toolhits; h; h = h->next) {
                const NestTool* tool = FindTool(tools, ToolNumber(h->toolNumber));
                if (!tool || !tool->contour) continue;
                for (const NestPlacement* p = h->locations; p; p = p->next) {
                    NestContour* c = PlacedTool(tool, p);
                    NestBox b;
                    GetContourBox(c, &b);
                    FreeContourList(c);
                    grow(b.minX, b.minY);
                    grow(b.maxX, b.maxY);
                }
            }
        }
    }
    if (x0 <= x1) SetBox(x0, y0, x1, y1, &loops->box);
}

// Splits each tool-hit block so that the locations of a block lie on one line along the element,
// or at one distance from an arc's centre. ToolBand needs this, as it covers a block with a single
// band from first to last location.
void SplitToolhitRuns(ProfileSet* loops) {
    for (ProfileSet* s = loops; s; s = s->next) {
        for (ProfileElement* e = s->elements; e; e = e->next) {
            Toolhit* out = nullptr;
            Toolhit** tail = &out;
            for (Toolhit* h = e->toolhits; h;) {
                Toolhit* nextHit = h->next;
                std::vector<std::vector<NestPlacement*>> runs;
                for (NestPlacement* p = h->locations; p;) {
                    NestPlacement* np = p->next;
                    p->next = nullptr;
                    bool fresh = runs.empty();
                    if (!fresh) {
                        // A location is compared with the front of the latest run only. Coming
                        // back to an earlier line therefore opens a new run.
                        const NestPlacement* f = runs.back().front();
                        if (e->type == 1) {
                            const double dx = p->x - f->x, dy = p->y - f->y;
                            const double d = std::hypot(dx, dy), u = std::hypot(e->offsetX, e->offsetY);
                            // The cross product over both lengths is the sine of the angle between
                            // the element and the step from the front. For an element along x and
                            // a front at (0,5), the location (20,5) gives 0 and stays, while
                            // (20,8) gives 0.148 and starts a new run. Two locations on the same
                            // spot stay together.
                            if (d > 0 && u > 0 &&
                                std::fabs(e->offsetY * dx - e->offsetX * dy) / (d * u) > 0.0001)
                                fresh = true;
                        } else {
                            const double rf = std::hypot(f->x - e->x, f->y - e->y);
                            const double rp = std::hypot(p->x - e->x, p->y - e->y);
                            if (std::fabs(rf - rp) > 0.0001) fresh = true;
                        }
                    }
                    if (fresh) runs.emplace_back();
                    auto& run = runs.back();
                    if (e->type == 1) {
                        // Orders locations by their place along the element. The factor of the
                        // element's length does not change the order.
                        auto along = [&](const NestPlacement* q) {
                            return (q->x - e->x) * e->offsetX + (q->y - e->y) * e->offsetY;
                        };
                        // Inserts behind equal ones, so the run stays sorted and input order
                        // decides ties. Its first and last members are then the two ends of the
                        // band; on an arc the input order is kept.
                        auto at = std::upper_bound(run.begin(), run.end(), p, [&](const NestPlacement* a,
                                                                                 const NestPlacement* b) {
                            return along(a) < along(b);
                        });
                        run.insert(at, p);
                    } else {
                        run.push_back(p);
                    }
                    p = np;
                }
                for (auto& run : runs) {
                    // The placements themselves move over to the new block. A block without
                    // locations has no runs and disappears here.
                    Toolhit* t = NewToolhit();
                    std::memcpy(t->toolNumber, h->toolNumber, sizeof t->toolNumber);
                    NestPlacement** pt = &t->locations;
                    for (NestPlacement* q : run) {
                        *pt = q;
                        pt = &q->next;
                    }
                    *tail = t;
                    tail = &t->next;
                }
                // Both links are cut before freeing, or the placements now owned by the new blocks
                // and the blocks still to be read would be freed as well.
                h->locations = nullptr;
                h->next = nullptr;
                FreeToolhitList(h);
                h = nextHit;
            }
            e->toolhits = out;
        }
    }
}

// Sums up how a loop is cut: 0 no hits, 1 beam (tool -1) on some elements, 2 tools only, 3 both, 4
// beam on every element. Only the first block of an element is looked at. Beam on three sides of
// four gives 1, on all four 4, which lets BuildPartGeometry grow the whole outline instead of
// adding slots.
int32_t ClassifyOutlineKind(const ProfileSet* loop) {
    bool beam = false, tool = false, allBeam = true, any = false;
    int32_t first = 0;
    for (const ProfileElement* e = loop->elements; e; e = e->next) {
        const int32_t n = e->toolhits ? ToolNumber(e->toolhits->toolNumber) : 0;
        if (n != 0) {
            any = true;
            if (!first) first = n;
        }
        if (n == -1) beam = true;
        else allBeam = false;
        if (n > 0 || n < -1) tool = true;
    }
    if (!any) return 0;
    if (allBeam) return 4;
    if (beam && tool) return 3;
    if (beam) return 1;
    return 2;
}

// Gives the outline of a strip of width |w| along the element, counter-clockwise; with `extend` it
// runs on by half the width at both ends. The line (0,0) to (10,0) with w = 2 gives (-1,-1) to
// (11,1) when extended. Elements shorter than 0.001 give null, which Unite accepts. The caller
// frees the result.
NestContour* MakeSlot(const ProfileElement* e, double w, int extend) {
    const double h = std::fabs(w) / 2;
    NestContour* c = nullptr;
    if (e->type == 1) {
        const double L = std::hypot(e->offsetX, e->offsetY);
        if (L < 0.001) return nullptr;
        const double ux = e->offsetX / L, uy = e->offsetY / L, nx = -uy, ny = ux;
        const double ext = extend ? h : 0;
        const double sx = e->x - ux * ext, sy = e->y - uy * ext;
        const double ex = e->x + e->offsetX + ux * ext, ey = e->y + e->offsetY + uy * ext;
        c = NewContour();
        PushArcPoint(c, sx - nx * h, sy - ny * h, 0);
        PushArcPoint(c, ex - nx * h, ey - ny * h, 0);
        PushArcPoint(c, ex + nx * h, ey + ny * h, 0);
        PushArcPoint(c, sx + nx * h, sy + ny * h, 0);
    } else {
        const double r = std::fabs(e->radius);
        if (std::fabs(e->sweepAngle * r) < 0.001) return nullptr;
        // The full disc, without a hole in the middle.
        if (IsFullCircle(e)) return CircleContour(e->x, e->y, r + h);
        // Starts from the lower angle so that the sweep is positive and the points below need no
        // case for the direction.
        double a = e->sweepAngle >= 0 ? e->startAngle : e->startAngle + e->sweepAngle;
        double sw = std::fabs(e->sweepAngle);
        if (extend && r > 0) {
            // An arc of length h at radius r spans h / r: with r = 10 and h = 1 the slot gains 0.1
            // radian at each end.
            const double ea = h / r;
            a -= ea;
            sw += 2 * ea;
        }
        // The extension can make the ends meet, and a nearly full turn has no usable bulge, so the
        // slot becomes a disc.
        if (sw >= kTwoPi - 0.001) return CircleContour(e->x, e->y, r + h);
        const double ro = r + h, ri = r - h, t = std::tan(sw / 4);
        c = NewContour();
        // The strip reaches the centre, so there is no inner arc left: the centre point takes its
        // place and the shape is a sector.
        if (std::fabs(w) >= 2 * r - 0.0001) {
            PushArcPoint(c, e->x, e->y, 0);
            PushArcPoint(c, e->x + ro * std::cos(a), e->y + ro * std::sin(a), t);
            PushArcPoint(c, e->x + ro * std::cos(a + sw), e->y + ro * std::sin(a + sw), 0);
        } else {
            // Outer arc forward, straight across, inner arc back with the opposite bulge, straight
            // across to the start. Both arcs span the same angle, hence the same t.
            PushArcPoint(c, e->x + ro * std::cos(a), e->y + ro * std::sin(a), t);
            PushArcPoint(c, e->x + ro * std::cos(a + sw), e->y + ro * std::sin(a + sw), 0);
            PushArcPoint(c, e->x + ri * std::cos(a + sw), e->y + ri * std::sin(a + sw), -t);
            PushArcPoint(c, e->x + ri * std::cos(a), e->y + ri * std::sin(a), 0);
        }
    }
    MakeCounterClockwise(c);
    return c;
}

// ---- Cut contours --------------------------------------------------------------------

namespace {

// The element's tool-hit shapes united into the cut contour. False when the
// element's work should end for the loop (a hole that lost its contour).
NestContour* AddToolCuts(const ProfileElement* e, const NestTool* tools, NestContour* cut) {
    const NestParameters& p = Engine().params;
    for (const Toolhit* h = e->toolhits; h && cut; h = h->next) {
        // The number 0 ends the element's blocks, and so does -1 after its slot is added; blocks
        // behind them are not read.
        const int32_t number = ToolNumber(h->toolNumber);
        if (number == 0) break;
        if (number == -1) {
            if (p.beamWidth >= 0.0001) {
                // The slot is centred on the element, so it reaches one beam width past the
                // contour. The lower limit keeps a very thin beam from giving a sliver: 0.0001
                // would make 0.0002 and is raised to 0.000599.
                NestContour* slot = MakeSlot(e, std::fmax(2 * p.beamWidth, 0.000599), 0);
                cut = Unite(cut, slot);
            }
            break;
        }
        const NestTool* tool = FindTool(tools, number);
        if (!tool) ReportError(652, FormatText("No tool \"%d\"", number));
        // A tool whose elements did not close has no contour and cuts nothing.
        if (!tool->contour || !h->locations) continue;
        if (!h->locations->next) {
            cut = Unite(cut, PlacedTool(tool, h->locations));
            if (!cut) ReportError(652, "TSL-4");
            continue;
        }
        const NestPlacement* last = h->locations;
        while (last->next) last = last->next;
        NestContour* band = ToolBand(e, tool, h->locations, last);
        NestContour* shape = PlacedTool(tool, h->locations);
        // The band ends flat at the first and last location, so the tool's own shape is united at
        // both. When there is no band the first location's shape starts the union.
        if (band) shape = Unite(band, shape);
        if (shape) shape = Unite(shape, PlacedTool(tool, last));
        if (!shape) ReportError(652, "TSL-4");
        cut = Unite(cut, shape);
        if (!cut) ReportError(652, "TSL-4");
    }
    return cut;
}

// Adds hits on open cuts to a loop's cut contour where they touch it. A block that enlarged the
// contour is taken off its element, so it is not counted again for a later loop; the others remain
// for the loops still to come.
NestContour* AddFreeElementHits(NestContour* cut, ProfileSet* loose, const NestTool* tools) {
    if (!loose) return cut;
    for (ProfileElement* e = loose->elements; e && cut; e = e->next) {
        Toolhit** link = &e->toolhits;
        while (*link && cut) {
            Toolhit* h = *link;
            const NestTool* tool = FindTool(tools, ToolNumber(h->toolNumber));
            if (!tool || !tool->contour || !h->locations) {
                link = &h->next;
                continue;
            }
            ComputeContourArea(cut);
            const double before = cut->area;
            cut = Unite(cut, PlacedTool(tool, h->locations));
            if (!cut) ReportError(652, "TSL-2");
            ComputeContourArea(cut);
            // Unite also returns a contour when the tool lies apart, so growth in area tells
            // whether the hit counted. After a removal `link` stays put, as it already points at
            // the next block.
            if (cut->area > before + 0.0001) {
                *link = h->next;
                h->next = nullptr;
                FreeToolhitList(h);
            } else {
                link = &h->next;
            }
        }
    }
    return cut;
}

}  // namespace

// ---- Part geometry ------------------------------------------------------------------

NestContour* MirrorContourList(const PartType* pt, double a) {
    // Builds new contours, outside first and then the holes in list order; the part's own are only
    // read.
    NestContour* list = nullptr;
    auto add = [&](const NestContour* c) {
        if (!c) return;
        NestContour* m = CopyContour(c);
        ArcVertex* v = m->head;
        for (int32_t i = 0; i < m->count; ++i, v = v->next) {
            MirrorPoint(&v->x, &v->y, pt->pivotX, pt->pivotY, a);
            // A mirrored arc bends the other way, so its bulge changes sign. For a circle the
            // bulge is the radius and is made positive instead.
            v->bulge = m->count == 1 ? std::fabs(v->bulge) : -v->bulge;
        }
        ComputeContourArea(m);
        AppendContourList(&list, m);
    };
    add(pt->outsideContour);
    for (const NestHole* h = pt->holes; h; h = h->next) add(h->contour);
    return list;
}

// Turns the input outline into the part record: contour, cut contour and polygons for each loop,
// then lead-ins, then spacing, then the mirrored copies. Each stage starts from the polygons of
// the one before, so the order is fixed. The loops must have been numbered by ChainLoops and the
// tools processed. The part record must come without holes, because the hole list is written from
// its head.
void BuildPartGeometry(InputPart* part, const NestTool* tools, PartType* pt) {
    EngineState& eng = Engine();
    const NestParameters& p = eng.params;
    const std::string name = part->name;
    if (!part->outline) ReportError(306, name);
    for (const ProfileSet* s = part->outline; s; s = s->next)
        if (!s->elements) ReportError(306, name);
    int32_t holeId = 0;
    int32_t lastKind = 1;
    bool outsideSeen = false;
    NestHole** holeTail = &pt->holes;
    for (ProfileSet* loop = part->outline; loop; loop = loop->next) {
        const int32_t kind = ClassifyOutlineKind(loop);
        NestContour* c = LoopToContour(loop);
        if (!c) continue;
        // Slivers without area are dropped; if the outside was one of them, the missing outline
        // raises 306 further down.
        if (c->area < 0.0001) {
            FreeContourList(c);
            continue;
        }
        const bool outside = loop->elements->loopNumber == 0;
        // Outside counter-clockwise, holes clockwise: the material is then on the left of every
        // walk, and the same offset call grows the part and shrinks a hole.
        OrientContour(c, !outside);
        // Measured on the drawn contour, before tool shapes change it.
        pt->cutLength += ContourLength(c);
        NestContour* cut = CopyContour(c);
        // Kind 0 has nothing to add. Kind 4 is left out because its whole polygon is moved by the
        // beam width further down.
        if (kind >= 1 && kind <= 3) {
            for (const ProfileElement* e = loop->elements; e; e = e->next) {
                cut = AddToolCuts(e, tools, cut);
                // A hole may lose its cut contour and go on without one, but an outside must not.
                if (!cut) {
                    if (outside) ReportError(652, "TSL-3");
                    break;
                }
            }
        }
        // Hits on the open cuts count for every loop whatever its kind.
        if (cut) cut = AddFreeElementHits(cut, part->looseElements, tools);
        if (outside) {
            if (outsideSeen) ReportError(652, "Multiple outside boundary.");
            outsideSeen = true;
            lastKind = kind;
            pt->outsideContour = c;
            pt->cutContour = cut;
            pt->contourArea = pt->netContourArea = c->area;
            NestPolygon *po = nullptr, *pc = nullptr;
            // Both contours go through one call where there is a cut contour, and the part contour
            // goes alone where there is none.
            if (cut) PolygonsOfPair(c, cut, &po, &pc);
            else po = PolygonOf(c);
            OrientPolygon(po, false);
            OrientPolygon(pc, false);
            Clean(po);
            Clean(pc);
            // Crossing edges are sought in the true contour, double points in the cleaned polygon;
            // a drawing that fails either test ends with an error naming the part.
            if (ContourSelfIntersects(c)) ReportError(307, name);
            if (HasDuplicateVertex(po)) ReportError(308, name);
            po = LimitPolygon(po, name, "F05", 1);
            pc = LimitPolygon(pc, name, "F06", 1);
            pt->outline = po;
            pt->cutOutline = pc ? pc : CopyPolygon(po);
            pt->outlineArea = pt->netOutlineArea = po->area;
            // With the beam on every side the polygon is grown in one step. For a round part the
            // bulge is the radius, positive after orienting, so radius 50 with beam 0.2 becomes
            // 50.2.
            if (kind == 4 && p.beamWidth > 0.0001) {
                ExpandPolygon(&pt->cutOutline, std::fmax(p.beamWidth, 0.0001));
                if (pt->cutContour && pt->cutContour->count == 1) pt->cutContour->head->bulge += p.beamWidth;
            }
        } else {
            NestHole* h = NewHole();
            h->id = ++holeId;
            h->contour = c;
            h->cutContour = cut;
            pt->netContourArea -= c->area;
            NestPolygon *ph = nullptr, *pc = nullptr;
            // The hole's polygon lies inside its arcs: what is nested in
            // the hole stays in it.
            if (cut) PolygonsOfPair(c, cut, &ph, &pc, true);
            else ph = PolygonOf(c, true);
            OrientPolygon(ph, true);
            OrientPolygon(pc, true);
            Clean(ph);
            Clean(pc);
            // Remembered before the reduction, which may answer null. A hole that had no cut
            // polygon gets a copy of its outline, while one whose cut polygon could not be held
            // inside keeps none and so offers no room.
            const bool cutGiven = pc != nullptr;
            ph = LimitPolygon(ph, name, "F05", 2);
            pc = LimitPolygon(pc, name, "F06", 2);
            if (!ph) {
                // No ring within the limit lies inside the hole: the part
                // counts as solid there.
                FreePolygonList(pc);
                FreeHoleList(h);
                continue;
            }
            h->outline = ph;
            h->cutOutline = pc ? pc : (cutGiven ? nullptr : CopyPolygon(ph));
            if (kind == 4 && p.beamWidth > 0.0001) {
                // The hole ring runs clockwise, so the offset narrows it. A ring narrowed past its
                // own width may come out broken or reversed, hence the tests: at least three
                // corners, inside the hole, and an area of 0.001 or more. Otherwise the hole is
                // left without a cut polygon.
                NestPolygon* k = CopyPolygon(h->cutOutline);
                ExpandPolygon(&k, std::fmax(p.beamWidth, 0.0001));
                FreePolygonList(h->cutOutline);
                h->cutOutline = nullptr;
                if (k && k->count >= 3 && PolygonInside(k, ph) && k->area >= 0.001) h->cutOutline = k;
                else FreePolygonList(k);
                if (h->cutContour && h->cutContour->count == 1) {
                    ArcVertex* v = h->cutContour->head;
                    // A hole's circle has a negative radius, and narrowing moves it towards zero:
                    // -5 with beam 0.2 becomes -4.8. Once nothing is left, the cut contour and the
                    // cut polygon both go.
                    v->bulge += v->bulge < 0 ? p.beamWidth : -p.beamWidth;
                    if (!(v->bulge < -0.0001)) {
                        FreeContourList(h->cutContour);
                        h->cutContour = nullptr;
                        FreePolygonList(h->cutOutline);
                        h->cutOutline = nullptr;
                    }
                }
            }
            pt->netOutlineArea -= ph->area;
            *holeTail = h;
            holeTail = &h->next;
        }
    }
    if (!pt->outline) ReportError(306, name);

    // Lead-ins, without and then with the spacing.
    pt->leadinOutline = CopyPolygon(pt->cutOutline);
    // Holes without a cut polygon get no lead-in polygon either, and AddLeadins then passes over
    // them.
    for (NestHole* h = pt->holes; h; h = h->next)
        if (h->cutOutline) h->leadinOutline = CopyPolygon(h->cutOutline);
    AddLeadins(pt, part->leadins, false, name);
    // Called even when no file is wanted, because it also deletes the one from an earlier run.
    WritePartLoopsFile(part, p.intermediateFiles != 0);
    pt->leadinOutline = LimitPolygon(pt->leadinOutline, name, "F07", 1);
    for (NestHole* h = pt->holes; h; h = h->next)
        h->leadinOutline = LimitPolygon(h->leadinOutline, name, "F07", 2);

    pt->spacedOutline = CopyPolygon(pt->cutOutline);
    pt->leadinSpacedOutline = CopyPolygon(pt->leadinOutline);
    for (NestPolygon* r = pt->leadinRest; r; r = r->next) {
        NestPolygon* c = CopyPolygon(r);
        OrientPolygon(c, false);
        AppendPolygon(&pt->leadinSpacedRest, c);
    }
    OrientPolygon(pt->spacedOutline, false);
    OrientPolygon(pt->leadinSpacedOutline, false);
    if (p.partSpacing > 0.0001) {
        // Each part takes half the gap, so two neighbours together keep the whole: spacing 5 grows
        // each outline by 2.5.
        const double half = p.partSpacing / 2;
        ExpandPolygon(&pt->spacedOutline, half);
        // The copies made above are dropped. With a spacing the lead-ins are joined anew to the
        // grown outline, with slots that already include the spacing.
        FreePolygonList(pt->leadinSpacedOutline);
        pt->leadinSpacedOutline = CopyPolygon(pt->spacedOutline);
        FreePolygonList(pt->leadinSpacedRest);
        pt->leadinSpacedRest = nullptr;
        for (NestHole* h = pt->holes; h; h = h->next) {
            const NestPolygon* base = h->cutOutline ? h->cutOutline : h->outline;
            if (!base) continue;
            NestPolygon* s = CopyPolygon(base);
            ExpandPolygon(&s, half);
            // When the full step fails the tests, the narrowing starts again from the hole's
            // outline in smaller steps. The result may be null, which leaves the hole without
            // spaced polygons.
            if (!(s && s->count >= 3 && PolygonInside(s, base) && s->area >= 0.001)) {
                FreePolygonList(s);
                s = CopyPolygon(h->outline);
                ExpandPolygonInSteps(&s, half);
            }
            h->spacedOutline = s;
            if (s) h->leadinSpacedOutline = CopyPolygon(s);
        }
        AddLeadins(pt, part->leadins, true, name);
        // Wider slots can join where narrow ones stood apart. If nothing stands apart with the
        // spacing, the plain rest list is cleared as well.
        if (!pt->leadinSpacedRest) {
            FreePolygonList(pt->leadinRest);
            pt->leadinRest = nullptr;
        }
    } else {
        for (NestHole* h = pt->holes; h; h = h->next) {
            if (h->cutOutline) h->spacedOutline = CopyPolygon(h->cutOutline);
            if (h->leadinOutline) h->leadinSpacedOutline = CopyPolygon(h->leadinOutline);
        }
    }
    // A hole lying inside another: the containing one keeps no derived polygons.
    for (NestHole* a = pt->holes; a; a = a->next) {
        if (!a->outline) continue;
        NestBox ab;
        GetPolygonBox(a->outline, &ab);
        for (NestHole* b = pt->holes; b; b = b->next) {
            if (b == a || !b->outline) continue;
            NestBox bb;
            GetPolygonBox(b->outline, &bb);
            // The boxes are compared first, with 0.0001 to spare, so the vertex test runs only for
            // pairs that can lie inside each other.
            if (ab.minX < bb.minX - 0.0001 || ab.maxX > bb.maxX + 0.0001 || ab.minY < bb.minY - 0.0001 ||
                ab.maxY > bb.maxY + 0.0001)
                continue;
            if (ContainsAllVertices(b->outline, a->outline)) FreeHolePolys(b);
        }
    }
    // Only the outside loop sets lastKind, so the holes have no influence: 2 when the outside is
    // cut by tools alone, 1 in every other case.
    pt->outlineKind = lastKind == 2 ? 2 : 1;

    if (pt->mirrorAllowed) {
        // With the grain locked the mirror line stands at a right angle to it, so the mirrored
        // part keeps the same grain direction: grain 0 gives a line at 90 degrees. Without a grain
        // the line is at 90 degrees too.
        const bool grainLock = eng.grainFlag && std::fabs(pt->grainAngle - kNoGrain) > 0.0001;
        const double line = grainLock ? pt->grainAngle + M_PI / 2 : M_PI / 2;
        pt->mirrorContour = MirrorContourList(pt, line);
        PolyVertex pivot;
        pivot.x = pt->pivotX;
        pivot.y = pt->pivotY;
        pt->mirroredOutline = MirrorPolygon(pt->outline, &pivot);
    }
    if (p.intermediateFiles) {
        WriteVecFile(pt);
        WriteCutVecFile(pt);
        if (pt->mirrorAllowed) {
            // Must match the line used for mirrorContour above, or the files would show another
            // mirrored part than the one being nested.
            const bool grainLock = eng.grainFlag && std::fabs(pt->grainAngle - kNoGrain) > 0.0001;
            const double line = grainLock ? pt->grainAngle + M_PI / 2 : M_PI / 2;
            MirrorVecFile(pt, line);
            MirrorCutVecFile(pt, line);
            MirrorVclFile(pt);
        }
    }
}

// ---- Irregular stocks ------------------------------------------------------------

namespace {

// Growing an irregular stock by d (its outline outwards, its holes inwards)
// with mitred corners lets a spaced part outline, whose own corners are
// round, reach past a reflex corner of the stock (an inner corner of the
// outline, any corner of a hole) into what lies beyond, by up to
// d (1 / sin(a / 2) - 1) at a corner of angle a. At each such corner the
// grown ring is led back to the true corner point, so that the part keeps
// off it. Both rings run with the stock's material on their right.
void LeadGrownRingToReflexCorners(NestPolygon* grown, const NestPolygon* original, double d) {
    // Does nothing for a ring that has degenerated or a growth of 0.001 or less. The caller passes
    // the signed distance, so a stock that was not grown drops out here.
    if (!grown || !original || grown->count < 3 || original->count < 3 || !(d > 0.001)) return;
    struct Corner {
        double cx, cy, mx, my;
    };
    std::vector<Corner> corners;
    const PolyVertex* v = original->head;
    for (int32_t i = 0; i < original->count; ++i, v = v->next) {
        double ux = v->x - v->prev->x, uy = v->y - v->prev->y;
        double wx = v->next->x - v->x, wy = v->next->y - v->y;
        const double lu = std::hypot(ux, uy), lw = std::hypot(wx, wy);
        // A point that repeats its neighbour gives an edge without a direction, and the division
        // below needs a length.
        if (lu < 1e-9 || lw < 1e-9) continue;
        ux /= lu, uy /= lu, wx /= lw, wy /= lw;
        // A left turn: the material on the right turns in on itself.
        if (ux * wy - uy * wx <= 0) continue;
        // The mitre point is v + d (n0 + n1) / k. For directions (1,0) then (0,1) and d = 2, k is
        // 1 and the mitre lies at v + (-2, 2). The round corner stays 2 (1.414 - 1) = 0.83 short
        // of it, well over the limit of 0.001.
        const double k = 1 + (-uy) * (-wy) + ux * wx;  // 1 + n0.n1 of the left normals
        // The path turns straight back and the mitre runs off to infinity.
        if (k < 1e-9) continue;
        // How far a round corner stays short of the mitre: nothing to mend
        // at a slight turn (the chords of an arc).
        if (d * (std::sqrt(2 / k) - 1) < 0.001) continue;
        corners.push_back({v->x, v->y, v->x + d * (-uy - wy) / k, v->y + d * (ux + wx) / k});
    }
    const double tol = std::fmax(0.0001, 1e-6 * d);
    for (const Corner& c : corners) {
        PolyVertex* g = grown->head;
        PolyVertex* hit = nullptr;
        // The grown ring has been rebuilt, so its vertices are matched by position. If the offset
        // trimmed this mitre away there is no match and the corner needs no change.
        for (int32_t i = 0; i < grown->count && !hit; ++i, g = g->next)
            if (std::fabs(g->x - c.mx) < tol && std::fabs(g->y - c.my) < tol) hit = g;
        if (!hit) continue;
        const PolyVertex* a = hit->prev;
        const PolyVertex* b = hit->next;
        const double la = std::hypot(a->x - hit->x, a->y - hit->y), lb = std::hypot(b->x - hit->x, b->y - hit->y);
        if (la < 1e-6 || lb < 1e-6) continue;
        // The notch opens d before and after the mitre, but takes at most half of either edge so
        // that notches at both ends of an edge do not cross: with d = 2 an edge of 10 gives 2 and
        // an edge of 3 gives 1.5.
        const double ta = std::fmin(0.5, d / la), tb = std::fmin(0.5, d / lb);
        // Has to be worked out before `hit` is moved below, as it is measured from the mitre
        // point.
        const double p2x = hit->x + (b->x - hit->x) * tb, p2y = hit->y + (b->y - hit->y) * tb;
        PolyVertex* corner = NewVertex();
        corner->x = c.cx;
        corner->y = c.cy;
        PolyVertex* after = NewVertex();
        after->x = p2x;
        after->y = p2y;
        hit->x += (a->x - hit->x) * ta;
        hit->y += (a->y - hit->y) * ta;
        // The old mitre vertex becomes the near side of the notch and two new ones follow, so the
        // ring runs a, hit, corner, after, b. Both link directions and the count must be kept in
        // step, since the walks go by count.
        PolyVertex* next = hit->next;
        hit->next = corner;
        corner->prev = hit;
        corner->next = after;
        after->prev = corner;
        after->next = next;
        next->prev = after;
        grown->count += 2;
    }
    ComputePolygonArea(grown);
}

}  // namespace

// Builds the stock's contours and the polygons parts are nested in. Directions are the reverse of
// a part's: outside clockwise, holes counter-clockwise. Loops may come in any order, and the
// outside ends up first in both lists.
void BuildIrStockGeometry(IrStockInput* input, IrStock* stock) {
    EngineState& eng = Engine();
    const NestParameters& p = eng.params;
    const std::string name = input->name;
    if (!input->outline) ReportError(306, name);
    for (const ProfileSet* s = input->outline; s; s = s->next)
        if (!s->elements) ReportError(306, name);
    // An allowance equal to kNoGrain means that none was given; zero is a real allowance.
    const bool allowance = std::fabs(p.edgeAllowance - kNoGrain) > 0.0001;
    bool outsideSeen = false;
    NestPolygon* obstacles = nullptr;
    for (ProfileSet* loop = input->outline; loop; loop = loop->next) {
        NestContour* c = LoopToContour(loop);
        if (!c) continue;
        if (c->area < 0.0001) {
            FreeContourList(c);
            continue;
        }
        const bool outside = loop->elements->loopNumber == 0;
        OrientContour(c, outside);
        // A round stock or hole keeps its turn: the stock's polygon lies
        // inside its arcs and a hole's outside them.
        NestPolygon* poly = PolygonOf(c, true);
        if (outside) {
            // Put in front of any holes already listed, because the test for a rectangular stock
            // reads the area of the first contour.
            c->next = stock->contours;
            stock->contours = c;
            stock->outlineArea = c->area;
        } else {
            AppendContourList(&stock->contours, c);
        }
        OrientPolygon(poly, outside);
        if (poly->count >= 1502) ReportError(204, name);
        // Without vectorCompression every polygon is reduced; with it, only one of 355 vertices or
        // more, which the checks below would refuse.
        const bool reduce = !eng.vectorCompression || poly->count >= 355;
        if (reduce && poly->count > 3) {
            CoordArrays a;
            int32_t n = PolygonToArrays(poly, a);
            if (!LimitVertexCount(a, &n, 1)) ReportError(315, name);
            NestPolygon* r = ArraysToPolygon(a, n + 1);
            FreePolygonList(poly);
            poly = r;
            Clean(poly);
            OrientPolygon(poly, outside);
        }
        if (outside) {
            if (poly->count < 3) ReportError(306, name);
            if (poly->count >= 355) ReportError(652, "AMAX-1");
        } else {
            // A hole that shrank to nothing is dropped, while the same for the outside is an
            // error.
            if (poly->count < 3) {
                FreePolygonList(poly);
                continue;
            }
            if (poly->count >= 355) ReportError(652, "AMAX-2");
        }
        // The edge allowance moves every edge inwards; without one the
        // outline shrinks and the holes grow by half the part gap.
        const double dd = allowance ? p.edgeAllowance - p.partGap / 2
                                    : (outside ? -p.partGap / 2 : p.partGap / 2);
        const char* tagA = outside ? "TSL-IRSTK-EXP-1" : "TSL-IRSTK-EXP-3";
        const char* tagB = outside ? "TSL-IRSTK-EXP-2" : "TSL-IRSTK-EXP-4";
        if (dd > 0.0001) {
            ExpandPolygon(&poly, dd);
            if (!poly) ReportError(652, tagA);
        } else {
            // Negative steps are made by turning the ring round, offsetting by the positive amount
            // and turning it back. The copy is taken before the turn, because the corner repair
            // compares two rings that run the same way. Steps between 0 and 0.0001 are carried out
            // as 0.0001.
            NestPolygon* before = CopyPolygon(poly);
            ReversePolygon(poly);
            ExpandPolygon(&poly, std::fmax(-dd, 0.0001));
            if (!poly) {
                FreePolygonList(before);
                ReportError(652, tagB);
            }
            ReversePolygon(poly);
            LeadGrownRingToReflexCorners(poly, before, -dd);
            FreePolygonList(before);
        }
        if (outside) {
            if (poly->count < 3) ReportError(306, name);
            OrientPolygon(poly, true);
            if (outsideSeen) ReportError(652, "Multiple stock outside boundary.");
            outsideSeen = true;
            poly->next = nullptr;
            PushPolygon(&stock->outline, poly);
        } else if (poly->count >= 3) {
            OrientPolygon(poly, false);
            AppendPolygon(&obstacles, poly);
        } else {
            FreePolygonList(poly);
        }
    }
    if (!stock->outline) ReportError(306, name);
    // The holes were gathered apart so that they can follow the outline here, whichever loop came
    // first.
    AppendPolygon(&stock->outline, obstacles);
    NestBox box;
    bool first = true;
    for (const NestContour* c = stock->contours; c; c = c->next) {
        NestBox b;
        GetContourBox(c, &b);
        // The first box is copied because `box` holds nothing yet that could be united. It comes
        // from the drawn contours, so the allowance does not change it.
        if (first) box = b;
        else UnionBox(&box, &b, &box);
        first = false;
    }
    stock->box = box;
    // Compares the outside alone, without its holes: in a box of 1000 by 500 an outside of 499600
    // is above 499500 and counts as a rectangle.
    if (stock->contours && stock->contours->area > 0.999 * box.area) stock->rectangular = 1;
    if (p.intermediateFiles) WriteStkFile(stock);
}

// ---- Debug files -------------------------------------------------------------------

void WritePartLoopsFile(const InputPart* part, bool write) {
    const std::string path = WorkFileOf("", part->name, ".vcl");
    // Deleted before the check, so a run without debug files leaves no old one behind.
    DeleteEngineFile(path);
    if (!write || !part->outline) return;
    std::string out;
    for (const ProfileSet* s = part->outline; s; s = s->next) {
        for (const ProfileElement* e = s->elements; e; e = e->next) {
            out += "@\n";
            double x, y, ex, ey;
            ElementStart(e, &x, &y);
            ElementEnd(e, &ex, &ey);
            if (e->type == 1) {
                AppendFormat(out, "%lf %lf\n%lf %lf\n", x, y, ex, ey);
            } else if (IsFullCircle(e)) {
                // A circle is written with its centre and radius. An arc has its start and the
                // bulge in the same places, so only the geometry tells the two apart.
                AppendFormat(out, "%lf %lf A %lf\n%lf %lf\n", e->x, e->y, e->radius, ex, ey);
            } else {
                AppendFormat(out, "%lf %lf A %lf\n%lf %lf\n", x, y, std::tan(e->sweepAngle / 4), ex, ey);
            }
        }
    }
    if (!WriteEngineFileAtomic(path, out)) ReportError(150, path);
}

// Writes one block per tool with the start point of each element, an arc adding its bulge. Chains
// of two or more elements repeat the first point at the end to close the figure; a lone circle
// does not need it.
void WriteToolsFile(const NestTool* tools) {
    const EngineState& e = Engine();
    const std::string job = e.jobName.empty() ? "default" : e.jobName;
    const std::string path = WorkFilePath((job + ".tls").c_str());
    std::string out;
    for (const NestTool* t = tools; t; t = t->next) {
        AppendFormat(out, "@%s\n", t->number);
        int32_t n = 0;
        for (const ProfileElement* el = t->elements; el; el = el->next, ++n) {
            double x, y;
            ElementStart(el, &x, &y);
            if (el->type == 1) AppendFormat(out, "%lf %lf\n", x, y);
            else if (IsFullCircle(el)) AppendFormat(out, "%lf %lf A %lf\n", el->x, el->y, el->radius);
            else AppendFormat(out, "%lf %lf A %lf\n", x, y, std::tan(el->sweepAngle / 4));
        }
        if (n >= 2) {
            double x, y;
            ElementStart(t->elements, &x, &y);
            AppendFormat(out, "%lf %lf\n", x, y);
        }
    }
    if (!WriteEngineFileAtomic(path, out)) ReportError(150, path);
}

// Copies the input store and the parameters into one record and writes it. It only reads the
// store, so the lists must be complete by then.
void FillJobRecord() {
    const EngineState& eng = Engine();
    const NestParameters& p = eng.params;
    const InputStore& in = Input();
    TaskRecord r;
    r.jobName = eng.jobName.empty() ? "default" : eng.jobName;
    int32_t parts = 0, sheets = 0, irs = 0;
    for (const InputPart* q = in.parts; q; q = q->next) ++parts;
    for (const StockSheet* q = in.stockSheets; q; q = q->next) ++sheets;
    for (const IrStockInput* q = in.irStocks; q; q = q->next) ++irs;
    r.partCount = std::to_string(parts);
    r.sheetCount = std::to_string(sheets);
    r.irStockCount = std::to_string(irs);
    const double nums[6] = {p.partGap, p.borderLeft, p.borderRight, p.borderBottom, p.borderTop,
                            p.edgeAllowance};
    for (int i = 0; i < 6; ++i) r.numbers[i] = nums[i];
    r.packingEntry = 1;
    r.stockEntry = p.regularSheetsFirst ? 1 : 2;
    r.orientation = p.startCorner;
    r.mode1 = p.machineType;
    r.mode2 = p.gridOption;
    // No grain is written as empty text, which keeps it apart from a grain of 0.
    auto grainText = [](double g) {
        return std::fabs(g - kNoGrain) < 0.0001 ? std::string() : FormatText("%lf", g);
    };
    for (const StockSheet* q = in.stockSheets; q; q = q->next) {
        TaskRecord::Stock k;
        k.ySize = q->usableY;
        k.xSize = q->usableX;
        k.quantity = std::to_string(q->quantity);
        k.priority = std::to_string(q->priority);
        k.grain = grainText(q->grainAngle);
        r.stocks.push_back(k);
    }
    for (const IrStockInput* q = in.irStocks; q; q = q->next)
        r.irregulars.push_back({q->name, std::to_string(q->quantity), std::to_string(q->priority),
                                grainText(q->grainDirection)});
    for (const InputPart* q = in.parts; q; q = q->next) {
        TaskRecord::Part k;
        k.text = q->name;
        k.name = q->name;
        k.mirror = q->mirror;
        k.quantity = q->quantity;
        k.grain = grainText(q->grainDirection);
        k.first = "1";
        k.priority = q->priority;
        // A part without a list of angles gets a word from the language table instead of numbers;
        // a missing entry is error 153.
        if (q->angleCount <= 0) {
            std::string t;
            if (!LanguageText(eng.language, "ORIENT", 1, t)) ReportError(153, SystemFilePath("lang.tbl"));
            k.orientation = t;
        } else {
            k.orientation = "0";
            bool quarter = false, half = false;
            for (int32_t i = 0; i < q->angleCount; ++i) {
                // The angles are in radians and only their cosine counts: near 0 means 90 or 270
                // degrees, near -1 means 180. The list 0, 1.5708, 3.1416, 4.7124 gives "0 90 180".
                // Other angles leave no trace in the text.
                const double c = std::cos(q->angles[i]);
                if (std::fabs(c) < 0.0001) quarter = true;
                if (std::fabs(c + 1) < 0.0001) half = true;
            }
            if (quarter) k.orientation += " 90";
            if (half) k.orientation += " 180";
        }
        r.parts.push_back(k);
    }
    int32_t clamps = 0;
    for (const NestClamp* c = in.clamps; c; c = c->next) {
        ++clamps;
        r.clamps.push_back({FormatText("%.4lf", c->xstk), FormatText("%.4lf", c->xmin)});
    }
    if (in.clamps) {
        r.clampCount = std::to_string(clamps);
        // The size is taken from the first clamp alone, while the positions above are listed for
        // each one.
        r.clampWidth = FormatText("%.4lf", in.clamps->xmax - in.clamps->xmin);
        r.clampHeight = FormatText("%.4lf", in.clamps->ymax - in.clamps->ymin);
    }
    WriteTaskFile(r);
}

}  // namespace tsl
