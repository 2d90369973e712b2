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
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/pack/AreaNesting.h"
#include "nesting/tessala/pack/CornerRegions.h"
#include "nesting/tessala/pack/PairTrials.h"
#include "nesting/tessala/pack/StripCompaction.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

// Follows activeDirection, which FillSheetRemainder sets before it builds a block: with 2 the
// blocks follow one another along x, with 1 along y.
int Direction() { return Engine().activeDirection; }

// The null test comes first, so callers may read the shape's box after it in the same && chain.
// The slot matters because the grain is judged for the slot the shape is taken from.
bool Usable(const NestShape* s, int slot) { return s && s->outline && ShapeAllowsAngle(s, 0) && ShapeGrainAllows(s, slot); }

// Both sides get a tolerance of 0.0001, so a box 100.00005 wide still fits a width of 100.
bool Fits(const NestBox& b, double w, double l) { return b.width <= w + 0.0001 && b.height <= l + 0.0001; }

// Extra copies count here, unlike in the pass of FillSheetRemainder, which goes by quantityLeft
// alone.
bool AnyQuantityIn(const PartRef* list) {
    for (; list; list = list->next)
        if (list->partType && (list->partType->quantityLeft > 0 || list->partType->extraLeft > 0)) return true;
    return false;
}

// A smaller priority number is the more important one, and equal numbers do not hold each other
// back. The types come from AreaPartList(), not from the caller's list. `besides` exempts the
// partner of a pair, which is being used up in the same block.
bool MoreImportantLeft(const PartType* pt, const PartType* besides = nullptr) {
    for (const PartRef* r = AreaPartList(); r; r = r->next) {
        const PartType* q = r->partType;
        if (q == pt || q == besides) continue;
        if (q->priority < pt->priority && q->quantityLeft > 0) return true;
    }
    return false;
}

// One member of a pair block while the arrangements are tried: a copy of
// a shape's outline, turned by `angle` about the part's first outline corner
// and moved by (x, y).
struct BlockMember {
    const NestShape* shape = nullptr;
    int slot = 0;
    // Owned by the member, but a plain struct copy shares the pointer; whoever copies a member
    // must give the copy a polygon of its own.
    NestPolygon* poly = nullptr;
    NestBox box;
    // Stays where the part's own outline has it: Move does not shift it, as the move is kept apart
    // in x and y.
    PolyVertex pivot;
    double x = 0, y = 0, angle = 0;
    // Frees the polygon of the arrangement before, so one member can be started again for each
    // trial. The box is taken after the turn, because the half turn about a corner shifts it.
    void Start(PartType* pt, const NestShape* s, int k, bool turned) {
        FreePolygonList(poly);
        shape = s;
        slot = k;
        poly = CopyPolygon(s->outline);
        pivot = *pt->outline->head;
        x = y = angle = 0;
        if (turned) {
            angle = M_PI;
            RotatePolygon(poly, &pivot, M_PI);
        }
        GetPolygonBox(poly, &box);
    }
    // Polygon, box and running total change together: the arrangement is measured on the box, and
    // BlockEntries later rebuilds the placements from x, y and angle.
    void Move(double dx, double dy) {
        MovePolygon(poly, dx, dy);
        OffsetBox(&box, dx, dy);
        x += dx;
        y += dy;
    }
    void Free() {
        FreePolygonList(poly);
        poly = nullptr;
    }
};

bool Overlap(NestPolygon* a, NestPolygon* b) {
    NestSweep* sweep = NewSweep();
    LoadSweep(1, sweep, a, b);
    const int r = TestPolygonRelation(0, sweep, a, b);
    FreeSweep(sweep);
    // Relation 1 is an overlap. Outlines that merely touch give 2 and pass, which a closed-up pair
    // needs.
    return r == 1;
}

