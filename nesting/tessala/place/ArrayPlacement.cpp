// Repeat array placement and common-cut alignment (see ArrayPlacement.h).
#include "nesting/tessala/place/ArrayPlacement.h"

#include <algorithm>
#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/PlaceState.h"
#include "nesting/tessala/place/RepeatArray.h"

namespace tsl {
namespace {

void TakeCopies(PartType* pt, int32_t n) {
    pt->quantityLeft -= n;
    if (pt->quantityLeft < 0) {
        pt->extraLeft += pt->quantityLeft;
        pt->quantityLeft = 0;
    }
}

}  // namespace

void RaiseUsedExtent(double x, double y) {
    NestBox& u = UsedExtent();
    SetBox(u.minX, u.minY, std::fmax(u.maxX, x), std::fmax(u.maxY, y), &u);
}

void PlaceRepeatArray(PartType* pt, const NestPlacement* origin, SheetNest* out) {
    PlaceModuleState& m = PlaceModule();
    const EngineState& e = Engine();
    PlaceCandidate* best = m.bestCandidate;
    if (!best || !best->outline || !out) return;
    ArrayCounts counts;
    SizeRepeatArray(std::max(0, pt->quantityLeft), std::max(0, pt->extraLeft), &counts);
    int32_t n[4] = {};
    int32_t N = 0;
    for (int k = 0; k < 4; ++k) {
        n[k] = counts.rows[k] * counts.columns[k] + counts.partialRows[k] * counts.partialColumns[k];
        N += n[k];
    }
    if (N <= 0) return;
    NestPlacement R;
    R.angle = m.bestAngleNode ? m.bestAngleNode->value : 0;
    const PolyVertex pivot = *best->outline->head;
    const PolyVertex* v = pt->outline->head;
    const NestBox& B = m.repeatUnitBox;
    const double ox = origin ? origin->x : 0, oy = origin ? origin->y : 0;
    PlacedItem* items = nullptr;
    const NestPlacement* pk = best->placements;
    for (int k = 0; k < 4 && pk; ++k, pk = pk->next) {
        if (n[k] <= 0) continue;
        NestShape* shape = pk->mirrored ? MakeMirroredShape(pt) : MakeItemShape(pt);
        NestPlacement* mp = shape->members->placements;
        CopyPlacement(mp, pk);
        mp->next = nullptr;
        ComposePlacement(mp, &R, v->x, v->y, pivot.x, pivot.y);
        if (shape->outline) PlacePolygonAbout(shape->outline, v, mp);
        UpdateShapeBox(shape);
        if (e.gridNesting) {
            UpdateShapeBoxA(shape);
            UpdateShapeBoxB(shape);
        }
        PlacedItem* item = MakePlacedItem(shape);
        item->copies = n[k];
        item->itemNo = PlaceRun().nextItemNumber;
        item->placements->x = ox - B.minX + m.blockOffsetX[k];
        item->placements->y = oy - B.minY + m.blockOffsetY[k];
        ExpandPlacementGrid(item->placements, counts.rows[k], counts.columns[k], counts.partialRows[k],
                            counts.partialColumns[k], m.bestPitchX, m.bestPitchY);
        item->strategy = e.gridNesting ? 7 : 1;
        AppendPlacedItem(&items, item);
    }
    NestBox E;
    RepeatArrayExtent(counts, &E);
    PrependPlacedItems(&out->items, items);
    if (pt->clusterWork2 == 1) {
        NestCluster* c = FindCluster(pt);
        for (const PartEntry* me = c->shape ? c->shape->members : nullptr; me; me = me->next)
            for (const NestPlacement* p = me->placements; p; p = p->next) TakeCopies(me->partType, N);
        if (c->quantity > 0) {
            c->quantityLeft -= N;
            pt->quantityLeft -= N;
        }
        UpdateClusterQtyLeft(Engine().runPartList);
    } else {
        TakeCopies(pt, N);
    }
    RaiseUsedExtent(E.maxX, E.maxY);
    StoreUsedExtent(out);
    if (e.gridNesting && m.bestVariant <= 1) ++PlaceRun().nextItemNumber;
}

void ArrayCornerOutlines(const PlacedItem* item, int32_t rows, int32_t columns, int32_t partialRows,
                         int32_t partialColumns, double pitchX, double pitchY, NestPolygon* out[8]) {
    for (int i = 0; i < 8; ++i) out[i] = nullptr;
    if (!item || !item->shape || !item->shape->members) return;
    const PartEntry* member = item->shape->members;
    const PartType* pt = member->partType;
    const PolyVertex* v = pt->outline->head;
    NestPlacement p = *member->placements;
    p.next = nullptr;
    ComposePlacement(&p, item->placements, v->x, v->y, item->shape->box.minX, item->shape->box.minY);
    const int32_t nUp = columns > 0 ? rows : partialRows;
    const int32_t nAcross = columns > 0 ? columns : partialColumns;
    const double shifts[4][2] = {{0, 0},
                                 {0, (nUp - 1) * pitchY},
                                 {(nAcross - 1) * pitchX, 0},
                                 {(nAcross - 1) * pitchX, (nUp - 1) * pitchY}};
    for (int c = 0; c < 4; ++c) {
        NestPlacement q = p;
        q.x += shifts[c][0];
        q.y += shifts[c][1];
        const NestPolygon* o = q.mirrored && pt->mirroredOutline ? pt->mirroredOutline : pt->outline;
        const NestPolygon* o2 = pt->cutOutline ? pt->cutOutline : pt->outline;
        out[2 * c] = CopyPolygon(o);
        PlacePolygonAbout(out[2 * c], v, &q);
        PolyVertex ref;
        ref.x = pt->pivotX;
        ref.y = pt->pivotY;
        out[2 * c + 1] = q.mirrored ? MirrorPolygon(o2, &ref) : CopyPolygon(o2);
        PlacePolygonAbout(out[2 * c + 1], v, &q);
    }
}

void AlignArrayForCommonCut(PlacedItem* item, int32_t type, double d1, double d2, int32_t rows, int32_t columns,
                            int32_t partialRows, int32_t partialColumns, double pitchX, double pitchY) {
    NestPolygon* o[8];
    ArrayCornerOutlines(item, rows, columns, partialRows, partialColumns, pitchX, pitchY, o);
    if (!o[0]) return;
    NestBox O[4], Q[4];
    for (int c = 0; c < 4; ++c) {
        GetPolygonBox(o[2 * c], &O[c]);
        GetPolygonBox(o[2 * c + 1], &Q[c]);
    }
    // The corner vertex: lowest (highest) first, then leftmost (rightmost).
    auto corner = [&](int c, bool high, bool right) {
        const PolyVertex* best = o[2 * c]->head;
        const PolyVertex* w = best->next;
        for (int32_t i = 1; i < o[2 * c]->count; ++i, w = w->next) {
            const double dy = high ? w->y - best->y : best->y - w->y;
            const double dx = right ? w->x - best->x : best->x - w->x;
            if (dy > 0.0001 || (std::fabs(dy) <= 0.0001 && dx > 0.0001)) best = w;
        }
        return *best;
    };
    struct Measure {
        NestBox box;
        double dx = 0, dy = 0;
    };
    Measure C[4];
    const PolyVertex V1 = corner(0, false, false), V2 = corner(1, true, false), V3 = corner(2, false, true),
                     V4 = corner(3, true, true);
    SetBox(V1.x - d1, V1.y - d2, V1.x, V1.y, &C[0].box);
    C[0].dx = std::fmax(0, Q[0].minX - (V1.x - d1));
    C[0].dy = std::fmax(0, Q[0].minY - (V1.y - d2));
    SetBox(V2.x - d1, V2.y, V2.x, V2.y + d2, &C[1].box);
    C[1].dx = std::fmax(0, Q[1].minX - (V2.x - d1));
    SetBox(V3.x, V3.y - d2, V3.x + d1, V3.y, &C[2].box);
    C[2].dx = std::fmax(0, (V3.x + d1) - Q[2].maxX);
    C[2].dy = std::fmax(0, Q[2].minY - (V3.y - d2));
    SetBox(V4.x, V4.y, V4.x + d1, V4.y + d2, &C[3].box);
    C[3].dx = std::fmax(0, (V4.x + d1) - Q[3].maxX);
    Measure left, right, bottom, top, all;
    SetBox(O[0].minX - d1, O[0].minY - d2, O[1].minX, O[1].maxY + d2, &left.box);
    left.dx = std::fmax(0, Q[0].minX - left.box.minX);
    left.dy = std::fmax(0, Q[0].minY - left.box.minY);
    SetBox(O[2].maxX, O[2].minY - d2, O[3].maxX + d1, O[3].maxY + d2, &right.box);
    right.dx = std::fmax(0, right.box.maxX - Q[2].maxX);
    right.dy = std::fmax(0, Q[2].minY - right.box.minY);
    SetBox(O[0].minX - d1, O[0].minY - d2, O[2].maxX + d1, O[2].minY, &bottom.box);
    bottom.dx = std::fmax(0, Q[0].minX - bottom.box.minX);
    bottom.dy = std::fmax(0, Q[0].minY - bottom.box.minY);
    SetBox(O[1].minX - d1, O[1].maxY, O[3].maxX + d1, O[1].maxY + d2, &top.box);
    top.dx = std::fmax(0, Q[1].minX - top.box.minX);
    SetBox(O[0].minX - d1, O[0].minY - d2, O[3].maxX + d1, O[3].maxY + d2, &all.box);
    all.dx = std::fmax(0, Q[0].minX - all.box.minX);
    all.dy = std::fmax(0, Q[0].minY - all.box.minY);
    bool set = true;
    NestBox box = item->extent;
    double sx = 0, sy = 0;
    switch (type) {
        case 1: {
            int best = 0;
            for (int c = 1; c < 4; ++c)
                if (C[c].dx < C[best].dx - 0.0001) best = c;
            box = C[best].box;
            sx = best == 0 || best == 1 ? C[best].dx : 0;
            sy = best == 0 || best == 2 ? C[best].dy : 0;
            break;
        }
        case 2:
            if (right.dx < left.dx - 0.0001) {
                box = right.box;
                sy = right.dy;
            } else {
                box = left.box;
                sx = left.dx;
                sy = left.dy;
            }
            break;
        case 3: box = C[0].box; sx = C[0].dx; sy = C[0].dy; break;
        case 4: box = C[1].box; sx = C[1].dx; break;
        case 5: box = C[2].box; sy = C[2].dy; break;
        case 6: box = C[3].box; break;
        case 7: box = left.box; sx = left.dx; sy = left.dy; break;
        case 8: box = right.box; sy = right.dy; break;
        case 9: box = top.box; sx = top.dx; break;
        case 10: box = bottom.box; sx = bottom.dx; sy = bottom.dy; break;
        case 13: box = all.box; sx = all.dx; sy = all.dy; break;
        default: set = false; break;
    }
    for (NestPolygon*& p : o) FreePolygonList(p);
    if (!set) return;
    item->extent = box;
    for (NestPlacement* p = item->placements; p; p = p->next) {
        p->x += sx;
        p->y += sy;
    }
    SetBox(item->extent.minX + sx, item->extent.minY + sy, item->extent.maxX + sx, item->extent.maxY + sy,
           &item->extent);
}

}  // namespace tsl
