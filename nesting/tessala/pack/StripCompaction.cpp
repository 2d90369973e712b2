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

namespace {

// The outline of a strip item at its placement.
NestPolygon* ItemOutline(const PlacedItem* it) { return PlacedShapeOutline(it->shape, it->placements); }

// Two touching outlines united; the pieces the union encloses go to
// *regions (none: they are freed). None when the two overlap or lie apart,
// as the union of the contact walk needs them touching.
NestPolygon* UniteTouching(NestPolygon* a, NestPolygon* b, NestRegion** regions) {
    if (TestPolygonRelation(0, nullptr, a, b) != 2) return nullptr;
    NestRegion* got = nullptr;
    NestPolygon* u = UnionPolygons(2, a, b, &got);
    if (regions) {
        while (got) {
            NestRegion* r = got;
            got = got->next;
            r->next = nullptr;
            *regions = InsertRegionByArea(*regions, r);
        }
    }
    FreeRegionList(got);
    return u;
}

// The least slide of polygon g toward -x (alongX) or -y before it touches
// the outline o of a placement whose box lies level with g's box (the
// ranges across the slide overlapping by more than 0.0001) and does not
// start beyond g's far side; 1e32 when there is none.
double ItemsGap(const NestPolygon* g, const NestPolygon* o, bool alongX) {
    NestBox gb, ob;
    GetPolygonBox(g, &gb);
    GetPolygonBox(o, &ob);
    const double overlap = alongX ? std::min(gb.maxY, ob.maxY) - std::max(gb.minY, ob.minY)
                                  : std::min(gb.maxX, ob.maxX) - std::max(gb.minX, ob.minX);
    if (overlap <= 0.0001) return 1e32;
    if ((alongX ? ob.minX : ob.minY) > (alongX ? gb.maxX : gb.maxY) - 0.0001) return 1e32;
    NestPolygon* moving = CopyPolygon(g);
    NestPolygon* fixed = CopyPolygon(o);
    double d = 0;
    const int ok = alongX ? ClearanceShiftX(fixed, moving, &d) : ClearanceShiftY(fixed, moving, &d);
    double gap = ok ? std::max(0.0, d) : 1e32;
    if (!ok && TestPolygonRelation(0, nullptr, fixed, moving) == 1) gap = 0;
    FreePolygonList(moving);
    FreePolygonList(fixed);
    return gap;
}

// The first free polygon less `left` after a polygon was pressed into it:
// the piece at the sheet's far corner stays free area, the other pieces
// become regions.
void TakeLeftAsFreeArea(StockSheet* sheet, NestPolygon* left, NestRegion** regions) {
    EngineState& e = Engine();
    NestPolygon* f = e.freeArea;
    NestPolygon* others = f->next;
    f->next = nullptr;
    FreePolygonList(f);
    e.freeArea = nullptr;
    NestPolygon* rest = left;
    TakeFreeAreaPiece(sheet, &rest);
    if (e.freeArea) e.freeArea->next = others;
    else e.freeArea = others;
    if (rest) AddLeftoverRegions(rest, regions);
}

// Presses polygon p into the first free polygon: tried where it lies, then
// up to five times, each time nudged on by 0.0001 toward +x and +y (where
// the sheet leaves room).
// On success p is moved by the net amount (*mx, *my), nudges included: that
// is where *left, the free polygon less p, was cut. On failure p is back
// where it was.
bool PressPolygon(StockSheet* sheet, NestPolygon* p, int order, int areaFlag, double* mx, double* my,
                  NestPolygon** left) {
    EngineState& e = Engine();
    *mx = *my = 0;
    *left = nullptr;
    if (!e.freeArea || !p) return false;
    const double W = sheet->usableX, L = sheet->usableY;
    NestPolygon* f = e.freeArea;
    NestPolygon* others = f->next;
    f->next = nullptr;
    NestPolygon* start = CopyPolygon(p);
    double nx = 0, ny = 0;
    auto nudge = [&] {
        NestBox b;
        GetPolygonBox(p, &b);
        if ((order == 0 || order == 2) && b.maxX < W - 0.0001) MovePolygonX(p, 0.0001), nx += 0.0001;
        if ((order == 0 || order == 1) && b.maxY < L - 0.0001) MovePolygonY(p, 0.0001), ny += 0.0001;
    };
    NestSweep* sweep = NewSweep();
    LoadSweep(1, sweep, f, p);
    double sx = 0, sy = 0;
    bool ok = false;
    // A polygon that already lies where it would be pressed to (a strip
    // slid in as a whole) is tried where it is first: nudged off a contact
    // first, the slide back could end within the contact tolerance inside
    // what was cut before.
    for (int tries = 0; tries < 6 && !ok; ++tries) {
        if (tries) {
            nudge();
            RefreshSweep(sweep);
        }
        if (!WithinRing(f, p, sweep)) continue;
        ok = SlideIntoFreeArea(sweep, f, p, &sx, &sy, left, order, areaFlag) != 0;
    }
    FreeSweep(sweep);
    f->next = others;
    CopyPolygonCoords(p, start);
    FreePolygonList(start);
    if (!ok) return false;
    *mx = nx + sx;
    *my = ny + sy;
    MovePolygon(p, *mx, *my);
    return true;
}

void MoveRegions(NestRegion* regions, double dx, double dy) {
    for (NestRegion* r = regions; r; r = r->next)
        for (NestPolygon* q = r->polygons; q; q = q->next) MovePolygon(q, dx, dy);
}

// Drops a strip item: its parts go back to the quantities.
void DropBooked(PlacedItem* it) {
    ReturnShapeParts(it->shape);
    FreePlacedItemList(it);
}

}  // namespace

