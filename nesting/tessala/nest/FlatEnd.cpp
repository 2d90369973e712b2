// Flat end (see FlatEnd.h).
#include "nesting/tessala/nest/FlatEnd.h"

#include <algorithm>
#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/StockChoice.h"

namespace tsl {
namespace {

// Copies of `pt` one placement of the item's shape holds.
int32_t CopiesOf(const NestShape* s, const PartType* pt) {
    if (!s || !s->members) return 0;
    int32_t n = 0;
    for (const PartEntry* m = s->members; m; m = m->next) {
        if (m->partType != pt) continue;
        for (const NestPlacement* p = m->placements; p; p = p->next) ++n;
    }
    // Kind 8 counts as four of its first member's part, whatever number of placements is listed.
    if (s->kind == 8) return s->members->partType == pt ? 4 : 0;
    return n;
}

// A copy of a region list: kinds, counts, angles and polygons; the holes
// they stand for are shared.
NestRegion* CopyRegions(const NestRegion* list) {
    NestRegion* out = nullptr;
    NestRegion** tail = &out;
    for (const NestRegion* r = list; r; r = r->next) {
        NestRegion* c = NewRegion();
        c->kind = r->kind;
        c->count = r->count;
        c->priority = r->priority;
        c->angles = CopyValueList(r->angles);
        // Polygons are duplicated one by one, so either list can be freed or changed without
        // touching the other's.
        for (const NestPolygon* p = r->polygons; p; p = p->next) AppendPolygon(&c->polygons, CopyPolygon(p));
        c->hole = r->hole;
        *tail = c;
        tail = &c->next;
    }
    return out;
}

void Unite(NestBox& box, bool& empty, const NestBox& b) {
    // The first box replaces whatever is in box, so an unset start value never widens the result.
    if (empty) {
        box = b;
        empty = false;
    } else {
        SetBox(std::min(box.minX, b.minX), std::min(box.minY, b.minY), std::max(box.maxX, b.maxX),
               std::max(box.maxY, b.maxY), &box);
    }
}

}  // namespace

// Direction 1 trims along y, direction 3 along the longer side, and the rest along x. Sides within
// 0.0001 of each other count as equal and give x.
int FlatEndAlongY(const StockSheet* stock) {
    const int32_t d = Engine().params.packingDirection;
    return d == 1 || (d == 3 && stock->usableY > stock->usableX + 0.0001);
}

// Works on the first nest of the stock only. The block around the used parts is measured first,
// then copies beyond it are taken off and their parts returned, and finally the nest gets its new
// extent.
void FlatEndTrim(StockSheet* stock) {
    SheetNest* s = stock->nests;
    if (!s) return;
    SheetNest* target = s;
    bool split = false;
    // One sheet is split off a repeated nest, so that the trim does not change its equals.
    if (s->repeat >= 2) {
        SheetNest* copy = NewSheetNest();
        copy->items = DupPlacedItemList(s->items);
        copy->regions = CopyRegions(s->regions);
        copy->rectangles = CopyBoxList(s->rectangles);
        copy->extent = s->extent;
        copy->number = s->number + 1;
        copy->repeat = 1;
        copy->next = s->next;
        s->next = copy;
        --s->repeat;
        target = copy;
        split = true;
    }
    PlacedItem* items = target->items;
    // The items are held apart from the nest while they are edited; on the undo path below they
    // are freed separately.
    target->items = nullptr;
    ReversePlacedItems(&items);
    ResetNestedCounts();
    CountNestParts(items);
    NestBox block;
    bool empty = true;
    for (PartRef* r = Engine().allParts; r; r = r->next) {
        const PartType* pt = r->partType;
        // A part with its full quantity still open has used none of it, so it does not help to
        // shape the block.
        if (pt->quantity == pt->quantityLeft) continue;
        int32_t counted = 0;
        NestBox box;
        bool none = true;
        // Stops once nestedCount copies are covered. The count goes up by whole placements: with 3
        // to cover and 2 per placement, two placements are measured.
        for (PlacedItem* it = items; it && counted < pt->nestedCount; it = it->next) {
            const int32_t per = CopiesOf(it->shape, pt);
            if (!per) continue;
            // The boxes are taken on the alternate outlines; every swap is undone after the item's
            // placements, before the next item is looked at.
            SwapItemToAltOutlines(it);
            for (const NestPlacement* p = it->placements; p && counted < pt->nestedCount; p = p->next) {
                NestBox b;
                GetPlacedShapeBoxA(&b, it->shape, p);
                Unite(box, none, b);
                counted += per;
            }
            SwapItemBackOutlines(it);
        }
        if (!none) Unite(block, empty, box);
    }
    const bool alongY = FlatEndAlongY(stock) != 0;
    const double ratio = Geo().control.flatEndRatio;
    if (!empty) {
        // If the strip beyond the block is less than the ratio of the sheet, the block is
        // stretched to the full length. With length 1000 and ratio 0.1, a block ending at 950
        // becomes 1000, one ending at 850 stays.
        if (alongY && block.maxY / stock->usableY > 1 - ratio)
            SetBox(block.minX, block.minY, block.maxX, stock->usableY, &block);
        if (!alongY && block.maxX / stock->usableX > 1 - ratio)
            SetBox(block.minX, block.minY, stock->usableX, block.maxY, &block);
    }
    bool removed = false;
    PlacedItem** link = &items;
    while (*link && !empty) {
        PlacedItem* it = *link;
        NestPlacement** pl = &it->placements;
        while (*pl) {
            NestBox b;
            GetPlacedShapeBoxA(&b, it->shape, *pl);
            // A copy may stick out by up to a tenth of its own size: with height 50 and a block
            // ending at 400, it stays up to 405.
            const bool out = alongY ? b.maxY > block.maxY + 0.1 * b.height : b.maxX > block.maxX + 0.1 * b.width;
            if (out) break;
            pl = &(*pl)->next;
        }
        // The first placement that sticks out goes, together with all that follow it in the item's
        // list.
        while (*pl) {
            NestPlacement* gone = *pl;
            *pl = gone->next;
            gone->next = nullptr;
            FreePlacementList(gone);
            // Done once per removed placement, so that parts, hole nests and the copy count stay
            // in step with the placements.
            ReturnShapeParts(it->shape);
            GiveBackHoleNestsOfCopy(it->shape);
            --it->copies;
            removed = true;
        }
        if (!it->placements) {
            *link = it->next;
            it->next = nullptr;
            FreePlacedItemList(it);
        } else {
            link = &it->next;
        }
    }
    ResetNestedCounts();
    // Nothing was taken off, so the split-off sheet equals the others: it is unlinked and freed,
    // and its repeat goes back to the first nest.
    if (split && !removed) {
        s->next = target->next;
        target->next = nullptr;
        FreePlacedItemList(items);
        FreeSheetNestList(target);
        ++s->repeat;
        return;
    }
    target->items = items;
    NestBox kept;
    GetPlacedItemsBoxA(target->items, &kept);
    // The block, not the box of the remaining items, becomes the extent, so FlatEndArea measures
    // up to the straight edge.
    target->extent = empty ? kept : block;
}

double FlatEndArea(const StockSheet* stock, const SheetNest* nest) {
    const EngineState& e = Engine();
    double x = stock->usableX, y = stock->usableY;
    // Only with the option on and no quantity left in the run's parts is the sheet charged by its
    // trimmed length.
    bool last = e.params.flatEnd != 0;
    for (const PartRef* r = e.runPartList; r && last; r = r->next)
        if (r->partType->quantityLeft > 0) last = false;
    if (last) {
        const double ratio = Geo().control.flatEndRatio;
        if (FlatEndAlongY(stock)) {
            // A remnant counts only from the ratio upward. With length 1000, ratio 0.2 and an
            // extent ending at 700, the 300 left over exceed 200, so 700 is charged; ending at
            // 900, the full 1000 is.
            if (y - nest->extent.maxY >= ratio * y) y = nest->extent.maxY;
        } else if (x - nest->extent.maxX >= ratio * x) {
            x = nest->extent.maxX;
        }
    }
    return x * y * nest->repeat;
}

}  // namespace tsl
