// Free area of a nested sheet (see FreeArea.h).
#include "nesting/tessala/nest/FreeArea.h"

#include <algorithm>
#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/OverlapTest.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/FlatEnd.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/IrStockPrep.h"
#include "nesting/tessala/nest/PlacedItems.h"

namespace tsl {
namespace {

NestPolygon* SortByBoxX(NestPolygon* list) {
    NestPolygon* sorted = nullptr;
    while (list) {
        NestPolygon* n = list->next;
        list->next = nullptr;
        sorted = InsertPolygonByBoxX(sorted, list);
        list = n;
    }
    return sorted;
}

void Orient(NestPolygon* p, bool clockwise) {
    if ((PolygonSignedArea2(p) < 0) != clockwise) ReversePolygon(p);
    ComputePolygonArea(p);
}

}  // namespace

NestPolygon* PlacedOutlines(const SheetNest* nest, bool unitePerPlacement) {
    NestPolygon* all = nullptr;
    const double gap = Geo().limits.smallestPartSide;
    for (const PlacedItem* it = nest->items; it; it = it->next) {
        if (!it->shape) continue;
        for (const NestPlacement* p = it->placements; p; p = p->next) {
            NestPolygon* members = nullptr;
            for (const PartEntry* m = it->shape->members; m; m = m->next)
                for (const NestPlacement* mp = m->placements; mp; mp = mp->next) {
                    const PartType* pt = m->partType;
                    const NestPolygon* o = mp->mirrored && pt->mirroredOutline ? pt->mirroredOutline : pt->outline;
                    AppendPolygon(&members, PlaceMemberInItem(pt, o, mp, it->shape, p));
                }
            if (!unitePerPlacement || !members || !members->next) {
                AppendPolygon(&all, members);
                continue;
            }
            NestPolygon *outline = nullptr, *holes = nullptr;
            if (UnionPolygonList(members, &outline, &holes, gap) && outline) {
                FreePolygonList(holes);
                FreePolygonList(outline->next);
                outline->next = nullptr;
                AppendPolygon(&all, outline);
            } else if (it->shape->outline) {
                AppendPolygon(&all, PlacedShapeOutline(it->shape, p));
            }
        }
    }
    return all;
}

NestPolygon* FreeAreaOfSheetNest(const StockSheet* sheet, const SheetNest* nest, bool wholeList, bool flatEnd) {
    NestPolygon* list = SortByBoxX(PlacedOutlines(nest, !wholeList));
    if (!list) return nullptr;
    NestPolygon *outer = nullptr, *enclosed = nullptr;
    if (!UnionPolygonList(list, &outer, &enclosed, Geo().limits.smallestPartSide) || !outer) return nullptr;
    FreePolygonList(outer->next);
    outer->next = nullptr;
    double xl = sheet->usableX, yl = sheet->usableY;
    const EngineState& e = Engine();
    if (e.params.flatEnd && flatEnd) {
        const double ratio = Geo().control.flatEndRatio;
        NestBox nb;
        GetPlacedItemsBox(nest->items, &nb);
        const bool alongY = FlatEndAlongY(sheet) != 0;
        if (!alongY && xl - nb.width >= xl * ratio) xl = nb.width;
        if (alongY && yl - nb.height >= yl * ratio) yl = nb.height;
    }
    NestBox ob;
    GetPolygonBox(outer, &ob);
    const double t = std::max(0.0, std::min(ob.minX, ob.minY)) + 0.01;
    NestBox ref;
    SetBox(t, t, xl - t, yl - t, &ref);
    Orient(outer, false);
    NestPolygon* out = nullptr;
    for (NestPolygon* p = enclosed; p;) {
        NestPolygon* n = p->next;
        p->next = nullptr;
        Orient(p, true);
        out = InsertPolygonByArea(out, p);
        p = n;
    }
    if (outer->area >= ref.area) {
        FreePolygonList(outer);
        return out;
    }
    NestPolygon* box = BoxToPolygon(&ref);
    Orient(box, true);
    int status = 0;
    NestPolygon* pieces = MergePolygons(&box, &outer, 1, &status);
    for (NestPolygon* p = pieces; p;) {
        NestPolygon* n = p->next;
        p->next = nullptr;
        ComputePolygonArea(p);
        if (p->area > Geo().limits.smallestPartArea && PolygonSignedArea2(p) < 0) out = InsertPolygonByArea(out, p);
        else FreePolygonList(p);
        p = n;
    }
    return out;
}

namespace {

// Whether a polygon is a sliver thinner than the rounding of the
// outlines (twice its area over its perimeter below 0.001): a piece and a
// free polygon that share such an edge strip only touch.
bool IsSliver(const NestPolygon* p) {
    double perimeter = 0;
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < p->count; ++i, v = v->next) perimeter += std::hypot(v->next->x - v->x, v->next->y - v->y);
    return std::fabs(PolygonSignedArea2(p)) < 0.001 * perimeter;
}

// The clockwise pieces that a piece and a free polygon share, each above
// the smallest part's area. The merge of a clockwise region with a
// counter-clockwise ring cuts the ring out of the region: first what of
// the piece lies outside the free polygon (nothing when the piece lies
// within it), then each such part out of the piece.
NestPolygon* SharedPieces(const NestPolygon* piece, const NestPolygon* free) {
    NestPolygon* a = CopyPolygon(piece);
    NestPolygon* b = CopyPolygon(free);
    Orient(a, true);
    Orient(b, false);
    int status = 0;
    NestPolygon* outside = MergePolygons(&a, &b, 1, &status);
    FreePolygonList(a);
    FreePolygonList(b);
    NestPolygon* kept = CopyPolygon(piece);
    Orient(kept, true);
    // The two share area (the caller has tested it): a merge that finds
    // the whole piece outside misread edges that lie within its tolerance
    // of one another, and the piece is kept as it is.
    const double whole = std::fabs(PolygonSignedArea2(piece));
    for (const NestPolygon* o = outside; o; o = o->next)
        if (PolygonSignedArea2(o) < 0 && std::fabs(PolygonSignedArea2(o)) > whole * (1 - 1e-9)) {
            FreePolygonList(outside);
            outside = nullptr;
            break;
        }
    for (const NestPolygon* o = outside; o && kept; o = o->next) {
        if (PolygonSignedArea2(o) >= 0 || IsSliver(o)) continue;
        NestPolygon* next = nullptr;
        for (NestPolygon* k = kept; k;) {
            NestPolygon* kn = k->next;
            k->next = nullptr;
            NestPolygon* cut = CopyPolygon(o);
            Orient(cut, false);
            int cutStatus = 0;
            NestPolygon* left = MergePolygons(&k, &cut, 1, &cutStatus);
            FreePolygonList(k);
            FreePolygonList(cut);
            for (NestPolygon* p = left; p;) {
                NestPolygon* n = p->next;
                p->next = nullptr;
                if (PolygonSignedArea2(p) < 0) AppendPolygon(&next, p);
                else FreePolygonList(p);
                p = n;
            }
            k = kn;
        }
        kept = next;
    }
    FreePolygonList(outside);
    NestPolygon* out = nullptr;
    for (NestPolygon* p = kept; p;) {
        NestPolygon* n = p->next;
        p->next = nullptr;
        ComputePolygonArea(p);
        if (p->area > Geo().limits.smallestPartArea) out = InsertPolygonByArea(out, p);
        else FreePolygonList(p);
        p = n;
    }
    return out;
}

}  // namespace

