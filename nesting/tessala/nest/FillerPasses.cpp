// Filler passes after a sheet or an irregular stock (FillSheetRemnant,
// FillIrStockRemnant, declared in LaterNesting.h): the free areas the
// layout leaves are filled with the filler parts (the second quantities).
// A nest with a repeat count is filled copy by copy: the copies the
// quantities allow to take the same filler stay one nest; the others are
// split off, bare, into a nest of their own in front of it and filled next.
#include <algorithm>
#include <utility>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Results.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/FreeArea.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/nest/StockChoice.h"
#include "nesting/tessala/pack/AreaNesting.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

// The filler items for the free areas (consumed), in the nest's frame.
// `settle`, when given, may move the items one area took, within it.
template <class Settle>
PlacedItem* FillFreeAreas(NestPolygon* areas, Settle&& settle) {
    static ValueNode zero;
    zero = ValueNode{};
    PlacedItem* items = nullptr;
    for (NestPolygon* a = areas; a;) {
        NestPolygon* n = a->next;
        a->next = nullptr;
        if (a->count > 3) RemoveRedundantVertices(a);
        NestBox area;
        GetPolygonBox(a, &area);
        SheetNest* made = nullptr;
        NestPolygon* slot = a;
        NestIntoArea(&slot, -1, &zero, &made);
        FreePolygonList(slot);
        for (SheetNest* m = made; m;) {
            SheetNest* next = m->next;
            m->next = nullptr;
            if (m->items) settle(m->items, area);
            PrependPlacedItems(&items, m->items);
            m->items = nullptr;
            FreeSheetNestList(m);
            m = next;
        }
        a = n;
    }
    return items;
}

PlacedItem* FillFreeAreas(NestPolygon* areas) {
    return FillFreeAreas(areas, [](PlacedItem*, const NestBox&) {});
}

template <class FreeAreas, class Fill>
void FillCopies(SheetNest** list, SheetNest* nest, FreeAreas&& freeAreas, Fill&& fill, bool flatEndRule) {
    EngineState& e = Engine();
    PlaceRunState& run = PlaceRun();
    PartRef* kept = run.sheetPartList;
    run.sheetPartList = e.runPartList;
    int32_t left = nest->repeat;
    while (left > 0 && nest) {
        PlacedItem* filler = fill(freeAreas(nest));
        if (!filler) break;
        --left;
        ResetNestedCounts();
        CountNestParts(filler);
        int32_t f = std::min(RepeatsPossible(), left);
        if (flatEndRule && e.params.flatEnd && !AnyPartLeft(e.runPartList)) f = std::min(f, std::max(0, left - 1));
        left -= f;
        if (f > 0) ConsumeRepeats(f);
        SheetNest* rest = nullptr;
        if (left > 0) {
            // The copies without this filler, bare, in front of the nest.
            rest = NewSheetNest();
            rest->repeat = left;
            rest->items = DupPlacedItemList(nest->items);
            rest->extent = nest->extent;
            rest->number = nest->number;
            SheetNest** at = list;
            while (*at && *at != nest) at = &(*at)->next;
            rest->next = *at;
            *at = rest;
        }
        nest->repeat = f + 1;
        PrependPlacedItems(&nest->items, filler);
        NestBox b;
        GetPlacedItemsBox(nest->items, &b);
        nest->extent = b;
        nest = rest;
    }
    run.sheetPartList = kept;
}

// The band the clamps raised the clamp-side border over, less the clamps
// (the clamp strip's rectangles): clockwise rectangles in the nesting
// area's coordinates, just outside it along the clamp side. The main
// layout keeps off the band; the filler parts may use it between the
// clamps. None without clamps or when they raised no border.
NestPolygon* ClampBandPieces(const StockSheet* sheet) {
    EngineState& e = Engine();
    const double raised = ClampSideBorder(e.params) - e.bottomBorderBeforeClamps;
    if (!e.clampGroups || !(raised > 0.0001)) return nullptr;
    const double W = sheet->usableX, L = sheet->usableY;
    const int32_t corner = e.params.startCorner;
    const bool alongX = corner == 1 || corner == 3;
    NestBox band;
    switch (corner) {
        case 2: SetBox(W, 0, W + raised, L, &band); break;
        case 3: SetBox(0, L, W, L + raised, &band); break;
        case 4: SetBox(-raised, 0, 0, L, &band); break;
        default: SetBox(0, -raised, W, 0, &band); break;
    }
    // The stretches of the band the clamps take, along it.
    std::vector<std::pair<double, double>> taken;
    for (const ClampGroup* g = e.clampGroups; g; g = g->next)
        for (const NestPlacement* c = g->corners; c; c = c->next) {
            NestBox b;
            if (!ClampFrameBox(g, c, sheet, &b)) continue;
            if (!(b.minX < band.maxX && band.minX < b.maxX && b.minY < band.maxY && band.minY < b.maxY)) continue;
            taken.push_back(alongX ? std::make_pair(b.minX, b.maxX) : std::make_pair(b.minY, b.maxY));
        }
    std::sort(taken.begin(), taken.end());
    NestPolygon* out = nullptr;
    double from = alongX ? band.minX : band.minY;
    const double end = alongX ? band.maxX : band.maxY;
    auto piece = [&](double a, double b) {
        if (!(b - a > 0.0001)) return;
        NestBox r;
        if (alongX) SetBox(a, band.minY, b, band.maxY, &r);
        else SetBox(band.minX, a, band.maxX, b, &r);
        NestPolygon* q = BoxToPolygon(&r);
        if (!IsPolygonClockwise(q)) ReversePolygon(q);
        ComputePolygonArea(q);
        AppendPolygon(&out, q);
    };
    for (const auto& [a, b] : taken) {
        piece(from, std::min(a, end));
        from = std::max(from, b);
    }
    piece(from, end);
    return out;
}

