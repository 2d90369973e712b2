// The sheet remainder by blocks (see SheetRemainder.h).
#include "nesting/tessala/pack/SheetRemainder.h"

#include <algorithm>
#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/pack/AreaNesting.h"
#include "nesting/tessala/pack/CornerRegions.h"
#include "nesting/tessala/pack/StripCompaction.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

int Direction() { return Engine().activeDirection; }

bool Usable(const NestShape* s, int slot) { return s && s->outline && ShapeAllowsAngle(s, 0) && ShapeGrainAllows(s, slot); }

bool Fits(const NestBox& b, double w, double l) { return b.width <= w + 0.0001 && b.height <= l + 0.0001; }

bool AnyQuantityIn(const PartRef* list) {
    for (; list; list = list->next)
        if (list->partType && (list->partType->quantityLeft > 0 || list->partType->extraLeft > 0)) return true;
    return false;
}

bool MoreImportantLeft(const PartType* pt, const PartType* besides = nullptr) {
    for (const PartRef* r = AreaPartList(); r; r = r->next) {
        const PartType* q = r->partType;
        if (q == pt || q == besides) continue;
        if (q->priority < pt->priority && q->quantityLeft > 0) return true;
    }
    return false;
}

// Two single shapes stood one above the other (direction 2: the band's
// depth is its length) or side by side (direction 1), the second slid back
// against the first; a new shape of kind 2 (a == b) or 4.
NestShape* StackPair(PartType* a, NestShape* sa, PartType* b, NestShape* sb, double w, double l) {
    const int d = Direction();
    NestPolygon* pa = CopyPolygon(sa->outline);
    NestPolygon* pb = CopyPolygon(sb->outline);
    // Both shapes' box corners to the origin.
    MovePolygon(pa, -sa->box.minX, -sa->box.minY);
    MovePolygon(pb, -sb->box.minX, -sb->box.minY);
    double dx = 0, dy = 0;
    if (d == 2) {
        if (sa->box.height + sb->box.height > l + 0.0001 || std::max(sa->box.width, sb->box.width) > w + 0.0001) {
            FreePolygonList(pa), FreePolygonList(pb);
            return nullptr;
        }
        dy = sa->box.height + 1;
        MovePolygonY(pb, dy);
        double s = 0;
        if (ClearanceShiftY(pa, pb, &s)) dy -= s;
        else dy = sa->box.height;
    } else {
        if (sa->box.width + sb->box.width > w + 0.0001 || std::max(sa->box.height, sb->box.height) > l + 0.0001) {
            FreePolygonList(pa), FreePolygonList(pb);
            return nullptr;
        }
        dx = sa->box.width + 1;
        MovePolygonX(pb, dx);
        double s = 0;
        if (ClearanceShiftX(pa, pb, &s)) dx -= s;
        else dx = sa->box.width;
    }
    FreePolygonList(pb);
    pb = CopyPolygon(sb->outline);
    MovePolygon(pb, -sb->box.minX + dx, -sb->box.minY + dy);
    // Member placements: the single shapes' members moved with them.
    auto members = [](const NestShape* s, double mx, double my) {
        PartEntry* out = nullptr;
        for (const PartEntry* e = s->members; e; e = e->next) {
            NestPlacement* list = nullptr;
            for (const NestPlacement* p = e->placements; p; p = p->next) {
                NestPlacement* c = DupPlacement(p);
                c->next = nullptr;
                c->x += mx;
                c->y += my;
                list = AppendPlacement(list, c);
            }
            out = ConcatPartEntries(out, MakePartEntry(e->partType, e->copies, list));
        }
        return out;
    };
    NestShape* shape = NewNestShape();
    shape->kind = a == b ? 2 : 4;
    shape->members = ConcatPartEntries(members(sa, -sa->box.minX, -sa->box.minY),
                                       members(sb, -sb->box.minX + dx, -sb->box.minY + dy));
    if (a == b) {
        // One entry of two copies.
        PartEntry* first = shape->members;
        PartEntry* second = first->next;
        first->placements = ConcatPlacements(first->placements, second->placements);
        first->copies = 2;
        second->placements = nullptr;
        first->next = second->next;
        second->next = nullptr;
        FreePartEntryList(second);
    }
    if (!BuildShapeOutline(shape, pa, pb)) {
        FreeNestShape(shape);
        return nullptr;
    }
    UpdateShapeBox(shape);
    if (!Fits(shape->box, w, l)) {
        FreeNestShape(shape);
        return nullptr;
    }
    return shape;
}

