// Region nesting (see Regions.h and LaterNesting.h).
#include "nesting/tessala/nest/Regions.h"

#include <algorithm>
#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/general/GeneralPlacement.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/SizeLimits.h"
#include "nesting/tessala/nest/StockChoice.h"
#include "nesting/tessala/pack/AreaNesting.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

// Fills free regions with parts still to nest: holes in parts, holes enclosed by placed shapes,
// and leftover pieces of a sheet. Holes are first queued as regions with a count of copies, and
// the main loop then takes the front region, nests into it once, repeats that nest for further
// copies, and goes on into what the new items enclose. Hole nests are kept on the hole with a
// repeat count, while nests in leftover pieces are merged into the caller's sheet nest. Because
// hole nests are booked on the quantities early, other functions give back the repeats whose
// carrying part was not laid out.
int32_t PlacementCount(const PlacedItem* it) {
    int32_t n = 0;
    for (const NestPlacement* p = it->placements; p; p = p->next) ++n;
    return n;
}

bool AnyToNest(const PartRef* list, bool second) {
    // The second quantity counts only when asked for, so parts left there alone do not always
    // justify more nesting.
    for (; list; list = list->next)
        if (list->partType->quantityLeft > 0 || (second && list->partType->extraLeft > 0)) return true;
    return false;
}

// The angles a leftover piece of the sheet asks: none beyond each shape's
// own (the piece lies in the sheet's frame).
ValueNode* SheetFrameAngles() {
    // One static node serves every caller and is reset on each call. Callers must not free it or
    // keep a list built on it.
    static ValueNode zero;
    zero.value = 0;
    zero.next = nullptr;
    return &zero;
}

double AreaStillToNest() {
    double a = 0;
    for (const PartRef* r = Engine().runPartList; r; r = r->next) {
        const PartType* pt = r->partType;
        double holes = 0;
        for (const NestHole* h = pt->holes; h; h = h->next)
            if (h->outline) holes += std::fabs(PolygonSignedArea2(h->outline)) / 2;
        // Both quantities are counted, with holes taken off. For an outline of 100 with a hole of
        // 20, 3 parts left give 240 and 2 give 160, so the difference between two calls is the net
        // area nested in between.
        a += (pt->quantityLeft + pt->extraLeft) * (pt->outlineArea - holes);
    }
    return a;
}

SheetNest* NestIntoHole(NestRegion* region) {
    NestHole* h = region->hole;
    if (!h || !h->outline) return nullptr;
    // Grid-mode shapes carry no joint outline for the area nesting: holes
    // with derived polygons go to the general placement on the grid outlines.
    if (Engine().gridNesting && h->cutOutline) return NestIntoGridHole(Engine().runPartList, h, region->angles);
    // The area nesting gets a pointer to its polygon and may change it, so it works on a copy. The
    // hole's own outline is needed again for later copies.
    NestPolygon* area = CopyPolygon(h->outline);
    SheetNest* result = nullptr;
    NestIntoArea(&area, region->priority, region->angles, &result);
    FreePolygonList(area);
    // One nest per hole copy: further nests of the list join the first.
    if (result) {
        while (result->next) {
            SheetNest* n = result->next;
            result->next = n->next;
            // The link is cut before merging, since the merge frees the nest it empties.
            n->next = nullptr;
            MergeSheetNestInto(result, n);
        }
        // A nest without items is reported as none, which lets the caller drop the region.
        if (!result->items) {
            FreeSheetNestList(result);
            result = nullptr;
        }
    }
    return result;
}