// The shapes of a part type a block in w x l can use: the single shape as
// it is, and the quarter-turned one where the single shape fits turned.
void PairBlockUsableShapes(PartType* pt, double w, double l, int set, NestShape* out[2]) {
    NestShape* const* slots = set == 0 ? pt->shapesByKind : pt->shapesByKind2;
    NestShape* s0 = slots[0];
    NestShape* s1 = slots[1];
    out[0] = Usable(s0, 0) && Fits(s0->box, w, l) ? s0 : nullptr;
    // The turned shape is judged by the upright box with its sides exchanged, and by its own box
    // just when there is no upright one. Example: a 30 x 80 box in a band of w 100, l 50 is too
    // high upright, but 30 <= 50 and 80 <= 100, so slot 1 is offered.
    const bool turnedFits = s0 ? s0->box.width <= l && s0->box.height <= w : s1 && Fits(s1->box, w, l);
    out[1] = Usable(s1, 1) && turnedFits ? s1 : nullptr;
}

// The part type's own pair of two copies (or the same turned) instead of a
// new pair w x h, where it serves the band better. An own pair that does not
// fit the band is never taken: it could not be placed.
NestShape* PreferOwnSelfPair(PartType* a, double w, double h, double W, double L) {
    NestShape* r = a->pairShapes[2][0];
    NestShape* q = a->pairShapes[2][1];
    // Slot 0 is the yardstick for both orientations; without it the new pair stands, even if slot
    // 1 is filled.
    if (!r) return nullptr;
    const int d = Direction();
    const double wr = r->box.width, hr = r->box.height;
    auto take = [&](NestShape* s, int slot) -> NestShape* {
        return Usable(s, slot) && Fits(s->box, W, L) ? s : nullptr;
    };
    // Takes the pair as it is when it is smaller than the new one on both sides and its side along
    // the active direction fits the band; take() then checks the full box.
    auto likeMissing = [&]() -> NestShape* {
        if (w > wr && h > hr && ((d == 2 && wr < W + 0.0001) || (d == 1 && hr < L + 0.0001))) return take(r, 0);
        return nullptr;
    };
    if (!q) return likeMissing();
    // Here the own pair is smaller whichever way it lies, so the orientation is free and the
    // shorter side is put along the active direction. With wr 60, hr 40 and direction 2, the
    // turned pair is taken and uses 40 of the band instead of 60.
    if (std::min(w, h) > std::max(wr, hr)) {
        if ((d == 2 && W + 0.0001 > std::min(wr, hr)) || (d == 1 && L + 0.0001 > std::min(wr, hr)))
            return (d == 2 && wr >= hr) || (d != 2 && wr <= hr) ? take(q, 1) : take(r, 0);
        return nullptr;
    }
    if (w > wr && h > hr) return likeMissing();
    // The same comparison for the turned pair, with the sides of slot 0 exchanged.
    if (w > hr && h > wr && ((d == 2 && hr < W + 0.0001) || (d == 1 && wr < L + 0.0001))) return take(q, 1);
    return nullptr;
}

// The member entries of a shape with every placement composed with the
// member's turn and move in the block.
PartEntry* BlockEntries(const BlockMember& m) {
    NestPlacement pair;
    pair.x = m.x;
    pair.y = m.y;
    pair.angle = m.angle;
    PartEntry* out = nullptr;
    for (const PartEntry* e = m.shape->members; e; e = e->next) {
        NestPlacement* list = nullptr;
        for (const NestPlacement* p = e->placements; p; p = p->next) {
            // The placements are duplicated because the single shape keeps its own list and goes
            // on being used by itself.
            NestPlacement* c = DupPlacement(p);
            c->next = nullptr;
            const PolyVertex* A = e->partType->outline->head;
            // Two reference points are needed: A belongs to the part of this entry, the pivot to
            // the part type the member was started with.
            ComposePlacement(c, &pair, A->x, A->y, m.pivot.x, m.pivot.y);
            list = AppendPlacement(list, c);
        }
        out = ConcatPartEntries(out, MakePartEntry(e->partType, e->copies, list));
    }
    return out;
}

