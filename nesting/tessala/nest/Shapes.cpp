// Shape services and shape construction (see Shapes.h).
#include "nesting/tessala/nest/Shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/geometry/SweepUnion.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/pack/PairTrials.h"

namespace tsl {
namespace {

// Grain direction of the sheet in work, kNoGrain when it has none. ShapeGrainAllows reads it, so
// SetCurrentStockGrain has to run before a sheet's shapes are checked.
double gStockGrain = kNoGrain;

constexpr double kQuarter = 1.5707963267948966;

// Inverted limits make the first Grow take over the polygon's box whole. If nothing is added the
// box stays inverted, so its sizes must not be used.
NestBox EmptyBox() {
    NestBox b;
    b.minX = b.minY = 1e32;
    b.maxX = b.maxY = -1e32;
    return b;
}

void Grow(NestBox& box, const NestPolygon* p) {
    if (!p) return;
    NestBox b;
    GetPolygonBox(p, &b);
    SetBox(std::min(box.minX, b.minX), std::min(box.minY, b.minY), std::max(box.maxX, b.maxX),
           std::max(box.maxY, b.maxY), &box);
}

const PolyVertex* FirstVertex(const PartType* pt) { return pt && pt->outline ? pt->outline->head : nullptr; }

// Box over the members' outlines of one kind (0 outline, 1 cut, 2 spaced).
NestBox MemberBox(const NestShape* s, int kind) {
    // Only kind 0 can use the stored mirrored outline; for the cut and spaced outlines
    // PlacedMemberOutline does the mirroring. A shape without usable outlines gives the inverted
    // empty box.
    NestBox box = EmptyBox();
    for (const PartEntry* e = s->members; e; e = e->next) {
        const PartType* pt = e->partType;
        if (!pt) continue;
        const NestPolygon* o = kind == 0 ? pt->outline : kind == 1 ? pt->cutOutline : pt->spacedOutline;
        if (!o) continue;
        for (const NestPlacement* p = e->placements; p; p = p->next) {
            const NestPolygon* src = (kind == 0 && p->mirrored && pt->mirroredOutline) ? pt->mirroredOutline : o;
            NestPolygon* c = PlacedMemberOutline(pt, src, p);
            Grow(box, c);
            FreePolygonList(c);
        }
    }
    return box;
}

// Pieces bound up in clusters are taken off, since they are not free for other shapes; the result
// can therefore drop below zero.
int32_t Available(const PartType* pt, bool both) {
    return pt->quantityLeft + (both ? pt->extraLeft : 0) - PartQtyInClusters(pt);
}

bool AnyQuantityLeft() {
    for (const PartRef* r = Engine().runPartList; r; r = r->next)
        if (r->partType && r->partType->quantityLeft > 0) return true;
    return false;
}

// Member part types of a shape, in member order.
const PartType* SecondMember(const NestShape* s) {
    return s->members && s->members->next ? s->members->next->partType : nullptr;
}

bool ClusterAllows(const NestCluster* c, bool both, bool third) {
    if (!c || !c->shape) return false;
    // With no clusters left to place, one more is allowed if the loose parts suffice for a
    // complete one: a member placed three times needs at least three pieces. The first member that
    // falls short decides.
    if (c->quantityLeft <= 0) {
        for (const PartEntry* e = c->shape->members; e; e = e->next) {
            int32_t count = 0;
            for (const NestPlacement* p = e->placements; p; p = p->next) ++count;
            const int32_t have = third ? e->partType->clusterCounter : Available(e->partType, both);
            if (have < count) return false;
        }
        return true;
    }
    return c->secondLeft > 0;
}

int QuantityRule(const NestShape* s, const PartType* pt, bool both, bool third) {
    if (!s) return 0;
    auto free = [&](const PartType* q) {
        return third ? q->clusterCounter - PartQtyInClustersSecond(q) : Available(q, both);
    };
    // Odd kinds are treated like the even kind below them, so 5 follows the rule of 4 and 11 that
    // of 10; negative kinds count as single shapes.
    const int kind = s->kind < 0 ? 0 : s->kind - (s->kind % 2);
    switch (kind) {
        case 0:
            // A part type with this mark is judged by its cluster instead of its own count.
            if (pt->clusterWork2 == 1) return ClusterAllows(FindCluster(pt), both, third) ? 1 : 0;
            return free(pt) > 0;
        case 2: return free(pt) >= 2;
        case 8: return free(pt) >= 4;
        case 4:
        case 6: {
            const PartType* a = s->members ? s->members->partType : pt;
            const PartType* b = SecondMember(s);
            if (!a || !b || free(a) <= 0 || free(b) <= 0) return 0;
            const PartType* partner = a == pt ? b : a;
            // A mixed pair may not pull its partner forward: if the partner has priority 3 and a
            // third part type with priority 1 still has quantity, the pair is refused.
            for (const PartRef* r = Engine().runPartList; r; r = r->next) {
                const PartType* q = r->partType;
                if (q && q != a && q != b && q->quantityLeft > 0 && q->priority < partner->priority) return 0;
            }
            return 1;
        }
        case 10: {
            const NestCluster* c = FindClusterByShape(s);
            if (!ClusterAllows(c, both, third)) return 0;
            // The same guard for clusters, measured against the cluster's lowest priority number.
            const int32_t floor = ClusterMinPriority(c);
            for (const PartRef* r = Engine().runPartList; r; r = r->next)
                if (r->partType && r->partType->quantityLeft > 0 && r->partType->priority < floor) return 0;
            return 1;
        }
        default: return 0;
    }
}

NestPolygon* RotatedCopy(const NestPolygon* p, double px, double py, double a) {
    if (!p) return nullptr;
    NestPolygon* c = CopyPolygon(p);
    RotatePolygonXY(c, px, py, a);
    return c;
}

}  // namespace

// Any direction with a noticeable y component counts as grain along y: 0 and 180 degrees give no
// turn, 90 and also 45 give a quarter turn.
void SetCurrentStockGrain(double angle) {
    gStockGrain = angle;
    const bool alongY = std::fabs(angle - kNoGrain) >= 0.0001 && std::fabs(std::sin(angle)) >= 0.0001;
    SetGrainLockTurn(alongY ? 1.570796326794897 : 0);
}

// Returns a new polygon that the caller frees. An outline that is already the mirrored one is not
// mirrored again. Without a placement the result is the copy in the part's own frame.
NestPolygon* PlacedMemberOutline(const PartType* pt, const NestPolygon* outline, const NestPlacement* p) {
    if (!outline) return nullptr;
    NestPolygon* c;
    if (p && p->mirrored && outline != pt->mirroredOutline) {
        PolyVertex pivot;
        pivot.x = pt->pivotX;
        pivot.y = pt->pivotY;
        c = MirrorPolygon(outline, &pivot);
    } else {
        c = CopyPolygon(outline);
    }
    // The turning point is the first vertex of the part's main outline, also for cut and spaced
    // outlines. Using each outline's own first vertex would shift them against each other once the
    // part is turned.
    const PolyVertex* v0 = FirstVertex(pt);
    if (p) PlacePolygonAbout(c, v0 ? v0 : c->head, p);
    return c;
}

// ---- Copies ------------------------------------------------------------------------

NestShape* TurnShape90(const NestShape* s) {
    // Turns everything about the lower left corner of the box. With that corner at 0,0 and a box
    // of 10 by 4, the point 10,0 goes to 0,10 and the box becomes x -4 to 0, y 0 to 10. The kind
    // is kept, so only the slot tells a turned shape from an unturned one.
    if (!s) return nullptr;
    NestShape* t = NewNestShape();
    t->kind = s->kind;
    const double mx = s->box.minX, my = s->box.minY;
    t->members = CopyPartEntryList(s->members);
    for (PartEntry* e = t->members; e; e = e->next) {
        const PolyVertex* v0 = FirstVertex(e->partType);
        const double vx = v0 ? v0->x : 0, vy = v0 ? v0->y : 0;
        for (NestPlacement* p = e->placements; p; p = p->next) {
            // A placement's x and y are offsets of the part's first vertex. The vertex is
            // therefore brought to its place in the shape, turned about the corner, and changed
            // back into an offset.
            const double px = vx + p->x, py = vy + p->y;
            const double nx = mx - (py - my), ny = my + (px - mx);
            p->x = nx - vx;
            p->y = ny - vy;
            p->angle += kQuarter;
        }
    }
    SetBox(mx - s->box.height, my, mx, my + s->box.width, &t->box);
    t->outline = RotatedCopy(s->outline, mx, my, kQuarter);
    // Appending through the tail pointer keeps the holes in their order.
    NestHole** tail = &t->holes;
    for (const NestHole* h = s->holes; h; h = h->next) {
        NestHole* c = NewHole();
        c->id = h->id;
        c->outline = RotatedCopy(h->outline, mx, my, kQuarter);
        c->cutOutline = RotatedCopy(h->cutOutline, mx, my, kQuarter);
        *tail = c;
        tail = &c->next;
    }
    if (t->kind == 10) {
        // A cluster's boxes turn with it.
        auto turn = [&](const NestBox& b, NestBox* out) {
            // The old top edge becomes the left side and the old left edge the bottom, so the
            // limits swap as well as move.
            SetBox(mx - (b.maxY - my), my + (b.minX - mx), mx - (b.minY - my), my + (b.maxX - mx), out);
        };
        turn(s->cutBox, &t->cutBox);
        turn(s->spacedBox, &t->spacedBox);
    } else {
        UpdateShapeBoxA(t);
        UpdateShapeBoxB(t);
    }
    return t;
}

// The boxes are taken as they stand instead of being computed again, and only the head of the hole
// list is copied, with its cut outline in grid mode alone.
NestShape* DupNestShape(const NestShape* s) {
    if (!s) return nullptr;
    NestShape* d = NewNestShape();
    d->kind = s->kind;
    d->box = s->box;
    d->cutBox = s->cutBox;
    d->spacedBox = s->spacedBox;
    d->members = CopyPartEntryList(s->members);
    if (s->outline) d->outline = CopyPolygon(s->outline);
    if (s->holes) {
        NestHole* h = NewHole();
        h->id = s->holes->id;
        if (s->holes->outline) h->outline = CopyPolygon(s->holes->outline);
        if (Engine().gridNesting && s->holes->cutOutline) h->cutOutline = CopyPolygon(s->holes->cutOutline);
        d->holes = h;
    }
    return d;
}

// ---- Checks --------------------------------------------------------------------------

int ShapeHasQuantity(const NestShape* s, const PartType* pt) {
    // The second quantity is drawn on only after no part type of the run has main quantity left;
    // until then extra pieces do not count.
    if (!AnyQuantityLeft() && Engine().useSecondQuantity) return ShapeHasQuantityBoth(s, pt);
    return QuantityRule(s, pt, false, false);
}

int ShapeHasQuantityBoth(const NestShape* s, const PartType* pt) { return QuantityRule(s, pt, true, false); }

int ShapeHasThirdQuantity(const NestShape* s, const PartType* pt) { return QuantityRule(s, pt, false, true); }

// Even slots hold unturned shapes and odd slots turned ones. Shapes without a grain-bound member
// pass in any slot.
int ShapeGrainAllows(const NestShape* s, int slot) {
    if (!Engine().grainFlag || !s) return 1;
    bool grain = false;
    for (const PartEntry* e = s->members; e; e = e->next)
        if (e->partType && std::fabs(e->partType->grainAngle - kNoGrain) > 0.0001) grain = true;
    if (!grain) return 1;
    // A sheet without grain is treated as having it along x, so grain-bound shapes then pass in
    // even slots only.
    const double g = std::fabs(gStockGrain - kNoGrain) < 0.0001 ? 0 : gStockGrain;
    const bool odd = slot % 2 != 0;
    return std::fabs(std::sin(g)) >= 0.0001 ? odd : !odd;
}

// Intersects the angles that each placement permits. A part allowed at 0 and 90 degrees and placed
// at 90 permits the shape 270 and 0. Null means no restriction, which differs from a restriction
// nothing can meet; the caller frees the list.
ValueNode* ShapeAllowedAngles(const NestShape* s) {
    bool restricted = false;
    std::vector<double> set;
    for (const PartEntry* e = s->members; e; e = e->next) {
        const PartType* pt = e->partType;
        if (!pt || pt->angleMode == 8) continue;
        for (const NestPlacement* p = e->placements; p; p = p->next) {
            std::vector<double> mine;
            for (const ValueNode* v = pt->angles; v; v = v->next) mine.push_back(NormalizeAngle(v->value - p->angle));
            // The part ends up at the shape's angle plus its own, so the placement angle is taken
            // off each allowed value. The first restricted placement starts the set and later ones
            // can only shrink it.
            if (!restricted) {
                set = mine;
                restricted = true;
                continue;
            }
            std::vector<double> keep;
            for (double a : set)
                for (double b : mine)
                    if (std::fabs(std::cos(a - b) - 1) < 0.0001) {
                        keep.push_back(a);
                        break;
                    }
            set = keep;
        }
    }
    if (!restricted) return nullptr;
    ValueNode* list = nullptr;
    for (double a : set) {
        ValueNode* v = NewValueNode();
        v->value = a;
        AppendAngleNode(&list, v);
    }
    if (!list) {
        // Restricted to nothing: a list that no angle matches.
        list = NewValueNode();
        list->value = 1e30;
    }
    return list;
}

// Every angle of the given list must be allowed, not just one. A null list stands for free
// turning, so only an unrestricted shape passes with it.
int ShapeAnglesAllowed(const NestShape* s, const ValueNode* angles) {
    ValueNode* allowed = ShapeAllowedAngles(s);
    int ok = 1;
    if (!allowed) {
        ok = 1;
    } else if (!angles) {
        ok = 0;
    } else {
        for (const ValueNode* a = angles; a && ok; a = a->next) {
            bool found = false;
            for (const ValueNode* v = allowed; v && !found; v = v->next)
                found = std::fabs(std::cos(a->value - v->value) - 1) < 0.0001;
            ok = found;
        }
    }
    FreeAngleList(allowed);
    return ok;
}

// ---- Boxes and outlines -------------------------------------------------------------

void UpdateShapeBox(NestShape* s) {
    if (!s) return;
    // In grid mode the shape has no joint outline once SeparateGridShape has run, so there the box
    // comes from the placed members.
    if (!Engine().gridNesting) {
        if (s->outline) GetPolygonBox(s->outline, &s->box);
        return;
    }
    s->box = MemberBox(s, 0);
}

void UpdateShapeBoxA(NestShape* s) {
    // A cluster's cut and spaced boxes are set elsewhere and would be lost if they were computed
    // from its members, so kind 10 is left out in both functions.
    if (s && s->kind != 10) s->cutBox = MemberBox(s, 1);
}

void UpdateShapeBoxB(NestShape* s) {
    if (s && s->kind != 10) s->spacedBox = MemberBox(s, 2);
}

// Slots 0 and 2 take the outlines of the first two placements, slots 1 and 3 their cut outlines in
// grid mode. A cluster is represented by its plain and cut boxes in slots 0 and 1. Unused slots
// are null, and the caller frees the rest.
void ShapeOutlineSetAt(const NestShape* s, NestPolygon* out[4], const NestPlacement* at) {
    for (int i = 0; i < 4; ++i) out[i] = nullptr;
    if (!s) return;
    const bool grid = Engine().gridNesting != 0;
    if (s->kind == 10) {
        out[0] = BoxToPolygon(&s->box);
        out[1] = BoxToPolygon(&s->cutBox);
    } else {
        int k = 0;
        for (const PartEntry* e = s->members; e && k < 4; e = e->next) {
            for (const NestPlacement* p = e->placements; p && k < 4; p = p->next, k += 2) {
                const PartType* pt = e->partType;
                const NestPolygon* o = p->mirrored && pt->mirroredOutline ? pt->mirroredOutline : pt->outline;
                out[k] = PlacedMemberOutline(pt, o, p);
                if (grid) out[k + 1] = PlacedMemberOutline(pt, pt->cutOutline, p);
            }
        }
    }
    if (at) {
        // All outlines turn about the one corner of the shape's box, which keeps the members in
        // position to each other.
        PolyVertex pivot;
        pivot.x = s->box.minX;
        pivot.y = s->box.minY;
        for (int i = 0; i < 4; ++i)
            if (out[i]) PlacePolygonAbout(out[i], &pivot, at);
    }
}

// The companion of ShapeOutlineSetAt for spaced outlines, which matter only in grid mode and group
// packing; otherwise both results stay null. At most two placements are served, in the same order,
// so the results pair up with slots 0 and 2.
void ShapeOutlinesAt(const NestShape* s, NestPolygon** o1, NestPolygon** o2, const NestPlacement* at) {
    *o1 = *o2 = nullptr;
    const EngineState& e = Engine();
    if (!s || !(e.gridNesting || e.groupPacking)) return;
    if (s->kind == 10) {
        *o1 = BoxToPolygon(&s->spacedBox);
    } else {
        NestPolygon** slot = o1;
        for (const PartEntry* m = s->members; m && slot; m = m->next)
            for (const NestPlacement* p = m->placements; p && slot; p = p->next) {
                *slot = PlacedMemberOutline(m->partType, m->partType->spacedOutline, p);
                // Moves from the first result to the second and then to null, which ends both
                // loops.
                slot = slot == o1 ? o2 : nullptr;
            }
    }
    if (at) {
        PolyVertex pivot;
        pivot.x = s->box.minX;
        pivot.y = s->box.minY;
        if (*o1) PlacePolygonAbout(*o1, &pivot, at);
        if (*o2) PlacePolygonAbout(*o2, &pivot, at);
    }
}

// The sheet is not turned here: slots 1 hold the turned shapes, so a part fits turned only if
// those exist. In grid mode the cut box has to fit, since the cut must stay on the sheet too.
int PartFitsSheet(const PartType* pt, double x, double y) {
    const NestShape* shapes[4] = {pt->shapesByKind[0], pt->shapesByKind[1], pt->previousShapes[0],
                                  pt->previousShapes[1]};
    const bool grid = Engine().gridNesting != 0;
    for (const NestShape* s : shapes) {
        if (!s) continue;
        const NestBox& b = grid ? s->cutBox : s->box;
        if (b.width < x + 0.0001 && b.height < y + 0.0001) return 1;
    }
    return 0;
}

int ShapeFillsBox(const PartType* pt) {
    const NestShape* s = pt->shapesByKind[0];
    if (!s || !s->outline) return 0;
    double factor = 0.95;
    // Grid mode uses the configured ratio but never less than one half. With the usual 0.95, a box
    // of 10 by 4 needs an outline above 38.
    if (Engine().gridNesting) factor = std::max(Engine().params.pairRatio, 0.5);
    return s->outline->area > factor * s->box.area;
}

int ShapeFillsBoxTight(const PartType* pt) {
    const NestShape* s = pt->shapesByKind[0];
    if (!s || !s->outline) return 0;
    return s->outline->area > 0.98 * s->box.area;
}

// ---- Construction ------------------------------------------------------------------

void PlacementFromArrays(const PartType* pt, const double* xs, const double* ys, NestPlacement* out) {
    // Coordinates in the arrays start at index 1. The first point gives the offset and the first
    // edge the angle: an edge along x in the part that points up in the arrays means a quarter
    // turn. This requires the arrays to begin at the outline's first vertex and run in the same
    // direction.
    const PolyVertex* v0 = pt->outline->head;
    const PolyVertex* v1 = v0->next;
    out->x = xs[1] - v0->x;
    out->y = ys[1] - v0->y;
    out->angle = NormalizeAngle(VectorAngle(ys[2] - ys[1], xs[2] - xs[1]) - VectorAngle(v1->y - v0->y, v1->x - v0->x));
    out->mirrored = 0;
}

// Takes over a and b in every case, so the caller must not touch them afterwards. The shape's old
// outline is replaced only on success; on failure the shape stays as it was.
int BuildShapeOutline(NestShape* s, NestPolygon* a, NestPolygon* b) {
    if (s->kind == 0 || !b) {
        FreePolygonList(s->outline);
        s->outline = a;
        if (a) ComputePolygonArea(a);
        FreePolygonList(b);
        return a != nullptr;
    }
    NestSweep* sweep = NewSweep();
    LoadSweep(1, sweep, a, b);
    const int relation = TestPolygonRelation(1, sweep, a, b);
    FreeSweep(sweep);
    if (relation != 2) {
        // The test ran in the mode that keeps a result, which has to be released when nobody
        // fetches it.
        FreeSweepResult();
        FreePolygonList(a);
        FreePolygonList(b);
        return 0;
    }
    NestPolygon* result = SweepResultPolygon(1);
    // The union gets copies because a and b are freed below on either path.
    if (!result) result = UnionPolygons(1, CopyPolygon(a), CopyPolygon(b), nullptr);
    FreePolygonList(a);
    FreePolygonList(b);
    if (!result) return 0;
    FreePolygonList(s->outline);
    s->outline = result;
    // The first polygon is the outside and the rest are gaps enclosed by the pair. Each becomes a
    // hole of its own; adding at the front leaves the highest id first.
    NestPolygon* rest = result->next;
    result->next = nullptr;
    ComputePolygonArea(result);
    int32_t id = 0;
    while (rest) {
        NestPolygon* n = rest->next;
        rest->next = nullptr;
        NestHole* h = NewHole();
        h->id = ++id;
        h->outline = rest;
        ComputePolygonArea(rest);
        h->next = s->holes;
        s->holes = h;
        rest = n;
    }
    return 1;
}

// Works on the coordinates left in PairWork, which the caller must fill first. A refused
// combination frees the shape and returns null before any slot of the part types is written.
NestShape* MakeShape(int32_t type, int32_t index, const NestBox* box, PartType* a, PartType* b) {
    if (type == 4 && b && a->priority != b->priority && a->shapesByKind[0] && b->shapesByKind[0] && a->BoxLike &&
        b->BoxLike)
        return nullptr;
    PairArrays& w = PairWork();
    NestShape* s = NewNestShape();
    s->kind = type;
    s->box = *box;
    // Sets the box again through SetBox, so its derived sizes follow from the four limits.
    SetBox(box->minX, box->minY, box->maxX, box->maxY, &s->box);
    if (type == 8) {
        const NestShape* pair = a->shapesByKind[2];
        if (!pair || !pair->outline || !pair->members) {
            FreeNestShape(s);
            return nullptr;
        }
        // Two self pairs: the arrays hold the two placed pair outlines.
        auto pairPlacement = [&](const CoordArrays& c) {
            NestPlacement p;
            const PolyVertex* v0 = pair->outline->head;
            const PolyVertex* v1 = v0->next;
            const double ang = NormalizeAngle(VectorAngle(c.y[2] - c.y[1], c.x[2] - c.x[1]) -
                                              VectorAngle(v1->y - v0->y, v1->x - v0->x));
            // The pair's outline turned about its first corner lands there.
            p.angle = ang;
            p.x = c.x[1] - v0->x;
            p.y = c.y[1] - v0->y;
            return p;
        };
        const NestPlacement q1 = pairPlacement(w.first), q2 = pairPlacement(w.second);
        const PolyVertex* pv0 = pair->outline->head;
        NestPlacement* list = nullptr;
        // Each member is first placed inside the pair and then carried along by the pair's own
        // placement about the pair outline's first corner. Two copies of a pair of two give the
        // four placements entered below.
        for (const NestPlacement* q : {&q1, &q2})
            for (const NestPlacement* m = pair->members->placements; m; m = m->next) {
                NestPlacement* c = DupPlacement(m);
                c->next = nullptr;
                const PolyVertex* v0 = a->outline->head;
                ComposePlacement(c, q, v0->x, v0->y, pv0->x, pv0->y);
                list = AppendPlacement(list, c);
            }
        s->members = MakePartEntry(a, 4, list);
        NestPolygon* o1 = CopyPolygon(pair->outline);
        NestPolygon* o2 = CopyPolygon(pair->outline);
        PlacePolygonAbout(o1, pv0, &q1);
        PlacePolygonAbout(o2, pv0, &q2);
        const PolyVertex pivot = *pv0;
        if (!BuildShapeOutline(s, o1, o2)) {
            FreeNestShape(s);
            return nullptr;
        }
        // Holes inside the two pairs are numbered after the gaps between them: with one gap and
        // one hole per pair the ids are 1, 2 and 3.
        int32_t id = 0;
        for (const NestHole* h = s->holes; h; h = h->next) id = std::max(id, h->id);
        for (const NestPlacement* q : {&q1, &q2})
            for (const NestHole* h = pair->holes; h; h = h->next) {
                if (!h->outline) continue;
                NestHole* c = NewHole();
                c->id = ++id;
                c->outline = CopyPolygon(h->outline);
                PlacePolygonAbout(c->outline, &pivot, q);
                c->next = s->holes;
                s->holes = c;
            }
        // Four-part shapes leave here, so they use no row of pairShapes and keep the box that was
        // passed in.
        a->shapesByKind[8] = index == 0 ? s : a->shapesByKind[8];
        return s;
    }
    NestPlacement* pa = NewPlacement();
    PlacementFromArrays(a, w.first.x.data(), w.first.y.data(), pa);
    s->members = MakePartEntry(a, 1, pa);
    NestPolygon* polyA = ArraysToPolygon(w.first, w.count);
    ComputePolygonArea(polyA);
    if (b) {
        NestPlacement* pb = NewPlacement();
        PlacementFromArrays(b, w.second.x.data(), w.second.y.data(), pb);
        // A self pair is one member with two placements, a mixed pair two members with one each.
        // QuantityRule and the turning of shapes rely on this difference.
        if (a == b) {
            s->members->placements->next = pb;
            s->members->copies = 2;
        } else {
            s->members->next = MakePartEntry(b, 1, pb);
        }
        NestPolygon* polyB = ArraysToPolygon(w.second, w.count2 > 0 ? w.count2 : w.count);
        ComputePolygonArea(polyB);
        NestBox ba, bb, u;
        GetPolygonBox(polyA, &ba);
        GetPolygonBox(polyB, &bb);
        UnionBox(&ba, &bb, &u);
        // Refuses pairs that save almost no height yet nearly double the width, and the same with
        // the axes swapped. Two boxes of 10 by 4 set corner to corner span 20 by 8: 8 is above 7.2
        // and 20 above 18, so the pair goes.
        const bool tallRefused = u.height > 0.9 * (ba.height + bb.height) && u.width > 1.8 * std::min(ba.width, bb.width);
        const bool wideRefused = u.width > 0.9 * (ba.width + bb.width) && u.height > 1.8 * std::min(ba.height, bb.height);
        if (tallRefused || wideRefused) {
            FreePolygonList(polyA);
            FreePolygonList(polyB);
            FreeNestShape(s);
            return nullptr;
        }
        const double boxesArea = ba.area + bb.area;
        if (!BuildShapeOutline(s, polyA, polyB)) {
            FreeNestShape(s);
            return nullptr;
        }
        // Across priorities a pair must gain from interlocking. If the boxes together measure 99
        // and the union 98, 99 is below 99.96 and the pair is dropped.
        if (type == 4 && a->priority != b->priority && boxesArea < 1.02 * s->outline->area) {
            FreeNestShape(s);
            return nullptr;
        }
    } else {
        BuildShapeOutline(s, polyA, nullptr);
    }
    if (type == 0) {
        if (index == 0) a->shapesByKind[0] = s;
    } else {
        if (index == 0) a->shapesByKind[type] = s;
        a->pairShapes[type][index] = s;
        // Both part types point to the same shape, so changes show in both and it may be released
        // only once.
        if (b && b != a) {
            if (index == 0) b->shapesByKind[type] = s;
            b->pairShapes[type][index] = s;
        }
    }
    UpdateShapeBox(s);
    if (Engine().gridNesting) {
        UpdateShapeBoxA(s);
        UpdateShapeBoxB(s);
    }
    return s;
}

// Turns the outline back by the reference angle and builds the shape from it, so the member's
// placement carries the opposite of that angle.
void MakeSingleShape(PartType* pt) {
    PairArrays& w = PairWork();
    w.count = PolygonToArrays(pt->outline, w.first);
    if (std::fabs(pt->referenceAngle) > 0.0001) RotateArrays(w.first, w.count, -pt->referenceAngle);
    NestBox box;
    GetArraysBox(w.first, w.count, &box);
    NestShape* s = MakeShape(0, 0, &box, pt, nullptr);
    if (!s) return;
    NestPlacement* p = s->members->placements;
    const double dx = p->x, dy = p->y;
    // Sets the placement offset to zero and moves the outline and holes by the same amount, so the
    // first vertex lies where the part has it. Moving only one of them would separate the outline
    // from its member.
    p->x = p->y = 0;
    MovePolygon(s->outline, -dx, -dy);
    for (NestHole* h = s->holes; h; h = h->next) {
        if (h->outline) MovePolygon(h->outline, -dx, -dy);
        if (Engine().gridNesting && h->cutOutline) MovePolygon(h->cutOutline, -dx, -dy);
    }
    // MakeShape computed the boxes before the move, so they are renewed.
    UpdateShapeBox(s);
    if (Engine().gridNesting) {
        UpdateShapeBoxA(s);
        UpdateShapeBoxB(s);
    }
}

int InitSingleShapes(PartRef* list) {
    const EngineState& e = Engine();
    int flag = 0;
    for (PartRef* r = list; r; r = r->next) {
        PartType* pt = r->partType;
        if (!e.singlePartType && !e.gridNesting) ProgressStep(Engine().progressCount++);
        // The slots are only cleared, not freed; shapes from an earlier run must have been
        // released or kept elsewhere by then.
        for (NestShape*& s : pt->shapesByKind) s = nullptr;
        MakeSingleShape(pt);
        // Needs the single shape just built, since the outline is compared with that shape's box.
        // The return value is this result for the last part type, or 0 for an empty list.
        pt->BoxLike = ShapeFillsBox(pt);
        flag = pt->BoxLike;
    }
    return flag;
}

void AddTurnedShapes(PartRef* list) {
    const EngineState& e = Engine();
    for (PartRef* r = list; r; r = r->next) {
        PartType* pt = r->partType;
        if (!e.singlePartType && !e.gridNesting && !e.groupPacking) ProgressStep(Engine().progressCount++);
        if (CanRotate90(pt)) {
            if (pt->shapesByKind[0]) pt->shapesByKind[1] = TurnShape90(pt->shapesByKind[0]);
            if (pt->previousShapes[0]) pt->previousShapes[1] = TurnShape90(pt->previousShapes[0]);
        }
        for (int row : {2, 4, 6}) {
            // A self pair needs two pieces, counting the extra ones, unless the run has a single
            // part type.
            if (row == 2 && !(e.singlePartType || pt->quantityLeft + pt->extraLeft > 1)) continue;
            // Even columns hold pairs as built and the next odd column the same pair turned. A
            // column that is already filled is kept.
            for (int i = 0; i + 1 < 6; i += 2) {
                NestShape* s = pt->pairShapes[row][i];
                if (!s || pt->pairShapes[row][i + 1] || !ShapeAllowsAngle(s, kQuarter)) continue;
                NestShape* t = TurnShape90(s);
                pt->pairShapes[row][i + 1] = t;
                if (i == 0) pt->shapesByKind[row + 1] = t;
                if (row != 2) {
                    // The partner gets the same turned shape. When its own turn in the list comes,
                    // the column is filled and no second copy is made.
                    for (const PartEntry* m = s->members; m; m = m->next)
                        if (m->partType && m->partType != pt) {
                            m->partType->pairShapes[row][i + 1] = t;
                            if (i == 0) m->partType->shapesByKind[row + 1] = t;
                        }
                }
            }
        }
        // Slot 5 is slot 4 after a quarter turn, so where the kind 6 slot is still empty it
        // receives that pair at a half turn.
        if (pt->shapesByKind[5] && !pt->shapesByKind[6] && pt->shapesByKind[4])
            pt->shapesByKind[6] = TurnShape90(pt->shapesByKind[5]);
    }
}

// Applies only to part types with a self pair. The old single shape moves to previousShapes and
// stays available. AddTurnedShapes fills slot 1 from the new shape and turns the saved one too, so
// it has to run afterwards.
void UsePreferredAngleShapes(PartRef* list) {
    const EngineState& e = Engine();
    for (PartRef* r = list; r; r = r->next) {
        PartType* pt = r->partType;
        if (!pt->shapesByKind[2]) continue;
        NestPolygon* o = CopyPolygon(pt->outline);
        const PolyVertex pivot = *o->head;
        RotatePolygon(o, &pivot, pt->preferredAngle);
        NestBox b;
        GetPolygonBox(o, &b);
        const double w = b.width + 0.0001, h = b.height + 0.0001;
        bool fits = false;
        for (const StockSheet* s = e.stockSheets; s && !fits; s = s->next)
            fits = (w < s->usableX && h < s->usableY) || (h < s->usableX && w < s->usableY);
        // The turned part must fit some sheet in one of two directions, else the old shape stays.
        // Without a sheet list, or with irStocks set, the test does not count.
        if (!fits && e.stockSheets && !e.irStocks) {
            FreePolygonList(o);
            continue;
        }
        pt->previousShapes[0] = pt->shapesByKind[0];
        NestShape* s = NewNestShape();
        s->kind = 0;
        s->box = b;
        s->outline = o;
        ComputePolygonArea(o);
        // The outline was turned about its first vertex, which stays in place, so the placement
        // needs an angle but no offset.
        NestPlacement* p = NewPlacement();
        p->angle = pt->preferredAngle;
        s->members = MakePartEntry(pt, 1, p);
        pt->shapesByKind[0] = s;
        if (e.gridNesting) {
            UpdateShapeBoxA(s);
            UpdateShapeBoxB(s);
        }
    }
}

// ---- Grid mode ----------------------------------------------------------------------

namespace {

int Relation(NestPolygon* a, NestPolygon* b) {
    NestSweep* sweep = NewSweep();
    LoadSweep(1, sweep, a, b);
    const int r = TestPolygonRelation(0, sweep, a, b);
    FreeSweep(sweep);
    return r;
}

// Relation 1 is the one result that counts as a collision. The second pair is tested only when
// both of its polygons exist.
bool Clear(NestPolygon* p, NestPolygon* q, NestPolygon* p2, NestPolygon* q2) {
    return Relation(p, q) != 1 && (!p2 || !q2 || Relation(p2, q2) != 1);
}

}  // namespace

// Searches for a shift of p, and of p2 with it, that frees both pairs; the polygons themselves are
// not changed. If they are already clear the shift is zero, and if nothing helps it stays zero and
// error 652 is reported.
void FindClearShift(NestPolygon* p, NestPolygon* q, NestPolygon* p2, NestPolygon* q2, double* dx, double* dy) {
    *dx = *dy = 0;
    const bool pair = p2 && q2;
    if (Clear(p, q, pair ? p2 : nullptr, pair ? q2 : nullptr)) return;
    double overX = -1e32, overY = -1e32, extX = 0, extY = 0;
    NestBox all = EmptyBox();
    auto take = [&](const NestPolygon* a, const NestPolygon* b) {
        NestBox ba, bb;
        GetPolygonBox(a, &ba);
        GetPolygonBox(b, &bb);
        overX = std::max(overX, std::min(ba.maxX, bb.maxX) - std::max(ba.minX, bb.minX));
        overY = std::max(overY, std::min(ba.maxY, bb.maxY) - std::max(ba.minY, bb.minY));
        extX = std::max({extX, ba.width, bb.width});
        extY = std::max({extY, ba.height, bb.height});
        Grow(all, a);
        Grow(all, b);
    };
    take(p, q);
    if (pair) take(p2, q2);
    // One step is the largest overlap of the boxes, at least one percent of the extent so that the
    // search always advances. Two boxes 10 wide that overlap by 3 are tried at 3, 6, 9 and so on;
    // their joint width of 17 ends the x search at 36.
    const double sx = std::max(overX, 0.01 * extX), sy = std::max(overY, 0.01 * extY);
    NestPolygon* tp = CopyPolygon(p);
    NestPolygon* tp2 = pair ? CopyPolygon(p2) : nullptr;
    bool found = false;
    for (int k = 1; !found; ++k) {
        // Past twice the extents in both axes nothing further can free them.
        const bool xDone = !(sx > 0) || k * sx > 2 * all.width;
        const bool yDone = !(sy > 0) || k * sy > 2 * all.height;
        if (xDone && yDone) break;
        const double kx = k * sx, ky = k * sy;
        // Moves along one axis come before the diagonals of the same step, so a diagonal is taken
        // only when no straight move of that size works.
        const double tries[8][2] = {{-kx, 0},  {kx, 0},   {0, ky},   {0, -ky},
                                    {-kx, ky}, {kx, ky},  {-kx, -ky}, {kx, -ky}};
        for (const auto& t : tries) {
            // Starts again from the original coordinates, so the shifts tried do not add up.
            CopyPolygonCoords(tp, p);
            MovePolygon(tp, t[0], t[1]);
            if (tp2) {
                CopyPolygonCoords(tp2, p2);
                MovePolygon(tp2, t[0], t[1]);
            }
            if (Clear(tp, q, tp2, pair ? q2 : nullptr)) {
                *dx = t[0];
                *dy = t[1];
                found = true;
                break;
            }
        }
    }
    FreePolygonList(tp);
    FreePolygonList(tp2);
    if (!found) ReportError(652, "T1");
}

// Moves p and p2 for good. The search works in coarse steps, so the gap it leaves is closed again,
// first along x and then along y from the new position. The caller receives the net shift.
void ApplyClearShift(NestPolygon* p, NestPolygon* q, NestPolygon* p2, NestPolygon* q2, double* dx, double* dy) {
    const bool pair = p2 && q2;
    FindClearShift(p, q, p2, q2, dx, dy);
    MovePolygon(p, *dx, *dy);
    if (pair) MovePolygon(p2, *dx, *dy);
    // Back toward q by the clearance the shift left; every pair must report
    // its contact, else the shift stays as found.
    auto shorten = [&](bool alongX, double s) {
        if (std::fabs(s) < 1e-12) return 0.0;
        double back = std::fabs(s);
        NestPolygon* ps[2] = {p, pair ? p2 : nullptr};
        NestPolygon* qs[2] = {q, pair ? q2 : nullptr};
        for (int i = 0; i < 2; ++i) {
            if (!ps[i]) continue;
            double d = 0;
            int found;
            // ClearanceShift moves its second operand toward -x (-y).
            if (alongX) found = s < 0 ? ClearanceShiftX(ps[i], qs[i], &d) : ClearanceShiftX(qs[i], ps[i], &d);
            else found = s < 0 ? ClearanceShiftY(ps[i], qs[i], &d) : ClearanceShiftY(qs[i], ps[i], &d);
            // The smaller clearance of the two pairs decides, and one pair without contact sets it
            // to 0. A shift of -3 with a clearance of 1 moves back by 1 and leaves -2.
            back = found ? std::min(back, std::max(0.0, d)) : 0;
        }
        const double move = s < 0 ? back : -back;
        if (alongX) {
            MovePolygonX(p, move);
            if (pair) MovePolygonX(p2, move);
        } else {
            MovePolygonY(p, move);
            if (pair) MovePolygonY(p2, move);
        }
        return move;
    };
    *dx += shorten(true, *dx);
    *dy += shorten(false, *dy);
}

// Grid nesting works with the members' own outlines, so the joint outline is dropped once the
// members are apart. A pair without it is taken as done, which makes repeated calls harmless.
void SeparateGridShape(NestShape* s) {
    if (!s) return;
    if (s->kind == 0 || s->kind == 1) {
        FreePolygonList(s->outline);
        s->outline = nullptr;
        return;
    }
    if (!s->outline || s->kind >= 10 || !s->members) return;
    std::vector<PartType*> swapped;
    for (PartEntry* e = s->members; e; e = e->next)
        if (e->partType && e->partType->leadinJoined && !e->partType->leadinsActive) {
            SwapToAltOutlines(e->partType);
            swapped.push_back(e->partType);
        }
    NestPolygon* out[4];
    ShapeOutlineSetAt(s, out, nullptr);
    NestPolygon *o1 = nullptr, *o2 = nullptr;
    ShapeOutlinesAt(s, &o1, &o2, nullptr);
    // The cut outline is tested where there is one, otherwise the plain outline.
    NestPolygon* p = out[1] ? out[1] : out[0];
    NestPolygon* q = out[3] ? out[3] : out[2];
    if (p && q) {
        const bool pair = o1 && o2;
        if (!Clear(p, q, pair ? o1 : nullptr, pair ? o2 : nullptr)) {
            double dx = 0, dy = 0;
            ApplyClearShift(p, q, pair ? o1 : nullptr, pair ? o2 : nullptr, &dx, &dy);
            // p came from the first placement of the first member, so its shift belongs there.
            NestPlacement* first = s->members->placements;
            first->x += dx;
            first->y += dy;
        }
    }
    for (NestPolygon* o : out) FreePolygonList(o);
    FreePolygonList(o1);
    FreePolygonList(o2);
    for (PartType* pt : swapped) SwapBackOutlines(pt);
    FreePolygonList(s->outline);
    s->outline = nullptr;
}

void RebuildGridShapes(PartRef* list) {
    if (!Engine().gridNesting) return;
    for (PartRef* r = list; r; r = r->next) {
        PartType* pt = r->partType;
        if (!pt) continue;
        // The same shape can appear more than once, through both tables and through the partner of
        // a mixed pair. That does no harm: its members are separated the first time and the boxes
        // are merely computed again.
        std::vector<NestShape*> shapes(std::begin(pt->shapesByKind), std::end(pt->shapesByKind));
        for (int row : {2, 4, 6})
            for (NestShape* s : pt->pairShapes[row]) shapes.push_back(s);
        for (NestShape* s : shapes) {
            if (!s) continue;
            SeparateGridShape(s);
            // The boxes follow the separation because a moved member changes all three.
            UpdateShapeBox(s);
            UpdateShapeBoxA(s);
            UpdateShapeBoxB(s);
        }
    }
}

}  // namespace tsl