// The items one piece of the clamp band took, each moved across the band
// until it stands against the clamp side (the sheet's edge beyond the
// band) or against an item nearer to it, so that the gap the band leaves
// lies toward the layout. Along the band they keep their place, so they
// stay between the clamps. Moves are measured on the boxes of the
// outlines the area nesting kept inside the piece.
void SettleAgainstClampSide(PlacedItem* items, const NestBox& piece, int32_t corner) {
    const bool moveX = corner == 2 || corner == 4;
    const double sign = corner == 2 || corner == 3 ? 1 : -1;
    struct Held {
        PlacedItem* item;
        NestBox box;
    };
    std::vector<Held> held;
    for (PlacedItem* it = items; it; it = it->next) {
        PlacedItem* next = it->next;
        it->next = nullptr;
        NestPolygon* outlines = PlacedItemOutlines(it);
        it->next = next;
        if (!outlines) continue;
        NestBox b;
        GetPolygonListBox(outlines, &b);
        FreePolygonList(outlines);
        held.push_back({it, b});
    }
    // Along the move: the side facing the clamp side and the far one.
    auto nearSide = [&](const NestBox& b) { return moveX ? (sign > 0 ? b.maxX : -b.minX) : (sign > 0 ? b.maxY : -b.minY); };
    auto farSide = [&](const NestBox& b) { return moveX ? (sign > 0 ? b.minX : -b.maxX) : (sign > 0 ? b.minY : -b.maxY); };
    auto across = [&](const NestBox& a, const NestBox& b) {
        return moveX ? a.minY + 0.0001 < b.maxY && b.minY + 0.0001 < a.maxY
                     : a.minX + 0.0001 < b.maxX && b.minX + 0.0001 < a.maxX;
    };
    const double edge = nearSide(piece);
    // The ones nearest the clamp side first, so that each finds the
    // others in their final places.
    std::stable_sort(held.begin(), held.end(),
                     [&](const Held& a, const Held& b) { return nearSide(a.box) > nearSide(b.box); });
    for (std::size_t i = 0; i < held.size(); ++i) {
        Held& h = held[i];
        double room = edge - nearSide(h.box);
        for (std::size_t j = 0; j < held.size(); ++j) {
            if (j == i || !across(h.box, held[j].box)) continue;
            const double d = farSide(held[j].box) - nearSide(h.box);
            if (d > -0.0001) room = std::min(room, d);
        }
        if (!(room > 0.0001)) continue;
        const double d = sign * room;
        // The move helpers move the rest of a list too.
        PlacedItem* next = h.item->next;
        h.item->next = nullptr;
        if (moveX) MovePlacedItemX(h.item, d);
        else MovePlacedItemY(h.item, d);
        h.item->next = next;
        if (moveX) SetBox(h.box.minX + d, h.box.minY, h.box.maxX + d, h.box.maxY, &h.box);
        else SetBox(h.box.minX, h.box.minY + d, h.box.maxX, h.box.maxY + d, &h.box);
    }
}

}  // namespace

int FillerOnlyForSheet(int32_t flag, const PartRef* list, double x, double y) {
    if (flag) return AnyFillerQtyLeft(list);
    int32_t fitting = 0;
    bool second = false, main = false;
    for (const PartRef* r = list; r; r = r->next) {
        const PartType* pt = r->partType;
        if (pt->quantityLeft + pt->extraLeft <= 0 || !PartFitsSheet(pt, x, y)) continue;
        ++fitting;
        second |= pt->extraLeft > 0;
        main |= pt->quantityLeft > 0;
    }
    if (fitting < 2) return second ? 1 : 0;
    return second && !main ? 1 : 0;
}

void FillSheetRemnant(StockSheet* sheet, SheetNest* nest, int32_t) {
    if (!sheet || !nest || !nest->items) return;
    EngineState& e = Engine();
    StockSheet* keptSheet = e.currentSheet;
    e.currentSheet = sheet;
    SetCurrentStockGrain(sheet->grainAngle);
    FillCopies(
        &sheet->nests, nest,
        [&](SheetNest* n) {
            const bool lastSheet = !AnyPartLeft(e.runPartList) && n->repeat == 1;
            return FreeAreaOfSheetNest(sheet, n, true, lastSheet);
        },
        [&](NestPolygon* areas) {
            PlacedItem* items = FillFreeAreas(areas);
            // The band beside the clamps last; what it takes stands
            // against the clamp side, clear of the layout.
            PlacedItem* band = FillFreeAreas(ClampBandPieces(sheet), [&](PlacedItem* made, const NestBox& piece) {
                SettleAgainstClampSide(made, piece, e.params.startCorner);
            });
            PrependPlacedItems(&items, band);
            return items;
        },
        true);
    e.currentSheet = keptSheet;
}

void FillIrStockRemnant(IrStock* stock, SheetNest* nest) {
    if (!stock || !nest || !nest->items) return;
    FillCopies(
        &stock->nests, nest, [&](SheetNest* n) { return FreeAreaOfIrStockNest(stock, n); },
        [](NestPolygon* areas) { return FillFreeAreas(areas); }, false);
}

}  // namespace tsl
