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
#include "nesting/tessala/place/Candidates.h"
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
        NestBox k = e.box;
        if (alongX) OffsetBoxX(&k, dd);
        else OffsetBoxY(&k, dd);
        NestBox u;
        UnionBox(&d.box, &k, &u);
        if (u.area > limit || std::fabs(u.area - limit) < 0.0001) continue;
        if (alongX) MovePolygonX(e.poly, dd);
        else MovePolygonY(e.poly, dd);
        RefreshSweep(sweep);
        if (TestPolygonRelation(0, sweep, d.poly, e.poly) == 2) {
            best = dd;
            found = true;
        }
        CopyPolygonCoords(e.poly, keep);
    }
    FreePolygonList(keep);
    FreeValueList(list);
    FreeSweep(sweep);
    if (!found) ReportError(652, "N1-4");
    if (alongX) e.Move(best, 0);
    else e.Move(0, best);
}

void AddPairCandidate(PlaceCandidate** list, Member& d, Member& e, const PolyVertex* pivot, double a) {
    NestPolygon* rest = nullptr;
    NestPolygon* U = place::UnionOutline(d.poly, e.poly, &rest);
    if (!U) return;
    RotatePolygon(U, pivot, -a);
    for (NestPolygon* r = rest; r; r = r->next) RotatePolygon(r, pivot, -a);
    ComputePolygonArea(U);
    const NestBox b = place::BoxOf(U);
    for (const PlaceCandidate* c = *list; c; c = c->next) {
        if (!c->outline) continue;
        const bool sameArea = std::fabs(c->outline->area - U->area) < 0.0001;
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

void SearchSelfPairs(PartType* pt, int convex, const int8_t* qualifies, PlaceCandidate** list) {
    const NestPolygon* outline = pt->outline;
    if (!outline || outline->count < 3) return;
    const PolyVertex A = *outline->head;
    const int32_t count = outline->count;
    const bool many = PartTypeCount() > 10;
    ValueNode* served = nullptr;
    bool first = true;
    double prev = 0;
    const PolyVertex* v = outline->head;
    for (int32_t j = 1; j <= count; ++j, v = v->next) {
        const PolyVertex* vn = v->next;
        if (!convex && IsReflexVertex(v) && IsReflexVertex(vn)) continue;
        const double a = SegmentAngle(v, vn);
        if (first) {
            prev = SegmentAngle(v->prev, v);
            first = false;
        }
        const double before = prev;
        prev = a;
        if (std::fabs(a - before) < 0.001 || !qualifies[j]) continue;
        const PolyVertex pv = *v;
        const double len = std::hypot(vn->x - v->x, vn->y - v->y);
        NestPolygon* D0 = place::TurnedCopy(outline, &pv, a);
        NestPolygon* E0 = place::TurnedCopy(D0, &pv, M_PI);
        NestPlacement* P0 = place::TurnAbout(a, &A, pv.x, pv.y);
        NestPlacement* Q0 = place::TurnAbout(a + M_PI, &A, pv.x, pv.y);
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
            e.Move(-len, 0);
        } else {
            const double shift = 2 * d.box.width;
            e.Move(shift, 0);
            MovePolygonX(e.poly, -(shift + len));
            const bool back = place::Relation(d.poly, e.poly) == 2;
            MovePolygonX(e.poly, shift + len);
            double s = shift + len;
            if (!back && !ClearanceShiftX(d.poly, e.poly, &s)) ok = false;
            if (ok) {
                e.Move(-s, 0);
                ThreeSlides(d, e, true);
            }
        }
        if (ok) AddPairCandidate(list, d, e, &A, a);
        drop(d, e);
        bool more = ok;
        if (more) {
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
            e.Move(2 * d.box.width, d.box.minY - e.box.minY);
            SlideToBestContact(d, e, true);
            if (!convex) ThreeSlides(d, e, true);
            AddPairCandidate(list, d, e, &A, a);
            drop(d, e);
            fresh(d, e);
            e.Move(d.box.minX - e.box.minX, 2 * d.box.height);
            SlideToBestContact(d, e, false);
            if (!convex) ThreeSlides(d, e, false);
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
