// Strip compaction and the slide into the free area (see StripCompaction.h).
#include "nesting/tessala/pack/StripCompaction.h"

#include <algorithm>
#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/SweepUnion.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/pack/AreaNesting.h"
#include "nesting/tessala/pack/FreeAreaCut.h"
#include "nesting/tessala/pack/detail/AreaGeometry.h"

namespace tsl {
namespace {

// Whether booking the shape finds every copy it takes still left (the
// counts ConsumeShapeParts takes, clusters' bound copies aside). A strip is
// built from the counts as they stood; an item whose parts are used up by
// then is dropped rather than booked.
bool ShapePartsLeft(const NestShape* s) {
    if (!s || !s->members || !s->members->partType) return false;
    PartType* a = s->members->partType;
    const int kind = s->kind < 0 ? 0 : s->kind - s->kind % 2;
    if (kind == 0 && a->clusterWork2 == 1) return true;
    const bool active = ShapeIsActiveCluster(s) != 0;
    auto left = [&](const PartType* pt) {
        return pt->quantityLeft - (active ? 0 : PartQtyInClusters(pt)) + pt->extraLeft;
    };
    switch (kind) {
        case 0:
            return left(a) >= 1;
        case 2:
            return left(a) >= 2;
        case 4:
        case 6: {
            const PartType* b = s->members->next ? s->members->next->partType : a;
            return b == a ? left(a) >= 2 : left(a) >= 1 && b && left(b) >= 1;
        }
        case 8:
            return left(a) >= 4;
        default:
            return true;
    }
}

using area_detail::WithinRing;

// The farthest slide of p toward -x (axis 1) or -y (axis 2) from where it
// is that keeps it touching f only; p is put back.
bool SlidePass(NestSweep* sweep, NestPolygon* f, NestPolygon* p, int axis, double* shift) {
    *shift = 0;
    if (axis == 1) ResortSweepX(sweep);
    else ResortSweepY(sweep);
    ResetSweep(sweep);
    ValueNode* list = TakeSweepCandidates();
    NestPolygon* base = CopyPolygon(p);
    bool found = false;
    for (ValueNode* c = list; c; c = c->next) {
        if (c->value < 0) continue;
        if (axis == 1) MovePolygonX(p, -c->value);
        else MovePolygonY(p, -c->value);
        RefreshSweep(sweep);
        const int r = TestPolygonRelation(0, sweep, f, p);
        CopyPolygonCoords(p, base);
        if (r != 2) break;
        *shift = -c->value;
        found = true;
    }
    RefreshSweep(sweep);
    FreePolygonList(base);
    FreeAngleList(list);
    return found;
}

void Move(NestPolygon* p, double dx, double dy) {
    if (dx != 0 || dy != 0) MovePolygon(p, dx, dy);
}

}  // namespace

int SlideIntoFreeArea(NestSweep* sweep, NestPolygon* f, NestPolygon* p, double* sx, double* sy,
                      NestPolygon** left, int order, int areaFlag) {
    *sx = *sy = 0;
    *left = nullptr;
    if (!sweep || !f || !p) return 0;
    NestPolygon* keptP = CopyPolygon(p);
    double ys = 0, xs = 0;
    bool yFound = false, xFound = false;
    if (order == 0 || order == 2) yFound = SlidePass(sweep, f, p, 2, &ys);
    if (order == 0 || order == 1) xFound = SlidePass(sweep, f, p, 1, &xs);
    const bool xFirst = order == 1 || (order == 0 && std::fabs(ys) < std::fabs(xs));
    if (xFirst) {
        double x = xs, y = 0, g = 0;
        if (xFound) Move(p, 0.85 * xs, 0);
        RefreshSweep(sweep);
        if (SlidePass(sweep, f, p, 2, &y)) {
            Move(p, 0, y);
            RefreshSweep(sweep);
            SlidePass(sweep, f, p, 1, &g);
            x = 0.85 * xs + g;
        }
        *sx = x;
        *sy = y;
    } else {
        double y = ys, x = 0, g = 0;
        if (yFound) Move(p, 0, 0.85 * ys);
        RefreshSweep(sweep);
        if (SlidePass(sweep, f, p, 1, &x)) {
            Move(p, x, 0);
            RefreshSweep(sweep);
            SlidePass(sweep, f, p, 2, &g);
            y = 0.85 * ys + g;
        }
        *sx = x;
        *sy = y;
    }
    CopyPolygonCoords(p, keptP);
    Move(p, *sx, *sy);
    RefreshSweep(sweep);
    // The pressed polygon must lie in the free polygon, touching it.
    int ok = WithinRing(f, p, sweep) && TestPolygonRelation(1, sweep, f, p) == 2;
    if (ok) {
        const bool split = areaFlag || AreaNesting().areaMode || Engine().singlePartType;
        NestPolygon* pieces = SweepResultPolygon(split ? 3 : 2);
        NestPolygon* out = nullptr;
        if (split) {
            for (NestPolygon* q = pieces; q;) {
                NestPolygon* n = q->next;
                q->next = nullptr;
                NestPolygon* s = SimplifyPolygonTuned(q);
                ComputePolygonListAreas(s);
                out = InsertPolygonsByArea(out, s);
                q = n;
            }
        } else if (pieces) {
            NestPolygon* rest = pieces->next;
            pieces->next = nullptr;
            out = SimplifyPolygonTuned(pieces);
            ComputePolygonListAreas(out);
            NestPolygon* tail = nullptr;
            ComputePolygonListAreas(rest);
            tail = InsertPolygonsByArea(tail, rest);
            AppendPolygon(&out, tail);
        }
        // Only clockwise pieces are free area.
        NestPolygon* kept = nullptr;
        for (NestPolygon* q = out; q;) {
            NestPolygon* n = q->next;
            q->next = nullptr;
            if (q->count >= 3 && IsPolygonClockwise(q)) AppendPolygon(&kept, q);
            else FreePolygonList(q);
            q = n;
        }
        *left = kept;
    } else {
        FreeSweepResult();
        CopyPolygonCoords(p, keptP);
        RefreshSweep(sweep);
        *sx = *sy = 0;
    }
    FreePolygonList(keptP);
    return ok;
}

void CompactStrip(StockSheet* sheet, int direction, PlacedItem** strip, NestRegion** regions, int areaFlag) {
    EngineState& e = Engine();
    const double W = sheet->usableX, L = sheet->usableY;
    // Chaining: each item is moved one length beyond the item before and
    // brought back into contact with it, turned by a half turn when that
    // closes up more; items that end beyond the sheet are dropped.
    PlacedItem* kept = nullptr;
    PlacedItem** tail = &kept;
    const NestShape* dropped = nullptr;
    NestPolygon* prev = nullptr;
    for (PlacedItem* it = *strip; it;) {
        PlacedItem* next = it->next;
        it->next = nullptr;
        NestShape* s = it->shape;
        if (s == dropped || !s || !s->outline) {
            FreePlacedItemList(it);
            it = next;
            continue;
        }
        NestPlacement* pl = it->placements;
        bool keep = true;
        if (prev) {
            NestBox pb;
            GetPolygonBox(prev, &pb);
            auto shiftFor = [&](const NestPlacement& at, double* lift) {
                NestPolygon* o = PlacedShapeOutline(s, &at);
                NestBox ob;
                GetPolygonBox(o, &ob);
                double d = -1;
                if (direction == 2) {
                    *lift = pb.maxY + pb.height - ob.minY;
                    MovePolygonY(o, *lift);
                    if (!ClearanceShiftY(prev, o, &d)) d = -1;
                } else {
                    *lift = pb.maxX + pb.width - ob.minX;
                    MovePolygonX(o, *lift);
                    if (!ClearanceShiftX(prev, o, &d)) d = -1;
                }
                FreePolygonList(o);
                return d;
            };
            double lift = 0, liftTurned = 0;
            const double plain = shiftFor(*pl, &lift);
            double turned = -1;
            NestPlacement half = *pl;
            if (ShapeAllowsAngle(s, M_PI)) {
                half.x += s->box.width;
                half.y += s->box.height;
                half.angle = M_PI;
                turned = shiftFor(half, &liftTurned);
            }
            if (plain < 0 && turned < 0) {
                keep = false;
            } else if (plain + 0.0001 >= turned) {
                if (direction == 2) pl->y += lift - plain;
                else pl->x += lift - plain;
            } else {
                *pl = half;
                if (direction == 2) pl->y += liftTurned - turned;
                else pl->x += liftTurned - turned;
            }
        }
        NestPolygon* o = keep ? PlacedShapeOutline(s, pl) : nullptr;
        if (o) {
            NestBox ob;
            GetPolygonBox(o, &ob);
            if (ob.maxX > W + 0.0001 || ob.maxY > L + 0.0001) keep = false;
        }
        if (!keep) {
            FreePolygonList(o);
            dropped = s;
            FreePlacedItemList(it);
            it = next;
            continue;
        }
        FreePolygonList(prev);
        prev = o;
        *tail = it;
        tail = &it->next;
        it = next;
    }
    FreePolygonList(prev);
    *strip = kept;
    // Each item pressed into the free area in turn and cut out of it.
    PlacedItem* out = nullptr;
    PlacedItem** outTail = &out;
    for (PlacedItem* it = kept; it;) {
        PlacedItem* next = it->next;
        it->next = nullptr;
        double dx = 0, dy = 0;
        bool stays = false;
        if (e.freeArea && ShapePartsLeft(it->shape)) {
            ConsumeShapeParts(it->shape);
            stays = PressItemIntoFreeArea(it, sheet, &dx, &dy, regions, 0, areaFlag);
            if (!stays) ReturnShapeParts(it->shape);
        }
        if (stays) {
            *outTail = it;
            outTail = &it->next;
        } else {
            FreePlacedItemList(it);
        }
        it = next;
    }
    *strip = out;
}

int PressItemIntoFreeArea(PlacedItem* item, StockSheet* sheet, double* dx, double* dy, NestRegion** regions,
                          int order, int areaFlag) {
    EngineState& e = Engine();
    *dx = *dy = 0;
    if (!e.freeArea || !item || !item->shape || !item->shape->outline) return 0;
    const double W = sheet->usableX, L = sheet->usableY;
    NestPlacement* pl = item->placements;
    NestPolygon* o = PlacedShapeOutline(item->shape, pl);
    NestPolygon* f = e.freeArea;
    NestPolygon* others = f->next;
    f->next = nullptr;
    double nx = 0, ny = 0;
    auto nudge = [&] {
        NestBox b;
        GetPolygonBox(o, &b);
        if ((order == 0 || order == 2) && b.maxX < W - 0.0001) MovePolygonX(o, 0.0001), nx += 0.0001;
        if ((order == 0 || order == 1) && b.maxY < L - 0.0001) MovePolygonY(o, 0.0001), ny += 0.0001;
    };
    nudge();
    NestSweep* sweep = NewSweep();
    LoadSweep(1, sweep, f, o);
    double sx = 0, sy = 0;
    NestPolygon* left = nullptr;
    int ok = 0;
    for (int tries = 0; tries < 5 && !ok; ++tries) {
        if (tries) {
            nudge();
            RefreshSweep(sweep);
        }
        if (!WithinRing(f, o, sweep)) continue;
        ok = SlideIntoFreeArea(sweep, f, o, &sx, &sy, &left, order, areaFlag);
    }
    FreeSweep(sweep);
    FreePolygonList(o);
    f->next = others;
    if (!ok) return 0;
    const double mx = nx + sx, my = ny + sy;
    pl->x += mx;
    pl->y += my;
    *dx = mx;
    *dy = my;
    NestBox& u = UsedExtent();
    NestBox ib;
    GetPlacedShapeBox(&ib, item->shape, pl);
    SetBox(u.minX, u.minY, std::max(u.maxX, ib.maxX), std::max(u.maxY, ib.maxY), &u);
    // The free polygon gives way to what is left of it.
    e.freeArea = others;
    f->next = nullptr;
    FreePolygonList(f);
    NestPolygon* rest = left;
    NestPolygon* keptFree = e.freeArea;
    e.freeArea = nullptr;
    TakeFreeAreaPiece(sheet, &rest);
    if (e.freeArea) {
        e.freeArea->next = keptFree;
    } else {
        e.freeArea = keptFree;
    }
    if (rest) AddLeftoverRegions(rest, regions);
    return 1;
}

}  // namespace tsl
