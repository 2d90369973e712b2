// The contour merge, its polygon forms and the union of a polygon list (see
// ContourMerge.h).
#include "nesting/tessala/geometry/ContourMerge.h"

#include <algorithm>
#include <deque>
#include <cmath>
#include <set>
#include <vector>

#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/MergeGeometry.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/Offset.h"
#include "nesting/tessala/geometry/OverlapTest.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/geometry/detail/Check.h"

namespace tsl {

using geo_detail::InternalCheck;

namespace {

// Resets the scratch fields of each vertex in the ring, so that nothing left by an earlier merge
// is carried into this one. It has to run before the intersection ids are handed out.
void ClearWorkFields(NestContour* c) {
    ArcVertex* v = c->head;
    for (int32_t i = 0; i < c->count; ++i, v = v->next) {
        v->mark = 0;
        for (int k = 0; k < 4; ++k) v->mergeWork[k] = 0;
    }
}

// A bulge under 0.0001 in size counts as straight. IntersectAllEdges uses the same limit to pick
// the intersection routine, so the box and the routine agree on what kind of edge they deal with.
void EdgeBox(const ArcVertex* e, NestBox* box) {
    if (std::fabs(e->bulge) >= 0.0001)
        ArcBox(e, e->next, box);
    else
        SetBox(std::fmin(e->x, e->next->x), std::fmin(e->y, e->next->y), std::fmax(e->x, e->next->x),
               std::fmax(e->y, e->next->y), box);
}

// Every edge of a against every edge of b, in that nested order. Pairs whose
// boxes are apart are passed over: they cannot meet.
ArcVertex* IntersectAllEdges(NestContour* a, NestContour* b) {
    // Scratch kept between calls: merges run by the thousand in a search.
    thread_local std::vector<ArcVertex*> ea, eb;
    thread_local std::vector<NestBox> ba, bb;
    thread_local std::vector<int32_t> order, hits;
    ea.clear();
    eb.clear();
    ba.clear();
    bb.clear();
    ArcVertex* v = a->head;
    for (int32_t i = 0; i < a->count; ++i, v = v->next) {
        ea.push_back(v);
        ba.emplace_back();
        EdgeBox(v, &ba.back());
    }
    v = b->head;
    for (int32_t i = 0; i < b->count; ++i, v = v->next) {
        eb.push_back(v);
        bb.emplace_back();
        EdgeBox(v, &bb.back());
    }
    // b's edges sorted by min x for a window search per edge of a.
    order.resize(eb.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int32_t>(k);
    std::sort(order.begin(), order.end(), [&](int32_t p, int32_t q) { return bb[p].minX < bb[q].minX; });
    // The order is by left side, but a wide box can start far to the left and still reach x. The
    // search therefore starts earlier by the widest box of b: with widest 10 and x.minX 50 it
    // begins at minX 39.999.
    double widest = 0;
    for (const NestBox& x : bb) widest = std::fmax(widest, x.width);
    const double m = 0.001;
    ArcVertex* list = nullptr;
    for (std::size_t i = 0; i < ea.size(); ++i) {
        const NestBox& x = ba[i];
        hits.clear();
        auto lo = std::lower_bound(order.begin(), order.end(), x.minX - widest - m,
                                   [&](int32_t k, double key) { return bb[k].minX < key; });
        for (auto it = lo; it != order.end() && bb[*it].minX <= x.maxX + m; ++it) {
            const NestBox& y = bb[*it];
            if (y.maxX < x.minX - m || y.minY > x.maxY + m || y.maxY < x.minY - m) continue;
            hits.push_back(*it);
        }
        // Back to ring order. The window delivers hits by min x, while the pairs must be
        // intersected in b's own order so that the result does not depend on the sort.
        std::sort(hits.begin(), hits.end());
        for (int32_t j : hits) {
            const ArcVertex* e1 = ea[i];
            const ArcVertex* e2 = eb[j];
            const bool arc1 = std::fabs(e1->bulge) >= 0.0001, arc2 = std::fabs(e2->bulge) >= 0.0001;
            // LineArcIntersections takes the straight edge first, which is why the arguments are
            // swapped when only the second edge is straight.
            if (!arc1 && !arc2)
                LineLineIntersections(e1, e2, &list);
            else if (!arc1)
                LineArcIntersections(e1, e2, &list);
            else if (!arc2)
                LineArcIntersections(e2, e1, &list);
            else
                ArcArcIntersections(e1, e2, &list);
        }
    }
    return list;
}


// A copied point of the trace with a pointer to the ring vertex it came from. The copy goes into
// the finished contour, and the pointer lets Accept mark the vertex as used.
struct TracedVertex {
    double x, y, bulge;
    ArcVertex* source;
};

// A turn that CompareEdgeDirections left undecided: the operand leaves the
// intersection back along the way the trace came. Both paths are walked on
// until they part; the operand parting to the right of the way back is a
// left turn (10), to its left a right turn (20).
int ResolveUndecidedTurn(const std::deque<TracedVertex>& traced, ArcVertex* lastEdge, int32_t lastCount,
                         ArcVertex* cur, ArcVertex* k, int32_t kCount) {
    std::vector<XY> chain;  // from the intersection backwards
    chain.push_back({cur->x, cur->y});
    // Points closer than 0.000199 to the last one kept are skipped, since so short a step gives no
    // dependable direction. Only vertex positions are used here, so arcs are walked along their
    // chords.
    auto push = [](std::vector<XY>& v, double x, double y) {
        if (std::hypot(v.back().x - x, v.back().y - y) >= 0.000199) v.push_back({x, y});
    };
    // At the first crossing nothing has been traced yet, so the way back is read from the ring
    // itself, starting at the last real edge and following prev.
    if (!traced.empty()) {
        for (auto it = traced.rbegin(); it != traced.rend(); ++it) push(chain, it->x, it->y);
    } else {
        ArcVertex* w = lastEdge;
        for (int32_t i = 0; i < lastCount && w; ++i, w = w->prev) push(chain, w->x, w->y);
    }
    std::vector<XY> op;
    op.push_back({cur->x, cur->y});
    ArcVertex* w = k->next;
    for (int32_t i = 1; i <= kCount; ++i, w = w->next) push(op, w->x, w->y);
    if (chain.size() < 2) InternalCheck("MERGE - 6");
    if (op.size() < 2) InternalCheck("MERGE - 7");
    std::size_t i = 0, j = 0;
    XY pc = chain[0], po = op[0];
    // Both paths are walked in step, one common length at a time, until their directions differ.
    // The bound on the passes ends the walk even if rounding stops it from advancing.
    for (std::size_t guard = 0; guard < 4 * (chain.size() + op.size()); ++guard) {
        double cx = chain[i + 1].x - pc.x, cy = chain[i + 1].y - pc.y;
        double ox = op[j + 1].x - po.x, oy = op[j + 1].y - po.y;
        const double rc = std::hypot(cx, cy), ro = std::hypot(ox, oy);
        if (rc > 0) {
            cx /= rc;
            cy /= rc;
        }
        if (ro > 0) {
            ox /= ro;
            oy /= ro;
        }
        // The sign tells the side on which the operand parts from the way back. Arriving
        // eastwards, the way back is (-1, 0); an operand going north, (0, 1), gives -1 and so 10,
        // a left turn.
        const double cross = cx * oy - cy * ox;
        if (cross > 0.0001) return 20;
        if (cross < -0.0001) return 10;
        // Parallel but opposed directions mean that the operand runs straight on instead of back
        // along the trace, which is settled as 20.
        if (cx * ox + cy * oy < 0) return 20;
        // The shorter remainder sets the step, so that the two points stay together. With 5 left
        // on the chain and 3 on the operand, both move 3; the operand takes its next vertex and
        // the chain has 2 left.
        const double step = std::fmin(rc, ro);
        pc = {pc.x + cx * step, pc.y + cy * step};
        po = {po.x + ox * step, po.y + oy * step};
        if (rc - step < 0.0001) {
            ++i;
            // Setting the point to the vertex itself drops the rounding error gathered on the way.
            // If either path ends before the two have parted, the answer is 20.
            pc = chain[i];
            if (i + 1 >= chain.size()) return 20;
        }
        if (ro - step < 0.0001) {
            ++j;
            po = op[j];
            if (j + 1 >= op.size()) return 20;
        }
    }
    return 20;
}

// Builds a new contour from the traced copies. The rings of the operands stay untouched, so
// further traces can run over them.
NestContour* BuildContour(const std::deque<TracedVertex>& t) {
    NestContour* c = NewContour();
    for (const TracedVertex& tv : t) {
        ArcVertex* v = NewArcVertex();
        v->x = tv.x;
        v->y = tv.y;
        v->bulge = tv.bulge;
        AppendArcVertex(c, v);
    }
    c->count = static_cast<int32_t>(t.size());
    return c;
}

// Merges two rings by cutting both at their crossings and following the outer boundary from
// crossing to crossing. Run prepares the rings and numbers the crossings, Order lists them along
// a, and Trace starts a candidate at each one. TraceFrom builds the candidate, Judge tests it and
// Accept stores it. With fewer than two crossings Containment decides instead. An object serves
// for one Run, which uses up both rings.
class Merger {
public:
    Merger(NestContour* a, NestContour* b, int keepAll) : a_(a), b_(b), keepAll_(keepAll) {}

    NestContour* Run(int* status) {
        *status = 2;
        // Copies are taken before cleaning, because Containment tests and returns the rings as
        // they were given and not the cleaned ones.
        origA_ = CopyContour(a_);
        origB_ = CopyContour(b_);
        Clean(a_);
        Clean(b_);
        cwA_ = IsContourClockwise(a_);
        cwB_ = IsContourClockwise(b_);
        ClearWorkFields(a_);
        ClearWorkFields(b_);
        ArcVertex* list = IntersectAllEdges(a_, b_);
        int n = 0;
        for (ArcVertex* p = list; p; p = p->next) ++n;
        NestContour* result = nullptr;
        // One crossing is a mere touch: a boundary that enters the other ring has to leave it
        // again. Such a pair is treated like one without crossings.
        if (n < 2) {
            FreeIntersectionList(list);
            result = Containment(status);
        } else {
            // Ids start at 1 because 0 marks an ordinary vertex. The tables below therefore have n
            // + 1 slots, with slot 0 left empty.
            int id = 1;
            for (ArcVertex* p = list; p; p = p->next) IntersectionId(p) = id++;
            InsertIntersectionPoints(a_, b_, list);
            records_.assign(n + 1, nullptr);
            // The vertices carrying each id, looked up at every crossing.
            idA_.assign(n + 1, nullptr);
            idB_.assign(n + 1, nullptr);
            ArcVertex* w = a_->head;
            // If an id occurs on several vertices of a ring, the first one from the head is kept.
            for (int32_t i = 0; i < a_->count; ++i, w = w->next)
                if (IntersectionId(w) > 0 && IntersectionId(w) <= n && !idA_[IntersectionId(w)]) idA_[IntersectionId(w)] = w;
            w = b_->head;
            for (int32_t i = 0; i < b_->count; ++i, w = w->next)
                if (IntersectionId(w) > 0 && IntersectionId(w) <= n && !idB_[IntersectionId(w)]) idB_[IntersectionId(w)] = w;
            Order(list);
            // The list can go now, since Order has made its own copies of the crossings. The
            // copies are freed after the trace, which reads and flags them throughout.
            FreeIntersectionList(list);
            result = Trace();
            for (ArcVertex* r : ordered_) FreeArcVertices(r, 1);
            FreeContourList(a_);
            FreeContourList(b_);
        }
        FreeContourList(origA_);
        FreeContourList(origB_);
        return result;
    }

private:
    // A ring with a single vertex is a full circle, so there is nothing to join, and it is split
    // into arcs to give it edges with two different ends.
    static void Clean(NestContour* c) {
        if (c->count > 1) JoinContinuingEdges(c);
        // Two half circles may have joined into a circle again.
        if (c->count == 1) CircleToArcs(c);
    }

    // Decides the result when the boundaries do not cross: r is 0 for rings apart, 1 for b inside
    // a, otherwise a is inside b. Apart, a alone is returned and b is dropped, with status 0
    // telling the caller so. In the other cases status stays 2, even when the result is empty.
    NestContour* Containment(int* status) {
        const int r = ContourContainment(origB_, origA_);
        NestContour* result = nullptr;
        const bool same = cwA_ == cwB_;
        FreeContourList(a_);
        FreeContourList(b_);
        NestContour* a = origA_;
        NestContour* b = origB_;
        // Both copies are now either handed on or freed here. Clearing the members keeps Run from
        // freeing them a second time.
        origA_ = origB_ = nullptr;
        if (r == 0) {
            *status = 0;
            result = a;
            FreeContourList(b);
        } else if (r == 1) {  // b inside a
            result = a;
            // With opposite orientations b is a hole in a. A counter-clockwise 100 by 100 square
            // with a clockwise 10 by 10 square inside gives a followed by b when keepAll is set,
            // and a alone otherwise.
            if (!same && keepAll_)
                a->next = b;
            else
                FreeContourList(b);
        } else {  // a inside b
            // With equal orientations the larger ring b covers a. With opposite ones, a
            // counter-clockwise a lies wholly in what the clockwise b takes away, and nothing
            // remains.
            if (same) {
                result = b;
                FreeContourList(a);
            } else {
                FreeContourList(a);
                FreeContourList(b);
            }
        }
        return result;
    }

    // Copies the crossings in the order in which they lie along a, beginning at the first vertex
    // that is not a crossing. Trace tries its starting points in this order, and records_ gives
    // the first copy for an id.
    void Order(ArcVertex* list) {
        ArcVertex* start = a_->head;
        ArcVertex* v = a_->head;
        for (int32_t i = 0; i < a_->count; ++i, v = v->next)
            if (IntersectionId(v) == 0) {
                start = v;
                break;
            }
        std::vector<ArcVertex*> byId(records_.size(), nullptr);
        for (ArcVertex* p = list; p; p = p->next) byId[IntersectionId(p)] = p;
        v = start;
        for (int32_t i = 0; i < a_->count; ++i, v = v->next) {
            const int32_t id = IntersectionId(v);
            if (id <= 0 || !byId[id]) continue;
            ArcVertex* copy = DupArcVertex(byId[id]);
            copy->next = copy->prev = nullptr;
            ordered_.push_back(copy);
            if (!records_[id]) records_[id] = copy;
        }
    }

    // Goes back over short edges to one long enough to show the direction of arrival. If the whole
    // ring has none, the edge directly before cur is used.
    ArcVertex* LastEdgeBefore(ArcVertex* cur, const NestContour* c) {
        ArcVertex* w = cur->prev;
        for (int32_t i = 0; i < c->count - 1; ++i, w = w->prev)
            if (!IsShortEdge(w, 0)) return w;
        return cur->prev;
    }

    // One traced candidate from the intersection `rec`; nullptr when it
    // repeats an accepted contour or collapses.
    NestContour* TraceFrom(ArcVertex* rec, int round) {
        std::deque<TracedVertex> t;
        ArcVertex* cur = ById(idA_, IntersectionId(rec));
        if (!cur) InternalCheck("MERGE-2");
        ArcVertex* lastEdge = LastEdgeBefore(cur, a_);
        NestContour* following = a_;
        // The visited flags belong to one trace and are cleared for each new one. The used marks
        // stay, since they tell which vertices accepted contours have already taken.
        for (ArcVertex* r : ordered_) VisitedFlag(r) = 0;
        const double limit = round == 1 ? 0.0 : 0.005;
        auto append = [&](ArcVertex* src) -> bool {
            if (UsedMark(src) > 0) return false;  // repeats an accepted contour
            t.push_back({src->x, src->y, src->bulge, src});
            // Short edges are appended to the trace but do not become lastEdge, so the next
            // crossing is judged from an edge with a usable direction.
            if (!IsShortEdge(src, 0)) lastEdge = src;
            return true;
        };
        // An upper bound on the steps. A trace that does not close within it is given up and
        // returns nullptr.
        const std::size_t guard = 4 * static_cast<std::size_t>(a_->count + b_->count) * (ordered_.size() + 2);
        for (std::size_t steps = 0; steps < guard; ++steps) {
            const int32_t id = IntersectionId(cur);
            if (id == 0) {
                if (!append(cur)) return nullptr;
                cur = cur->next;
                continue;
            }
            ArcVertex* r = id < static_cast<int32_t>(records_.size()) ? records_[id] : nullptr;
            if (!r) InternalCheck("MERGE-0");
            if (VisitedFlag(r)) {
                // Come round: drop what was traced before the meeting point.
                while (t.size() >= 2 && !(std::fabs(cur->x - t.front().x) < 0.0001 &&
                                          std::fabs(cur->y - t.front().y) < 0.0001))
                    t.pop_front();
                if (t.size() <= 1) return nullptr;
                NestContour* c = BuildContour(t);
                JoinContinuingEdges(c);
                ComputeContourArea(c);
                if (c->area < 0.0001 || c->count <= 1) {
                    FreeContourList(c);
                    return nullptr;
                }
                // Filled only for a finished contour, and from the full trace, because joining
                // edges may have removed vertices from c. Accept reads this list, so it must run
                // before the next TraceFrom.
                sources_.clear();
                for (const TracedVertex& tv : t) sources_.push_back(tv.source);
                return c;
            }
            VisitedFlag(r) = 1;
            ArcVertex* k = ById(idA_, id);
            ArcVertex* l = ById(idB_, id);
            if (!k || !l) InternalCheck("MERGE-1");
            // Probes: the way in, and the first real edge out of each operand.
            NestContour* in = NewContour();
            {
                // lastEdge may lie some short edges back, so its end need not be at cur. The three
                // vertices are shifted to bring the end onto cur: an edge ending at (10, 0) with
                // cur at (10.0001, 0) moves by 0.0001 in x.
                const ArcVertex* src[3] = {lastEdge->prev, lastEdge, lastEdge->next};
                const double dx = cur->x - lastEdge->next->x, dy = cur->y - lastEdge->next->y;
                for (int i = 0; i < 3; ++i) {
                    ArcVertex* d = DupArcVertex(src[i]);
                    d->x += dx;
                    d->y += dy;
                    AppendArcVertex(in, d);
                }
                in->count = 3;
            }
            ArcVertex* inMid = in->head->next;
            ArcVertex *aMid, *aStart, *bMid, *bStart;
            NestContour* pa = LocalEdgeCopy(a_, k, limit, &aMid, &aStart);
            NestContour* pb = LocalEdgeCopy(b_, l, limit, &bMid, &bStart);
            // s compares operand a with the way in, u does the same for b, and rr compares the two
            // operands with each other. A value of -1 means undecided.
            int s = CompareEdgeDirections(inMid, aMid, 2);
            int u = CompareEdgeDirections(inMid, bMid, 2);
            int rr = CompareEdgeDirections(aMid, bMid, 1);
            FreeContourList(in);
            FreeContourList(pa);
            FreeContourList(pb);
            // Both operands start in the same or an undecided direction, so the comparison is
            // carried on further along the rings before rr is used.
            if (rr == 0 || rr == -1) ResolveParallelStart(k, a_->count, l, b_->count, &rr);
            bool followA;
            if (s != -1 && u != -1) {
                // Between different codes 2 wins over 0, and 0 over 1; with equal codes rr
                // decides. The aim is the rightmost way out. Going up the right side of the square
                // 0..10, one meets the bottom of the square 5..15 at (10, 5), and the union
                // continues east along that bottom.
                followA = (s == u && rr != 2) || (s != u && (s == 2 || (s == 0 && u == 1)));
            } else {
                const int32_t lastCount = following->count;
                // Only the undecided code is replaced, so a 10 or 20 may now stand against a plain
                // 0, 1 or 2. A 20 wins over any different code and a 10 loses to any different
                // one.
                if (s == -1) s = ResolveUndecidedTurn(t, lastEdge, lastCount, cur, k, a_->count);
                if (u == -1) u = ResolveUndecidedTurn(t, lastEdge, lastCount, cur, l, b_->count);
                if (s == u)
                    followA = rr != 2;
                else if (s == 10)
                    followA = false;
                else if (s == 20 || u == 10)
                    followA = true;
                else if (u == 20)
                    followA = false;
                else
                    InternalCheck("MERGE-5");
            }
            following = followA ? a_ : b_;
            // Appends the vertices from the crossing up to the start of the first real edge, short
            // edges included. Crossings on this stretch are passed without a new decision, as the
            // probe has already looked beyond them. The walk then goes on in the chosen ring.
            ArcVertex* from = followA ? k : l;
            ArcVertex* to = followA ? aStart : bStart;
            ArcVertex* w = from;
            for (int32_t i = 0; i <= following->count; ++i) {
                if (!append(w)) return nullptr;
                if (w == to) break;
                w = w->next;
            }
            cur = to->next;
        }
        return nullptr;
    }

    // Filters out traces that closed along a wrong path. Round 1 accepts only contours with the
    // orientation of a; holes get their turn in round 2.
    bool Judge(NestContour* v, int round) {
        const int cwV = IsContourClockwise(v);
        if (round == 1 && cwV != cwA_) return false;
        if (cwV == cwA_) {
            // For a counter-clockwise a of area 100, a piece below 90 is refused; for a clockwise
            // a of area 100, a piece above 110.
            if (!cwA_ && v->area < 0.9 * a_->area) return false;
            if (cwA_ && v->area > 1.1 * a_->area) return false;
            NestBox bv, ba, bb, bu;
            GetContourBox(v, &bv);
            GetContourBox(a_, &ba);
            // With opposite orientations the piece may not outgrow the box of a by more than 1
            // percent. With equal ones it has to fill the joint box: if that is 150 wide, the
            // piece must be between 148.5 and 151.5 wide.
            if (cwA_ != cwB_) {
                if (bv.width > ba.width * 1.01 || bv.height > ba.height * 1.01) return false;
            } else {
                GetContourBox(b_, &bb);
                UnionBox(&ba, &bb, &bu);
                if (std::fabs(bv.width - bu.width) > 0.01 * bu.width ||
                    std::fabs(bv.height - bu.height) > 0.01 * bu.height)
                    return false;
            }
            return true;
        }
        // A hole (round 2 only).
        if (outer_ && v->area > outer_->area) return false;
        return true;
    }

    void Accept(NestContour* v) {
        // Counting starts at 1, so a mark above 0 means taken. The vertices are marked even when
        // the contour is dropped further down, which stops later traces from finding the same
        // piece again.
        ++usedCounter_;
        for (ArcVertex* src : sources_) UsedMark(src) = usedCounter_;
        const int cwV = IsContourClockwise(v);
        if (cwV == cwA_) {
            if (!outer_) {
                outer_ = v;
                return;
            }
            if (keepAll_) {
                // A larger piece goes to the front and others to the end, so the first one is the
                // largest while the rest are not sorted among themselves.
                if (v->area > outer_->area) {
                    v->next = outer_;
                    outer_ = v;
                } else {
                    NestContour* last = outer_;
                    while (last->next) last = last->next;
                    last->next = v;
                }
            } else if (v->area > outer_->area) {
                FreeContourList(outer_);
                outer_ = v;
            } else {
                FreeContourList(v);
            }
            return;
        }
        if (keepAll_)
            holes_.push_back(v);
        else
            FreeContourList(v);
    }

    // Round 1 stops at the first accepted contour, which has the orientation of a. Round 2 starts
    // from every crossing again with a wider probe limit and gathers further pieces and holes.
    // Starts that run into vertices already used give nothing.
    NestContour* Trace() {
        for (int round = 1; round <= 2; ++round) {
            for (ArcVertex* rec : ordered_) {
                NestContour* v = TraceFrom(rec, round);
                if (!v) continue;
                const bool outerPiece = IsContourClockwise(v) == cwA_;
                if (!Judge(v, round)) {
                    FreeContourList(v);
                    continue;
                }
                Accept(v);
                if (round == 1 && outerPiece) break;
            }
        }
        NestContour* result = outer_;
        for (NestContour* h : holes_) AppendContourList(&result, h);
        return result;
    }

    NestContour* a_;
    NestContour* b_;
    int keepAll_;
    NestContour* origA_ = nullptr;
    NestContour* origB_ = nullptr;
    int cwA_ = 0, cwB_ = 0;
    static ArcVertex* ById(const std::vector<ArcVertex*>& table, int32_t id) {
        return id > 0 && id < static_cast<int32_t>(table.size()) ? table[id] : nullptr;
    }
    std::vector<ArcVertex*> idA_, idB_;
    std::vector<ArcVertex*> records_;  // by id: the ordered copy
    // Owns the crossing copies, which Run frees. records_ only points to them.
    std::vector<ArcVertex*> ordered_;
    std::vector<ArcVertex*> sources_;
    int32_t usedCounter_ = 0;
    NestContour* outer_ = nullptr;
    std::vector<NestContour*> holes_;
};

}  // namespace

NestContour* MergeContours(NestContour** aSlot, NestContour** bSlot, int keepAll, int* status) {
    *status = 2;
    NestContour* a = *aSlot;
    NestContour* b = *bSlot;
    *aSlot = *bSlot = nullptr;
    // The operands are not treated alike. Without a the result is empty and b is freed; without b
    // the whole list a comes back unchanged, including contours after the first.
    if (!a) {
        FreeContourList(b);
        return nullptr;
    }
    if (!b) return a;
    // Only the first contour of each list takes part.
    FreeContourList(a->next);
    FreeContourList(b->next);
    a->next = b->next = nullptr;
    Merger m(a, b, keepAll);
    return m.Run(status);
}

// Converts both operands to contours, merges those and converts each resulting contour back. The
// input polygons are freed before the merge, and an empty slot is handled as in MergeContours.
NestPolygon* MergePolygons(NestPolygon** aSlot, NestPolygon** bSlot, int keepAll, int* status) {
    *status = 2;
    NestPolygon* a = *aSlot;
    NestPolygon* b = *bSlot;
    *aSlot = *bSlot = nullptr;
    if (!a) {
        FreePolygonList(b);
        return nullptr;
    }
    if (!b) return a;
    NestContour* ca = PolygonToContour(a);
    NestContour* cb = PolygonToContour(b);
    FreePolygonList(a);
    FreePolygonList(b);
    NestContour* merged = MergeContours(&ca, &cb, keepAll, status);
    NestPolygon* result = nullptr;
    for (NestContour* c = merged; c; c = c->next) AppendPolygon(&result, ContourToPolygon(c));
    FreeContourList(merged);
    return result;
}

// The list is rebuilt for each of the others, so a later one meets the results of the earlier
// ones. Only the largest outer piece of a merge is kept, and an entry whose merge gives nothing
// leaves the list. Polygons in others are copied, and an empty list stays empty.
void MergePolygonLists(NestPolygon** list, const NestPolygon* others) {
    for (const NestPolygon* o = others; o; o = o->next) {
        NestPolygon* fresh = nullptr;
        for (NestPolygon* c = *list; c; c = c->next) {
            NestPolygon* cc = CopyPolygon(c);
            NestPolygon* oc = CopyPolygon(o);
            int status;
            NestPolygon* r = MergePolygons(&cc, &oc, 0, &status);
            if (r) AppendPolygon(&fresh, r);
        }
        FreePolygonList(*list);
        *list = fresh;
    }
}

// Works on copies, so the area is replaced only after a merge has given exactly one polygon. That
// polygon is reversed again to restore the orientation the area had.
void MergeEachIntoArea(NestPolygon** area, const NestPolygon* others) {
    for (const NestPolygon* p = others; p && *area; p = p->next) {
        NestPolygon* a = CopyPolygon(p);
        NestPolygon* left = CopyPolygon(*area);
        ReversePolygon(a);
        ReversePolygon(left);
        int status = 0;
        NestPolygon* m = MergePolygons(&left, &a, 1, &status);
        if (m && !m->next) {
            ReversePolygon(m);
            FreePolygonList(*area);
            *area = m;
        } else {
            FreePolygonList(m);
        }
    }
}

// Builds the bar along the x axis from the origin, then turns and moves it. The turn has to come
// first, as it is about the origin. From (3, 4) to (3, 9) the bar is 5.02 long and ends up
// covering x 2.99 to 3.01 and y 3.99 to 9.01.
NestContour* BridgeContour(double fromX, double fromY, double toX, double toY) {
    const double l = std::hypot(toX - fromX, toY - fromY);
    NestContour* c = NewContour();
    const double xs[4] = {l + 0.01, l + 0.01, -0.01, -0.01};
    const double ys[4] = {-0.01, 0.01, 0.01, -0.01};
    for (int i = 0; i < 4; ++i) {
        ArcVertex* v = NewArcVertex();
        v->x = xs[i];
        v->y = ys[i];
        AppendArcVertex(c, v);
    }
    c->count = 4;
    ComputeContourArea(c);
    RotateContourOrigin(c, std::atan2(toY - fromY, toX - fromX));
    MoveContour(c, fromX, fromY);
    return c;
}

namespace {

// A cheap distance measure that spares the exact tests. Boxes that overlap along an axis add
// nothing for that axis, so overlapping boxes give 0.
double BoxGap(const NestPolygon* s, const NestPolygon* h) {
    NestBox bs, bh;
    GetPolygonBox(s, &bs);
    GetPolygonBox(h, &bh);
    const double dx = std::fmax(0.0, std::fabs((bs.minX + bs.maxX) / 2 - (bh.minX + bh.maxX) / 2) - bs.width - bh.width);
    const double dy = std::fmax(0.0, std::fabs((bs.minY + bs.maxY) / 2 - (bh.minY + bh.maxY) / 2) - bs.height - bh.height);
    return std::hypot(dx, dy);
}

// Grows one working outline until it has taken in the whole list. Each merged polygon serves once
// as a seed whose neighbours within the gap are bridged and merged. merged_ and seeds_ hold
// positions counted from 1, leaving 0 free for "none". The polygons are borrowed and stay with the
// caller; the working outline belongs to this object.
class ListUnion {
public:
    ListUnion(std::vector<NestPolygon*> polys, NestPolygon** holes) : polys_(std::move(polys)), holes_(holes) {}

