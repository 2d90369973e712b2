// Outline thinning for array gaps (see ArrayGaps.h).
#include "nesting/tessala/place/ArrayGaps.h"

#include <cmath>

#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/Envelope.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/OverlapTest.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/pack/AreaNesting.h"
#include "nesting/tessala/pack/FreeAreaCut.h"
#include "nesting/tessala/pack/EdgeRows.h"
#include "nesting/tessala/pack/GroupRefinement.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/PlaceState.h"

#include <algorithm>
#include <vector>

namespace tsl {
namespace {

// The turn at v: negative at a reflex corner of a counter-clockwise ring.
double Turn(const PolyVertex* v) {
    const PolyVertex* p = v->prev;
    const PolyVertex* q = v->next;
    return (q->y - v->y) * (v->x - p->x) - (v->y - p->y) * (q->x - v->x);
}

// Proper crossing of a-b and c-d (touching does not count).
bool Cross(const PolyVertex* a, const PolyVertex* b, const PolyVertex* c, const PolyVertex* d) {
    const int s1 = TurnDirectionXY(a->x, a->y, b->x, b->y, c->x, c->y);
    const int s2 = TurnDirectionXY(a->x, a->y, b->x, b->y, d->x, d->y);
    const int s3 = TurnDirectionXY(c->x, c->y, d->x, d->y, a->x, a->y);
    const int s4 = TurnDirectionXY(c->x, c->y, d->x, d->y, b->x, b->y);
    return s1 * s2 < 0 && s3 * s4 < 0;
}

// The chord p-q of v's neighbours against the edges from q's successor to
// p's predecessor.
bool ChordClear(const NestPolygon* polygon, const PolyVertex* v) {
    if (polygon->count <= 4) return true;
    const PolyVertex* p = v->prev;
    const PolyVertex* q = v->next;
    for (const PolyVertex* e = q->next; e != p->prev; e = e->next)
        if (Cross(p, q, e, e->next)) return false;
    return true;
}

void Unlink(NestPolygon* polygon, PolyVertex* v) {
    v->prev->next = v->next;
    v->next->prev = v->prev;
    if (polygon->head == v) polygon->head = v->next;
    --polygon->count;
    v->next = v->prev = v;
    FreeVertices(v, 1);
}

// The reflex vertex with the largest (least negative) turn, optionally with
// a clear chord; none when no vertex qualifies.
PolyVertex* LeastReflex(const NestPolygon* polygon, bool chord, double* turn) {
    PolyVertex* pick = nullptr;
    double best = 0;
    PolyVertex* v = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) {
        const double t = Turn(v);
        if (t < 0 && (!pick || t > best) && (!chord || ChordClear(polygon, v))) {
            pick = v;
            best = t;
        }
    }
    *turn = best;
    return pick;
}

NestContour* CopyContourList(const NestContour* list) {
    NestContour* head = nullptr;
    NestContour** tail = &head;
    for (; list; list = list->next) {
        *tail = CopyContour(list);
        (*tail)->next = nullptr;
        tail = &(*tail)->next;
    }
    return head;
}

// Every member outline of every placement of the item.
void AddCopyOutlines(const PlacedItem* item, std::vector<NestPolygon*>* out) {
    if (!item || !item->shape) return;
    for (const NestPlacement* p = item->placements; p; p = p->next)
        for (const PartEntry* m = item->shape->members; m; m = m->next)
            for (const NestPlacement* mp = m->placements; mp; mp = mp->next) {
                // Grid-mode parts keep their plain outline; the gaps are what
                // their spaced outlines leave free.
                const PartType* mt = m->partType;
                const NestPolygon* src = Engine().gridNesting && mt->spacedOutline ? mt->spacedOutline : mt->outline;
                NestPolygon* o = PlaceMemberInItem(mt, src, mp, item->shape, p);
                if (IsPolygonClockwise(o)) ReversePolygon(o);
                ReducePolygon(&o, 0.01);
                if (o) out->push_back(o);
            }
}

bool TouchesBox(const NestPolygon* p, const NestBox& b) {
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < p->count; ++i, v = v->next)
        if (std::fabs(v->x - b.minX) < 0.0001 || std::fabs(v->x - b.maxX) < 0.0001 || std::fabs(v->y - b.minY) < 0.0001 ||
            std::fabs(v->y - b.maxY) < 0.0001)
            return true;
    return false;
}