// The single shape for the band: slots 0 and 1 of the first outline set,
// then of the second.
NestShape* BestSingle(PartType* pt, double w, double l) {
    NestShape* best = nullptr;
    const int d = Direction();
    for (int j = 0; j < 4; ++j) {
        const int k = j % 2;
        NestShape* s = j < 2 ? pt->shapesByKind[k] : pt->shapesByKind2[k];
        if (!Usable(s, k) || !Fits(s->box, w, l)) continue;
        if (!best) {
            best = s;
            continue;
        }
        const double a = d == 2 ? s->box.width : s->box.height, b = d == 2 ? best->box.width : best->box.height;
        const double a2 = d == 2 ? s->box.height : s->box.width, b2 = d == 2 ? best->box.height : best->box.width;
        // The shape shortest along the active direction wins, and on a tie the shallower one. In
        // direction 2, 40 x 70 beats 40 x 90. With both sides equal the earlier slot stays.
        if (a < b - 0.0001 || (std::fabs(a - b) <= 0.0001 && a2 < b2 - 0.0001)) best = s;
    }
    return best;
}

bool CanTake(const NestShape* block) {
    for (const PartEntry* e = block->members; e; e = e->next) {
        // Placements are summed over every entry of the same part type, so a type listed twice is
        // not checked one entry at a time. A block of two copies needs quantityLeft of at least 2;
        // extra copies do not help.
        int32_t need = 0;
        for (const PartEntry* f = block->members; f; f = f->next)
            if (f->partType == e->partType)
                for (const NestPlacement* p = f->placements; p; p = p->next) ++need;
        if (e->partType->quantityLeft < need) return false;
    }
    return true;
}

// Room from the corner to the sheet's far edge. It shrinks as the corner moves, so callers read it
// again after placing blocks.
double FreeW(const StockSheet* s, const PointNode* c) { return s->usableX - c->x; }
double FreeL(const StockSheet* s, const PointNode* c) { return s->usableY - c->y; }

}  // namespace