void NestHoleRegion(NestRegion** regions, NestRegion* r, bool secondOnEntry) {
    EngineState& e = Engine();
    NestHole* h = r->hole;
    // A hole filled on an earlier copy is repeated from the quantities.
    if (h->nests) {
        const int32_t repeated = RepeatNestWithin(h->nests, &r->count);
        if (repeated > 0) {
            NestRegion* sub = nullptr;
            // Each repeated nest brings its own inner holes again, so their counts are multiplied
            // by the number of repeats.
            AddSubRegions(h->nests->regions, repeated, &sub);
            // If some copies are still unfilled the region stays, with its lowered count, and gets
            // a new nest on a later pass.
            if (r->count <= 0) DropFirstRegion(regions);
            MergeRegionLists(regions, sub);
            return;
        }
    }
    if (!AnyToNest(e.runPartList, secondOnEntry)) {
        DropFirstRegion(regions);
        return;
    }
    const double before = r->kind == 1 ? AreaStillToNest() : 0;
    SheetNest* made = NestIntoHole(r);
    if (!made) {
        DropFirstRegion(regions);
        return;
    }
    // Taken before the repeats below use up more parts, so it is the net part area of one copy.
    if (r->kind == 1) made->workValue = before - AreaStillToNest();
    --r->count;
    // The newest nest goes to the front of the hole's list; GiveBackHoleNestsOfCopy relies on this
    // order.
    made->next = h->nests;
    h->nests = made;
    while (r->count > 0)
        if (RepeatNestWithin(made, &r->count) == 0) break;
    // What the nest's own items enclose is nested later.
    NestRegion* sub = made->regions;
    // The regions are taken off the nest because the nested call consumes their list while it may
    // add to this same nest.
    made->regions = nullptr;
    if (!sub) {
        DropFirstRegion(regions);
        return;
    }
    // The pieces the nest's items leave lie in the hole's frame too.
    AreaNestingState& ast = AreaNesting();
    const bool keptFramed = ast.framed;
    ValueNode* const keptAngles = ast.frameAngles;
    // Dropping the region frees its angle list, so a copy has to be made first. The region must
    // not be used after the drop.
    ValueNode* angles = CopyValueList(r->angles);
    DropFirstRegion(regions);
    ast.framed = true;
    ast.frameAngles = angles;
    try {
        // Holes inside holes are handled by this recursion. Each level saves the frame settings
        // and puts them back, also when an error is thrown, so that the outer level goes on with
        // its own angles.
        NestIntoRegions(&sub, made);
    } catch (...) {
        ast.framed = keptFramed;
        ast.frameAngles = keptAngles;
        FreeValueList(angles);
        throw;
    }
    ast.framed = keptFramed;
    ast.frameAngles = keptAngles;
    FreeValueList(angles);
}

}  // namespace

NestRegion* FindRegionForHole(NestRegion* regions, const NestHole* hole) {
    // Holes are matched by address, not by shape. Regions that are leftover pieces have no hole
    // and do not match.
    for (; regions; regions = regions->next)
        if (regions->hole && regions->hole == hole) return regions;
    return nullptr;
}

void InsertRegionByPriority(NestRegion** regions, NestRegion* region) {
    NestRegion** at = regions;
    while (*at && (*at)->priority < region->priority) at = &(*at)->next;
    region->next = *at;
    *at = region;
}

void NestIntoHoleList(int32_t, NestHole* holes, int32_t kind, int32_t count, int32_t priority,
                      const ValueNode* angles, NestRegion** regions) {
    // Only queues the holes; the nesting happens later in NestIntoRegions.
    const NestParameters& p = Engine().params;
    for (NestHole* h = holes; h; h = h->next) {
        // The switch for nesting parts in parts applies to holes of parts with a positive id.
        // Holes enclosed by shapes, queued as kind 2, skip this test and the size test.
        if (kind == 1 && h->id > 0 && !p.partInPart) continue;
        if (!h->outline) continue;
        if (kind == 1) {
            NestBox b;
            GetPolygonBox(h->outline, &b);
            // The longer side of the box decides: with a minimum of 50, a hole of 30 by 60 is kept
            // and one of 30 by 40 is left out.
            if (std::max(b.width, b.height) < p.minHoleSize - 0.0001) continue;
        }
        // A hole already queued only gets more copies and keeps the priority and angles it was
        // first queued with.
        if (NestRegion* r = FindRegionForHole(*regions, h)) {
            r->count += count;
            continue;
        }
        NestRegion* r = NewRegion();
        r->kind = kind;
        r->count = count;
        r->priority = priority;
        // Each region owns its copy of the angles, so the caller still has to free the list it
        // passed.
        r->angles = CopyValueList(angles);
        r->hole = h;
        InsertRegionByPriority(regions, r);
    }
}

void MergeRegionLists(NestRegion** target, NestRegion* source) {
    while (source) {
        NestRegion* n = source->next;
        // The link is cut so that freeing a merged region does not free the rest of the source
        // list.
        source->next = nullptr;
        NestRegion* t = source->hole ? FindRegionForHole(*target, source->hole) : nullptr;
        if (t) {
            t->count += source->count;
            FreeRegionList(source);
        } else {
            // Unmatched regions go to the front without regard to priority, so they are nested
            // before what was already waiting. The source list is used up by the call.
            source->next = *target;
            *target = source;
        }
        source = n;
    }
}

void AddSubRegions(const NestRegion* regions, int32_t factor, NestRegion** list) {
    for (const NestRegion* r = regions; r; r = r->next) {
        // Only holes can be repeated this way, so leftover pieces are skipped. The source regions
        // stay unchanged: a region with count 2 and a factor of 3 adds 6 to the target list.
        if (!r->hole) continue;
        if (NestRegion* t = FindRegionForHole(*list, r->hole)) {
            t->count += factor * r->count;
            continue;
        }
        NestRegion* c = NewRegion();
        c->kind = r->kind;
        c->count = factor * r->count;
        c->priority = r->priority;
        c->angles = CopyValueList(r->angles);
        c->hole = r->hole;
        c->next = *list;
        *list = c;
    }
}