    // The merge result's counter-clockwise contour becomes the working
    // outline; its clockwise contours that matter become holes.
    void Collect(NestContour* merged) {
        for (NestContour* c = merged; c; c = c->next) {
            if (!IsContourClockwise(c)) {
                if (working_) FreeContourList(working_);
                working_ = CopyContour(c);
                continue;
            }
            if (c->area <= Geo().limits.smallestPartArea) continue;
            NestPolygon* hole = ContourToPolygon(c);
            bool drop = false;
            // Only polygons not merged yet are tested, since one of them may still take up part of
            // this hole.
            for (std::size_t k = 0; k < polys_.size() && !drop; ++k) {
                if (merged_.count(k + 1)) continue;
                if (BoxGap(hole, polys_[k]) <= 1e-8 && PolygonOverlapState(hole, polys_[k]) == 1) drop = true;
            }
            if (drop)
                FreePolygonList(hole);
            else
                *holes_ = InsertPolygonByArea(*holes_, hole);
        }
        FreeContourList(merged);
    }

    // Uses up other whatever the outcome. working_ is given away first and set again by Collect,
    // so after a failure it is empty and Run has to stop.
    bool MergeIn(NestContour* other) {
        int status;
        NestContour* w = working_;
        working_ = nullptr;
        NestContour* merged = MergeContours(&w, &other, 1, &status);
        if (!merged) return false;
        Collect(merged);
        return working_ != nullptr;
    }

