// Stock choice and sheet repeats (see StockChoice.h).
#include "nesting/tessala/nest/StockChoice.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"

namespace tsl {
namespace {

bool Failed(const StockSheet* s) { return s->state2 == 2; }

int32_t MemberPlacements(const PartEntry* e) {
    int32_t n = 0;
    for (const NestPlacement* p = e->placements; p; p = p->next) ++n;
    return n;
}

void ForEachPartType(void (*f)(PartType*)) {
    for (PartRef* r = Engine().allParts; r; r = r->next)
        if (r->partType) f(r->partType);
}

double RegionArea(const NestRegion* r) {
    if (r->hole && r->hole->outline) return std::fabs(PolygonSignedArea2(r->hole->outline)) / 2;
    double a = 0;
    for (const NestPolygon* p = r->polygons; p; p = p->next) a += std::fabs(PolygonSignedArea2(p)) / 2;
    return a;
}

// The hole regions of a repeated nest, largest first, for the holes of one
// more copy of its layout. Leftover pieces are left out: what a repeat
// nests must not change the layout the repeat count stands for.
NestRegion* HoleRegionsByArea(const NestRegion* regions) {
    std::vector<NestRegion*> copies;
    for (const NestRegion* r = regions; r; r = r->next) {
        if (!r->hole || r->count <= 0) continue;
        NestRegion* c = NewRegion();
        c->kind = r->kind;
        c->count = r->count;
        c->priority = r->priority;
        c->angles = CopyValueList(r->angles);
        c->hole = r->hole;
        copies.push_back(c);
    }
    std::stable_sort(copies.begin(), copies.end(),
                     [](const NestRegion* a, const NestRegion* b) { return RegionArea(a) > RegionArea(b); });
    NestRegion* out = nullptr;
    for (auto it = copies.rbegin(); it != copies.rend(); ++it) {
        (*it)->next = out;
        out = *it;
    }
    return out;
}

// The holes of the copy a repeat added take their parts as the first
// copy's holes did: a hole that holds a nest repeats it.
void NestRepeatRegions(const SheetNest* nest) {
    if (!nest->regions) return;
    NestRegion* regions = HoleRegionsByArea(nest->regions);
    if (regions) NestIntoRegions(&regions, nullptr);
    FreeRegionList(regions);
}

// Puts the part types whose quantities rose since `before` back on the
// list, each at its place in the run's order, where the list lacks them.
void ReturnGivenBackParts(PartRef** list, const std::vector<std::pair<PartType*, int32_t>>& before) {
    std::map<const PartType*, std::size_t> order;
    std::size_t k = 0;
    for (const PartRef* r = Engine().runPartListCopy; r; r = r->next) order.emplace(r->partType, k++);
    auto rank = [&order](const PartType* pt) {
        const auto at = order.find(pt);
        return at == order.end() ? order.size() : at->second;
    };
    for (const auto& [pt, was] : before) {
        if (pt->quantityLeft + pt->extraLeft <= was) continue;
        bool listed = false;
        for (const PartRef* r = *list; r && !listed; r = r->next) listed = r->partType == pt;
        if (listed) continue;
        PartRef** at = list;
        while (*at && rank((*at)->partType) <= rank(pt)) at = &(*at)->next;
        PartRef* ref = NewPartRef();
        ref->partType = pt;
        ref->next = *at;
        *at = ref;
    }
}

std::vector<std::pair<PartType*, int32_t>> QuantitiesLeft() {
    std::vector<std::pair<PartType*, int32_t>> out;
    for (PartRef* r = Engine().allParts; r; r = r->next)
        out.push_back({r->partType, r->partType->quantityLeft + r->partType->extraLeft});
    return out;
}

}  // namespace

void RejectFirstPart(PartRef** list) {
    PartRef* r = *list;
    if (!r) return;
    *list = r->next;
    r->next = nullptr;
    FreePartRefList(r);
}

void DropExhaustedParts(PartRef** list) {
    PartRef** link = list;
    while (*link) {
        PartRef* r = *link;
        if (r->partType->quantityLeft <= 0 && r->partType->extraLeft <= 0) {
            r->partType->clusterCounter = 0;
            *link = r->next;
            r->next = nullptr;
            FreePartRefList(r);
        } else {
            link = &r->next;
        }
    }
}

void ResetStockStates() {
    for (StockSheet* s = Engine().stockSheets; s; s = s->next) s->state = 1;
}

int MarkSheetsForPart(const PartType* pt) {
    int any = 0;
    for (StockSheet* s = Engine().stockSheets; s; s = s->next) {
        const bool ok = s->quantityLeft > 0 && !Failed(s) && PartFitsSheet(pt, s->usableX, s->usableY);
        s->state = ok ? 1 : 2;
        any |= ok;
    }
    return any;
}

double NeededAreaForRun() {
    double a = 0;
    for (const PartRef* r = Engine().runPartList; r; r = r->next)
        a += r->partType->quantityLeft * r->partType->outlineArea;
    return 1.25 * a;
}

StockSheet* ChooseStockBySize(double need, const PartType* pt) {
    const EngineState& e = Engine();
    const StockSheet* firstMarked = nullptr;
    for (const StockSheet* s = e.stockSheets; s && !firstMarked; s = s->next)
        if (s->state == 1 && !Failed(s)) firstMarked = s;
    if (!firstMarked) return nullptr;
    const int32_t group = firstMarked->priority;
    for (int pass = 1; pass <= 2; ++pass) {
        StockSheet *atLeast = nullptr, *below = nullptr;
        // From the first usable sheet on, while the sheets are of its group.
        for (StockSheet* s = const_cast<StockSheet*>(firstMarked); s && s->priority == group; s = s->next) {
            if (s->state != 1 || Failed(s)) continue;
            // The clamp strip is not taken off the size here: no clamp strip
            // is prepared before the sheet nesting exists.
            if (pass == 1 && pt && !PartFitsSheet(pt, s->usableX, s->usableY)) continue;
            const double area = s->usableX * s->usableY;
            if (area >= need) {
                if (!atLeast || area < atLeast->usableX * atLeast->usableY) atLeast = s;
            } else if (!below || area > below->usableX * below->usableY) {
                below = s;
            }
        }
        if (atLeast) return atLeast;
        if (below) return below;
    }
    return nullptr;
}

StockSheet* ChooseNextStock(PartRef** list, SheetLoopState* state) {
    EngineState& e = Engine();
    if (e.singlePartType) {
        StockSheet* c = state->current;
        if (!(c && c->quantityLeft > 0 && c->state != 2 && !Failed(c))) {
            c = nullptr;
            for (StockSheet* s = e.stockSheets; s && !c; s = s->next)
                if (s->quantityLeft > 0 && s->state == 1 && !Failed(s)) c = s;
        }
        state->current = c;
        return c;
    }
    DropExhaustedParts(list);
    PartRef* kept = nullptr;
    PartRef** keptTail = &kept;
    int32_t firstPriority = 0;
    bool haveFirst = false;
    PartRef* rest = *list;
    while (rest) {
        PartRef* r = rest;
        if (haveFirst && r->partType->priority > firstPriority) break;
        ResetStockStates();
        if (!MarkSheetsForPart(r->partType)) {
            // The part type fits no sheet left and leaves the run. What was
            // booked into the holes of its copies not laid out goes back at
            // once, so that a later sheet can still take those parts: the
            // choice then starts again on the list they are back on.
            PartType* leaving = r->partType;
            RejectFirstPart(&rest);
            if (!leaving->holes) continue;
            // Giving parts back reads the run list: it is whole again first.
            *keptTail = rest;
            *list = kept;
            const std::vector<std::pair<PartType*, int32_t>> before = QuantitiesLeft();
            if (!GiveBackHoleNestsOf(leaving)) {
                // Nothing went back: the kept part types end the kept list
                // again (none kept: the list of them is empty again).
                *keptTail = nullptr;
                continue;
            }
            ReturnGivenBackParts(list, before);
            state->partsReturned = true;
            return ChooseNextStock(list, state);
        }
        if (!haveFirst) {
            firstPriority = r->partType->priority;
            haveFirst = true;
        }
        rest = rest->next;
        r->next = nullptr;
        *keptTail = r;
        keptTail = &r->next;
    }
    if (!kept) {
        *list = rest;
        state->current = nullptr;
        return nullptr;
    }
    *keptTail = rest;
    *list = kept;
    ResetStockStates();
    for (PartRef* r = kept; r && r->partType->priority == firstPriority; r = r->next) MarkSheetsForPart(r->partType);
    // The marks are those of the group's last part type: a sheet of a group
    // before the first marked one (any sheet, when none is marked) that
    // another part type of the list fits is taken up again, so that the
    // run does not pass over the sheets to be used first.
    const StockSheet* firstMarked = nullptr;
    for (StockSheet* s = e.stockSheets; s && !firstMarked; s = s->next)
        if (s->state == 1) firstMarked = s;
    for (StockSheet* s = e.stockSheets; s; s = s->next) {
        if (firstMarked && s->priority >= firstMarked->priority) break;
        if (Failed(s)) break;
        bool fits = false;
        for (PartRef* r = *list; r && !fits; r = r->next) fits = PartFitsSheet(r->partType, s->usableX, s->usableY);
        if (s->quantityLeft > 0 && fits) {
            s->state = 1;
            break;
        }
    }
    state->current = ChooseStockBySize(NeededAreaForRun(), (*list)->partType);
    return state->current;
}

void ResetNestedCounts() {
    ForEachPartType([](PartType* pt) { pt->nestedCount = pt->extraCounted = 0; });
    for (NestCluster* c = Engine().clusters; c; c = c->next) c->nestedCount = 0;
}

void CountNestParts(const PlacedItem* items) {
    std::map<PartType*, int32_t> total;
    for (const PlacedItem* it = items; it; it = it->next) {
        const NestShape* s = it->shape;
        if (!s || !s->members) continue;
        const int32_t c = it->copies;
        const int kind = s->kind < 0 ? 0 : s->kind - s->kind % 2;
        PartType* a = s->members->partType;
        switch (kind) {
            case 0: total[a] += c; break;
            case 2: total[a] += 2 * c; break;
            case 4:
            case 6:
                total[a] += c;
                if (s->members->next) total[s->members->next->partType] += c;
                break;
            case 8: total[a] += 4 * c; break;
            default:
                for (const PartEntry* m = s->members; m; m = m->next) total[m->partType] += c * MemberPlacements(m);
                for (NestCluster* k = Engine().clusters; k; k = k->next)
                    if (k->quantity > 0 && k->shape == s) k->nestedCount += c;
                break;
        }
    }
    for (auto& [pt, t] : total) {
        const int32_t all = t + pt->nestedCount + pt->extraCounted;
        const int32_t b = std::min(pt->extraQuantity - pt->extraLeft, all);
        pt->extraCounted = std::max(0, b);
        pt->nestedCount = all - pt->extraCounted;
    }
}

int32_t RepeatsPossible() {
    int32_t best = -1;
    auto lower = [&best](int32_t v) { best = best < 0 ? v : std::min(best, v); };
    for (const PartRef* r = Engine().allParts; r; r = r->next) {
        const PartType* pt = r->partType;
        if (pt->nestedCount <= 0 && pt->extraCounted <= 0) continue;
        if (pt->quantityLeft < pt->nestedCount || pt->extraLeft < pt->extraCounted) return 0;
        if (pt->nestedCount > 0) lower(pt->quantityLeft / pt->nestedCount);
        if (pt->extraCounted > 0) lower(pt->extraLeft / pt->extraCounted);
    }
    for (const NestCluster* c = Engine().clusters; c; c = c->next) {
        if (c->nestedCount <= 0) continue;
        if (c->quantityLeft < c->nestedCount) return 0;
        lower(c->quantityLeft / c->nestedCount);
    }
    return std::max(best, 0);
}

void ConsumeRepeats(int32_t r) {
    EngineState& e = Engine();
    for (PartRef* p = e.runPartList; p; p = p->next) {
        PartType* pt = p->partType;
        if (pt->nestedCount <= 0 && pt->extraCounted <= 0) continue;
        pt->quantityLeft -= r * pt->nestedCount;
        if (pt->quantityLeft < 0) ReportError(652, "N4");
        pt->extraLeft -= r * pt->extraCounted;
        if (pt->extraLeft < 0) ReportError(652, "N5");
        if (!e.singlePartType && !e.groupProgress) e.progressCount += r * pt->nestedCount;
        pt->nestedCount = pt->extraCounted = 0;
    }
    for (NestCluster* c = e.clusters; c; c = c->next) {
        if (c->nestedCount <= 0) continue;
        c->quantityLeft -= r * c->nestedCount;
        if (c->quantityLeft < 0) ReportError(652, "N4-CLUSTER");
        c->nestedCount = 0;
    }
    if (!e.singlePartType) ProgressStep(e.progressCount);
}

int32_t RepeatNestWithin(SheetNest* nest, int32_t* budget) {
    ResetNestedCounts();
    CountNestParts(nest->items);
    const int32_t r = std::min(RepeatsPossible(), *budget);
    if (r > 0) {
        *budget -= r;
        nest->repeat += r;
        ConsumeRepeats(r);
    }
    return r;
}

int32_t RepeatSheetNest(StockSheet* sheet, SheetNest* nest) {
    EngineState& e = Engine();
    int32_t made = 0;
    while (sheet->quantityLeft > 0) {
        int32_t budget = 1;
        if (RepeatNestWithin(nest, &budget) == 0) break;
        --sheet->quantityLeft;
        ++made;
        NestRepeatRegions(nest);
        if (e.groupProgress) {
            e.progressCount += CountPlacedParts(nest->items);
            ProgressStep(e.progressCount);
        }
    }
    return made;
}

int32_t RepeatIrStockNest(IrStock* stock, SheetNest* nest) {
    int32_t made = 0;
    while (stock->quantityLeft > 0) {
        int32_t budget = 1;
        if (RepeatNestWithin(nest, &budget) == 0) break;
        --stock->quantityLeft;
        ++made;
        NestRepeatRegions(nest);
    }
    return made;
}

}  // namespace tsl