void SortByBoxX(std::vector<NestPolygon*>& v) {
    std::stable_sort(v.begin(), v.end(), [](const NestPolygon* a, const NestPolygon* b) {
        NestBox ba, bb;
        GetPolygonBox(a, &ba);
        GetPolygonBox(b, &bb);
        return ba.minX < bb.minX - 0.0001 || (std::fabs(ba.minX - bb.minX) <= 0.0001 && ba.minY < bb.minY - 0.0001);
    });
}

}  // namespace

void FillArrayGaps(ArrayCounts* counts, PlacedItem* block1, PlacedItem* block2, const NestBox* extent,
                   PlacedItem** out) {
    if (!counts || !extent || !out) return;
    for (int b = 0; b < 2; ++b) {
        if (counts->rows[b] == 0 || counts->columns[b] == 0) counts->rows[b] = counts->columns[b] = 0;
        if (counts->partialRows[b] == 0 || counts->partialColumns[b] == 0)
            counts->partialRows[b] = counts->partialColumns[b] = 0;
    }
    const bool mainGrid = counts->rows[0] * counts->columns[0] + counts->rows[1] * counts->columns[1] > 0;
    int32_t copies = 0;
    for (int b = 0; b < 2; ++b)
        copies += mainGrid ? counts->rows[b] * counts->columns[b] : counts->partialRows[b] * counts->partialColumns[b];
    if (copies == 0) return;
    const PlacedItem* first = block1 ? block1 : block2;
    if (!first || !first->shape || !first->shape->members) return;
    const PartType* pt = first->shape->members->partType;
    const double waste = extent->area - pt->outlineArea * copies;
    if (waste < Geo().limits.smallestPartArea) return;
    // The free pieces of the extent box: those touching its border are the
    // pockets, the others the holes enclosed by the copies.
    std::vector<NestPolygon*> outlines;
    AddCopyOutlines(block1, &outlines);
    AddCopyOutlines(block2, &outlines);
    NestPolygon* pieces = BoxToPolygon(extent);
    if (!IsPolygonClockwise(pieces)) ReversePolygon(pieces);
    // The copies stay obstacles of every gap's nesting: a gap is a free
    // piece of the box, and whatever is nested into it is tested against
    // every copy as well.
    NestPolygon* obstacles = nullptr;
    for (NestPolygon* o : outlines) {
        if (pieces) CutOutlineFromPieces(&pieces, o);
        AppendPolygon(&obstacles, o);
    }
    outlines.clear();
    std::vector<NestPolygon*> holes, pockets;
    for (NestPolygon* p = pieces; p;) {
        NestPolygon* n = p->next;
        p->next = nullptr;
        ComputePolygonArea(p);
        if (TouchesBox(p, *extent)) {
            if (p->area < waste) pockets.push_back(p);
            else FreePolygonList(p);
        } else {
            holes.push_back(p);
        }
        p = n;
    }
    SortByBoxX(holes);
    SortByBoxX(pockets);
    PlaceRunState& run = PlaceRun();
    PartRef* kept = run.sheetPartList;
    run.sheetPartList = Engine().runPartList;
    const int32_t owner = block1 ? block1->itemNo : (block2 ? block2->itemNo : 0);
    double last = 0;
    PlacedItem* reuse = nullptr;
    NestPolygon* previous = nullptr;
    auto nestGaps = [&](std::vector<NestPolygon*>& gaps, int inHole) {
        for (std::size_t i = 0; i < gaps.size(); ++i) {
            NestPolygon* gap = gaps[i];
            ReducePolygonToCount(gap, 10);
            ComputePolygonArea(gap);
            if (std::fabs(gap->area - last) < 0.0001) continue;
            PlacedItem* items = nullptr;
            if (reuse && previous) {
                items = RepeatItemsInTranslatedArea(gap, previous, reuse);
            }
            FreePlacedItemList(reuse);
            reuse = nullptr;
            if (!items) {
                SheetNest* result = NewSheetNest();
                static ValueNode zero;
                zero = ValueNode{};
                if (Engine().groupPacking) {
                    NestPolygon* copy = CopyPolygon(gap);
                    SheetNest* made = nullptr;
                    AreaNestingState& area = AreaNesting();
                    const NestPolygon* keptObstacles = area.obstacles;
                    area.obstacles = obstacles;
                    FillAreaByBlocks(&copy, -1, &zero, &made);
                    area.obstacles = keptObstacles;
                    if (made) MergeSheetNestInto(result, made);
                } else {
                    NestAlongEdges(gap, gap, gap, &zero, result, obstacles);
                }
                items = result->items;
                result->items = nullptr;
                FreeSheetNestList(result);
            }
            DropItemsOnOutlines(&items, obstacles);
            if (!items) {
                last = gap->area;
                previous = nullptr;
                continue;
            }
            reuse = DupPlacedItemList(items);
            previous = gap;
            for (PlacedItem* it = items; it; it = it->next) {
                it->owner = owner;
                it->inHole = inHole;
            }
            PrependPlacedItems(out, items);
        }
    };
    nestGaps(holes, 1);
    nestGaps(pockets, 0);
    FreePlacedItemList(reuse);
    run.sheetPartList = kept;
    for (NestPolygon* p : holes) FreePolygonList(p);
    for (NestPolygon* p : pockets) FreePolygonList(p);
    FreePolygonList(obstacles);
}