    int Run(NestPolygon** outline) {
        working_ = PolygonToContourCCW(polys_[0]);
        merged_.insert(1);
        std::size_t seed = 1;
        bool notConnected = false;
        while (true) {
            seeds_.insert(seed);
            NestPolygon* s = polys_[seed - 1];
            // No neighbour led to this polygon, so it is tied to the outline from head vertex to
            // head vertex, whatever the distance. The bar goes in first: a polygon lying apart
            // would be dropped by the merge, which then returns only the outline.
            if (notConnected) {
                if (!MergeIn(BridgeContour(s->head->x, s->head->y, working_->head->x, working_->head->y)))
                    return 0;
                if (!MergeIn(PolygonToContourCCW(s))) return 0;
                merged_.insert(seed);
            }
            for (std::size_t k = 1; k <= polys_.size(); ++k) {
                // A polygon that has been a seed was already compared with this one from its own
                // side.
                if (seeds_.count(k)) continue;
                NestPolygon* h = polys_[k - 1];
                if (BoxGap(s, h) > maxGap_) continue;
                double best = 1e300;
                XY from, to;
                // Measures each vertex of one polygon against the edges of the other. It is run
                // both ways because the nearest vertex may belong to either. Codes 1 and 2 take an
                // end of the edge as the target instead of the foot point. Below 0.0001 the search
                // stops early.
                auto scan = [&](NestPolygon* vs, NestPolygon* es) {
                    const PolyVertex* v = vs->head;
                    for (int32_t i = 0; i < vs->count && best >= 0.0001; ++i, v = v->next) {
                        const PolyVertex* e = es->head;
                        for (int32_t j = 0; j < es->count; ++j, e = e->next) {
                            XY foot;
                            int code;
                            const double d = DistanceToSegment(*v, *e, *e->next, &foot, &code);
                            if (d < best) {
                                best = d;
                                from = {v->x, v->y};
                                to = code == 1 ? XY{e->x, e->y} : code == 2 ? XY{e->next->x, e->next->y} : foot;
                            }
                            if (best < 0.0001) break;
                        }
                    }
                };
                scan(s, h);
                if (best >= 0.0001) scan(h, s);
                if (maxGap_ * maxGap_ < best) continue;
                // The bar is merged before the check for polygons already taken in, so two members
                // of the outline can still get a bar across the gap between them.
                if (best > 1.6e-7 && !MergeIn(BridgeContour(from.x, from.y, to.x, to.y))) return 0;
                if (merged_.count(k)) continue;
                // The growth of 0.001 makes a polygon that merely touches the outline overlap it,
                // which gives the merge proper crossings. It is done on a copy, so later distances
                // are measured on the given shape.
                NestPolygon* hc = CopyPolygon(h);
                ExpandPolygon(&hc, 0.001);
                NestContour* hContour = PolygonToContourCCW(hc);
                FreePolygonList(hc);
                NestPolygon* wp = ContourToPolygon(working_);
                FreeContourList(working_);
                working_ = nullptr;
                NestPolygon* simple = SimplifyPolygon(wp, 0);
                if (!simple) {
                    // hContour has not been passed to MergeIn yet, so it must be freed here.
                    FreeContourList(hContour);
                    return 0;
                }
                working_ = PolygonToContourCCW(simple);
                FreePolygonList(simple);
                if (!MergeIn(hContour)) return 0;
                merged_.insert(k);
            }
            // The lowest merged polygon that has not been a seed comes next. When there is none,
            // the lowest unmerged one is taken and marked as not connected. Each pass adds a new
            // seed, so the loop ends after at most one pass per polygon.
            std::size_t next = 0;
            for (std::size_t m : merged_)
                if (!seeds_.count(m)) {
                    next = m;
                    break;
                }
            notConnected = false;
            if (!next) {
                for (std::size_t k = 1; k <= polys_.size(); ++k)
                    if (!merged_.count(k)) {
                        next = k;
                        notConnected = true;
                        break;
                    }
            }
            if (!next) break;
            seed = next;
        }
        NestPolygon* wp = ContourToPolygon(working_);
        NestPolygon* simple = SimplifyPolygon(wp, 0);
        if (!simple) return 0;
        // Simplifying may split the outline into several polygons; only the first is returned.
        FreePolygonList(simple->next);
        simple->next = nullptr;
        *outline = simple;
        return 1;
    }