void DropFirstRegion(NestRegion** regions) {
    // Calling this on an empty list is an error in the caller's loop, not a normal end.
    if (!*regions) ReportError(652, "W4");
    NestRegion* r = *regions;
    *regions = r->next;
    r->next = nullptr;
    FreeRegionList(r);
}

void NestIntoItemHoles(int32_t mode, PlacedItem* items, NestRegion** regions) {
    for (PlacedItem* it = items; it; it = it->next) {
        NestShape* s = it->shape;
        if (!s || !s->holes) continue;
        // Only these shape kinds are searched for enclosed holes; items of other kinds are passed
        // over.
        if (s->kind != 2 && s->kind != 4 && s->kind != 8) continue;
        ValueNode* angles = ShapeAllowedAngles(s);
        // There is one hole copy for each placement of the item. The priority of -1 puts these
        // holes ahead of regions with priority 0 or more.
        NestIntoHoleList(mode, s->holes, 2, PlacementCount(it), -1, angles, regions);
        FreeAngleList(angles);
    }
}

void PreNestPartHoles() {
    EngineState& e = Engine();
    StockSheet* keptSheet = e.currentSheet;
    StockSheet* temp = NewStockSheet();
    temp->quantity = temp->quantityLeft = 1;
    // Hole nests belong to no real sheet yet, so a temporary sheet stands in as the current one
    // while they are made.
    e.currentSheet = temp;
    NestRegion* regions = nullptr;
    for (PartRef* r = e.runPartList; r; r = r->next) {
        PartType* pt = r->partType;
        if (!pt->holes) continue;
        // Parts with a fixed angle list take parts that allow those angles;
        // any-angle parts only any-angle ones. Only the ordered copies are
        // sure to be laid out: filler copies may never be, and what their
        // holes were given would be lost with them.
        NestIntoHoleList(1, pt->holes, 1, pt->quantity, pt->priority,
                         pt->angleMode == 8 ? nullptr : pt->angles, &regions);
    }
    // No sheet nest is passed on, so only the nests stored on the holes remain from this step.
    NestIntoRegions(&regions, nullptr);
    // The former sheet is put back before the temporary one is freed, so the engine state does not
    // point at freed memory.
    e.currentSheet = keptSheet;
    FreeStockSheetList(temp);
}

bool GiveBackHoleNestsOf(PartType* pt) {
    // Each copy laid out carries one copy of each hole, so a hole may have at most this many nests
    // booked. With 10 ordered, 7 left and no second quantity, 3 are laid. If 5 nests are booked, 2
    // are given back.
    const int32_t laid = (pt->quantity - pt->quantityLeft) + (pt->extraQuantity - pt->extraLeft);
    bool changed = false;
    for (NestHole* h = pt->holes; h; h = h->next) {
        int32_t booked = 0;
        for (const SheetNest* n = h->nests; n; n = n->next) booked += std::max(n->repeat, 0);
        // Starts with the newest nest, takes off one repeat at a time, and stops as soon as
        // bookings and copies match.
        for (SheetNest* n = h->nests; n && booked > laid; n = n->next) {
            while (n->repeat > 0 && booked > laid) {
                for (const PlacedItem* it = n->items; it; it = it->next)
                    for (const NestPlacement* p = it->placements; p; p = p->next) ReturnShapeParts(it->shape);
                --n->repeat;
                --booked;
                changed = true;
            }
        }
    }
    return changed;
}

void GiveBackHoleNestsOfCopy(const NestShape* shape) {
    if (!shape) return;
    for (NestHole* h = shape->holes; h; h = h->next) {
        // The newest booking is the one of the latest copy laid out.
        SheetNest* n = h->nests;
        while (n && n->repeat <= 0) n = n->next;
        // No booking is left on this hole, so there is nothing to give back for the copy.
        if (!n) continue;
        for (const PlacedItem* it = n->items; it; it = it->next)
            for (const NestPlacement* p = it->placements; p; p = p->next) ReturnShapeParts(it->shape);
        --n->repeat;
    }
}

void GiveBackUnusedHoleNests() {
    // A part given back from a hole nest lays out fewer copies of its own
    // holes in turn: walk the part types again until nothing changes.
    for (bool changed = true; changed;) {
        changed = false;
        for (PartRef* r = Engine().allParts; r; r = r->next) changed |= GiveBackHoleNestsOf(r->partType);
    }
}

