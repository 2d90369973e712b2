// Union of touching polygons (see SweepUnion.h).
#include "nesting/tessala/geometry/SweepUnion.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/Envelope.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/geometry/VertexReduction.h"
#include "nesting/tessala/geometry/detail/Check.h"
#include "nesting/tessala/geometry/detail/MarkedPieces.h"

namespace tsl {

using geo_detail::InternalCheck;

namespace {

// Counts by walking the links, because splicing runs of vertices between rings leaves the stored
// count out of date. An empty ring gives 0. The ring must be closed, or the walk does not end.
int32_t RingCount(const NestPolygon* p) {
    if (!p->head) return 0;
    int32_t n = 1;
    for (const PolyVertex* v = p->head->next; v != p->head; v = v->next) ++n;
    return n;
}

// A polygon above the vertex limit is reduced; mode 2 may give several
// clockwise pieces. An outline (mode 1) the reduction cannot bring below the
// limit is replaced by one that holds it; otherwise the polygon stays as
// built when the reduction fails.
NestPolygon* BoundVertices(NestPolygon* p, int mode, bool* failed) {
    *failed = false;
    // A polygon within the limit goes back untouched, so the caller always continues with the
    // returned pointer and never with p.
    if (p->count <= kVertexLimit) return p;
    CoordArrays a;
    int32_t n = PolygonToArrays(p, a);
    const int done = mode == 1 ? LimitVertexCountContaining(a, &n, mode) : LimitVertexCount(a, &n, mode);
    // On failure p is still whole and still belongs to the caller, since the reduction worked only
    // on the array copy.
    if (!done) {
        *failed = true;
        return p;
    }
    // The coordinates now live in the arrays, so the old polygon can go before its replacement is
    // built.
    FreePolygonList(p);
    if (mode == 1) {
        // ArraysToPolygon stops one short of the number it is given, so n + 1 takes points 1 to n.
        NestPolygon* r = ArraysToPolygon(a, n + 1);
        RemoveRedundantVertices(r);
        return r;
    }
    NestPolygon* list = nullptr;
    // The list stays null when no piece is handed out, so callers must accept a null result even
    // without a failure.
    geo_detail::ForEachMarkedPiece(a, n, [&list](NestPolygon* piece) { AppendPolygon(&list, piece); });
    return list;
}

}  // namespace

// Walks the address of each link rather than the nodes, so insertion at the head needs no special
// case and the possibly new head is returned. A region without polygons counts as area 0.
NestRegion* InsertRegionByArea(NestRegion* list, NestRegion* region) {
    const double a = region->polygons ? region->polygons->area : 0;
    NestRegion** slot = &list;
    while (*slot) {
        const double b = (*slot)->polygons ? (*slot)->polygons->area : 0;
        // Stops only at an area clearly smaller than the new one. With areas 10 and 5 in the list,
        // a new 5.00005 passes the 5, because 5 is not below 4.99995, and lands behind it.
        if (b < a - 0.0001) break;
        slot = &(*slot)->next;
    }
    region->next = *slot;
    *slot = region;
    return list;
}

// Walks a trial point from v toward t in steps of 0.001 and takes the first position whose turn
// directions against h->q1 and h->q2 equal those of t. The callers pass a v that lies on h, so the
// result is the smallest shift that leaves the contact on the proper side. Only x and y of v
// change, never its links.
void NudgeVertex(PolyVertex* v, const PolyVertex* t, const PolyVertex* h, const PolyVertex* q1,
                 const PolyVertex* q2, double dist) {
    const int a = TurnDirection(*h, *q1, *t);
    const int b = TurnDirection(*h, *q2, *t);
    if (dist > 0.001) {
        // The trial point is a copy, so v keeps its place until a position passes both tests.
        PolyVertex w = *v;
        // A nearly vertical direction is stepped in y instead, which avoids dividing by an x
        // difference close to zero.
        const bool alongX = std::fabs(t->x - v->x) >= 0.002;
        const double slope = alongX ? (v->y - t->y) / (v->x - t->x) : 0;
        for (int g = 1; g * 0.001 < dist; ++g) {
            if (alongX) {
                const double step = t->x > v->x ? 0.001 : -0.001;
                w.x += step;
                // For a t that lies 1 to the right and 0.5 above, the slope is 0.5 and each step
                // adds 0.001 to x and 0.0005 to y.
                w.y += slope * step;
            } else {
                w.y += t->y > v->y ? 0.001 : -0.001;
            }
            if (TurnDirection(*h, *q1, w) == a && TurnDirection(*h, *q2, w) == b) {
                v->x = w.x;
                v->y = w.y;
                return;
            }
        }
    }
    // No step passed, or the distance was too small to try one. The position of t has the wanted
    // sides by definition.
    v->x = t->x;
    v->y = t->y;
}

// Joins two rings that meet in one contact into a single ring, reusing the record of ring A. At
// the contact the four neighbours can be paired in two ways. One side keeps h as its corner, and
// the other gets two vertices moved a little away from h, so the outline does not pass through the
// same point twice. Consumes both rings and the contact; null means that no usable outline came
// out.
NestPolygon* JoinAtSingleContact(int type) {
    RelationSweepState& st = RelationState();
    NestPolygon* ringA = st.keptA;
    NestPolygon* ringB = st.keptB;
    PolyVertex* h = st.keptCrossings->from;
    PolyVertex* k = st.keptCrossings->to;
    const bool cwA = IsPolygonClockwise(ringA) != 0;
    const bool same = cwA == (IsPolygonClockwise(ringB) != 0);
    const int reduction = same ? 1 : 2;
    // The contact vertices may differ slightly. Both are put on one point so that the angles and
    // turns below are measured from a common corner.
    k->x = h->x;
    k->y = h->y;
    PolyVertex* r = h->prev;
    PolyVertex* p4 = h->next;
    PolyVertex* s = k->next;
    PolyVertex* d = k->prev;
    // c is the turn from ring A into ring B (r, h, s) and f the turn from ring B back into ring A
    // (d, h, p4). Together they decide which side is opened.
    const int c = TurnDirection(*r, *h, *s);
    const int f = TurnDirection(*d, *h, *p4);
    // Brings the difference of two directions into 0 to pi. A difference of 5.5 becomes kFullTurn
    // - 5.5, about 0.78.
    auto fold = [](double a) {
        a = std::fabs(a);
        return a > M_PI ? kFullTurn - a : a;
    };
    int variant = 1;
    if (c == 1 && f == 1) {
        const double a1 = fold(VectorAngle(s->y - h->y, s->x - h->x) - VectorAngle(r->y - h->y, r->x - h->x));
        const double a2 = fold(VectorAngle(d->y - h->y, d->x - h->x) - VectorAngle(p4->y - h->y, p4->x - h->x));
        // When both turns are 1, the side with the smaller angle is opened: variant 1 separates at
        // r and s, variant 2 at p4 and d.
        variant = a1 < a2 ? 1 : 2;
    } else if (c != 1 && f == 1) {
        variant = 2;
    }
    NestPolygon* result = ringA;
    if (variant == 1) {
        // Half of each edge is the most a vertex may be moved, so it stays on its own half of the
        // edge.
        const double e1 = std::hypot(r->x - h->x, r->y - h->y) / 2, e2 = std::hypot(s->x - h->x, s->y - h->y) / 2;
        PolyVertex* l;
        if (e1 > 0.001) {
            l = DupVertex(h);
            NudgeVertex(l, r, h, p4, d, e1);
        } else {
            // The edge is too short to hold another vertex. The neighbour itself takes the role of
            // l, and r steps back so that the links below still join different vertices.
            l = r;
            r = r->prev;
        }
        PolyVertex* kk = k;
        if (e2 > 0.001) {
            NudgeVertex(kk, s, h, p4, d, e2);
        } else {
            // Here too the neighbour takes over. k has to be unlinked from ring B before it is
            // freed, because d and s still point to it.
            kk = s;
            s = s->next;
            k->prev->next = k->next;
            k->next->prev = k->prev;
            FreeVertices(k, 1);
        }
        // r, l, k, s ... d, h, p4 ... r
        r->next = l;
        l->prev = r;
        l->next = kk;
        kk->prev = l;
        // h keeps its link to p4; only the side that led to r is redirected to d, which closes the
        // ring.
        d->next = h;
        h->prev = d;
    } else {
        const double e1 = std::hypot(p4->x - h->x, p4->y - h->y) / 2, e2 = std::hypot(d->x - h->x, d->y - h->y) / 2;
        PolyVertex* l;
        if (e1 > 0.001) {
            l = DupVertex(h);
            NudgeVertex(l, p4, h, r, s, e1);
        } else {
            // Same replacement as in the first variant, but on the outgoing side of ring A, so p4
            // moves forward.
            l = p4;
            p4 = p4->next;
        }
        PolyVertex* kk = k;
        if (e2 > 0.001) {
            NudgeVertex(kk, d, h, r, s, e2);
        } else {
            kk = d;
            d = d->prev;
            k->prev->next = k->next;
            k->next->prev = k->prev;
            FreeVertices(k, 1);
        }
        // r, h, s ... d, k, l, p4 ... r
        h->next = s;
        s->prev = h;
        d->next = kk;
        kk->prev = d;
        kk->next = l;
        l->prev = kk;
        l->next = p4;
        p4->prev = l;
    }
    result->head = h;
    result->count = RingCount(result);
    // The vertices of ring B now belong to the result. The record is emptied first so that freeing
    // it does not take them along.
    ringB->head = nullptr;
    ringB->count = 0;
    FreePolygonList(ringB);
    FreeEdgeList(st.keptCrossings);
    st.keptCrossings = nullptr;
    st.keptA = st.keptB = nullptr;
    bool failed;
    result = BoundVertices(result, reduction, &failed);
    if (failed) {
        FreePolygonList(result);
        return nullptr;
    }
    if (!result) return nullptr;
    ComputePolygonArea(result);
    // Two rings of equal direction must give an outline of that direction. If it turned over, the
    // join is given up and null lets UnionPolygons try the contour merge.
    if (same && (IsPolygonClockwise(result) != 0) != cwA) {
        FreePolygonList(result);
        return nullptr;
    }
    if (type == 1) return SimplifyPolygon(result, 1);
    RemoveRedundantVertices(result);
    return result;
}

NestPolygon* SweepResultPolygon(int type) {
    RelationSweepState& st = RelationState();
    if (!st.keptCrossings) InternalCheck("P1");
    if (!st.keptCrossings->next) return JoinAtSingleContact(type);
    NestPolygon* ringA = st.keptA;
    NestPolygon* ringB = st.keptB;
    const bool cwA = IsPolygonClockwise(ringA) != 0;
    const bool same = cwA == (IsPolygonClockwise(ringB) != 0);
    const int reduction = same ? 1 : 2;
    // Find the contact that belongs to a vertex of either ring, so a walk knows where to stop and
    // where to change rings.
    std::unordered_map<PolyVertex*, SweepEdge*> byA, byB;
    for (SweepEdge* c = st.keptCrossings; c; c = c->next) {
        byA.emplace(c->from, c);
        byB.emplace(c->to, c);
    }
    NestPolygon* result = nullptr;
    // Each contact starts one polygon: a run of ring B followed by a run of ring A. With contacts
    // 1 and 2, the first polygon goes 1 to 2 on ring B and back on ring A, the second takes the
    // other two runs.
    for (SweepEdge* c = st.keptCrossings; c; c = c->next) {
        NestPolygon* p = NewPolygon();
        // Ring 2 from c's vertex to the next contact, the passed vertices moved.
        AppendVertex(p, DupVertex(c->to));
        PolyVertex* w = c->to->next;
        while (!byB.count(w)) {
            // The successor is read first, because appending w to p rewrites its links.
            PolyVertex* next = w->next;
            AppendVertex(p, w);
            w = next;
        }
        // Bridges the gap left by the moved run. The ring stays closed around its contact
        // vertices, which later walks and the final count depend on.
        c->to->next = w;
        w->prev = c->to;
        SweepEdge* c2 = byB[w];
        // Then ring 1 from that contact's twin to the next contact.
        AppendVertex(p, DupVertex(c2->from));
        w = c2->from->next;
        while (!byA.count(w)) {
            PolyVertex* next = w->next;
            AppendVertex(p, w);
            w = next;
        }
        c2->from->next = w;
        w->prev = c2->from;
        p->count = RingCount(p);
        bool failed;
        NestPolygon* pieces = BoundVertices(p, reduction, &failed);
        while (pieces) {
            NestPolygon* piece = pieces;
            pieces = pieces->next;
            piece->next = nullptr;
            ComputePolygonArea(piece);
            // A polygon whose reduction failed comes back unreduced and is dropped here by its
            // count. A stretch shared by both rings with no vertex between its contacts gives only
            // the two contact copies and falls to the count below 3.
            const bool drop = piece->count > kVertexLimit || piece->count < 3 ||
                              (type != 3 && IsSmallPolygon(piece)) ||
                              piece->area < std::fmin(Geo().limits.smallestPartArea, 0.001);
            if (drop) {
                FreePolygonList(piece);
            } else if (type == 1) {
                PushPolygon(&result, piece);
            } else {
                result = InsertPolygonByArea(result, piece);
            }
        }
    }
    // What is left on the rings belongs to no result polygon; the contact
    // vertices never moved, so they hold the rest for freeing.
    ringA->head = st.keptCrossings->from;
    ringB->head = st.keptCrossings->to;
    ringA->count = RingCount(ringA);
    ringB->count = RingCount(ringB);
    FreeSweepResult();
    if (type == 2 && result) {
        NestPolygon* rest = result->next;
        result->next = nullptr;
        RemoveRedundantVertices(result);
        SizeLimits& lim = Geo().limits;
        const double saved = lim.narrowLimit;
        // The limit is shared state, lowered only while the first polygon is simplified. It must
        // be restored before the remaining pieces are simplified with the usual value.
        lim.narrowLimit = 0.001;
        NestPolygon* first = SimplifyPolygon(result, 0);
        lim.narrowLimit = saved;
        NestPolygon* tail = SimplifyPolygonList(rest);
        // Simplifying may leave nothing of the first polygon; the tail then becomes the result.
        if (first)
            AppendPolygon(&first, tail);
        else
            first = tail;
        result = first;
    } else if (type == 1) {
        result = SimplifyPolygonList(result);
    }
    if (same && result && (IsPolygonClockwise(result) != 0) != cwA) {
        FreePolygonList(result);
        return nullptr;
    }
    return result;
}

NestPolygon* UnionPolygons(int mode, NestPolygon* p, NestPolygon* q, NestRegion** regions) {
    NestSweep* sweep = NewSweep();
    LoadSweep(2, sweep, p, q);
    const int r = TestPolygonRelation(1, sweep, p, q);
    if (r != 2) {
        FreeSweep(sweep);
        InternalCheck("F1");
    }
    ComputePolygonArea(p);
    ComputePolygonArea(q);
    const double sum = p->area + q->area;
    NestPolygon* u = SweepResultPolygon(2);
    // The area is worked out anew on each call, as the stored value may be older than the last
    // change of the vertices.
    auto area = [](NestPolygon* x) {
        ComputePolygonArea(x);
        return x->area;
    };
    // Touching polygons do not overlap, so the union should have about the area of both. With
    // areas 10 and 5, an outline below 12 is taken as a wrong walk and replaced by the merge. Only
    // the first polygon of the list is measured.
    if (u && 0.8 * sum > area(u)) {
        FreePolygonList(u);
        u = MergePolygonsRetry(p, q, mode != 1 ? 1 : 0);
        if (!u) InternalCheck("P35");
    } else if (!u) {
        u = MergePolygonsRetry(p, q, mode != 1 ? 1 : 0);
        if (!u) InternalCheck("P34");
    }
    // The result of the merge has to meet the same bound.
    if (0.8 * sum > area(u)) InternalCheck("P36");
    NestPolygon* rest = u->next;
    // The outline is cut from its list before it is returned; the further pieces are freed or
    // handed over one by one.
    u->next = nullptr;
    if (mode == 1) {
        FreePolygonList(rest);
    } else {
        while (rest) {
            NestPolygon* piece = rest;
            rest = rest->next;
            // Each region gets exactly one polygon, so the link to the rest must be cut after the
            // rest has been saved.
            piece->next = nullptr;
            NestRegion* region = NewRegion();
            region->kind = 3;
            region->polygons = piece;
            *regions = InsertRegionByArea(*regions, region);
        }
    }
    FreeSweep(sweep);
    return u;
}

}  // namespace tsl
