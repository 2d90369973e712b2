// Cutting placed shapes out of the free area (see FreeAreaCut.h).
#include "nesting/tessala/pack/FreeAreaCut.h"

#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/geometry/SweepUnion.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"

namespace tsl {
namespace {

// SimplifyPolygon with the gap width halved for the call: the free area
// keeps every gap a part could still use.
NestPolygon* SimplifyHalf(NestPolygon* p) {
    // The limit is shared geometry state, so it is swapped only around the one call and put back
    // before returning; left halved, it would change how later simplifications treat gaps.
    SizeLimits& lim = Geo().limits;
    const double keep = lim.narrowLimit;
    lim.narrowLimit = lim.halfNarrowLimit;
    NestPolygon* r = SimplifyPolygon(p, 0);
    lim.narrowLimit = keep;
    return r;
}

// Consumes the list: each polygon is unlinked and its area computed before the insertion, which
// sorts by that area.
NestPolygon* ByArea(NestPolygon* into, NestPolygon* list) {
    while (list) {
        NestPolygon* n = list->next;
        list->next = nullptr;
        ComputePolygonArea(list);
        into = InsertPolygonByArea(into, list);
        list = n;
    }
    return into;
}

// Puts the region at the front, without sorting by area as AddLeftoverRegions does, and takes over
// p.
void PushRegion(NestRegion** regions, NestPolygon* p) {
    NestRegion* r = NewRegion();
    r->kind = 3;
    r->polygons = p;
    r->next = *regions;
    *regions = r;
}

// Cuts only the first free polygon; the others are unlinked for the duration and joined on again
// at the end. Takes over `placed` and frees it on both paths.
void CutBySweep(const StockSheet* sheet, NestPolygon* placed, NestRegion** regions) {
    EngineState& e = Engine();
    NestPolygon* area = e.freeArea;
    NestPolygon* others = area->next;
    area->next = nullptr;
    NestSweep* sweep = NewSweep();
    LoadSweep(2, sweep, area, placed);
    const int r = RelationToFreeArea(sweep, area, placed);
    FreeSweep(sweep);
    // The list is joined again and the outline freed before the error is reported, so the engine's
    // free area is whole at that point.
    if (r != 2) {
        area->next = others;
        FreePolygonList(placed);
        ReportError(652, "P3");
    }
    NestPolygon* pieces = SweepResultPolygon(0);
    NestPolygon* result = nullptr;
    // Only the first result polygon is simplified with the halved gap width; the rest go through
    // with the normal limit.
    if (pieces) {
        NestPolygon* rest = pieces->next;
        pieces->next = nullptr;
        result = ByArea(result, SimplifyHalf(pieces));
        if (rest) result = ByArea(result, SimplifyPolygonList(rest));
    }
    FreePolygonList(placed);
    FreePolygonList(area);
    e.freeArea = nullptr;
    // The corner piece has to be taken out first, because AddLeftoverRegions consumes whatever is
    // still in the list.
    if (result) {
        TakeFreeAreaPiece(sheet, &result);
        AddLeftoverRegions(result, regions);
    }
    // Further free polygons the cut did not reach stay free.
    if (others) {
        // The others go behind the new corner piece. If the cut left no such piece, the first of
        // them becomes the head and is the one the next sweep cut works on.
        NestPolygon** tail = &e.freeArea;
        while (*tail) tail = &(*tail)->next;
        *tail = others;
    }
}

// Cuts every free polygon, not just the first, and builds a new free list from the pieces. Takes
// over `placed`; an outline that vanishes in the reduction leaves the free area as it was.
void CutByMerge(const StockSheet* sheet, NestPolygon* placed, NestRegion** regions) {
    EngineState& e = Engine();
    const double W = sheet->usableX, L = sheet->usableY;
    ReducePolygon(&placed, 0.01);
    if (!placed) return;
    NestPolygon* kept = nullptr;
    NestPolygon* side = nullptr;
    for (NestPolygon* f = e.freeArea; f;) {
        NestPolygon* next = f->next;
        f->next = nullptr;
        // The merge is handed both polygons by address, so each round gives it a fresh copy of the
        // outline and keeps a spare of the free polygon in case nothing is cut.
        NestPolygon* copy = CopyPolygon(placed);
        NestPolygon* keepF = CopyPolygon(f);
        int status = 0;
        NestPolygon* pieces = MergePolygons(&f, &copy, 1, &status);
        if (status != 2) {
            // Apart: the free polygon stays as it was.
            FreePolygonList(pieces);
            // The spare runs through the same sorting as cut pieces, so even an untouched polygon
            // is simplified again and becomes a leftover region if it reaches none of the three
            // corners.
            pieces = keepF;
        } else {
            FreePolygonList(keepF);
        }
        for (NestPolygon* p = pieces; p;) {
            NestPolygon* pn = p->next;
            p->next = nullptr;
            // Only clockwise contours count as free area. The test is repeated after the
            // simplification, which can return several polygons.
            if (!IsPolygonClockwise(p)) {
                FreePolygonList(p);
                p = pn;
                continue;
            }
            for (NestPolygon* s = SimplifyHalf(p); s;) {
                NestPolygon* sn = s->next;
                s->next = nullptr;
                ComputePolygonArea(s);
                if (!IsPolygonClockwise(s)) FreePolygonList(s);
                else if (FindVertexAt(s, W, L)) AppendPolygon(&kept, s);
                else if (FindVertexAt(s, 0, L) || FindVertexAt(s, W, 0)) side = InsertPolygonByBoxX(side, s);
                else PushRegion(regions, s);
                s = sn;
            }
            p = pn;
        }
        f = next;
    }
    FreePolygonList(placed);
    // Side pieces follow the far-corner pieces, so the head of the free list reaches the far
    // corner whenever any piece does.
    if (side) AppendPolygon(&kept, side);
    e.freeArea = kept;
}

}  // namespace

int RelationToFreeArea(NestSweep* sweep, NestPolygon* area, NestPolygon* placed) {
    int r = TestPolygonRelation(1, sweep, area, placed);
    // Any answer other than touching is asked again, overlap included, and the second answer
    // stands.
    if (r != 2) {
        ResortSweepX(sweep);
        r = TestPolygonRelation(1, sweep, area, placed);
    }
    return r;
}

// The old free list is dropped without being freed, so the caller must already have freed it or
// hold it elsewhere.
void TakeFreeAreaPiece(const StockSheet* sheet, NestPolygon** list) {
    Engine().freeArea = nullptr;
    for (NestPolygon** slot = list; *slot; slot = &(*slot)->next) {
        if (!FindVertexAt(*slot, sheet->usableX, sheet->usableY)) continue;
        NestPolygon* p = *slot;
        *slot = p->next;
        p->next = nullptr;
        Engine().freeArea = p;
        return;
    }
}

void AddLeftoverRegions(NestPolygon* polygons, NestRegion** regions) {
    while (polygons) {
        NestPolygon* n = polygons->next;
        polygons->next = nullptr;
        if (IsSmallPolygon(polygons)) {
            FreePolygonList(polygons);
        } else {
            ComputePolygonArea(polygons);
            NestRegion* r = NewRegion();
            r->kind = 3;
            r->polygons = polygons;
            *regions = InsertRegionByArea(*regions, r);
        }
        polygons = n;
    }
}

void ReducePolygon(NestPolygon** polygon, double tolerance) {
    NestPolygon* p = *polygon;
    if (!p || !p->head) return;
    if (tolerance > 0.0001) {
        // Distances are compared squared: at tolerance 0.01 the bound is 0.0001. Between (0, 0)
        // and (10, 0), a vertex at (5, 0.005) gives 0.000025 and goes, while one at (5, 0.02)
        // gives 0.0004 and stays.
        const double t2 = tolerance * tolerance;
        while (p->count >= 3) {
            // The vertex whose removal moves the outline least.
            PolyVertex* pick = nullptr;
            double least = t2;
            PolyVertex* v = p->head;
            // One vertex goes per pass and all are measured again, since a removal changes the
            // segments its neighbours are measured against.
            for (int32_t i = 0; i < p->count; ++i, v = v->next) {
                const double d = DistanceToSegmentXY(v->x, v->y, v->prev->x, v->prev->y, v->next->x, v->next->y,
                                                     nullptr, nullptr);
                if (d < least) {
                    least = d;
                    pick = v;
                }
            }
            if (!pick) break;
            if (p->count == 3) {
                // A triangle flat within the tolerance: nothing is left.
                FreePolygonList(p);
                *polygon = nullptr;
                return;
            }
            pick->prev->next = pick->next;
            pick->next->prev = pick->prev;
            // The head must not point at the vertex about to be freed.
            if (p->head == pick) p->head = pick->next;
            --p->count;
            // Closed into a ring of its own, the vertex no longer leads into the polygon when it
            // is freed.
            pick->next = pick->prev = pick;
            FreeVertices(pick, 1);
        }
    }
    ComputePolygonArea(p);
    // Polygons that came in with fewer than three vertices skip the loop and are dropped here.
    if (p->count < 3 || p->area < 1e-8) {
        FreePolygonList(p);
        *polygon = nullptr;
        return;
    }
    if (p->count > 3) RemoveRedundantVertices(p);
    ComputePolygonArea(p);
}

void CutShapeFromFreeArea(StockSheet* sheet, NestShape* shape, const NestPlacement* placement,
                          NestRegion** regions) {
    if (!sheet || !shape || !shape->outline || !placement) return;
    EngineState& e = Engine();
    // Without a free area only the cut is skipped; the holes are still offered to parts.
    if (e.freeArea) {
        // Item placements turn the shape about its box minimum.
        NestPolygon* placed = PlacedShapeOutline(shape, placement);
        ComputePolygonArea(placed);
        if (e.sweepCutMode == 1) CutBySweep(sheet, placed, regions);
        else CutByMerge(sheet, placed, regions);
    }
    // Part-in-part: the shape's holes take parts.
    PlacedItem* item = MakePlacedItem(shape);
    *item->placements = *placement;
    // The copied placement brought along the caller's next pointer; cleared, the temporary item
    // has one placement and freeing it cannot reach the caller's list.
    item->placements->next = nullptr;
    NestIntoItemHoles(1, item, regions);
    FreePlacedItemList(item);
}

}  // namespace tsl