// Tries up to 32 arrangements: two shapes of a, two of b, with and without a half turn, and four
// starting positions. The shortest along the active direction is kept, then the shallowest. For a
// == b the result can be the part type's stored pair instead of a new shape, so a caller must not
// take it as its own to free.
NestShape* BuildPairBlock(PartType* a, PartType* b, double w, double l, int set) {
    if (!a || !b || !a->outline || !b->outline) return nullptr;
    // The two areas alone rule the pair out here, before any outline is copied.
    if (a->outlineArea + b->outlineArea > w * l + 0.0001) return nullptr;
    const bool byX = Direction() == 2;
    // Along: the direction the blocks follow one another; across: the
    // band's depth. Direction 1 is direction 2 with x and y exchanged.
    const double depth = byX ? l : w, room = byX ? w : l;
    // `along == byX` picks the x side for along in direction 2 and for across in direction 1, so
    // the search below is written once for both directions.
    auto lo = [&](const NestBox& b, bool along) { return along == byX ? b.minX : b.minY; };
    auto hi = [&](const NestBox& b, bool along) { return along == byX ? b.maxX : b.maxY; };
    auto size = [&](const NestBox& b, bool along) { return along == byX ? b.width : b.height; };
    auto move = [&](BlockMember& m, double along, double across) {
        if (byX) m.Move(along, across);
        else m.Move(across, along);
    };
    auto shiftBack = [&](NestPolygon* fixed, NestPolygon* moving, bool along, double limit, double* d) {
        return along == byX ? ClearanceShiftXLimited(fixed, moving, limit, d)
                            : ClearanceShiftYLimited(fixed, moving, limit, d);
    };
    NestShape* usableA[2];
    NestShape* usableB[2];
    PairBlockUsableShapes(a, w, l, set, usableA);
    PairBlockUsableShapes(b, w, l, set, usableB);
    struct Best {
        bool found = false;
        NestBox box;
        BlockMember ma, mb;
    } best;
    // The band itself is the first length to beat, so the early length test works before an
    // arrangement has been found.
    SetBox(0, 0, w + 0.0001, l + 0.0001, &best.box);
    BlockMember ma, mb;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            if (!usableA[i] || !usableB[j]) continue;
            for (int turn = 1; turn <= 2; ++turn) {
                // One member at most is turned: b if it may be, otherwise a. If neither may, the
                // second round would repeat the first and is skipped.
                const bool turnB = turn == 2 && CanRotate180(b);
                const bool turnA = turn == 2 && !turnB && CanRotate180(a);
                if (turn == 2 && !turnA && !turnB) continue;
                for (int k = 1; k <= 4; ++k) {
                    ma.Start(a, usableA[i], i, turnA);
                    mb.Start(b, usableB[j], j, turnB);
                    const double g = size(ma.box, true) + size(mb.box, true);
                    // B across: its far side at A's near side + depth (k 1, 3)
                    // or its near side at A's far side - depth (k 2, 4).
                    const double across = k == 1 || k == 3 ? lo(ma.box, false) + depth - hi(mb.box, false)
                                                           : hi(ma.box, false) - depth - lo(mb.box, false);
                    // B along: before A (k 1, 2) or after it (k 3, 4).
                    const double along = k <= 2 ? lo(ma.box, true) - hi(mb.box, true) : hi(ma.box, true) - lo(mb.box, true);
                    move(mb, along, across);
                    BlockMember& later = k <= 2 ? ma : mb;
                    BlockMember& other = k <= 2 ? mb : ma;
                    // Moved out by both lengths, the later member starts clear of the other and
                    // can be slid back into contact. Example for k 3: A spans 0 to 40 and B is 30
                    // long, so B goes from 40..70 to 110..140.
                    move(later, g, 0);
                    // The full way back, which brings the near sides level. In the example s is
                    // 110; a contact after 80 puts B at 30..60 and the pair is 60 long.
                    double s = lo(later.box, true) - lo(other.box, true);
                    // Members that together are shallower than the band lie one above the other,
                    // so they go back the full way without a contact search: 30 and 50 in a depth
                    // of 100 leave 20 between them.
                    const bool stacked = size(ma.box, false) + size(mb.box, false) < depth;
                    if (!stacked) {
                        double c = 0;
                        if (shiftBack(other.poly, later.poly, true, s, &c)) s = c;
                    }
                    move(later, -s, 0);
                    NestBox u;
                    UnionBox(&ma.box, &mb.box, &u);
                    // Closing up across does not change the length, so a pair that is too long can
                    // be dropped now. Equal lengths go on, as they may turn out shallower.
                    if (size(u, true) > room + 0.0001 || size(u, true) > size(best.box, true) + 0.0001) continue;
                    // Closed up across the band.
                    BlockMember& down = k == 1 || k == 3 ? mb : ma;
                    BlockMember& onto = k == 1 || k == 3 ? ma : mb;
                    // At this limit the block is exactly as deep as the band. With depth 100, A at
                    // 0..60 and B at 50..100, the limit is 90: B would end at -40..10, and the two
                    // span 100.
                    const double limit = lo(down.box, false) - (hi(onto.box, false) - depth);
                    double c = 0;
                    if (shiftBack(onto.poly, down.poly, false, limit, &c) && c > 0) move(down, 0, -c);
                    UnionBox(&ma.box, &mb.box, &u);
                    // The last word on an arrangement: where no contact was found the member went
                    // the full way back and may lie on the other one.
                    if (!Fits(u, w, l) || Overlap(ma.poly, mb.poly)) continue;
                    const double uw = size(u, true), bw = size(best.box, true);
                    const double uh = size(u, false), bh = size(best.box, false);
                    const bool better = uw < bw - 0.0001 || (std::fabs(uw - bw) <= 0.0001 && uh < bh);
                    if (!best.found || better) {
                        best.ma.Free();
                        best.mb.Free();
                        best.found = true;
                        best.box = u;
                        // The assignment copies the polygon pointers too. The two copies that
                        // follow part them again, since the next Start frees the polygons of ma
                        // and mb.
                        best.ma = ma;
                        best.mb = mb;
                        best.ma.poly = CopyPolygon(ma.poly);
                        best.mb.poly = CopyPolygon(mb.poly);
                    }
                }
            }
        }
    ma.Free();
    mb.Free();
    if (!best.found) return nullptr;
    if (a == b)
        if (NestShape* own = PreferOwnSelfPair(a, best.box.width, best.box.height, w, l)) {
            best.ma.Free();
            best.mb.Free();
            return own;
        }
    // Outlines that hardly interlock give no block.
    if (IsShapeType1Or2(a) || IsShapeType1Or2(b)) {
        const double S = size(best.ma.box, true) + size(best.mb.box, true);
        const double deep = std::max(size(best.ma.box, false), size(best.mb.box, false));
        // The pair is given up when it saves less than a fifth of the summed lengths, both would
        // fit one after the other, and that row takes less area. Lengths 50 and 50, depth 60 each,
        // block 85 x 100: 80 < 85 and 6000 < 8500, so no block, provided the room exceeds 100.
        if (S * 0.8 + 0.0001 < size(best.box, true) && S < room && deep * S < best.box.area) {
            best.ma.Free();
            best.mb.Free();
            return nullptr;
        }
    }
    NestShape* shape = NewNestShape();
    shape->kind = a == b ? 2 : 4;
    shape->members = ConcatPartEntries(BlockEntries(best.ma), BlockEntries(best.mb));
    if (a == b) {
        // One entry of two copies.
        PartEntry* first = shape->members;
        PartEntry* second = first->next;
        first->placements = ConcatPlacements(first->placements, second->placements);
        first->copies = 2;
        // The placements now belong to the first entry; cleared here and unlinked below, the
        // second can be freed without taking them or its successors along.
        second->placements = nullptr;
        first->next = second->next;
        second->next = nullptr;
        FreePartEntryList(second);
    }
    if (!BuildShapeOutline(shape, best.ma.poly, best.mb.poly)) {
        FreeNestShape(shape);
        return nullptr;
    }
    UpdateShapeBox(shape);
    if (Engine().gridNesting) {
        UpdateShapeBoxA(shape);
        UpdateShapeBoxB(shape);
    }
    // Checked again on the box of the finished outline, which is what the placing goes by.
    if (!Fits(shape->box, w, l)) {
        FreeNestShape(shape);
        return nullptr;
    }
    return shape;
}