NestShape* BestSingle(PartType* pt, double w, double l) {
    NestShape* best = nullptr;
    const int d = Direction();
    for (int k = 0; k < 2; ++k) {
        NestShape* s = pt->shapesByKind[k];
        if (!Usable(s, k) || !Fits(s->box, w, l)) continue;
        if (!best) {
            best = s;
            continue;
        }
        const double a = d == 2 ? s->box.width : s->box.height, b = d == 2 ? best->box.width : best->box.height;
        const double a2 = d == 2 ? s->box.height : s->box.width, b2 = d == 2 ? best->box.height : best->box.width;
        if (a < b - 0.0001 || (std::fabs(a - b) <= 0.0001 && a2 < b2 - 0.0001)) best = s;
    }
    return best;
}

bool CanTake(const NestShape* block) {
    for (const PartEntry* e = block->members; e; e = e->next) {
        int32_t need = 0;
        for (const PartEntry* f = block->members; f; f = f->next)
            if (f->partType == e->partType)
                for (const NestPlacement* p = f->placements; p; p = p->next) ++need;
        if (e->partType->quantityLeft < need) return false;
    }
    return true;
}

double FreeW(const StockSheet* s, const PointNode* c) { return s->usableX - c->x; }
double FreeL(const StockSheet* s, const PointNode* c) { return s->usableY - c->y; }

}  // namespace

NestShape* BuildPairBlock(PartType* a, PartType* b, double w, double l, int set) {
    if (set != 0 || !a || !b) return nullptr;
    if (a->outlineArea + b->outlineArea > w * l + 0.0001) return nullptr;
    // Two copies of one part type: its own pair shape when that fits.
    if (a == b) {
        NestShape* own = nullptr;
        for (int j = 0; j < 2 && !own; ++j) {
            NestShape* s = a->pairShapes[2][j];
            if (Usable(s, j) && Fits(s->box, w, l)) own = s;
        }
        if (own) return own;
    }
    NestShape* best = nullptr;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            NestShape* sa = a->shapesByKind[i];
            NestShape* sb = b->shapesByKind[j];
            if (!Usable(sa, i) || !Usable(sb, j)) continue;
            NestShape* s = StackPair(a, sa, b, sb, w, l);
            if (!s) continue;
            const int d = Direction();
            const double across = d == 2 ? s->box.width : s->box.height;
            const double bestAcross = best ? (d == 2 ? best->box.width : best->box.height) : 1e300;
            if (across < bestAcross - 0.0001) {
                if (best) FreeNestShape(best);
                best = s;
            } else {
                FreeNestShape(s);
            }
        }
    return best;
}

int SlideItemIntoFreeArea(PlacedItem* item, StockSheet* sheet, double* dx, double* dy, NestRegion** regions,
                          int order, int areaFlag) {
    // When the item cannot be pressed in, it is not placed: its parts go
    // back and nothing is cut from the free area.
    if (PressItemIntoFreeArea(item, sheet, dx, dy, regions, order, areaFlag)) return 1;
    ReturnShapeParts(item->shape);
    return 0;
}

void PlacePairBlocks(NestShape* block, PointNode* corner, StockSheet* sheet, SheetNest* nest) {
    EngineState& e = Engine();
    const int d = Direction();
    PlacedItem* run = nullptr;
    NestRegion* regions = nullptr;
    PartType* a = block->members ? block->members->partType : nullptr;
    PartType* b = block->members && block->members->next ? block->members->next->partType : a;
    for (int guard = 0; guard < 100000 && block && e.freeArea; ++guard) {
        if (block->box.width - 0.0001 >= FreeW(sheet, corner) + 0.0001 ||
            block->box.height - 0.0001 >= FreeL(sheet, corner) + 0.0001)
            break;
        if (!CanTake(block)) break;
        ConsumeShapeParts(block);
        PlacedItem* item = MakePlacedItem(block);
        item->placements->x = corner->x - block->box.minX;
        item->placements->y = corner->y - block->box.minY;
        double sx = 0, sy = 0;
        if (!SlideItemIntoFreeArea(item, sheet, &sx, &sy, &regions, 0, 0)) {
            FreePlacedItemList(item);
            break;
        }
        item->strategy = 2;
        NestBox ib;
        GetPlacedShapeBox(&ib, block, item->placements);
        const NestBox& u = UsedExtent();
        if (d == 2) {
            corner->x = std::max(corner->x, ib.maxX);
            if (corner->x > u.maxX && corner->y > 0.0001) {
                corner->y = 0;
                if (block->kind == 2 || block->kind == 4)
                    block = BuildPairBlock(a, b, FreeW(sheet, corner), sheet->usableY, 0);
            }
        } else {
            corner->y = std::max(corner->y, ib.maxY);
            if (corner->y > u.maxY && corner->x > 0.0001) {
                corner->x = 0;
                if (block->kind == 2 || block->kind == 4)
                    block = BuildPairBlock(a, b, sheet->usableX, FreeL(sheet, corner), 0);
            }
        }
        AppendPlacedItem(&run, item);
    }
    if (!run) {
        FreeRegionList(regions);
        return;
    }
    PlacedItem* placed = run;
    PrependPlacedItems(&nest->items, run);
    (void)placed;
    NestIntoItemHoles(1, nest->items, &regions);
    if (regions) NestIntoRegions(&regions, nest);
}

