// Placed item operations (see PlacedItems.h).
#include "nesting/tessala/nest/PlacedItems.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/StockChoice.h"

namespace tsl {
namespace {

// Supplies the list, box and quantity work that nesting modes share for placed items and sheet
// nests. Boxes are built bottom up: member outlines are placed through the combined member and
// item placement, measured, and united into one box per shape, item or list, with lead-in outlines
// swapped into the part types while a derived box is taken. Sorting works on whole runs of items,
// which are cut out of the list for a moment so that only they are measured. Booking takes a
// shape's parts off the part type and cluster counters, and giving back reverses it. The counters,
// clusters and used extent live in the one engine state, so calls affect each other through it.
void GrowBox(NestBox& box, bool& first, const NestBox& b) {
    if (first) {
        box = b;
        first = false;
    } else {
        SetBox(std::min(box.minX, b.minX), std::min(box.minY, b.minY), std::max(box.maxX, b.maxX),
               std::max(box.maxY, b.maxY), &box);
    }
}

// kind 0 outlines, 1 first derived (cut), 2 second derived (spaced).
const NestPolygon* OutlineOf(const PartType* pt, int kind, bool mirrored) {
    // The derived outlines have no mirrored variant here, so the mirrored flag counts for kind 0
    // only, and even then the plain outline is used when no mirrored one exists.
    if (kind == 1) return pt->cutOutline;
    if (kind == 2) return pt->spacedOutline;
    return mirrored && pt->mirroredOutline ? pt->mirroredOutline : pt->outline;
}

void PlacedShapeBox(NestBox* box, const NestShape* s, const NestPlacement* p, int kind) {
    *box = NestBox();
    // A missing shape leaves the box at its default value, and so does a shape none of whose
    // members has an outline of the asked kind.
    if (!s) return;
    PolyVertex origin;
    origin.x = s->box.minX;
    origin.y = s->box.minY;
    // A shape of kind 10 is measured as a rectangle, not by its members: the stored box of the
    // asked kind is turned and moved as a polygon, and the result is the upright box around it.
    // The turning point is the plain box minimum for the derived kinds too, because placements
    // refer to that origin.
    if (s->kind == 10) {
        const NestBox& b = kind == 0 ? s->box : kind == 1 ? s->cutBox : s->spacedBox;
        NestPolygon* r = BoxToPolygon(&b);
        if (p) PlacePolygonAbout(r, &origin, p);
        GetPolygonBox(r, box);
        FreePolygonList(r);
        return;
    }
    const EngineState& e = Engine();
    // The joint outline gives the box in one step, but it stands for the plain outlines only.
    // Derived kinds, and the three modes tested here, go through the members instead.
    if (kind == 0 && !(e.gridNesting || e.groupPacking || e.singlePartType) && s->outline) {
        NestPolygon* c = CopyPolygon(s->outline);
        if (p) PlacePolygonAbout(c, &origin, p);
        GetPolygonBox(c, box);
        FreePolygonList(c);
        return;
    }
    bool first = true;
    // Each member placement is combined with the item placement before measuring. Uniting upright
    // member boxes first and turning the result afterwards would give too large a box for a turned
    // item.
    for (const PartEntry* m = s->members; m; m = m->next)
        for (const NestPlacement* mp = m->placements; mp; mp = mp->next) {
            const NestPolygon* o = OutlineOf(m->partType, kind, mp->mirrored);
            if (!o) continue;
            NestPolygon* c = PlaceMemberInItem(m->partType, o, mp, s, p);
            NestBox b;
            GetPolygonBox(c, &b);
            FreePolygonList(c);
            GrowBox(*box, first, b);
        }
}

void ItemsBox(PlacedItem* items, NestBox* box, int kind) {
    *box = NestBox();
    bool first = true;
    for (PlacedItem* it = items; it; it = it->next) {
        // The swap changes the part types themselves, so each item is swapped in, measured and
        // swapped back before the next one is looked at.
        if (kind) SwapItemToAltOutlines(it);
        for (const NestPlacement* p = it->placements; p; p = p->next) {
            NestBox b;
            PlacedShapeBox(&b, it->shape, p, kind);
            GrowBox(*box, first, b);
        }
        if (kind) SwapItemBackOutlines(it);
    }
}

void RecomputeShapeBoxes(NestShape* s) {
    if (!s) return;
    UpdateShapeBoxA(s);
    UpdateShapeBoxB(s);
}

void RecomputePartShapes(PartType* pt) {
    // A part type's outlines feed the boxes of the shapes built from it, so its single and pair
    // shapes are refreshed. Clusters are refreshed without checking whether they hold this part.
    for (NestShape* s : pt->shapesByKind) RecomputeShapeBoxes(s);
    for (auto& row : pt->pairShapes)
        for (NestShape* s : row) RecomputeShapeBoxes(s);
    for (NestCluster* c = Engine().clusters; c; c = c->next) {
        RecomputeShapeBoxes(c->shape);
        RecomputeShapeBoxes(c->turnedShape);
    }
}

void InsertRun(PlacedItem** list, PlacedItem* run, bool byX) {
    // The run is cut off behind its last item so that the box covers this run only, then linked
    // again. The run must not be null, and it must not already be in the list.
    PlacedItem* runEnd = EndOfItemRun(run);
    PlacedItem* after = runEnd->next;
    runEnd->next = nullptr;
    NestBox rb;
    GetPlacedItemsBoxA(run, &rb);
    runEnd->next = after;
    const double rMain = byX ? rb.minX : rb.minY, rOther = byX ? rb.minY : rb.minX;
    PlacedItem** slot = list;
    while (*slot) {
        PlacedItem* end = EndOfItemRun(*slot);
        PlacedItem* next = end->next;
        end->next = nullptr;
        NestBox b;
        GetPlacedItemsBoxA(*slot, &b);
        end->next = next;
        const double main = byX ? b.minX : b.minY, other = byX ? b.minY : b.minX;
        // Runs are ordered by the box minimum on the main axis, then on the other axis, with
        // differences up to 0.0001 taken as equal. Only a strictly greater run stops the walk, so
        // a run equal to earlier ones goes behind them: with (10, 5) in the list, a new (10, 5)
        // lands after it, while (10, 3) lands before it.
        if (main > rMain + 0.0001 || (std::fabs(main - rMain) <= 0.0001 && other > rOther + 0.0001)) break;
        slot = &end->next;
    }
    runEnd->next = *slot;
    *slot = run;
}

void SortRuns(PlacedItem** list, bool byX) {
    // Insertion sort by runs: the list is emptied and each run is put back at its place. The items
    // inside a run keep their order.
    PlacedItem* rest = *list;
    *list = nullptr;
    while (rest) {
        PlacedItem* end = EndOfItemRun(rest);
        // The following run is remembered first, because the insertion links the end of this run
        // to its new neighbour.
        PlacedItem* next = end->next;
        end->next = nullptr;
        InsertRun(list, rest, byX);
        rest = next;
    }
}

PlacedItem* LeadingRuns(PlacedItem* items, bool byX) {
    // Collects runs from the front as long as they overlap the extent reached so far, and returns
    // the last item of that group, or null for an empty list. The list should already be sorted on
    // the same axis, since the first gap ends the search.
    PlacedItem* last = nullptr;
    NestBox acc;
    bool first = true;
    for (PlacedItem* r = items; r;) {
        PlacedItem* end = EndOfItemRun(r);
        PlacedItem* next = end->next;
        end->next = nullptr;
        NestBox b;
        GetPlacedItemsBoxA(r, &b);
        end->next = next;
        // With runs spanning 0 to 10, 8 to 15 and 15 to 20, the second joins because 8 is below
        // 9.9999 and pushes the reach to 15. The third starts at 15, not below 14.9999, so the
        // group ends with the second run. Runs that merely touch are thus separate.
        if (!first && (byX ? b.minX : b.minY) >= (byX ? acc.maxX : acc.maxY) - 0.0001) break;
        GrowBox(acc, first, b);
        last = end;
        r = next;
    }
    return last;
}

void MoveItems(PlacedItem* items, double dx, double dy) {
    for (PlacedItem* it = items; it; it = it->next) {
        for (NestPlacement* p = it->placements; p; p = p->next) {
            p->x += dx;
            p->y += dy;
        }
        // An extent without width or height holds no real box and stays as it is.
        if (it->extent.width > 0.0001 && it->extent.height > 0.0001)
            SetBox(it->extent.minX + dx, it->extent.minY + dy, it->extent.maxX + dx, it->extent.maxY + dy, &it->extent);
        if (it->outline) MovePolygon(it->outline, dx, dy);
    }
}

int32_t MemberPlacements(const PartEntry* e) {
    int32_t n = 0;
    for (const NestPlacement* p = e->placements; p; p = p->next) ++n;
    return n;
}

// One part from the quantity left, else from the second quantity left.
void TakeOne(PartType* pt, const char* tag) {
    // The second quantity is touched only when the first has nothing left. The count is lowered
    // before the check, so with both used up extraLeft is already -1 when the error is reported.
    if (pt->quantityLeft > 0) --pt->quantityLeft;
    else --pt->extraLeft;
    if (pt->quantityLeft < 0 || pt->extraLeft < 0) ReportError(652, tag);
}

void GiveOne(PartType* pt) {
    // Refills in the reverse order of TakeOne. With quantities 3 and 2, four parts taken leave 0
    // and 1. The first part given back raises extraLeft to 2, its full value, and the next one
    // raises quantityLeft to 1.
    if (pt->extraLeft < pt->extraQuantity) ++pt->extraLeft;
    else ++pt->quantityLeft;
}

}  // namespace

// ---- Making and linking -------------------------------------------------------------

PlacedItem* MakePlacedItem(NestShape* shape) {
    PlacedItem* it = NewPlacedItem();
    it->shape = shape;
    // The item starts with a single placement, so it counts as one copy of the shape.
    it->placements = NewPlacement();
    return it;
}

void AppendPlacedItem(PlacedItem** list, PlacedItem* item) {
    // The item's own next link is kept, so a whole chain can be appended in one call.
    PlacedItem** t = list;
    while (*t) t = &(*t)->next;
    *t = item;
}

void ReversePlacedItems(PlacedItem** list) {
    // Single items are turned round, not runs, so the order inside each run is reversed as well.
    PlacedItem* r = nullptr;
    for (PlacedItem* it = *list; it;) {
        PlacedItem* n = it->next;
        it->next = r;
        r = it;
        it = n;
    }
    *list = r;
}

void PrependPlacedItems(PlacedItem** list, PlacedItem* items) {
    if (!items) return;
    PlacedItem* t = items;
    while (t->next) t = t->next;
    // The old list is hung behind the last new item, so the new items keep their own order in
    // front.
    t->next = *list;
    *list = items;
}

PlacedItem* DupPlacedItem(const PlacedItem* item) {
    // The shape is shared with the original, while the placements are copied. The next link and
    // the item's own outline are not carried over.
    PlacedItem* d = NewPlacedItem();
    d->copies = item->copies;
    d->itemNo = item->itemNo;
    d->searchMark1 = item->searchMark1;
    d->searchMark2 = item->searchMark2;
    d->extent = item->extent;
    d->owner = item->owner;
    d->merged = item->merged;
    d->strategy = item->strategy;
    d->shape = item->shape;
    // The copy holds the placements in reversed order.
    for (const NestPlacement* p = item->placements; p; p = p->next) {
        NestPlacement* c = DupPlacement(p);
        c->next = d->placements;
        d->placements = c;
    }
    return d;
}

PlacedItem* DupPlacedItemList(const PlacedItem* items) {
    PlacedItem* head = nullptr;
    PlacedItem** tail = &head;
    for (const PlacedItem* it = items; it; it = it->next) {
        *tail = DupPlacedItem(it);
        tail = &(*tail)->next;
    }
    return head;
}

void PushSheetNest(SheetNest** list, SheetNest* nest) {
    nest->next = *list;
    *list = nest;
}

void JoinSheetNests(SheetNest** list, SheetNest* nests) {
    SheetNest** t = list;
    while (*t) t = &(*t)->next;
    *t = nests;
}

void MergeSheetNestInto(SheetNest* nest, SheetNest* other) {
    // The items go in front of the nest's items, the regions behind its regions.
    PrependPlacedItems(&nest->items, other->items);
    other->items = nullptr;
    NestRegion** t = &nest->regions;
    while (*t) t = &(*t)->next;
    *t = other->regions;
    // The links are cleared so that freeing the emptied nest does not reach what now belongs to
    // the target. Clearing next also cuts off any nests behind it, so a caller walking a list must
    // have saved that link before the call.
    other->regions = nullptr;
    other->next = nullptr;
    FreeSheetNestList(other);
}

double SheetNestPartArea(const SheetNest* nest) {
    double a = 0;
    for (const PlacedItem* it = nest->items; it; it = it->next)
        if (it->shape && it->shape->members && it->shape->members->partType)
            a += it->shape->members->partType->netOutlineArea;
    return a;
}

NestBox& UsedExtent() { return Engine().usedExtent; }

void StoreUsedExtent(SheetNest* nest) {
    const NestBox& u = UsedExtent();
    // Only the far corner comes from the used extent; the nest keeps its own minimum corner.
    SetBox(nest->extent.minX, nest->extent.minY, u.maxX, u.maxY, &nest->extent);
}

// ---- Boxes -----------------------------------------------------------------------------

NestPolygon* PlaceMemberInItem(const PartType* pt, const NestPolygon* outline, const NestPlacement* member,
                               const NestShape* shape, const NestPlacement* item) {
    // Works on a copy, so the shape's member placement stays unchanged for its other items. With
    // no item or no shape, the member placement alone is applied.
    NestPlacement combined = *member;
    combined.next = nullptr;
    if (item && shape) {
        // The anchor is the first corner of the part's plain outline even when a cut or spaced
        // outline is being placed. This keeps the derived outlines in position around the plain
        // one.
        const PolyVertex* v0 = pt->outline->head;
        ComposePlacement(&combined, item, v0->x, v0->y, shape->box.minX, shape->box.minY);
    }
    return PlacedMemberOutline(pt, outline, &combined);
}

void GetPlacedShapeBox(NestBox* box, const NestShape* s, const NestPlacement* p) { PlacedShapeBox(box, s, p, 0); }
void GetPlacedShapeBoxA(NestBox* box, const NestShape* s, const NestPlacement* p) { PlacedShapeBox(box, s, p, 1); }
void GetPlacedShapeBoxB(NestBox* box, const NestShape* s, const NestPlacement* p) { PlacedShapeBox(box, s, p, 2); }

// The cast is possible because kind 0 skips the outline swap, and so nothing is written to the
// items or their part types.
void GetPlacedItemsBox(const PlacedItem* items, NestBox* box) { ItemsBox(const_cast<PlacedItem*>(items), box, 0); }
void GetPlacedItemsBoxA(PlacedItem* items, NestBox* box) { ItemsBox(items, box, 1); }
void GetPlacedItemsBoxB(PlacedItem* items, NestBox* box) { ItemsBox(items, box, 2); }

void GetPlacedItemBox(const PlacedItem* item, NestBox* box) {
    // A copy with its link cut limits the measuring to one item and leaves the const original
    // alone.
    PlacedItem one = *item;
    one.next = nullptr;
    ItemsBox(&one, box, 0);
}

void GetPlacedItemBoxA(PlacedItem* item, NestBox* box) {
    // The item itself is unlinked for the call, since a derived box needs the list function with
    // its outline swap. The link is put back right after.
    PlacedItem* next = item->next;
    item->next = nullptr;
    ItemsBox(item, box, 1);
    item->next = next;
    // Fixed items skip the outline swap, so their stored extent, if it is a real box, is united
    // with the measured one. Starting with first as false makes this a union instead of a
    // replacement.
    if (item->searchMark1 && item->extent.width > 0.0001 && item->extent.height > 0.0001) {
        bool first = false;
        GrowBox(*box, first, item->extent);
    }
}

// ---- Alternate outlines -----------------------------------------------------------------

void SwapToAltOutlines(PartType* pt) {
    // The flag says which pair of outlines is in use. Without this test a second call would swap
    // the normal outlines back in.
    if (pt->leadinsActive) return;
    // Exchanging the pointers parks the normal outlines in the lead-in fields, so the same
    // exchange brings them back later and no polygon is copied or freed.
    std::swap(pt->cutOutline, pt->leadinOutline);
    std::swap(pt->spacedOutline, pt->leadinSpacedOutline);
    pt->leadinsActive = 1;
    RecomputePartShapes(pt);
}

void SwapBackOutlines(PartType* pt) {
    if (!pt->leadinsActive) return;
    std::swap(pt->cutOutline, pt->leadinOutline);
    std::swap(pt->spacedOutline, pt->leadinSpacedOutline);
    pt->leadinsActive = 0;
    // The shape boxes depend on the outlines in use, so each change of outlines in either
    // direction is followed by a recompute.
    RecomputePartShapes(pt);
}

void SwapItemToAltOutlines(PlacedItem* item) {
    // Fixed items and items without a shape are left alone, and of the rest only parts marked
    // leadinJoined are swapped. The swap is made on the part type, so it shows in every other item
    // with that part until it is swapped back.
    if (item->searchMark1 || !item->shape) return;
    for (PartEntry* m = item->shape->members; m; m = m->next)
        if (m->partType && m->partType->leadinJoined) SwapToAltOutlines(m->partType);
}

void SwapItemBackOutlines(PlacedItem* item) {
    if (item->searchMark1 || !item->shape) return;
    for (PartEntry* m = item->shape->members; m; m = m->next)
        if (m->partType && m->partType->leadinJoined) SwapBackOutlines(m->partType);
}

// ---- Runs and sorting -----------------------------------------------------------------

PlacedItem* EndOfItemRun(PlacedItem* item) {
    if (!item) return nullptr;
    // A run is a stretch of neighbouring items tied by one number, which is the group number or,
    // when that is 0, the owner index. A follower belongs if either of its two fields equals the
    // key: after an item with itemNo 5, one with owner 5 continues the run.
    const int32_t key = item->itemNo ? item->itemNo : item->owner;
    // An item with neither a group nor an owner is a run of its own.
    if (item->itemNo == 0 && item->owner == -1) return item;
    PlacedItem* end = item;
    while (end->next && (end->next->itemNo == key || end->next->owner == key)) end = end->next;
    return end;
}

void InsertItemRunByX(PlacedItem** list, PlacedItem* run) { InsertRun(list, run, true); }
void InsertItemRunByY(PlacedItem** list, PlacedItem* run) { InsertRun(list, run, false); }
void SortItemRunsByX(PlacedItem** list) { SortRuns(list, true); }
void SortItemRunsByY(PlacedItem** list) { SortRuns(list, false); }
PlacedItem* LeadingRunsByX(PlacedItem* items) { return LeadingRuns(items, true); }
PlacedItem* LeadingRunsByY(PlacedItem* items) { return LeadingRuns(items, false); }

// The whole chain from the given item on is moved, despite the singular name. To move one item or
// one run, cut the chain behind it first.
void MovePlacedItem(PlacedItem* items, double dx, double dy) { MoveItems(items, dx, dy); }
void MovePlacedItemX(PlacedItem* items, double dx) { MoveItems(items, dx, 0); }
void MovePlacedItemY(PlacedItem* items, double dy) { MoveItems(items, 0, dy); }

// ---- Counting and quantities -------------------------------------------------------------

int32_t CountPlacedParts(const PlacedItem* items) {
    int32_t n = 0;
    for (const PlacedItem* it = items; it; it = it->next) {
        // Parts per copy times copies: a shape with 4 member placements in an item with 3
        // placements adds 12. An item without a shape adds nothing.
        int32_t members = 0;
        if (it->shape)
            for (const PartEntry* m = it->shape->members; m; m = m->next) members += MemberPlacements(m);
        for (const NestPlacement* p = it->placements; p; p = p->next) n += members;
    }
    return n;
}

int32_t CountPartPlacements(const PlacedItem* items, const PartType* pt) {
    int32_t n = 0;
    for (const PlacedItem* it = items; it; it = it->next) {
        int32_t members = 0;
        if (it->shape)
            for (const PartEntry* m = it->shape->members; m; m = m->next)
                if (m->partType == pt) members += MemberPlacements(m);
        // Only member placements of the asked part type were summed, so a mixed shape counts just
        // its share for each copy of the item.
        for (const NestPlacement* p = it->placements; p; p = p->next) n += members;
    }
    return n;
}

void ConsumeShapeParts(const NestShape* s) {
    if (!s) return;
    EngineState& e = Engine();
    // Books one copy of the shape; a caller with several placements calls once for each.
    const bool activeCluster = ShapeIsActiveCluster(s) != 0;
    // Parts bound in clusters are not taken by other shapes.
    std::map<PartType*, int32_t> bound;
    // The parts that clusters need are hidden from quantityLeft while this shape takes its own.
    // With 5 left and all 5 bound, TakeOne sees 0 and goes to the second quantity. An active
    // cluster may use the bound parts, so nothing is hidden for it.
    if (!activeCluster)
        for (PartRef* r = e.runPartList; r; r = r->next) {
            const int32_t b = PartQtyInClusters(r->partType);
            bound[r->partType] = b;
            r->partType->quantityLeft -= b;
        }
    int32_t parts = 0;
    PartType* a = s->members ? s->members->partType : nullptr;
    // Odd kinds are booked like the even kind below them, so 5 becomes 4, and negative kinds are
    // booked as 0.
    const int kind = s->kind < 0 ? 0 : s->kind - s->kind % 2;
    switch (kind) {
        case 0:
            // Here the single part type stands for a whole cluster, so the parts of the cluster's
            // members are taken, not the part type itself.
            if (a && a->clusterWork2 == 1) {
                NestCluster* c = FindCluster(a);
                for (const PartEntry* m = c->shape->members; m; m = m->next)
                    for (const NestPlacement* p = m->placements; p; p = p->next, ++parts)
                        TakeOne(m->partType, "N1-CLUSTER");
                if (c->quantity > 0) --c->quantityLeft;
            } else if (a) {
                TakeOne(a, "N1");
                parts = 1;
            }
            break;
        case 2:
            TakeOne(a, "N2");
            TakeOne(a, "N2");
            parts = 2;
            break;
        case 4:
        case 6: {
            // A pair of two part types has two member entries. With one entry, both parts come
            // from the same type.
            PartType* b = s->members && s->members->next ? s->members->next->partType : a;
            TakeOne(a, "N4");
            TakeOne(b, "N4");
            parts = 2;
            break;
        }
        case 8:
            for (int i = 0; i < 4; ++i) TakeOne(a, "N3");
            parts = 4;
            break;
        case 10: {
            for (const PartEntry* m = s->members; m; m = m->next)
                for (const NestPlacement* p = m->placements; p; p = p->next, ++parts) TakeOne(m->partType, "N5");
            // Past its count (or without one) a cluster is laid from free
            // copies of its members, as the quantity rule allows: the count
            // stays at 0.
            NestCluster* c = FindClusterByShape(s);
            if (c->quantityLeft > 0) --c->quantityLeft;
            break;
        }
        default: break;
    }
    // The hidden parts are put back before the cluster counts are updated, so that the update
    // works on the full quantities.
    for (auto& [pt, b] : bound) pt->quantityLeft += b;
    UpdateClusterQtyLeft(e.runPartList);
    // While group progress is on, the parts booked here are not added to the progress count.
    if (!e.groupProgress) {
        e.progressCount += parts;
        ProgressStep(e.progressCount);
    }
}

void ReturnShapeParts(const NestShape* s) {
    if (!s) return;
    PartType* a = s->members ? s->members->partType : nullptr;
    // Mirrors the cases of ConsumeShapeParts, and the two must be changed together. The progress
    // count is not turned back.
    const int kind = s->kind < 0 ? 0 : s->kind - s->kind % 2;
    switch (kind) {
        case 0:
            if (a && a->clusterWork2 == 1) {
                NestCluster* c = FindCluster(a);
                for (const PartEntry* m = c->shape->members; m; m = m->next)
                    for (const NestPlacement* p = m->placements; p; p = p->next) GiveOne(m->partType);
                if (c->quantity > 0) ++c->quantityLeft;
            } else if (a) {
                GiveOne(a);
            }
            break;
        case 2:
            GiveOne(a);
            GiveOne(a);
            break;
        case 4:
        case 6:
            GiveOne(a);
            GiveOne(s->members && s->members->next ? s->members->next->partType : a);
            break;
        case 8:
            for (int i = 0; i < 4; ++i) GiveOne(a);
            break;
        case 10:
            for (const PartEntry* m = s->members; m; m = m->next)
                for (const NestPlacement* p = m->placements; p; p = p->next) GiveOne(m->partType);
            // The cap matches the booking, which stops at 0. With a count of 2 and three copies
            // laid the count goes 1, 0, 0, and three returns give 1, 2, 2.
            if (NestCluster* c = FindClusterByShape(s); c->quantityLeft < c->quantity) ++c->quantityLeft;
            break;
        default: break;
    }
    UpdateClusterQtyLeft(Engine().runPartList);
}

void TakeFromSecondCounter(const NestShape* s) {
    if (!s) return;
    PartType* a = s->members ? s->members->partType : nullptr;
    // Works on a separate set of counters, so quantityLeft and extraLeft stay untouched. The error
    // is reported after the count has already fallen below zero.
    auto take = [](PartType* pt, int32_t n, const char* tag) {
        pt->clusterCounter -= n;
        if (pt->clusterCounter < 0) ReportError(652, tag);
    };
    const int kind = s->kind < 0 ? 0 : s->kind - s->kind % 2;
    switch (kind) {
        case 0:
            if (a && a->clusterWork2 == 1) {
                NestCluster* c = FindCluster(a);
                for (const PartEntry* m = c->shape->members; m; m = m->next)
                    take(m->partType, MemberPlacements(m), "UNPCK2-1-CLUSTER");
                if (--c->secondLeft < 0) ReportError(652, "UNPCK2-1-CLUSTER");
            } else if (a) {
                take(a, 1, "UNPCK2-1");
            }
            break;
        case 2: take(a, 2, "UNPCK2-2"); break;
        case 4:
        case 6:
            take(a, 1, "UNPCK2-4");
            take(s->members && s->members->next ? s->members->next->partType : a, 1, "UNPCK2-5");
            break;
        case 8: take(a, 4, "UNPCK2-3"); break;
        case 10: {
            for (const PartEntry* m = s->members; m; m = m->next) take(m->partType, MemberPlacements(m), "UNPCK2-6");
            NestCluster* c = FindClusterByShape(s);
            if (--c->secondLeft < 0) ReportError(652, "UNPCK2-6-CLUSTER");
            break;
        }
        default: break;
    }
    UpdateClusterQtySecond(Engine().runPartList);
}

PlacedItem* RepeatItemsInTranslatedArea(const NestPolygon* a, const NestPolygon* b, const PlacedItem* items) {
    // The items were nested in area b and are to be repeated in area a. Null means no repetition
    // was made, and then no quantity has changed.
    if (!a || !b || !items || a->count != b->count) return nullptr;
    const double dx = a->head->x - b->head->x, dy = a->head->y - b->head->y;
    const PolyVertex* va = a->head;
    const PolyVertex* vb = b->head;
    // Corners are compared in list order from each head, so an equal outline that starts at
    // another corner does not match.
    for (int32_t i = 0; i < a->count; ++i, va = va->next, vb = vb->next)
        if (std::fabs(va->x - vb->x - dx) > 0.0001 || std::fabs(va->y - vb->y - dy) > 0.0001) return nullptr;
    // The counts are scratch fields on the part types, so they are cleared before use and again on
    // both ways out after this point.
    ResetNestedCounts();
    CountNestParts(items);
    for (const PartRef* r = Engine().allParts; r; r = r->next) {
        const PartType* pt = r->partType;
        // Every part type is checked before any quantity is lowered, so a shortage in a later one
        // cannot leave a half-made booking.
        if (pt->quantityLeft < pt->nestedCount || pt->extraLeft < pt->extraCounted) {
            ResetNestedCounts();
            return nullptr;
        }
    }
    PlacedItem* copy = DupPlacedItemList(items);
    // The shift leads from b to a: with heads at (0, 0) and (100, 0), an item at x 20 gets its
    // copy at x 120.
    MovePlacedItem(copy, dx, dy);
    for (const PartRef* r = Engine().allParts; r; r = r->next) {
        PartType* pt = r->partType;
        pt->quantityLeft -= pt->nestedCount;
        pt->extraLeft -= pt->extraCounted;
    }
    ResetNestedCounts();
    return copy;
}

void ExtendUsedExtentByOutlines(const SheetNest* nest) {
    NestBox& u = UsedExtent();
    for (const PlacedItem* it = nest->items; it; it = it->next) {
        // Items whose shape has no joint outline do not add to the extent.
        if (!it->shape || !it->shape->outline) continue;
        PolyVertex origin;
        origin.x = it->shape->box.minX;
        origin.y = it->shape->box.minY;
        for (const NestPlacement* p = it->placements; p; p = p->next) {
            NestPolygon* c = CopyPolygon(it->shape->outline);
            PlacePolygonAbout(c, &origin, p);
            NestBox b;
            GetPolygonBox(c, &b);
            FreePolygonList(c);
            // Only the far sides can grow; the minimum corner stays where it is.
            SetBox(u.minX, u.minY, std::max(u.maxX, b.maxX), std::max(u.maxY, b.maxY), &u);
        }
    }
}

}  // namespace tsl