namespace {

// A pair block from the first outline set, else from the second.
NestShape* PairBlockEitherSet(PartType* a, PartType* b, double w, double l) {
    // The second set is a fallback, not a rival: it is not tried once the first gives a block.
    NestShape* block = BuildPairBlock(a, b, w, l, 0);
    return block ? block : BuildPairBlock(a, b, w, l, 1);
}

}  // namespace

// The caller must have booked the item's parts beforehand, because a failure gives them back. The
// item itself stays with the caller to free.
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
    // Read before the loop, as `block` may be replaced in it. A block with one entry, a single
    // part or two copies, gives b == a.
    PartType* a = block->members ? block->members->partType : nullptr;
    PartType* b = block->members && block->members->next ? block->members->next->partType : a;
    for (int guard = 0; guard < 100000 && block && e.freeArea; ++guard) {
        // The two tolerances add up: the block is refused once it exceeds the room by 0.0002.
        if (block->box.width - 0.0001 >= FreeW(sheet, corner) + 0.0001 ||
            block->box.height - 0.0001 >= FreeL(sheet, corner) + 0.0001)
            break;
        if (!CanTake(block)) break;
        // Booked before the press, since SlideItemIntoFreeArea returns the parts when it fails.
        // Booking afterwards would return copies that were not taken.
        ConsumeShapeParts(block);
        PlacedItem* item = MakePlacedItem(block);
        // Puts the lower left of the block's box on the corner, whatever origin the outline has.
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
            // The corner does not go back, even if the press slid the item behind it.
            corner->x = std::max(corner->x, ib.maxX);
            // With the corner past everything used, the full depth is open again. A pair was built
            // for the shallower band and is built anew; if none results, the null block ends the
            // loop. The item made from the old block is still appended below.
            if (corner->x > u.maxX && corner->y > 0.0001) {
                corner->y = 0;
                if (block->kind == 2 || block->kind == 4)
                    block = PairBlockEitherSet(a, b, FreeW(sheet, corner), sheet->usableY);
            }
        } else {
            corner->y = std::max(corner->y, ib.maxY);
            if (corner->y > u.maxY && corner->x > 0.0001) {
                corner->x = 0;
                if (block->kind == 2 || block->kind == 4)
                    block = PairBlockEitherSet(a, b, sheet->usableX, FreeL(sheet, corner));
            }
        }
        AppendPlacedItem(&run, item);
    }
    if (!run) {
        FreeRegionList(regions);
        return;
    }
    PlacedItem* placed = run;
    // The run must be in the nest before the hole pass, which works on nest->items. The pieces cut
    // off by the presses are nested last.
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
    // Blocks advance along the longer side: a 1000 x 2000 sheet gives 1, a square one 2.
    e.activeDirection = L - 0.0001 >= W ? 1 : 2;
    PointNode local;
    // Points straight at the sheet's fill start when there is one, so the moves made by
    // PlacePairBlocks are kept for later steps.
    PointNode* corner = ss.fillStart ? ss.fillStart : &local;
    if (e.freeArea && !PointInPolygonXY(e.freeArea, corner->x, corner->y)) return;
    const double minWidth = Geo().limits.smallestPartWidth;
    for (PartRef* r = parts; r && e.freeArea; r = r->next) {
        PartType* v = r->partType;
        if (v->quantityLeft <= 0) continue;
        double w = FreeW(sheet, corner), l = FreeL(sheet, corner);
        // Leaves the loop but not the function: the strip that is left still goes through the
        // steps after it.
        if (minWidth - 0.0001 > w || minWidth - 0.0001 > l) break;
        const NestShape* s0 = v->shapesByKind[0];
        if (!s0) continue;
        const bool fitsBand = (w >= s0->box.width && l >= s0->box.height) || (s0->box.width <= l && s0->box.height <= w);
        if (!fitsBand) continue;
        // Ends the pass instead of skipping the type, so less important parts do not take the room
        // first.
        if (MoreImportantLeft(v)) break;
        if (v->quantityLeft >= 2) {
            if (NestShape* blk = PairBlockEitherSet(v, v, w, l)) {
                PlacePairBlocks(blk, corner, sheet, nest);
                if (!e.freeArea) return;
                if (v->quantityLeft <= 0) continue;
                // The corner has moved, so the room must be measured again before the next block
                // is built.
                w = FreeW(sheet, corner), l = FreeL(sheet, corner);
            }
        }
        for (PartRef* p = r->next; p && v->quantityLeft > 0; p = p->next) {
            PartType* q = p->partType;
            // v is exempt because it is in the block itself: with v at priority 1 and q at 3, v
            // would otherwise bar its own partner. A partner held back by another type is skipped,
            // and the search goes on.
            if (q->quantityLeft <= 0 || MoreImportantLeft(q, v)) continue;
            NestShape* blk = PairBlockEitherSet(v, q, w, l);
            if (!blk) continue;
            PlacePairBlocks(blk, corner, sheet, nest);
            if (!e.freeArea) return;
            w = FreeW(sheet, corner), l = FreeL(sheet, corner);
            // One partner per part type: the first that gives a block ends the search, even if few
            // copies could be placed.
            break;
        }
        if (v->quantityLeft <= 0) continue;
        // Whatever the pairs left over is placed singly, by the same loop and from the same
        // corner.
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
        // The cut is skipped when under 5 % of the sheet's length remains (less than 100 of 2000),
        // or when either end of the far edge is no longer in the free area.
        bool noCut;
        if (e.activeDirection == 2)
            noCut = W - corner->x < 0.05 * W || !PointInPolygonXY(f, W, L) || !PointInPolygonXY(f, W, 0);
        else
            noCut = !PointInPolygonXY(f, W, L) || L - corner->y < 0.05 * L || !PointInPolygonXY(f, 0, L);
        if (!noCut) {
            cut = true;
            // Works on a copy, so that just the coordinate along the active direction is taken
            // over, and only if it moved forward.
            PointNode c = *corner;
            NestCornerRegions(e.activeDirection, &c, sheet, nest, 1);
            if (e.activeDirection == 2) corner->x = std::max(corner->x, c.x);
            else corner->y = std::max(corner->y, c.y);
            if (ss.fillStart && corner != ss.fillStart) *ss.fillStart = *corner;
        }
    }
    // Reached without a cut, for instance when no quantity is left in the list; a sub-area run
    // leaves its free area as it is.
    if (!cut && !AreaNesting().subAreaRun && e.freeArea) NestIntoLeftover(nest);
}

}  // namespace tsl