void FillSheetRemainder(PartRef* parts, StockSheet* sheet, SheetNest* nest) {
    EngineState& e = Engine();
    SheetNestingState& ss = SheetState();
    if (!sheet || !nest) return;
    const double W = sheet->usableX, L = sheet->usableY;
    e.activeDirection = L - 0.0001 >= W ? 1 : 2;
    PointNode local;
    PointNode* corner = ss.fillStart ? ss.fillStart : &local;
    if (e.freeArea && !PointInPolygonXY(e.freeArea, corner->x, corner->y)) return;
    const double minWidth = Geo().limits.smallestPartWidth;
    for (PartRef* r = parts; r && e.freeArea; r = r->next) {
        PartType* v = r->partType;
        if (v->quantityLeft <= 0) continue;
        double w = FreeW(sheet, corner), l = FreeL(sheet, corner);
        if (minWidth - 0.0001 > w || minWidth - 0.0001 > l) break;
        const NestShape* s0 = v->shapesByKind[0];
        if (!s0) continue;
        const bool fitsBand = (w >= s0->box.width && l >= s0->box.height) || (s0->box.width <= l && s0->box.height <= w);
        if (!fitsBand) continue;
        if (MoreImportantLeft(v)) break;
        if (v->quantityLeft >= 2) {
            if (NestShape* blk = BuildPairBlock(v, v, w, l, 0)) {
                PlacePairBlocks(blk, corner, sheet, nest);
                if (!e.freeArea) return;
                if (v->quantityLeft <= 0) continue;
                w = FreeW(sheet, corner), l = FreeL(sheet, corner);
            }
        }
        for (PartRef* p = r->next; p && v->quantityLeft > 0; p = p->next) {
            PartType* q = p->partType;
            if (q->quantityLeft <= 0 || MoreImportantLeft(q, v)) continue;
            NestShape* blk = BuildPairBlock(v, q, w, l, 0);
            if (!blk) continue;
            PlacePairBlocks(blk, corner, sheet, nest);
            if (!e.freeArea) return;
            w = FreeW(sheet, corner), l = FreeL(sheet, corner);
            break;
        }
        if (v->quantityLeft <= 0) continue;
        if (NestShape* single = BestSingle(v, w, l)) {
            PlacePairBlocks(single, corner, sheet, nest);
            if (!e.freeArea) return;
        }
    }
    if (ss.fillStart && corner != ss.fillStart) *ss.fillStart = *corner;
    // With parts left and the band not nearly full, the jagged edge beside
    // the blocks becomes corner regions and the rest of the free area stays
    // for what follows; otherwise the whole free area is nested now.
    bool cut = false;
    if (e.freeArea && nest->items && AnyQuantityIn(PlaceRun().sheetPartList ? PlaceRun().sheetPartList : parts)) {
        const NestPolygon* f = e.freeArea;
        bool noCut;
        if (e.activeDirection == 2)
            noCut = W - corner->x < 0.05 * W || !PointInPolygonXY(f, W, L) || !PointInPolygonXY(f, W, 0);
        else
            noCut = !PointInPolygonXY(f, W, L) || L - corner->y < 0.05 * L || !PointInPolygonXY(f, 0, L);
        if (!noCut) {
            cut = true;
            PointNode c = *corner;
            NestCornerRegions(e.activeDirection, &c, sheet, nest, 1);
            if (e.activeDirection == 2) corner->x = std::max(corner->x, c.x);
            else corner->y = std::max(corner->y, c.y);
            if (ss.fillStart && corner != ss.fillStart) *ss.fillStart = *corner;
        }
    }
    if (!cut && !AreaNesting().subAreaRun && e.freeArea) NestIntoLeftover(nest);
}

}  // namespace tsl