void CompactStrip(StockSheet* sheet, int direction, PlacedItem** strip, NestRegion** regions, int areaFlag) {
    EngineState& e = Engine();
    const double W = sheet->usableX, L = sheet->usableY;
    const bool alongY = direction == 2;
    // Chaining: each item is moved one strip length beyond the strip so far
    // (the union of the outlines chained before it) and brought back into
    // contact with it, turned by a half turn when that closes up more; items
    // that end beyond the sheet are dropped, and so are later items of the
    // same shape until another shape is dropped.
    PlacedItem* kept = nullptr;
    PlacedItem** tail = &kept;
    const NestShape* dropped = nullptr;
    NestPolygon* chain = nullptr;
    for (PlacedItem* it = *strip; it;) {
        PlacedItem* next = it->next;
        it->next = nullptr;
        NestShape* s = it->shape;
        if (s == dropped || !s || !s->outline || !ShapePartsLeft(s)) {
            FreePlacedItemList(it);
            it = next;
            continue;
        }
        NestPlacement* pl = it->placements;
        bool keep = true;
        if (chain) {
            NestBox pb;
            GetPolygonBox(chain, &pb);
            auto shiftFor = [&](const NestPlacement& at, double* lift) {
                NestPolygon* o = PlacedShapeOutline(s, &at);
                NestBox ob;
                GetPolygonBox(o, &ob);
                double d = -1;
                if (alongY) {
                    *lift = pb.maxY + pb.height - ob.minY;
                    MovePolygonY(o, *lift);
                    if (!ClearanceShiftY(chain, o, &d)) d = -1;
                } else {
                    *lift = pb.maxX + pb.width - ob.minX;
                    MovePolygonX(o, *lift);
                    if (!ClearanceShiftX(chain, o, &d)) d = -1;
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
                if (alongY) pl->y += lift - plain;
                else pl->x += lift - plain;
            } else {
                *pl = half;
                if (alongY) pl->y += liftTurned - turned;
                else pl->x += liftTurned - turned;
            }
        }
        NestPolygon* o = keep ? ItemOutline(it) : nullptr;
        NestPolygon* united = nullptr;
        if (o) {
            NestBox ob;
            GetPolygonBox(o, &ob);
            if (ob.maxX > W + 0.0001 || ob.maxY > L + 0.0001) keep = false;
            else if (chain && !(united = UniteTouching(chain, o, nullptr))) keep = false;
        }
        if (!keep) {
            FreePolygonList(o);
            dropped = s;
            FreePlacedItemList(it);
            it = next;
            continue;
        }
        if (united) {
            FreePolygonList(chain);
            FreePolygonList(o);
            chain = united;
        } else {
            chain = o;
        }
        ConsumeShapeParts(s);
        *tail = it;
        tail = &it->next;
        it = next;
    }
    *strip = kept;
    if (!kept) {
        FreePolygonList(chain);
        return;
    }
    // The whole strip into the corner of the free area; tried again nudged
    // toward +x and +y by 0.0001 a step. The free area is not changed here:
    // the groups below are cut from it.
    if (e.freeArea && chain) {
        NestPolygon* f = e.freeArea;
        NestPolygon* others = f->next;
        f->next = nullptr;
        NestPolygon* start = CopyPolygon(chain);
        NestSweep* sweep = NewSweep();
        LoadSweep(1, sweep, f, chain);
        for (int n = 0; n < 6; ++n) {
            CopyPolygonCoords(chain, start);
            double nx = 0, ny = 0;
            for (int k = 0; k < n; ++k) {
                NestBox b;
                GetPolygonBox(chain, &b);
                if (b.maxX < W) MovePolygonX(chain, 0.0001), nx += 0.0001;
                if (b.maxY < L) MovePolygonY(chain, 0.0001), ny += 0.0001;
            }
            RefreshSweep(sweep);
            double sx = 0, sy = 0;
            NestPolygon* left = nullptr;
            if (TestPolygonRelation(0, sweep, f, chain) != 1 &&
                SlideIntoFreeArea(sweep, f, chain, &sx, &sy, &left, 0, areaFlag)) {
                FreePolygonList(left);
                area_detail::MoveItems(kept, nx + sx, ny + sy);
                break;
            }
        }
        FreeSweep(sweep);
        FreePolygonList(start);
        f->next = others;
    }
    FreePolygonList(chain);
    // Groups of consecutive items that touch: each is pressed on into the
    // free area as one polygon and cut out of it. A group that cannot be
    // pressed in is dropped and its parts go back: cut out where it lies it
    // could overlap the free area's edge.
    PlacedItem* out = nullptr;
    PlacedItem** outTail = &out;
    PlacedItem* it = kept;
    while (it) {
        if (!e.freeArea) {
            while (it) {
                PlacedItem* n = it->next;
                it->next = nullptr;
                DropBooked(it);
                it = n;
            }
            break;
        }
        PlacedItem* group = it;
        PlacedItem* last = it;
        NestPolygon* poly = ItemOutline(it);
        NestRegion* own = nullptr;
        it = it->next;
        while (it) {
            // Contact: the next item, nudged along the strip, lies level
            // with the group and in its way.
            NestPlacement* pl = it->placements;
            if (alongY) pl->y += 0.001;
            else pl->x += 0.001;
            NestPolygon* probe = ItemOutline(it);
            const double gap = ItemsGap(poly, probe, alongY);
            FreePolygonList(probe);
            if (alongY) pl->y -= 0.001;
            else pl->x -= 0.001;
            if (gap > 1e31) break;
            NestPolygon* o = ItemOutline(it);
            NestPolygon* united = nullptr;
            NestPlacement before = *pl;
            // An item overlapping the group is not taken into it: the group
            // is cut out as one outline and would hide the overlap.
            if (TestPolygonRelation(0, nullptr, poly, o) != 1) {
                // Chained again onto the group alone.
                NestBox gb, ob;
                GetPolygonBox(poly, &gb);
                GetPolygonBox(o, &ob);
                const double lift = alongY ? gb.maxY + gb.height - ob.minY : gb.maxX + gb.width - ob.minX;
                if (alongY) MovePolygonY(o, lift);
                else MovePolygonX(o, lift);
                double d = 0;
                const int shifted = alongY ? ClearanceShiftY(poly, o, &d) : ClearanceShiftX(poly, o, &d);
                if (shifted) {
                    if (alongY) MovePolygonY(o, -d), pl->y += lift - d;
                    else MovePolygonX(o, -d), pl->x += lift - d;
                    united = UniteTouching(poly, o, &own);
                }
            }
            FreePolygonList(o);
            if (!united) {
                // Not joined soundly: the item starts a group of its own.
                *pl = before;
                break;
            }
            FreePolygonList(poly);
            poly = united;
            last = it;
            it = it->next;
        }
        last->next = nullptr;
        double mx = 0, my = 0;
        NestPolygon* left = nullptr;
        if (!PressPolygon(sheet, poly, 0, areaFlag, &mx, &my, &left)) {
            for (PlacedItem* g = group; g;) {
                PlacedItem* n = g->next;
                g->next = nullptr;
                DropBooked(g);
                g = n;
            }
            FreeRegionList(own);
            FreePolygonList(poly);
            continue;
        }
        FreePolygonList(poly);
        area_detail::MoveItems(group, mx, my);
        MoveRegions(own, mx, my);
        NestBox& u = UsedExtent();
        NestBox gb;
        GetPlacedItemsBox(group, &gb);
        SetBox(u.minX, u.minY, std::max(u.maxX, gb.maxX), std::max(u.maxY, gb.maxY), &u);
        while (own) {
            NestRegion* r = own;
            own = own->next;
            r->next = nullptr;
            *regions = InsertRegionByArea(*regions, r);
        }
        TakeLeftAsFreeArea(sheet, left, regions);
        *outTail = group;
        outTail = &last->next;
    }
    *strip = out;
}

int PressItemIntoFreeArea(PlacedItem* item, StockSheet* sheet, double* dx, double* dy, NestRegion** regions,
                          int order, int areaFlag) {
    EngineState& e = Engine();
    *dx = *dy = 0;
    if (!e.freeArea || !item || !item->shape || !item->shape->outline) return 0;
    NestPlacement* pl = item->placements;
    NestPolygon* o = PlacedShapeOutline(item->shape, pl);
    double mx = 0, my = 0;
    NestPolygon* left = nullptr;
    const bool ok = PressPolygon(sheet, o, order, areaFlag, &mx, &my, &left);
    FreePolygonList(o);
    if (!ok) return 0;
    pl->x += mx;
    pl->y += my;
    *dx = mx;
    *dy = my;
    NestBox& u = UsedExtent();
    NestBox ib;
    GetPlacedShapeBox(&ib, item->shape, pl);
    SetBox(u.minX, u.minY, std::max(u.maxX, ib.maxX), std::max(u.maxY, ib.maxY), &u);
    TakeLeftAsFreeArea(sheet, left, regions);
    return 1;
}

}  // namespace tsl