std::vector<std::pair<SheetNest*, int32_t>> TakeHoleNestRepeats() {
    // Keeps the repeat counts for a later PutHoleNestRepeats. Only the counts are kept, not the
    // part quantities, and the nests must still exist when they are put back.
    std::vector<std::pair<SheetNest*, int32_t>> out;
    for (PartRef* r = Engine().allParts; r; r = r->next)
        for (NestHole* h = r->partType->holes; h; h = h->next)
            for (SheetNest* n = h->nests; n; n = n->next) out.push_back({n, n->repeat});
    return out;
}

void PutHoleNestRepeats(const std::vector<std::pair<SheetNest*, int32_t>>& repeats) {
    for (const auto& [n, repeat] : repeats) n->repeat = repeat;
}

void NestIntoRegions(NestRegion** regions, SheetNest* nest) {
    EngineState& e = Engine();
    // Regions take from every part type of the run, not only the sheet's list.
    PlaceRunState& run = PlaceRun();
    PartRef* keptList = run.sheetPartList;
    run.sheetPartList = e.runPartList;
    // Stops early once neither quantity of any part type has parts left; the regions still waiting
    // are then freed at the end.
    while (*regions && AnyToNest(e.runPartList, true)) {
        NestRegion* r = *regions;
        if (r->count <= 0) {
            DropFirstRegion(regions);
            continue;
        }
        if (r->kind == 1 || r->kind == 2) {
            const int32_t second = e.useSecondQuantity;
            // Holes may be filled from the second quantity, so it is switched on for this region.
            // The value from before is handed on and decides whether second-quantity parts alone
            // are reason enough for a new nest.
            e.useSecondQuantity = 1;
            SaveRestoreState(1, e.runPartList);
            NestHoleRegion(regions, r, second != 0);
            e.useSecondQuantity = second;
            if (!second) SaveRestoreState(0, e.runPartList);
            continue;
        }
        // A leftover piece of the sheet, or of an area being nested (a part
        // hole's among them), with that area's angles.
        NestPolygon* area = r->polygons;
        // The polygons are taken off the region because both are freed separately below.
        r->polygons = nullptr;
        SheetNest* made = nullptr;
        const AreaNestingState& ast = AreaNesting();
        NestIntoArea(&area, r->priority, ast.framed ? ast.frameAngles : SheetFrameAngles(), &made);
        FreePolygonList(area);
        DropFirstRegion(regions);
        for (SheetNest* m = made; m;) {
            SheetNest* n = m->next;
            m->next = nullptr;
            if (nest) {
                // The extent has to grow before the merge, which empties and frees this nest.
                ExtendUsedExtentByOutlines(m);
                MergeSheetNestInto(nest, m);
            } else {
                FreeSheetNestList(m);
            }
            m = n;
        }
    }
    // Frees whatever was not reached, so the caller's list is empty on return in either case.
    FreeRegionList(*regions);
    *regions = nullptr;
    run.sheetPartList = keptList;
}

void NestRegionList(NestRegion** regions, SheetNest* nest, NestPolygon** placed) {
    AreaNestingState& st = AreaNesting();
    const int32_t kept = st.regionNesting;
    // Marks the area nesting as working on regions. The former value is put back at the end, so
    // calls can be nested.
    st.regionNesting = 1;
    while (*regions) {
        NestRegion* r = *regions;
        *regions = r->next;
        r->next = nullptr;
        NestPolygon* area = r->polygons;
        r->polygons = nullptr;
        FreeRegionList(r);
        // A region without polygons, such as a queued hole, is dropped here without being nested.
        if (!area) continue;
        // The piece is copied before nesting, because the nesting may change the area it is given.
        // The copy is turned clockwise so that the cutting below starts from one known direction.
        NestPolygon* whole = CopyPolygon(area);
        if (!IsPolygonClockwise(whole)) ReversePolygon(whole);
        SheetNest* made = nullptr;
        NestIntoArea(&area, -1, SheetFrameAngles(), &made);
        FreePolygonList(area);
        // What the nest leaves of the piece is free again.
        NestPolygon* left = whole;
        for (SheetNest* m = made; m; m = m->next) {
            NestPolygon* outlines = PlacedItemOutlines(m->items);
            // Each placed outline is cut out of the remaining pieces in turn, and the loop ends
            // early when nothing remains.
            for (NestPolygon* o = outlines; o && left; o = o->next) CutOutlineFromPieces(&left, o);
            FreePolygonList(outlines);
        }
        // Despite its name, the placed list receives the pieces still free, and the caller then
        // owns them.
        if (placed) AppendPolygon(placed, left);
        else FreePolygonList(left);
        for (SheetNest* m = made; m;) {
            SheetNest* n = m->next;
            m->next = nullptr;
            // The nests are merged only after the cutting, which still reads their items.
            if (nest) MergeSheetNestInto(nest, m);
            else FreeSheetNestList(m);
            m = n;
        }
    }
    st.regionNesting = kept;
}

}  // namespace tsl