NestPolygon* FreeAreaOfIrStockNest(const IrStock* stock, const SheetNest* nest) {
    NestPolygon* list = SortByBoxX(PlacedOutlines(nest, true));
    NestPolygon *outer = nullptr, *enclosed = nullptr;
    // Nothing is known to be free when the parts' outlines cannot be united:
    // the stock's own free polygons would hand out area the parts cover.
    if (!list) return nullptr;
    if (!UnionPolygonList(list, &outer, &enclosed, Geo().limits.smallestPartSide) || !outer) {
        FreePolygonList(outer);
        FreePolygonList(enclosed);
        return nullptr;
    }
    FreePolygonList(outer->next);
    outer->next = nullptr;
    Orient(outer, false);
    NestPolygon* result = nullptr;
    for (const NestPolygon* f = stock->outline; f; f = f->next) {
        if (PolygonSignedArea2(f) >= 0) continue;  // obstacles
        // An enclosed piece belongs to this free polygon when the two share
        // area; one that only touches it, or lies in another free polygon,
        // has no part of it here. Only what the two share is free: the
        // parts may surround a hole of the stock (or a clamp, a border
        // strip), which the free polygon leaves out and the piece holds.
        NestPolygon* fccw = CopyPolygon(f);
        Orient(fccw, false);
        for (NestPolygon* e = enclosed; e; e = e->next) {
            NestPolygon* c = CopyPolygon(e);
            Orient(c, false);
            const int state = PolygonOverlapState(c, fccw);
            if (state != 1) {
                FreePolygonList(c);
                continue;
            }
            for (NestPolygon* p = SharedPieces(c, f); p;) {
                NestPolygon* n = p->next;
                p->next = nullptr;
                result = InsertPolygonByArea(result, p);
                p = n;
            }
            FreePolygonList(c);
        }
        FreePolygonList(fccw);
        const double fArea = std::fabs(PolygonSignedArea2(f)) / 2;
        if (outer->area >= fArea) continue;
        NestPolygon* fc = CopyPolygon(f);
        NestPolygon* oc = CopyPolygon(outer);
        int status = 0;
        NestPolygon* pieces = MergePolygons(&fc, &oc, 1, &status);
        if (!pieces || pieces->area <= fArea - 0.5 * outer->area) {
            for (NestPolygon* p = pieces; p;) {
                NestPolygon* n = p->next;
                p->next = nullptr;
                if (p->area > Geo().limits.smallestPartArea && PolygonSignedArea2(p) < 0)
                    result = InsertPolygonByArea(result, p);
                else FreePolygonList(p);
                p = n;
            }
        } else {
            FreePolygonList(pieces);
            // The parts inside the free polygon as a hole of a stock of its own.
            IrStock temp;
            temp.outline = CopyPolygon(f);
            AppendPolygon(&temp.outline, CopyPolygon(outer));
            PrepareIrStockPolygons(&temp);
            NestPolygon* first = temp.outline;
            FreePolygonList(first->next);
            first->next = nullptr;
            Orient(first, true);
            result = InsertPolygonByArea(result, first);
        }
    }
    FreePolygonList(outer);
    FreePolygonList(enclosed);
    return result;
}

}  // namespace tsl
