// Narrow-gap simplification (see NarrowGaps.h).
#include "nesting/tessala/geometry/NarrowGaps.h"

#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RingEdits.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/geometry/detail/Check.h"

namespace tsl {

using geo_detail::InternalCheck;

namespace {

// Closes narrow gaps in a polygon by cutting it along short chords found in two sweeps, first over
// y levels and then over x levels. At each level ProcessGapEvent collects the ordered crossings of
// the outline, and CloseLevelGaps cuts a working copy between neighbours that are closer than
// narrowLimit and pass GapOutsideAt. RunGapPass installs the callbacks and collects the pieces,
// which SimplifyPolygon cleans and orders by area. The callbacks share gGap and gResult, so one
// pass must finish before another starts.
struct Crossing {
    double x, y;
    int side;  // 0 inside an edge; 1 / 2 lower / upper end of a level edge
    PolyVertex* from;
    PolyVertex* to;
};

// The working list is a separate copy that gets cut while the sweep runs. Crossings hold vertices
// from the sweep, not from this copy, which is why CutVertex has to find its vertices by
// coordinates.
struct GapState {
    NestPolygon* working = nullptr;
    std::vector<Crossing> crossings;
};
GapState gGap;

// Position along the sweep line. In mode 1 a level is a y value and crossings are ordered by x; in
// the other mode it is the reverse.
double Cross(const NestSweep* s, double x, double y) { return s->mode == 1 ? x : y; }

void AddCrossing(NestSweep* sweep, const Crossing& c) {
    const double k = Cross(sweep, c.x, c.y);
    auto it = gGap.crossings.begin();
    for (; it != gGap.crossings.end(); ++it) {
        const double kk = Cross(sweep, it->x, it->y);
        // The first crossing at a position is kept and later ones within 0.0001 are dropped, so
        // neighbours in the list are always distinct places.
        if (std::fabs(kk - k) < 0.0001) return;
        if (kk > k) break;
    }
    gGap.crossings.insert(it, c);
}

// 1 means the edge begins at the current vertex and rises, 2 that it ends there, 3 that it is
// level. StoreGapEdges acts on these classes.
int ClassifyGapEdge(NestSweep* sweep, SweepEdge* edge) {
    const double sf = SweepCoord(sweep, edge->from), st = SweepCoord(sweep, edge->to);
    if (std::fabs(sf - st) < 0.0001) return 3;
    const PolyVertex* v = sweep->current->vertex;
    const PolyVertex* w = edge->from == v ? edge->to : edge->from;
    return SweepCoord(sweep, w) > SweepCoord(sweep, v) ? 1 : 2;
}

void VertexCrossing(NestSweep* sweep) {
    PolyVertex* v = sweep->current->vertex;
    int side = 0;
    if (sweep->newEdgeClass[1] == 3)
        side = CrossCoord(sweep, v) >= CrossCoord(sweep, v->prev) ? 2 : 1;
    else if (sweep->newEdgeClass[2] == 3)
        side = CrossCoord(sweep, v) >= CrossCoord(sweep, v->next) ? 2 : 1;
    // The crossing is recorded at the end of the edge arriving from prev. GapOutsideAt recognises
    // a vertex crossing by exactly this, the point coinciding with `to`.
    AddCrossing(sweep, {v->x, v->y, side, v->prev, v});
}

void StoreGapEdges(NestSweep* sweep) {
    for (int k = 1; k <= 2; ++k) {
        SweepEdge* e = sweep->newEdge[k];
        // The slot is emptied before the edge is handed on, so the sweep no longer refers to an
        // edge that may be freed. Level edges never become active and are released at once.
        sweep->newEdge[k] = nullptr;
        if (!e) continue;
        if (sweep->newEdgeClass[k] == 2) {
            RemoveActiveEdge(sweep, e);
        } else if (sweep->newEdgeClass[k] == 1) {
            InsertActiveEdge(sweep, e);
        } else {
            e->next = nullptr;
            FreeEdgeList(e);
        }
    }
}

// Earlier cuts may have put a and b on different pieces. A chord can be cut only in a piece whose
// outline carries both.
bool HasBothOnBoundary(const NestPolygon* p, const Crossing& a, const Crossing& b) {
    auto on = [&](const Crossing& c) {
        const PolyVertex* v = p->head;
        for (int32_t i = 0; i < p->count; ++i, v = v->next) {
            const PolyVertex* w = v->next;
            // A cheap box test first, which also limits the collinearity test below to the extent
            // of the edge rather than its whole line.
            if (c.x < std::fmin(v->x, w->x) - 0.0001 || c.x > std::fmax(v->x, w->x) + 0.0001 ||
                c.y < std::fmin(v->y, w->y) - 0.0001 || c.y > std::fmax(v->y, w->y) + 0.0001)
                continue;
            if (IsDegenerateTripleXY(c.x, c.y, v->x, v->y, w->x, w->y)) return true;
        }
        return false;
    };
    return on(a) && on(b);
}

// Decides from the outline at b whether the stretch towards a is a gap to close. Inside an edge,
// the side of a is enough.
int GapOutsideAt(const Crossing& a, const Crossing& b) {
    const PolyVertex* ef = b.from;
    const PolyVertex* et = b.to;
    if (!SamePoint(*et, b.x, b.y)) return TurnDirectionXY(ef->x, ef->y, et->x, et->y, a.x, a.y) == 1 ? 1 : 0;
    const PolyVertex* v = et;
    const int t1 = TurnDirectionXY(ef->x, ef->y, v->x, v->y, a.x, a.y);
    const int t2 = TurnDirectionXY(v->x, v->y, v->next->x, v->next->y, a.x, a.y);
    // At a vertex both adjoining edges are consulted. If a is on the same side of both, that
    // settles it; if they disagree, the turn of the corner itself decides.
    if (t1 != 0) {
        if (t2 == 0) return t1 == 1 ? 1 : 0;
        if (t1 == 1 && t2 == 1) return 1;
        if (t1 == -1 && t2 == -1) return 0;
        return TurnDirection(*v, *ef, *v->next) == 1 ? 1 : 0;
    }
    // a is in line with the arriving edge, so the leaving edge decides alone.
    if (t2 == -1) return 0;
    if (t2 == 1) return 1;
    return TurnDirectionXY(ef->x, ef->y, v->next->x, v->next->y, a.x, a.y) == -1 ? 0 : 1;
}

// The polygon vertex for crossing c, inserted when needed; nullptr: no cut.
PolyVertex* CutVertex(NestPolygon* p, const Crossing& c) {
    auto nearest = [&](double x, double y, bool loose) -> PolyVertex* {
        PolyVertex* best = nullptr;
        double bd = 1e300;
        PolyVertex* v = p->head;
        for (int32_t i = 0; i < p->count; ++i, v = v->next) {
            const bool near = loose ? SamePointLooseXY(v->x, v->y, x, y) != 0
                                    : (std::fabs(v->x - x) < 0.0001 && std::fabs(v->y - y) < 0.0001);
            if (!near) continue;
            const double d = SquaredDistanceXY(v->x, v->y, x, y);
            if (d < bd) {
                bd = d;
                best = v;
            }
        }
        return best;
    };
    // A crossing at an end of its edge reuses the existing vertex, and the next test reuses one
    // left by an earlier cut, so no duplicate vertices arise.
    if (SamePoint(*c.from, c.x, c.y)) return nearest(c.from->x, c.from->y, true);
    if (SamePoint(*c.to, c.x, c.y)) return nearest(c.to->x, c.to->y, true);
    if (PolyVertex* v = nearest(c.x, c.y, false)) return v;
    PolyVertex* f = nearest(c.from->x, c.from->y, true);
    PolyVertex* t = nearest(c.to->x, c.to->y, true);
    if (!f && !t) return nullptr;
    PolyVertex* n = NewVertex();
    n->x = c.x;
    n->y = c.y;
    // Earlier cuts may have placed vertices between the two ends, so they need not be neighbours
    // any more. If just one end is found in this piece, the new vertex goes next to it.
    if (f && t && f->next != t)
        InsertVertexBetween(f, t, n);
    else if (f)
        InsertVertexAfter(f, n);
    else
        InsertVertexAfter(t->prev, n);
    ++p->count;
    return n;
}

// The cut pieces (one or two), or the polygon itself when nothing was cut.
NestPolygon* CutPolygonAlong(NestPolygon* p, const Crossing& a, const Crossing& b) {
    PolyVertex* vb = CutVertex(p, b);
    if (!vb) return p;
    PolyVertex* va = CutVertex(p, a);
    // When the second end cannot be placed, the polygon comes back uncut but may keep the vertex
    // added for b. SimplifyPolygon later runs RemoveRedundantVertices on the pieces.
    if (!va || va == vb) return p;
    NestPolygon* list = p;
    SplitPolygonAtChord(&list, va, vb);
    return list;
}

void CloseLevelGaps(NestSweep* sweep) {
    const double w = Geo().limits.narrowLimit;
    for (std::size_t i = 0; i + 1 < gGap.crossings.size(); ++i) {
        const Crossing& a = gGap.crossings[i];
        const Crossing& b = gGap.crossings[i + 1];
        if (a.side == 1 && b.side == 2) continue;  // both ends of one level edge
        const double d = Cross(sweep, b.x, b.y) - Cross(sweep, a.x, a.y);
        // With a limit of 5, crossings at 10 and 13 are candidates, while 10 and 15 are not, as
        // the distance must stay below 4.9999.
        if (d < 0.0001 || d > w - 0.0001 || !GapOutsideAt(a, b)) continue;
        if (!gGap.working) {
            StopSweep(sweep);
            return;
        }
        NestPolygon** slot = &gGap.working;
        while (*slot && !HasBothOnBoundary(*slot, a, b)) slot = &(*slot)->next;
        if (!*slot) continue;
        NestPolygon* p = *slot;
        *slot = p->next;
        // The piece is detached before cutting, so that the list returned holds nothing but its
        // own parts. They then go to the front of the working list, where later chords can cut
        // them again.
        p->next = nullptr;
        NestPolygon* pieces = CutPolygonAlong(p, a, b);
        if (!pieces) continue;
        NestPolygon* last = pieces;
        while (last->next) last = last->next;
        last->next = gGap.working;
        gGap.working = pieces;
    }
}

void ProcessGapEvent(NestSweep* sweep) {
    const double level = SweepCoord(sweep, sweep->current->vertex);
    SeedSweepEdges(sweep, sweep->current->vertex);
    IncSweepCounter(sweep);
    VertexCrossing(sweep);
    StoreGapEdges(sweep);
    for (SweepEdge* e = sweep->active[sweep->current->operand]; e; e = e->next) {
        // Edges with an end on this level are left out, because their vertices add the crossing
        // themselves, along with the right side value.
        if (std::fabs(SweepCoord(sweep, e->from) - level) < 0.0001 || std::fabs(SweepCoord(sweep, e->to) - level) < 0.0001)
            continue;
        const double c = sweep->mode == 1 ? XAtY(e, level) : YAtX(e, level);
        const double x = sweep->mode == 1 ? c : level, y = sweep->mode == 1 ? level : c;
        if (PointOnSegmentXY(x, y, e->from->x, e->from->y, e->to->x, e->to->y)) AddCrossing(sweep, {x, y, 0, e->from, e->to});
    }
    // Further vertices on the same level are taken into this event, since a gap can be judged only
    // once all crossings of the level are known. Comparing with the first level keeps the
    // tolerance from drifting.
    while (sweep->current->next && std::fabs(SweepCoord(sweep, sweep->current->next->vertex) - level) < 0.0001) {
        sweep->current = sweep->current->next;
        SeedSweepEdges(sweep, sweep->current->vertex);
        IncSweepCounter(sweep);
        VertexCrossing(sweep);
        StoreGapEdges(sweep);
    }
    CloseLevelGaps(sweep);
    gGap.crossings.clear();
    if (!sweep->stop) SweepCountsReached(sweep);
}

NestPolygon* gResult = nullptr;
// Called back by the sweep. It moves the pieces to gResult, where RunGapPass picks them up;
// without this call the pass returns nullptr.
void FinishGap() {
    gResult = gGap.working;
    gGap.working = nullptr;
}

NestPolygon* RunGapPass(NestPolygon* p, int mode) {
    NestSweep* sweep = NewSweep();
    LoadSweep(mode, sweep, p, nullptr);
    // A polygon alone: no count may stop the sweep early.
    sweep->vertexCount[2] = -1;
    // The cuts are made in a copy, so p stays whole for the sweep and remains the caller's to
    // free.
    gGap.working = CopyPolygon(p);
    gGap.crossings.clear();
    gResult = nullptr;
    InstallSweepClient(ClassifyGapEdge, ProcessGapEvent, FinishGap);
    RunSweep(sweep);
    FreeSweep(sweep);
    NestPolygon* r = gResult;
    gResult = nullptr;
    return r;
}

}  // namespace

// Consumes the polygon and frees whatever follows it in its list. The caller owns the returned
// list.
NestPolygon* SimplifyPolygon(NestPolygon* polygon, int keepAll) {
    if (!polygon) return nullptr;
    NestPolygon* rest = polygon->next;
    polygon->next = nullptr;
    FreePolygonList(rest);
    RemoveRedundantVertices(polygon);
    // The direction has to be noted now, because the polygon is freed after the first pass.
    const bool cw = IsPolygonClockwise(polygon) != 0;
    NestPolygon* first = RunGapPass(polygon, 1);
    FreePolygonList(polygon);
    if (!first) return nullptr;
    NestPolygon* result = nullptr;
    while (first) {
        NestPolygon* q = first;
        first = first->next;
        q->next = nullptr;
        RemoveRedundantVertices(q);
        // Every piece of the first pass is swept again in the other direction, which finds gaps
        // the first set of levels did not cross closely enough.
        NestPolygon* pieces = RunGapPass(q, 2);
        FreePolygonList(q);
        while (pieces) {
            NestPolygon* piece = pieces;
            pieces = pieces->next;
            piece->next = nullptr;
            RemoveRedundantVertices(piece);
            // The area must be up to date before the insert, which orders by it.
            ComputePolygonArea(piece);
            result = InsertPolygonByArea(result, piece);
        }
    }
    // For a clockwise polygon all pieces are returned, whatever keepAll says.
    if (cw) return result;
    if (!result) InternalCheck("SIM-1");
    if (IsPolygonClockwise(result)) {
        // The outline leads: the first counter-clockwise piece moves to the front.
        NestPolygon* prev = result;
        for (NestPolygon* p = result->next; p; prev = p, p = p->next) {
            if (!IsPolygonClockwise(p)) {
                prev->next = p->next;
                p->next = result;
                result = p;
                break;
            }
        }
    }
    if (IsPolygonClockwise(result)) InternalCheck("SIM-2");
    if (!keepAll) {
        FreePolygonList(result->next);
        result->next = nullptr;
    }
    return result;
}

NestPolygon* SimplifyPolygonList(NestPolygon* list) {
    NestPolygon* result = nullptr;
    while (list) {
        NestPolygon* p = list;
        list = list->next;
        // The link must be cut first, since SimplifyPolygon frees everything behind the polygon it
        // is given.
        p->next = nullptr;
        result = InsertPolygonsByArea(result, SimplifyPolygon(p, 0));
    }
    return result;
}

NestPolygon* SimplifyPolygonTuned(NestPolygon* polygon) {
    if (!polygon) return nullptr;
    SizeLimits& lim = Geo().limits;
    // The limit is shared state that CloseLevelGaps reads, so it is changed for this one call and
    // then restored.
    const double saved = lim.narrowLimit;
    const int32_t n = polygon->count;
    if (lim.nestIntoAreaRunning || Engine().singlePartType) {
        lim.narrowLimit = n > Geo().control.simplifyVertexLimit ? lim.narrowLimitAll : 0.01;
    } else if (!lim.leftoverStripRunning || n >= 101) {
        lim.narrowLimit = lim.halfNarrowLimit;
    } else if (n < 51) {
        lim.narrowLimit = 0.01;
    } else {
        // Reached during a leftover strip run with 51 to 100 vertices. A halfNarrowLimit of 5
        // gives 1 here; fewer vertices use 0.01, more use the full 5.
        lim.narrowLimit = std::fmax(0.2 * lim.halfNarrowLimit, 0.01);
    }
    NestPolygon* r = SimplifyPolygon(polygon, 0);
    lim.narrowLimit = saved;
    return r;
}

NestPolygon* SimplifyPolygonScaled(NestPolygon* polygon, int keepAll) {
    if (!polygon) return nullptr;
    SizeLimits& lim = Geo().limits;
    const double saved = lim.narrowLimit;
    NestBox box;
    GetPolygonBox(polygon, &box);
    // Ties the limit to the polygon's size: a ratio of 0.01 and a box of 300 by 120 give 3.
    lim.narrowLimit = Geo().control.simplifyRatio * std::fmax(box.width, box.height);
    NestPolygon* r = SimplifyPolygon(polygon, keepAll);
    lim.narrowLimit = saved;
    return r;
}

// Clears the state shared by the sweep callbacks. The pointers are dropped without freeing what
// they lead to.
void ResetSimplifyLists() {
    gGap.working = nullptr;
    gGap.crossings.clear();
    gResult = nullptr;
}

}  // namespace tsl
