// The relation client of the sweep and its contact judges (see RelationSweep.h).
#include "nesting/tessala/geometry/RelationSweep.h"

#include <cmath>

#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RingEdits.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/geometry/detail/Check.h"
#include "nesting/tessala/geometry/detail/DirectRelation.h"

namespace tsl {

using geo_detail::InternalCheck;

namespace {

// Shared by the sweep callbacks and the contact judges, so one relation test can run at a time.
// outcome is 0 for no contact, 1 for overlap, 2 for touching. When collecting, copyA, copyB and
// crossings are the working set; the kept fields hold a finished result until it is freed.
RelationSweepState gRel;

SweepEdge* NewPair(PolyVertex* a, PolyVertex* b) {
    SweepEdge* n = NewEdgeNode();
    n->from = a;
    n->to = b;
    return n;
}

void FreePolygonIf(NestPolygon*& p) {
    if (p) FreePolygonList(p);
    p = nullptr;
}

// Boxes of two segments meet unless one's minimum exceeds the other's
// maximum by 0.0001 or more on an axis.
bool SegmentBoxesMeet(const PolyVertex* a, const PolyVertex* b, const PolyVertex* c, const PolyVertex* d) {
    // Plain comparisons (coordinates are finite; the values only feed
    // comparisons): a hot test of the sweep.
    auto lo = [](double u, double v) { return u < v ? u : v; };
    auto hi = [](double u, double v) { return u > v ? u : v; };
    const double ax0 = lo(a->x, b->x), ax1 = hi(a->x, b->x);
    const double ay0 = lo(a->y, b->y), ay1 = hi(a->y, b->y);
    const double cx0 = lo(c->x, d->x), cx1 = hi(c->x, d->x);
    const double cy0 = lo(c->y, d->y), cy1 = hi(c->y, d->y);
    if (cx0 - ax1 >= 0.0001 || ax0 - cx1 >= 0.0001) return false;
    if (cy0 - ay1 >= 0.0001 || ay0 - cy1 >= 0.0001) return false;
    return true;
}

// ---- Recording contacts (collecting mode) -------------------------------------------

void RecordVertexPair(PolyVertex* v1, PolyVertex* v2) {
    // The sweep runs over the original rings while the pairs link corners of the copies, so both
    // vertices are looked up by position. v1 has to belong to operand 1.
    if (IsNewCrossingPair(v1, v2)) AddCrossingPair(FindOperandVertexA(v1), FindOperandVertexB(v2));
}

// A vertex of operand 2 inside the edge p->q of operand 1: into copy A.
void PutA(PolyVertex* v, PolyVertex* p, PolyVertex* q) {
    if (!IsNewCrossingPair(v, v)) return;
    PolyVertex* n = DupVertex(v);
    InsertVertexBetween(FindOperandVertexA(p), FindOperandVertexA(q), n);
    // FindIn walks count corners from head; without the increment the new corner would push the
    // last one out of its reach.
    IncOperandCountA();
    AddCrossingPair(n, FindOperandVertexB(v));
}

// A vertex of operand 1 inside the edge s->r of operand 2: into copy B.
void PutB(PolyVertex* u, PolyVertex* s, PolyVertex* r) {
    if (!IsNewCrossingPair(u, u)) return;
    PolyVertex* n = DupVertex(u);
    InsertVertexBetween(FindOperandVertexB(s), FindOperandVertexB(r), n);
    IncOperandCountB();
    AddCrossingPair(FindOperandVertexA(u), n);
}

// Meeting of o (operand `opO`) and x of the other operand, operand 1 first.
int MeetOrdered(PolyVertex* o, PolyVertex* oP, PolyVertex* oN, PolyVertex* x, int opO) {
    // TestVertexMeeting treats its two corners differently and remembers pairs in order, so
    // operand 1's corner goes first.
    if (opO == 1) return TestVertexMeeting(o, x, oP, oN, x->prev, x->next);
    return TestVertexMeeting(x, o, x->prev, x->next, oP, oN);
}

bool InsideOnLine(const PolyVertex* pt, const PolyVertex* a, const PolyVertex* b) {
    if (SamePointLoose(*a, *b)) return false;
    return TurnDirection(*a, *b, *pt) == 0 && ClassifyPointSegment(*pt, *a, *b) == kOnSegment;
}

int SameDirectionCollinear(const PolyVertex* p, const PolyVertex* q, const PolyVertex* oP,
                           const PolyVertex* oN) {
    // Compares along the longer axis, where the sign is not noise. A ring's region lies left of
    // its edges, so runs in the same direction overlap (1) and opposite ones only touch (0): edge
    // (0,0)->(4,0) against the run (3,0)->(1,0) gives 0.
    if (std::fabs(q->x - p->x) >= std::fabs(q->y - p->y))
        return ((q->x - p->x) > 0) == ((oN->x - oP->x) > 0) ? 1 : 0;
    return ((q->y - p->y) > 0) == ((oN->y - oP->y) > 0) ? 1 : 0;
}

// A T contact of vertex t (neighbours tP, tN, operand opT) on the edge a->b
// of the other operand.
int VertexOnEdgeContact(int mode, PolyVertex* t, PolyVertex* tP, PolyVertex* tN, int opT, PolyVertex* a,
                        PolyVertex* b) {
    const int k = ClassifyPointSegment(*t, *a, *b);
    // A return of 1 means overlap. A touch returns 0 and shows only in gRel.outcome or the
    // recorded pairs; the edge judges below share this rule.
    if (k != kOnSegment) return 0;
    int place = 0;
    if (TestVertexOnEdge(t, a, b, tP, tN, opT == 2 ? 1 : 2, &place) == 1) return 1;
    if (mode == 0) {
        MarkSweepTouch();
        return 0;
    }
    // place 1 or 2 means t coincides with an end of the edge, so two existing corners are paired;
    // at 0 the edge has to be split at t.
    PolyVertex* end = place == 1 ? a : b;
    if (place == 1 || place == 2) {
        if (opT == 2)
            RecordVertexPair(end, t);
        else
            RecordVertexPair(t, end);
    } else if (opT == 2) {
        PutA(t, a, b);
    } else {
        PutB(t, a, b);
    }
    return 0;
}

// ---- The client -----------------------------------------------------------------------

int ClassifyRelationEdge(NestSweep* sweep, SweepEdge* edge) {
    const double sf = SweepCoord(sweep, edge->from), st = SweepCoord(sweep, edge->to);
    // 3 is a level edge, which never becomes active; 1 leads onward from the current vertex and 2
    // ends at it. An edge between levels 2 and 7 is class 1 at its vertex on 2 and class 2 at its
    // vertex on 7.
    if (std::fabs(sf - st) < 0.0001) return 3;
    const PolyVertex* v = sweep->current->vertex;
    const PolyVertex* w = edge->from == v ? edge->to : edge->from;
    return SweepCoord(sweep, w) > SweepCoord(sweep, v) ? 1 : 2;
}

void TestNewEdgesAgainstActive(NestSweep* sweep) {
    if (sweep->stop || gRel.outcome == 1) return;
    const int op = sweep->current->operand;
    const int other = 3 - op;
    for (int k = 1; k <= 2; ++k) {
        SweepEdge* e = sweep->newEdge[k];
        if (!e) continue;
        for (SweepEdge* a = sweep->active[other]; a; a = a->next) {
            // TestEdgePair takes operand 1's edge first, whichever of the two is new.
            const int r = op == 1 ? TestEdgePair(gRel.collect, e->from, e->to, a->from, a->to)
                                  : TestEdgePair(gRel.collect, a->from, a->to, e->from, e->to);
            if (r == 1) {
                gRel.outcome = 1;
                StopSweep(sweep);
                return;
            }
        }
    }
}

void StoreNewEdges(NestSweep* sweep) {
    if (sweep->stop) return;
    for (int k = 1; k <= 2; ++k) {
        SweepEdge* e = sweep->newEdge[k];
        if (!e) continue;
        if (sweep->newEdgeClass[k] == 3) {
            e->next = nullptr;
            DropSweepEdges(e);
        } else {
            InsertActiveEdge(sweep, e);
        }
        // Empty slots turn a second call into a no-op, which ProcessRelationEvent needs once
        // ProcessCoincidentEvents has stored the edges itself.
        sweep->newEdge[k] = nullptr;
    }
}

void TestSweepLevel(NestSweep* sweep, PolyVertex* v) {
    const double level = SweepCoord(sweep, v);
    SweepEvent* last = sweep->current;
    int counted = 0;
    for (SweepEvent* e = sweep->current->next; e && std::fabs(SweepCoord(sweep, e->vertex) - level) < 0.0001;
         e = e->next) {
        last = e;
        ++counted;
    }
    if (counted == 0) return;
    // Level edges never become active: edges at one level meet here.
    SweepEdge* lists[3] = {nullptr, nullptr, nullptr};
    // Both edges of each event on the level go into its operand's list, in nodes of their own, so
    // freeing the lists leaves the active edges alone. The operand number is the index; 0 stays
    // unused.
    for (SweepEvent* e = sweep->current;; e = e->next) {
        PolyVertex* w = e->vertex;
        SweepEdge* in = NewPair(w->prev, w);
        SweepEdge* out = NewPair(w, w->next);
        in->next = lists[e->operand];
        out->next = in;
        lists[e->operand] = out;
        if (e == last) break;
    }
    if (lists[1] && lists[2]) {
        for (SweepEdge* a = lists[1]; a && !sweep->stop; a = a->next) {
            for (SweepEdge* b = lists[2]; b; b = b->next) {
                if (TestEdgePair(gRel.collect, a->from, a->to, b->from, b->to) == 1) {
                    gRel.outcome = 1;
                    StopSweep(sweep);
                    // Leaves by break rather than return so that both lists are freed below;
                    // sweep->stop ends the outer loop.
                    break;
                }
            }
        }
    }
    FreeEdgeList(lists[1]);
    FreeEdgeList(lists[2]);
}

void ProcessRelationEvent(NestSweep* sweep);

void ProcessCoincidentEvents(NestSweep* sweep) {
    // Edges ending here leave the active list before anything new is tested, and the later steps
    // skip their cleared slots.
    for (int k = 1; k <= 2; ++k) {
        if (sweep->newEdge[k] && sweep->newEdgeClass[k] == 2) {
            RemoveActiveEdge(sweep, sweep->newEdge[k]);
            sweep->newEdge[k] = nullptr;
        }
    }
    SweepEvent* cur = sweep->current;
    SweepEvent* next = cur->next;
    if (!next || !SamePointLoose(*next->vertex, *cur->vertex)) return;
    // Two successive events at one point must come from different operands; near-equal corners of
    // one ring end in this check.
    if (next->operand == cur->operand) InternalCheck("IDX");
    PolyVertex* v1 = cur->operand == 1 ? cur->vertex : next->vertex;
    PolyVertex* v2 = cur->operand == 1 ? next->vertex : cur->vertex;
    if (TestVertexMeeting(v1, v2, v1->prev, v1->next, v2->prev, v2->next) == 1) {
        gRel.outcome = 1;
        StopSweep(sweep);
        return;
    }
    if (gRel.collect)
        RecordVertexPair(v1, v2);
    else
        MarkSweepTouch();
    // The current event's edges are tested and stored before current moves on, because the next
    // event needs the same two slots and has to find these edges active. The recursive call then
    // handles that event in full.
    TestNewEdgesAgainstActive(sweep);
    if (!sweep->stop) SweepCountsReached(sweep);
    StoreNewEdges(sweep);
    if (!sweep->stop) SweepCountsReached(sweep);
    sweep->current = next;
    ProcessRelationEvent(sweep);
}

void ProcessRelationEvent(NestSweep* sweep) {
    if (sweep->stop) return;
    PolyVertex* v = sweep->current->vertex;
    // Level edges are judged first because they are never stored. Seeded edges are tested against
    // the other operand's active edges and only then stored, so a pair that is not level is met
    // when the later of its two edges arrives.
    TestSweepLevel(sweep, v);
    if (sweep->stop) return;
    SeedSweepEdges(sweep, v);
    IncSweepCounter(sweep);
    ProcessCoincidentEvents(sweep);
    TestNewEdgesAgainstActive(sweep);
    StoreNewEdges(sweep);
    if (!sweep->stop) SweepCountsReached(sweep);
}

void FinishRelationSweep() {
    if (!gRel.collect) return;
    // Only contacts without overlap are kept. An older kept result is freed first, and clearing
    // the working pointers hands over ownership, so the next test cannot free what was kept.
    if (gRel.outcome != 1 && gRel.crossings) {
        FreeSweepResult();
        gRel.keptCrossings = gRel.crossings;
        gRel.keptA = gRel.copyA;
        gRel.keptB = gRel.copyB;
        gRel.crossings = nullptr;
        gRel.copyA = gRel.copyB = nullptr;
        return;
    }
    FreeEdgeList(gRel.crossings);
    gRel.crossings = nullptr;
    FreePolygonIf(gRel.copyA);
    FreePolygonIf(gRel.copyB);
    // A kept result nobody took is released rather than left to the run's end.
    FreeSweepResult();
}

}  // namespace

RelationSweepState& RelationState() { return gRel; }

void InstallRelationClient() { InstallSweepClient(ClassifyRelationEdge, ProcessRelationEvent, FinishRelationSweep); }

void MarkSweepTouch() {
    // Only 0 changes, so a touch never hides an overlap already found.
    if (gRel.outcome == 0) gRel.outcome = 2;
}

void ResetSweepState() {
    // The records belong to the run's pool, returned in one sweep.
    gRel = RelationSweepState();
}

void FreeSweepResult() {
    FreeEdgeList(gRel.keptCrossings);
    gRel.keptCrossings = nullptr;
    FreePolygonIf(gRel.keptA);
    FreePolygonIf(gRel.keptB);
}

int IsNewCrossingPair(const PolyVertex* va, const PolyVertex* vb) {
    // One matching end is enough to call the pair known, so a point is recorded once even when
    // several edges meet there. IsUncheckedVertexPair asks for both ends instead.
    for (const SweepEdge* c = gRel.crossings; c; c = c->next)
        if (SamePointLoose(*c->from, *va) || SamePointLoose(*c->to, *vb)) return 0;
    return 1;
}

void AddCrossingPair(PolyVertex* va, PolyVertex* vb) {
    SweepEdge* n = NewPair(va, vb);
    n->next = gRel.crossings;
    gRel.crossings = n;
}

namespace {

PolyVertex* FindIn(NestPolygon* copy, const PolyVertex* point, const char* tag) {
    if (copy && copy->head) {
        PolyVertex* v = copy->head;
        for (int32_t i = 0; i < copy->count; ++i, v = v->next)
            if (SamePointLoose(*v, *point)) return v;
    }
    // No return value follows, so InternalCheck must not come back.
    InternalCheck(tag);
}

}  // namespace

PolyVertex* FindOperandVertexA(const PolyVertex* point) { return FindIn(gRel.copyA, point, "PY1"); }
PolyVertex* FindOperandVertexB(const PolyVertex* point) { return FindIn(gRel.copyB, point, "PY2"); }
void IncOperandCountA() { ++gRel.copyA->count; }
void IncOperandCountB() { ++gRel.copyB->count; }

int IsUncheckedVertexPair(const PolyVertex* v, const PolyVertex* w) {
    for (const SweepEdge* c = gRel.checkedPairs; c; c = c->next)
        if (SamePointLoose(*c->from, *v) && SamePointLoose(*c->to, *w)) return 0;
    return 1;
}

// TestVertexMeeting marks a pair after finding no overlap, so later hits on the same two corners
// return 0 at once.
void MarkVertexPairChecked(PolyVertex* v, PolyVertex* w) {
    SweepEdge* n = NewPair(v, w);
    n->next = gRel.checkedPairs;
    gRel.checkedPairs = n;
}

int TestVertexMeeting(PolyVertex* o, PolyVertex* t, PolyVertex* oP, PolyVertex* oN, PolyVertex* tP,
                      PolyVertex* tN) {
    // A neighbour lying on the other corner means an edge of almost no length, whose turns say
    // nothing. Pairs already judged also end here.
    if (SamePointLoose(*t, *oP) || SamePointLoose(*t, *oN) || SamePointLoose(*o, *tP) ||
        SamePointLoose(*o, *tN) || !IsUncheckedVertexPair(o, t))
        return 0;
    // A turn of -1 is treated as the side on which a ring's region lies, so b == 1 marks a reflex
    // corner at o and g == 1 one at t. c and d place tP against the edges leaving and entering o;
    // e and f do the same for tN.
    const int b = TurnDirection(*o, *oN, *oP);
    int c = TurnDirection(*o, *oN, *tP);
    // The same alignment seen from t's edge: when either view finds the points in line, 0 wins, so
    // rounding does not pass for a neighbour inside.
    if (TurnDirection(*t, *tP, *oN) == 0) c = 0;
    int d = TurnDirection(*oP, *o, *tP);
    if (TurnDirection(*t, *tP, *oP) == 0) d = 0;
    int e = TurnDirection(*o, *oN, *tN);
    if (TurnDirection(*t, *tN, *oN) == 0) e = 0;
    int f = TurnDirection(*oP, *o, *tN);
    if (TurnDirection(*t, *tN, *oP) == 0) f = 0;
    const int g = TurnDirection(*tP, *t, *tN);
    bool overlap;
    if (b == 1) {
        // At a reflex corner one neighbour on the inner side of either edge is enough. Two reflex
        // corners must overlap: each spans more than 180 degrees and a full turn has 360.
        overlap = c == -1 || d == -1 || e == -1 || f == -1 || g == 1;
    } else if ((c == -1 && d == -1) || (e == -1 && f == -1)) {
        // At a convex corner a neighbour has to be on the inner side of both edges to lie inside.
        overlap = true;
    } else if (c == 1) {
        overlap = g == 1 && e == 1;
    } else if (c == 0) {
        // tP is on the line of o->oN. When it lies away from oN and t is not convex, t's region
        // covers at least the half plane on o's side of that line.
        overlap = ClassifyPointSegment(*tP, *t, *oN) == kBeforeStart && g != -1;
    } else {
        overlap = !(e == -1 && g == -1);
    }
    if (overlap) return 1;
    MarkVertexPairChecked(o, t);
    return 0;
}

int TestVertexOnEdge(PolyVertex* o, PolyVertex* p, PolyVertex* q, PolyVertex* oP, PolyVertex* oN,
                     int side, int* out) {
    // side names the operand that owns the edge p->q, so o belongs to the other one.
    const int opO = side == 1 ? 2 : 1;
    // Contact at an end of the edge is a meeting of two corners and is judged with the neighbours
    // of both; out tells which end, 0 meaning neither.
    if ((SegmentBoxesMeet(o, oN, p->prev, p) || SegmentBoxesMeet(o, oP, p->prev, p)) &&
        TurnDirection(*p->prev, *p, *o) == 0 && SamePointLoose(*o, *p)) {
        *out = 1;
        return MeetOrdered(o, oP, oN, p, opO);
    }
    if ((SegmentBoxesMeet(o, oN, q, q->next) || SegmentBoxesMeet(o, oP, q, q->next)) &&
        TurnDirection(*q, *q->next, *o) == 0 && SamePointLoose(*o, *q)) {
        *out = 2;
        return MeetOrdered(o, oP, oN, q, opO);
    }
    *out = 0;
    int t1 = TurnDirection(*p, *q, *oP);
    int t2 = TurnDirection(*p, *q, *oN);
    if (t1 == -1 || t2 == -1) {
        // A neighbour just inside is put back on the line when an end of the edge lies on o's own
        // segment towards it, as the two views can differ by rounding.
        if (t1 == -1 && (InsideOnLine(p, o, oP) || InsideOnLine(q, o, oP))) t1 = 0;
        if (t2 == -1 && (InsideOnLine(p, o, oN) || InsideOnLine(q, o, oN))) t2 = 0;
        if (t1 == -1 || t2 == -1) return 1;
    }
    if (t1 == 0 && t2 == 0) return SameDirectionCollinear(p, q, oP, oN);
    // Neither neighbour is inside now, so the corner's own turn decides. A convex tip reaching the
    // edge (0,0)->(4,0) at (2,0) from below only touches; a reflex corner there has its region
    // above the edge too and overlaps.
    const int t = TurnDirection(*oP, *o, *oN);
    if (t == -1) return 0;
    if (t == 1) return 1;
    // A straight run through o with a neighbour off the edge's line contradicts the tests above.
    InternalCheck("LP0");
}

int EdgeBStartOnEdgeA(int mode, PolyVertex* p, PolyVertex* q, PolyVertex* s, PolyVertex* r) {
    // s->r has to follow ring order, because r is passed as the corner after s. The next three
    // functions supply neighbours the same way.
    return VertexOnEdgeContact(mode, s, s->prev, r, 2, p, q);
}
int EdgeBEndOnEdgeA(int mode, PolyVertex* p, PolyVertex* q, PolyVertex* s, PolyVertex* r) {
    return VertexOnEdgeContact(mode, r, s, r->next, 2, p, q);
}
int EdgeAStartOnEdgeB(int mode, PolyVertex* p, PolyVertex* q, PolyVertex* s, PolyVertex* r) {
    return VertexOnEdgeContact(mode, p, p->prev, q, 1, s, r);
}
int EdgeAEndOnEdgeB(int mode, PolyVertex* p, PolyVertex* q, PolyVertex* s, PolyVertex* r) {
    return VertexOnEdgeContact(mode, q, p, q->next, 1, s, r);
}

int CollinearEdgePair(int mode, PolyVertex* p, PolyVertex* q, PolyVertex* s, PolyVertex* r) {
    // Codes as used here: 1 lies beyond p, 2 beyond q, 3 at p, 4 at q, 5 between them. Against A
    // from x = 0 to 4, the points -1, 6, 0, 4 and 2 give 1 to 5 in that order.
    const int k1 = ClassifyPointSegment(*s, *p, *q);
    const int k2 = ClassifyPointSegment(*r, *p, *q);
    if ((k1 == 1 && k2 == 1) || (k1 == 2 && k2 == 2)) return 0;
    int place = 0;
    // The crossing test of the row; 1 ends the judgement at once.
    int cross = 0;
    if ((k1 == 1 || k1 == 2) && k2 == 3) {
        cross = TestVertexMeeting(p, r, p->prev, q, s, r->next);
    } else if ((k1 == 1 || k1 == 2) && k2 == 4) {
        cross = TestVertexMeeting(q, r, p, q->next, s, r->next);
    } else if ((k1 == 1 || k1 == 2) && k2 == 5) {
        cross = TestVertexOnEdge(r, p, q, s, r->next, 1, &place);
    } else if (k1 == 3) {
        cross = TestVertexMeeting(p, s, p->prev, q, s->prev, r);
    } else if (k1 == 4) {
        cross = TestVertexMeeting(q, s, p, q->next, s->prev, r);
    } else if (k1 == 5) {
        cross = TestVertexOnEdge(s, p, q, s->prev, r, 1, &place);
    }
    if (cross == 1) return 1;
    if (mode == 0) {
        MarkSweepTouch();
        return 0;
    }
    if (k1 == 1 || k1 == 2) {
        switch (k2) {
        case 1:
        case 2:  // edge B spans all of edge A
            PutB(q, s, r);
            PutB(p, s, r);
            break;
        case 3:
            RecordVertexPair(p, r);
            if (k1 == 2) PutB(q, s, r);
            break;
        case 4:
            if (k1 == 1) PutB(p, s, r);
            RecordVertexPair(q, r);
            break;
        case 5:
            if (place == 1) {
                RecordVertexPair(p, r);
            } else if (place == 2) {
                RecordVertexPair(q, r);
            } else if (k1 == 1) {
                PutB(p, s, r);
                PutA(r, p, q);
            } else {
                // B from 6 to 2 against A from 0 to 4: r at 2 splits A and q at 4 splits B, which
                // bounds the shared stretch.
                PutA(r, p, q);
                PutB(q, s, r);
            }
            break;
        }
        return 0;
    }
    if (k1 == 3 || k1 == 4) {
        RecordVertexPair(k1 == 3 ? p : q, s);
        if (k1 == 3) {
            if (k2 == 2) PutB(q, s, r);
            if (k2 == 4) RecordVertexPair(q, r);
        } else {
            if (k2 == 1) PutB(p, s, r);
            if (k2 == 3) RecordVertexPair(p, r);
        }
        if (k2 == 5) PutA(r, p, q);
        return 0;
    }
    // k1 == 5
    if (place == 1) {
        RecordVertexPair(p, s);
        return 0;
    }
    if (place == 2) {
        RecordVertexPair(q, s);
        return 0;
    }
    PutA(s, p, q);
    switch (k2) {
    case 1: PutB(p, s, r); break;
    case 2: PutB(q, s, r); break;
    case 3: RecordVertexPair(p, r); break;
    case 4: RecordVertexPair(q, r); break;
    case 5: {
        // Copy A is already split at s. With A from 0 to 4 and s at 1, an r at 3 goes between s
        // and q, where s is found as the corner PutA has added; with s at 3, an r at 1 lies before
        // it.
        const int c = ClassifyPointSegment(*r, *s, *q);
        if (c == kBeforeStart)
            PutA(r, p, q);
        else if (c == kOnSegment)
            PutA(r, s, q);
        break;
    }
    }
    return 0;
}

int TestEdgePair(int collect, PolyVertex* p, PolyVertex* q, PolyVertex* s, PolyVertex* r) {
    if (!SegmentBoxesMeet(p, q, s, r)) return 0;
    // b and c12 place s and r against A's line, c and rc place p and q against B's line; 0 means
    // on the line.
    const int b = TurnDirection(*p, *q, *s);
    const int c12 = TurnDirection(*p, *q, *r);
    const int c = TurnDirection(*s, *r, *p);
    const int rc = TurnDirection(*s, *r, *q);
    if ((b == 0 && c12 == 0) || (c == 0 && rc == 0)) return CollinearEdgePair(collect, p, q, s, r);
    if (b != 0 && c12 != 0) {
        // Both ends of one edge on the same side of the other's line means no contact. A
        // (0,0)->(4,0) and B (2,-1)->(2,1) differ in both views and cross, which is an overlap.
        if (b == c12 || c == rc) return 0;
        if ((c == -1 && rc == 1) || (c == 1 && rc == -1)) return 1;
        return c == 0 ? EdgeAStartOnEdgeB(collect, p, q, s, r) : EdgeAEndOnEdgeB(collect, p, q, s, r);
    }
    // Exactly one end of edge B lies on the line of edge A.
    const bool rOn = c12 == 0;
    PolyVertex* t = rOn ? r : s;
    PolyVertex* tP = rOn ? s : s->prev;
    PolyVertex* tN = rOn ? r->next : r;
    if (c != 0 && rc != 0) return rOn ? EdgeBEndOnEdgeA(collect, p, q, s, r) : EdgeBStartOnEdgeA(collect, p, q, s, r);
    PolyVertex* u = rc == 0 ? q : p;
    PolyVertex* uP = u->prev;
    PolyVertex* uN = u->next;
    // Each edge now has an end on the other's line. If these ends are not one point, the segment
    // tests below look for either end on the other edge and return 0 when neither is.
    if (SamePointLoose(*u, *t)) {
        if (TestVertexMeeting(u, t, uP, uN, tP, tN) == 1) return 1;
        if (collect)
            RecordVertexPair(u, t);
        else
            MarkSweepTouch();
        return 0;
    }
    int out = 0;
    if (ClassifyPointSegment(*u, *s, *r) == kOnSegment) {
        if (TestVertexOnEdge(u, s, r, uP, uN, 2, &out) == 1) return 1;
        if (!collect) {
            MarkSweepTouch();
        } else if (out == 1) {
            RecordVertexPair(u, s);
        } else if (out == 2) {
            RecordVertexPair(u, r);
        } else {
            PutB(u, s, r);
        }
        return 0;
    }
    if (ClassifyPointSegment(*t, *p, *q) == kOnSegment) {
        if (TestVertexOnEdge(t, p, q, tP, tN, 1, &out) == 1) return 1;
        if (!collect) {
            MarkSweepTouch();
        } else if (out == 1) {
            RecordVertexPair(p, t);
        } else if (out == 2) {
            RecordVertexPair(q, t);
        } else {
            PutA(t, p, q);
        }
        return 0;
    }
    return 0;
}

uint64_t& RelationSweepCalls() {
    static uint64_t calls = 0;
    return calls;
}

namespace {

// The containment rules once no contact overlaps: two regions of one sense
// overlap when one holds every corner of the other; a part and a clockwise
// free area overlap unless one ring holds the other.
// bOutsideA: ContainsAllVertices(a, b) is known to be 0 (aOutsideB the same
// for (b, a)).
bool ContainedBy(const NestPolygon* a, const NestPolygon* b, bool aClockwise, bool bClockwise,
                 bool bOutsideA = false, bool aOutsideB = false) {
    auto holdsAB = [&] { return !bOutsideA && ContainsAllVertices(a, b); };
    auto holdsBA = [&] { return !aOutsideB && ContainsAllVertices(b, a); };
    if (aClockwise == bClockwise) return holdsAB() || holdsBA();
    // A part beside a clockwise ring is held by neither and overlaps; a part inside that ring is
    // held and does not.
    return !holdsAB() && !holdsBA();
}

}  // namespace

int TestPolygonRelation(int collect, NestSweep* sweep, NestPolygon* a, NestPolygon* b) {
    if (collect) return TestPolygonRelationBySweep(collect, sweep, a, b);
    ++RelationSweepCalls();
    const geo_detail::DirectContacts c = geo_detail::FindContactsDirect(a, b);
    if (c.outcome == 1) return 1;
    if (!a || !b) InternalCheck("P-4");
    // The direct search supplies both signed areas and may already rule out that a ring holds the
    // other, which saves corner tests.
    return ContainedBy(a, b, c.signedArea2[0] < 0, c.signedArea2[1] < 0, c.bOutsideA, c.aOutsideB) ? 1 : c.outcome;
}

int TestPolygonRelationBySweep(int collect, NestSweep* sweep, NestPolygon* a, NestPolygon* b) {
    ++RelationSweepCalls();
    gRel.outcome = 0;
    gRel.collect = collect;
    FreeEdgeList(gRel.checkedPairs);
    gRel.checkedPairs = nullptr;
    if (collect) {
        FreeEdgeList(gRel.crossings);
        gRel.crossings = nullptr;
        FreePolygonIf(gRel.copyA);
        FreePolygonIf(gRel.copyB);
        // a and b must be the rings the sweep's events were built from, since contacts are looked
        // up in these copies by position.
        gRel.copyA = CopyPolygon(a);
        gRel.copyB = CopyPolygon(b);
    }
    InstallRelationClient();
    RunSweep(sweep);
    // The pairs point at corners of a and b, which may change or go once this test is over.
    FreeEdgeList(gRel.checkedPairs);
    gRel.checkedPairs = nullptr;
    bool contained = false;
    if (gRel.outcome != 1) contained = ContainedBy(a, b, IsPolygonClockwise(a) != 0, IsPolygonClockwise(b) != 0);
    if (!collect) return (gRel.outcome == 1 || contained) ? 1 : gRel.outcome;
    if (gRel.outcome == 1) return 1;
    // FinishRelationSweep also frees an older kept result when it finds no contacts, so a list
    // found here belongs to this run.
    if (!gRel.keptCrossings) return contained ? 1 : 0;
    if (!IsPolygonClockwise(a) && !IsPolygonClockwise(b)) {
        // Two parts: their union must not be much smaller than both together.
        NestPolygon* ca = CopyPolygon(a);
        NestPolygon* cb = CopyPolygon(b);
        ComputePolygonArea(ca);
        ComputePolygonArea(cb);
        const double aa = ca->area, ab = cb->area;
        int status = 0;
        // The areas are read beforehand because the copies go to the merge by address. Without a
        // union ua stays 0.
        NestPolygon* u = MergePolygons(&ca, &cb, 0, &status);
        double ua = 0;
        if (u) {
            ComputePolygonArea(u);
            ua = u->area;
            FreePolygonList(u);
        }
        // Parts of 10 and 10 with a union of 19 give 0.95 and count as overlapping; 19.8 gives
        // 0.99 and passes. A union equal to one part's area is left to the containment result.
        if (aa + ab > 0 && ua / (aa + ab) < 0.97 && std::fabs(ua - aa) > 0.0001 && std::fabs(ua - ab) > 0.0001) {
            FreeSweepResult();
            return 1;
        }
    }
    // A kept result survives only with a return of 2; the caller then finds it in the kept fields.
    if (!contained) return 2;
    FreeSweepResult();
    return 1;
}

}  // namespace tsl