    void SetGap(double g) { maxGap_ = g; }
    ~ListUnion() {
        if (working_) FreeContourList(working_);
    }

private:
    std::vector<NestPolygon*> polys_;
    NestPolygon** holes_;
    NestContour* working_ = nullptr;
    std::set<std::size_t> merged_, seeds_;
    double maxGap_ = 0;
};

}  // namespace

int UnionPolygonList(NestPolygon* polygons, NestPolygon** outline, NestPolygon** holes, double maxGap) {
    *outline = nullptr;
    *holes = nullptr;
    if (!polygons) return 0;
    // A single polygon is handed back as it is, without simplification, and becomes the caller's
    // outline.
    if (!polygons->next) {
        *outline = polygons;
        return 1;
    }
    std::vector<NestPolygon*> polys;
    for (NestPolygon* p = polygons; p; p = p->next) polys.push_back(p);
    int ok;
    {
        ListUnion u(polys, holes);
        u.SetGap(maxGap);
        ok = u.Run(outline);
    }
    // The union only borrowed these polygons, so the list is freed here, after the run and whether
    // or not it succeeded.
    FreePolygonList(polygons);
    if (!ok) {
        if (*outline) FreePolygonList(*outline);
        *outline = nullptr;
    }
    return ok;
}

}  // namespace tsl
