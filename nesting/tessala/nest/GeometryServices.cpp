// Small geometric services of the sheet nesting (see GeometryServices.h).
#include "nesting/tessala/nest/GeometryServices.h"

#include <algorithm>
#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/PlacedItems.h"

namespace tsl {
namespace {

// Result codes as the callers use them: 1 means the outlines overlap, 2 that they touch, anything
// else that they are apart. The sweep lives for this one test, so a moved outline needs a new
// call.
int Relation(int mode, NestPolygon* fixed, NestPolygon* moving) {
    NestSweep* s = NewSweep();
    LoadSweep(mode, s, fixed, moving);
    const int r = TestPolygonRelation(0, s, fixed, moving);
    FreeSweep(s);
    return r;
}

ValueNode* Candidates(int mode, NestPolygon* fixed, NestPolygon* moving) {
    NestSweep* s = NewSweep();
    LoadSweep(mode, s, fixed, moving);
    ResetSweep(s);
    // The call takes no sweep, so the list comes from state outside s and must be fetched before
    // another sweep runs. The caller frees it.
    ValueNode* c = TakeSweepCandidates();
    FreeSweep(s);
    return c;
}

// Tests the start position, then the position after the first candidate shift. A return of 1 with
// *d at 0 means the slide is blocked; 0 means no contact was found and sets no limit. Each trial
// shift is undone, so moving ends where it began.
int GapToPolygon(bool alongX, NestPolygon* fixed, NestPolygon* moving, double* d) {
    const int mode = alongX ? 1 : 2;
    auto shift = [&](double v) {
        if (alongX) MovePolygonX(moving, v);
        else MovePolygonY(moving, v);
    };
    *d = 0;
    const int r = Relation(mode, fixed, moving);
    if (r == 1) return 1;
    // Touching alone does not block: the contact may be on a side the slide leaves. A trial step
    // of 0.001 that ends in overlap shows that it does block.
    if (r == 2) {
        shift(-0.001);
        const int again = Relation(mode, fixed, moving);
        shift(0.001);
        if (again == 1) return 1;
    }
    ValueNode* c = Candidates(mode, fixed, moving);
    if (!c) return 0;
    // Only the first candidate is tried, and its value is read before the list is freed.
    const double first = c->value;
    FreeAngleList(c);
    shift(-first);
    const int after = Relation(mode, fixed, moving);
    shift(first);
    // The candidate counts only if the shifted outline just touches. If it overlaps there, *d
    // stays 0 and the slide is treated as blocked.
    if (after == 2) {
        *d = first;
        return 1;
    }
    if (after == 1) return 1;
    return 0;
}

// Only ever lowers *gap, so the caller must seed it with the longest slide allowed. One blocked
// pair brings it down to 0.
void GapToItems(bool alongX, const PlacedItem* items, NestPolygon* moving, const NestBox* box, double* gap) {
    for (const PlacedItem* it = items; it; it = it->next) {
        if (!it->shape || !it->shape->outline) continue;
        for (const NestPlacement* p = it->placements; p; p = p->next) {
            NestBox b;
            // The boxes sort out items cheaply before an outline is copied. Along x, a moving box
            // spanning y 0 to 10 ignores an item spanning y 10 to 20, since it would merely slide
            // along its edge.
            GetPlacedShapeBox(&b, it->shape, p);
            const bool level = alongX ? (b.minY < box->maxY - 0.0001 && b.maxY > box->minY + 0.0001)
                                      : (b.minX < box->maxX - 0.0001 && b.maxX > box->minX + 0.0001);
            const bool before = alongX ? b.minX <= box->maxX - 0.0001 : b.minY <= box->maxY - 0.0001;
            if (!level || !before) continue;
            NestPolygon* o = PlacedShapeOutline(it->shape, p);
            double d = 0;
            if (GapToPolygon(alongX, o, moving, &d)) *gap = std::min(*gap, d);
            FreePolygonList(o);
        }
    }
}

// Starts from the distance to limit, lets the items shorten it, and returns 1 if the far edge then
// lies within bound. With a box from x 30 to 50, limit 0 and an item 12 away, the far edge lands
// at 38, which fits a bound of 40. *gap is written in either case.
int SlidePast(bool alongX, const PlacedItem* items, const NestShape* shape, const NestPlacement* at, double limit,
              double bound, double* gap) {
    NestPolygon* o = CopyPolygon(shape->outline);
    MovePolygon(o, at->x, at->y);
    NestBox box;
    GetPolygonBox(o, &box);
    *gap = (alongX ? box.minX : box.minY) - limit;
    GapToItems(alongX, items, o, &box, gap);
    FreePolygonList(o);
    return (alongX ? box.maxX : box.maxY) - *gap <= bound + 0.0001;
}

// Sorts by the minimum along the chosen axis; minima within 0.0001 count as equal and the other
// axis decides. A full tie goes behind the nodes already there.
void InsertBox(BoxNode** list, BoxNode* node, bool byX) {
    const double m = byX ? node->box.minX : node->box.minY, o = byX ? node->box.minY : node->box.minX;
    BoxNode** slot = list;
    while (*slot) {
        const double sm = byX ? (*slot)->box.minX : (*slot)->box.minY;
        const double so = byX ? (*slot)->box.minY : (*slot)->box.minX;
        if (sm > m + 0.0001 || (std::fabs(sm - m) <= 0.0001 && so > o + 0.0001)) break;
        slot = &(*slot)->next;
    }
    node->next = *slot;
    *slot = node;
}

}  // namespace

NestPolygon* PlacedShapeOutline(const NestShape* shape, const NestPlacement* at) {
    NestPolygon* o = CopyPolygon(shape->outline);
    if (at && std::fabs(at->angle) >= 0.0001) {
        // The pivot is in the shape's own frame, so the turn must come before the move.
        RotatePolygonXY(o, shape->box.minX, shape->box.minY, at->angle);
    }
    if (at) MovePolygon(o, at->x, at->y);
    return o;
}

int LeftGapToPolygon(NestPolygon* fixed, NestPolygon* moving, double* d) { return GapToPolygon(true, fixed, moving, d); }
int DownGapToPolygon(NestPolygon* fixed, NestPolygon* moving, double* d) { return GapToPolygon(false, fixed, moving, d); }

void LeftGapToItems(const PlacedItem* items, NestPolygon* moving, const NestBox* box, double* gap) {
    GapToItems(true, items, moving, box, gap);
}
void DownGapToItems(const PlacedItem* items, NestPolygon* moving, const NestBox* box, double* gap) {
    GapToItems(false, items, moving, box, gap);
}

int SlideLeftPastItems(const PlacedItem* items, const NestShape* shape, const NestPlacement* at, double limit,
                       double bound, double* gap) {
    return SlidePast(true, items, shape, at, limit, bound, gap);
}
int SlideDownPastItems(const PlacedItem* items, const NestShape* shape, const NestPlacement* at, double limit,
                       double bound, double* gap) {
    return SlidePast(false, items, shape, at, limit, bound, gap);
}

// Moves only the item's first placement, left and then down. gapX and gapY cap the slides, and
// *maxX and *maxY can only grow.
void SlideItemToCorner(const PlacedItem* items, PlacedItem* item, double gapX, double gapY, double* maxX,
                       double* maxY) {
    NestPlacement* p = item->placements;
    NestPolygon* o = CopyPolygon(item->shape->outline);
    MovePolygon(o, p->x, p->y);
    NestBox box;
    GetPolygonBox(o, &box);
    double gx = gapX;
    LeftGapToItems(items, o, &box, &gx);
    if (gx > 0.0001) {
        p->x -= gx;
        MovePolygonX(o, -gx);
        // The downward pass picks its obstacles by this box, so it must reflect the slide to the
        // left.
        GetPolygonBox(o, &box);
    }
    double gy = gapY;
    DownGapToItems(items, o, &box, &gy);
    if (gy > 0.0001) {
        p->y -= gy;
        MovePolygonY(o, -gy);
        GetPolygonBox(o, &box);
    }
    FreePolygonList(o);
    *maxX = std::max(*maxX, box.maxX);
    *maxY = std::max(*maxY, box.maxY);
}

// The free area holds the shape: the slides step through the contacts with
// the relation test, which takes a shape inside the ring, on its edge or
// clear of it, as apart or touching. The direct clearance shift is made for
// two outlines beside each other and takes a shape inside the ring as
// overlapping it.
int SlideLeftInLeftover(const NestShape* shape, const NestPlacement* at, double* d) {
    NestPolygon* free = Engine().freeArea;
    // *d is not written on this path.
    if (!free) return 0;
    NestPolygon* o = PlacedShapeOutline(shape, at);
    const int r = ClearanceShiftBySweepX(free, o, d);
    FreePolygonList(o);
    return r;
}

int SlideDownInLeftover(const NestShape* shape, const NestPlacement* at, double* d) {
    NestPolygon* free = Engine().freeArea;
    if (!free) return 0;
    NestPolygon* o = PlacedShapeOutline(shape, at);
    const int r = ClearanceShiftBySweepY(free, o, d);
    FreePolygonList(o);
    return r;
}

// Offsets are relative to the shape's own coordinates: with box.minX 2 and x 10, p.x becomes 8 and
// the box minimum lands on the point.
NestPlacement PlacementAtPoint(const NestShape* shape, double x, double y) {
    NestPlacement p;
    p.x = x - shape->box.minX;
    p.y = y - shape->box.minY;
    return p;
}

// Outlines that merely touch give 0.
int ShapesOverlap(const NestShape* a, const NestPlacement* pa, const NestShape* b, const NestPlacement* pb) {
    NestPolygon* oa = PlacedShapeOutline(a, pa);
    NestPolygon* ob = PlacedShapeOutline(b, pb);
    const int r = Relation(1, oa, ob);
    FreePolygonList(oa);
    FreePolygonList(ob);
    return r == 1;
}

// Compares the extreme vertices of b with how far a reaches on the lines through them. A result of
// 0 means either that a spans them or that a is not clockwise or b is.
int ExtremesNotEnclosed(const NestPolygon* a, const NestPolygon* b) {
    if (!IsPolygonClockwise(a) || IsPolygonClockwise(b)) return 0;
    const PolyVertex *top = b->head, *bottom = b->head, *left = b->head, *right = b->head;
    const PolyVertex* v = b->head;
    for (int32_t i = 0; i < b->count; ++i, v = v->next) {
        if (v->y > top->y) top = v;
        if (v->y < bottom->y) bottom = v;
        if (v->x < left->x) left = v;
        if (v->x > right->x) right = v;
    }
    // Inverted start values: if no line meets a, the spans stay empty and the result is 1.
    double t = 1e300, o = -1e300, u = 1e300, w = -1e300;
    auto onVertical = [&](double x) {
        const PolyVertex* p = a->head;
        for (int32_t i = 0; i < a->count; ++i, p = p->next) {
            const PolyVertex* q = p->next;
            // Vertices on the line need their own test, because the strict crossing test below
            // skips edges that end on it.
            if (std::fabs(p->x - x) <= 0.0001) {
                t = std::min(t, p->y);
                o = std::max(o, p->y);
            }
            // Opposite signs also guarantee that p->x and q->x differ, so the division is defined.
            // From (0,0) to (10,20), x = 4 gives y = 8.
            if ((p->x - x) * (q->x - x) < 0) {
                const double y = p->y + (q->y - p->y) * (x - p->x) / (q->x - p->x);
                t = std::min(t, y);
                o = std::max(o, y);
            }
        }
    };
    auto onHorizontal = [&](double y) {
        const PolyVertex* p = a->head;
        for (int32_t i = 0; i < a->count; ++i, p = p->next) {
            const PolyVertex* q = p->next;
            if (std::fabs(p->y - y) <= 0.0001) {
                u = std::min(u, p->x);
                w = std::max(w, p->x);
            }
            if ((p->y - y) * (q->y - y) < 0) {
                const double x = p->x + (q->x - p->x) * (y - p->y) / (q->y - p->y);
                u = std::min(u, x);
                w = std::max(w, x);
            }
        }
    };
    // Both vertical lines feed the same t and o, and both horizontal ones the same u and w.
    onVertical(top->x);
    onVertical(bottom->x);
    onHorizontal(left->y);
    onHorizontal(right->y);
    const bool encloses = o + 0.0001 >= top->y && t <= bottom->y + 0.0001 && u <= left->x + 0.0001 &&
                          w + 0.0001 >= right->x;
    return encloses ? 0 : 1;
}

int IsSmallContour(const NestContour* contour) {
    NestContour* c = CopyContour(contour);
    double least = 1e300;
    for (int k = 0; k < 36; ++k) {
        // The turns add up on the copy. 36 steps of this size make pi, a half turn, after which
        // the box sides repeat.
        if (k > 0) RotateContourOrigin(c, 0.0872664625995);
        NestBox b;
        GetContourBox(c, &b);
        least = std::min(least, std::min(b.width, b.height));
    }
    ComputeContourArea(c);
    const double area = c->area;
    FreeContourList(c);
    const SizeLimits& lim = Geo().limits;
    // With narrowLimit 10, a least side of 8.9 is small, while 9.5 leaves the decision to the
    // area.
    if (0.9 * lim.narrowLimit > least) return 1;
    return area < lim.smallestPartArea ? 1 : 0;
}

void AppendBoxNode(BoxNode** list, BoxNode* node) {
    BoxNode** t = list;
    while (*t) t = &(*t)->next;
    // Cuts off whatever followed node, so pass a single detached node.
    node->next = nullptr;
    *t = node;
}

BoxNode* CopyBoxList(const BoxNode* list) {
    BoxNode* head = nullptr;
    for (const BoxNode* b = list; b; b = b->next) {
        BoxNode* c = NewBoxNode();
        c->box = b->box;
        AppendBoxNode(&head, c);
    }
    return head;
}

void InsertBoxByX(BoxNode** list, BoxNode* node) { InsertBox(list, node, true); }
void InsertBoxByY(BoxNode** list, BoxNode* node) { InsertBox(list, node, false); }

// Node is detached, not freed; a node that is not in the list changes nothing.
void UnlinkPointNode(PointNode** list, PointNode* node) {
    for (PointNode** s = list; *s; s = &(*s)->next)
        if (*s == node) {
            *s = node->next;
            node->next = nullptr;
            return;
        }
}

// The remainder keeps the shift below 32, where it is defined. Numbers 32 apart share a bit: 1 and
// 33 both give 2, and -1 gives bit 31.
uint32_t BitMask(int32_t n) { return 1u << (static_cast<uint32_t>(n) % 32u); }

}  // namespace tsl
