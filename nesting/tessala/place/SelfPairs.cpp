// Self-pairs of two copies of the part, the second turned by half a turn,
// brought together along each qualifying edge: face to face on the edge,
// side by side, and one above the other.
#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/pack/ContactSlides.h"
#include "nesting/tessala/place/Candidates.h"
#include "nesting/tessala/place/GridCandidates.h"
#include "nesting/tessala/place/PlaceState.h"
#include "nesting/tessala/place/detail/PairSlides.h"
#include "nesting/tessala/place/detail/PlaceGeometry.h"

namespace tsl {
namespace {

using place::Member;
using place::SlideTogether;
using place::ThreeSlides;

// Of the contacts along x (y) at which E touches D, the farthest whose pair
// box stays within four times D's box area.
void SlideToBestContact(Member& d, Member& e, bool alongX) {
    // With a first box of 10 by 5 the limit is 200, so a joint box of 20 by 5 (area 100) passes
    // while one of 50 by 5 (250) does not.
    const double limit = 4 * d.box.area;
    NestSweep* sweep = NewSweep();
    LoadSweep(alongX ? 1 : 2, sweep, d.poly, e.poly);
    RunSweepBothPasses(sweep);
    ValueNode* list = TakeSweepCandidates();
    NestPolygon* keep = CopyPolygon(e.poly);
    bool found = false;
    double best = 0;
    for (ValueNode* c = list; c; c = c->next) {
        const double dd = -c->value;
        // The size test works on a copy of the box, so the cheap check rejects a candidate before
        // either outline is moved or tested.
        NestBox k = e.box;
        if (alongX) OffsetBoxX(&k, dd);
        else OffsetBoxY(&k, dd);
        NestBox u;
        UnionBox(&d.box, &k, &u);
        // A joint box that just reaches the limit, within 0.0001, is refused as well.
        if (u.area > limit || std::fabs(u.area - limit) < 0.0001) continue;
        if (alongX) MovePolygonX(e.poly, dd);
        else MovePolygonY(e.poly, dd);
        // The sweep was loaded with the outlines at their start, so it has to be refreshed after
        // each move before the relation is tested.
        RefreshSweep(sweep);
        if (TestPolygonRelation(0, sweep, d.poly, e.poly) == 2) {
            // No distances are compared here: a later candidate that qualifies overwrites an
            // earlier one, so the choice rests on the order of the sweep's list.
            best = dd;
            found = true;
        }
        // Candidate shifts are all measured from the start position, so the coordinates are put
        // back before the next one is tried.
        CopyPolygonCoords(e.poly, keep);
    }
    FreePolygonList(keep);
    FreeValueList(list);
    FreeSweep(sweep);
    if (!found) ReportError(652, "N1-4");
    if (alongX) e.Move(best, 0);
    else e.Move(0, best);
}

// Grid mode: the copies of a pair keep the spacing of their derived
// outlines. The second copy comes in on the first along y (above it) or x
// (beside it) until the derived outlines touch; the pair's placements take
// the shift.
void CompactOnDerivedOutlines(const PartType* pt, Member& d, Member& e, bool besideIt) {
    const NestPolygon* derived = pt->spacedOutline ? pt->spacedOutline : pt->outline;
    // Placements refer to the first corner of the plain outline, so the derived outline is placed
    // about that corner and not about its own head.
    const PolyVertex* first = pt->outline->head;
    NestPolygon* a = CopyPolygon(derived);
    NestPolygon* b = CopyPolygon(derived);
    PlacePolygonAbout(a, first, d.place);
    PlacePolygonAbout(b, first, e.place);
    double dx = 0, dy = 0;
    if (besideIt) {
        int touching = 0;
        // Outlines already clear of each other are left alone in this branch; only a touch or an
        // overlap starts the push.
        if (TouchOrOverlap(a, b, &touching)) {
            // Pushed clear to the right, then slid back to the touch.
            const double push = 2 * (d.box.width + e.box.width);
            MovePolygonX(b, push);
            double back = 0;
            // dx holds the shift with its sign reversed, as the final move negates it. With a push
            // of 60 and a slide back of 57, dx is -3 and the second member ends 3 further right.
            if (ListSlideDistanceX(a, nullptr, nullptr, b, &back, push, 0)) dx = -(push - back);
        }
    } else {
        CompactGridPair(a, b, &dx, &dy);
    }
    FreePolygonList(a);
    FreePolygonList(b);
    if (dx != 0 || dy != 0) e.Move(-dx, -dy);
}

// Grid mode keeps no outline and no box: the pair is its two placements.
void AddGridPairCandidate(PlaceCandidate** list, Member& d, Member& e, const PolyVertex* pivot, double a) {
    // The pair was built with its edge turned by a; composing with -a about the pivot returns both
    // members to the part's own orientation. The candidate owns duplicates of the placements, so
    // the caller still frees its members. No search for an equal pair is made here.
    PlaceCandidate* c = NewPlaceCandidate();
    NestPlacement back;
    back.angle = -a;
    NestPlacement* p = DupPlacement(d.place);
    NestPlacement* q = DupPlacement(e.place);
    ComposePlacement(p, &back, pivot->x, pivot->y, pivot->x, pivot->y);
    ComposePlacement(q, &back, pivot->x, pivot->y, pivot->x, pivot->y);
    p->next = q;
    q->next = nullptr;
    c->placements = p;
    c->next = *list;
    *list = c;
    ++PlaceModule().candidateShapeCount;
}

// Joins the two members into one outline, turns it back by a about the pivot and puts it at the
// head of the list unless an equal candidate is there. A pair without a joint outline is dropped
// silently.
void AddPairCandidate(PlaceCandidate** list, Member& d, Member& e, const PolyVertex* pivot, double a) {
    if (Engine().gridNesting) {
        AddGridPairCandidate(list, d, e, pivot, a);
        return;
    }
    NestPolygon* rest = nullptr;
    NestPolygon* U = place::UnionOutline(d.poly, e.poly, &rest);
    if (!U) return;
    RotatePolygon(U, pivot, -a);
    for (NestPolygon* r = rest; r; r = r->next) RotatePolygon(r, pivot, -a);
    ComputePolygonArea(U);
    // The box is taken after the turn back, so it is compared and stored in the same orientation
    // as the stored outline.
    const NestBox b = place::BoxOf(U);
    for (const PlaceCandidate* c = *list; c; c = c->next) {
        // Candidates without an outline cannot be compared by area and are passed over.
        if (!c->outline) continue;
        const bool sameArea = std::fabs(c->outline->area - U->area) < 0.0001;
        // Box sides may match either way round, so 30 by 20 equals 20 by 30: a pair that differs
        // by a quarter turn counts as the same one.
        const bool sameBox = (std::fabs(c->box.width - b.width) < 0.001 && std::fabs(c->box.height - b.height) < 0.001) ||
                             (std::fabs(c->box.width - b.height) < 0.001 && std::fabs(c->box.height - b.width) < 0.001);
        if (sameArea && sameBox) {
            FreePolygonList(U);
            FreePolygonList(rest);
            return;
        }
    }
    PlaceCandidate* c = NewPlaceCandidate();
    c->outline = U;
    c->outlineRest = rest;
    c->box = b;
    NestPlacement back;
    back.angle = -a;
    NestPlacement* p = DupPlacement(d.place);
    NestPlacement* q = DupPlacement(e.place);
    ComposePlacement(p, &back, pivot->x, pivot->y, pivot->x, pivot->y);
    ComposePlacement(q, &back, pivot->x, pivot->y, pivot->x, pivot->y);
    p->next = q;
    q->next = nullptr;
    c->placements = p;
    c->next = *list;
    *list = c;
    ++PlaceModule().candidateShapeCount;
}

int32_t PartTypeCount() {
    int32_t n = 0;
    for (const PartRef* r = Engine().runPartList; r; r = r->next) ++n;
    return n;
}

}  // namespace

// Each edge that passes the filters yields up to three pairs: face to face, side by side, one
// above the other. The flags in qualifies are read from index 1 to the corner count, index 1 being
// the edge that leaves the head corner.
void SearchSelfPairs(PartType* pt, int convex, const int8_t* qualifies, PlaceCandidate** list) {
    const NestPolygon* outline = pt->outline;
    if (!outline || outline->count < 3) return;
    const PolyVertex A = *outline->head;
    const int32_t count = outline->count;
    // With 11 or more part types only the face to face pairs are made; with 10 the other two are
    // still tried.
    const bool many = PartTypeCount() > 10;
    const bool grid = Engine().gridNesting != 0;
    double perimeter = 0;
    {
        const PolyVertex* w = outline->head;
        for (int32_t i = 0; i < count; ++i, w = w->next) perimeter += std::hypot(w->next->x - w->x, w->next->y - w->y);
    }
    ValueNode* served = nullptr;
    bool first = true;
    double prev = 0;
    const PolyVertex* v = outline->head;
    for (int32_t j = 1; j <= count; ++j, v = v->next) {
        const PolyVertex* vn = v->next;
        // This skip comes before prev is updated, so the next edge is compared with the last edge
        // that was not skipped here.
        if (!convex && IsReflexVertex(v) && IsReflexVertex(vn)) continue;
        const double a = SegmentAngle(v, vn);
        if (first) {
            prev = SegmentAngle(v->prev, v);
            first = false;
        }
        const double before = prev;
        prev = a;
        // An edge that carries on in the direction of the one before it, within 0.001 radians,
        // gives no pair of its own.
        if (std::fabs(a - before) < 0.001 || !qualifies[j]) continue;
        const PolyVertex pv = *v;
        const double len = std::hypot(vn->x - v->x, vn->y - v->y);
        // Grid mode pairs only along edges of some length.
        if (grid && 0.025 * perimeter - 0.0001 > len) continue;
        // D0, E0, P0 and Q0 are the untouched start of both members for this edge. The outlines
        // and the placements take the same turns, so they describe the same position.
        NestPolygon* D0 = place::TurnedCopy(outline, &pv, a);
        NestPolygon* E0 = place::TurnedCopy(D0, &pv, M_PI);
        NestPlacement* P0 = place::TurnAbout(a, &A, pv.x, pv.y);
        NestPlacement* Q0 = place::TurnAbout(a + M_PI, &A, pv.x, pv.y);
        // Moves alter a member's outline, so each of the three pairs starts from new copies. Every
        // call needs a matching drop, which frees them; the candidates keep only duplicates.
        auto fresh = [&](Member& d, Member& e) {
            d.poly = CopyPolygon(D0);
            e.poly = CopyPolygon(E0);
            d.box = place::BoxOf(d.poly);
            e.box = place::BoxOf(e.poly);
            d.place = DupPlacement(P0);
            e.place = DupPlacement(Q0);
            d.place->next = e.place->next = nullptr;
        };
        auto drop = [](Member& d, Member& e) {
            FreePolygonList(d.poly);
            FreePolygonList(e.poly);
            FreePlacementList(d.place);
            FreePlacementList(e.place);
        };
        Member d, e;
        fresh(d, e);
        bool ok = true;
        if (convex) {
            // After the half turn about their common corner the two edges run in opposite
            // directions from it; a shift by one edge length lays them on each other.
            e.Move(-len, 0);
        } else {
            const double shift = 2 * d.box.width;
            e.Move(shift, 0);
            // The outline alone is tried in the face to face position, then put back, so that the
            // real move below starts from where the placement stands. With a width of 10 and an
            // edge of 4, the member goes out by 20 and the trial brings it back by 24, a net shift
            // of -4.
            MovePolygonX(e.poly, -(shift + len));
            const bool back = place::Relation(d.poly, e.poly) == 2;
            MovePolygonX(e.poly, shift + len);
            double s = shift + len;
            // Where the full way back gives no valid contact, a shorter shift is sought; if there
            // is none, the edge gives no pair at all.
            if (!back && !ClearanceShiftX(d.poly, e.poly, &s)) ok = false;
            if (ok) {
                e.Move(-s, 0);
                if (!grid) ThreeSlides(d, e, true);
            }
        }
        if (ok && grid) CompactOnDerivedOutlines(pt, d, e, false);
        if (ok) AddPairCandidate(list, d, e, &A, a);
        drop(d, e);
        bool more = ok;
        if (more) {
            // A direction parallel or square to one already served would repeat the two pairs
            // below. For a rectangle only the first edge that gets here passes.
            for (double t : {a, a + M_PI / 2, a - M_PI / 2, a + M_PI})
                if (!AngleNotInList(served, t)) more = false;
            if (more) {
                ValueNode* n = NewValueNode();
                n->value = place::Normalise(a);
                n->next = served;
                served = n;
            }
        }
        if (more && !many) {
            fresh(d, e);
            // Turning about a corner puts the copy at most one box width to the left, so two
            // widths bring it clear to the right or flush. A box from 0 to 10 turned about x = 0
            // covers -10 to 0 and lands on 10 to 20. The lower edges are aligned.
            e.Move(2 * d.box.width, d.box.minY - e.box.minY);
            SlideToBestContact(d, e, true);
            if (!convex) ThreeSlides(d, e, true);
            if (grid) CompactOnDerivedOutlines(pt, d, e, true);
            AddPairCandidate(list, d, e, &A, a);
            drop(d, e);
            fresh(d, e);
            // The same start in the other direction: left edges aligned, the copy two heights up,
            // then brought down to a contact.
            e.Move(d.box.minX - e.box.minX, 2 * d.box.height);
            SlideToBestContact(d, e, false);
            if (!convex) ThreeSlides(d, e, false);
            if (grid) CompactOnDerivedOutlines(pt, d, e, false);
            AddPairCandidate(list, d, e, &A, a);
            drop(d, e);
        }
        FreePolygonList(D0);
        FreePolygonList(E0);
        FreePlacementList(P0);
        FreePlacementList(Q0);
    }
    FreeValueList(served);
}

}  // namespace tsl