void DropItemsOnOutlines(PlacedItem** items, const NestPolygon* outlines) {
    if (!items || !outlines) return;
    PlacedItem** slot = items;
    while (PlacedItem* it = *slot) {
        std::vector<NestPolygon*> own;
        AddCopyOutlines(it, &own);
        bool hit = false;
        for (NestPolygon* o : own) {
            if (!hit && OverlapsAnyOutline(o, outlines)) hit = true;
            FreePolygonList(o);
        }
        if (!hit) {
            slot = &it->next;
            continue;
        }
        // Its copies go back to their part type.
        ReturnItemQuantity(it);
        *slot = it->next;
        it->next = nullptr;
        FreePlacedItemList(it);
    }
}

NestContour* UnionContourLists(const NestContour* a, const NestContour* b, int fallback) {
    NestContour* ca = CopyContourList(a);
    NestContour* cb = CopyContourList(b);
    NestContour* spareA = fallback ? CopyContourList(a) : nullptr;
    NestContour* spareB = fallback ? CopyContourList(b) : nullptr;
    int status = 0;
    NestContour* r = MergeContours(&ca, &cb, 1, &status);
    FreeContourList(ca);
    FreeContourList(cb);
    if (!r && fallback && spareA && spareB) {
        // The envelope takes both copies over.
        r = AddShadowToEnvelope(spareA, spareB);
        spareA = spareB = nullptr;
    }
    FreeContourList(spareA);
    FreeContourList(spareB);
    return r;
}

void ReducePolygonToCount(NestPolygon* polygon, int32_t n) {
    if (!polygon || !polygon->head) return;
    while (polygon->count > n && polygon->count > 3) {
        double t = 0;
        PolyVertex* v = LeastReflex(polygon, true, &t);
        // Nothing qualifies: the outline stays as it is.
        if (!v) break;
        Unlink(polygon, v);
    }
    ComputePolygonArea(polygon);
}

void DropFlatVertices(NestPolygon* polygon) {
    if (!polygon || !polygon->head) return;
    const double limit = 0.05 * Geo().limits.smallestPartArea;
    while (polygon->count >= 101) {
        double t = 0;
        PolyVertex* v = LeastReflex(polygon, false, &t);
        if (!v || std::fabs(t) >= limit) break;
        Unlink(polygon, v);
    }
    ComputePolygonArea(polygon);
}

}  // namespace tsl
