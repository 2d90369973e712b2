// Repeat array placement and common-cut alignment (see ArrayPlacement.h).
#include "nesting/tessala/place/ArrayPlacement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/pack/EdgeRows.h"
#include "nesting/tessala/place/ArrayGaps.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/PlaceState.h"
#include "nesting/tessala/place/RepeatArray.h"

namespace tsl {
namespace {

// Turns the best repeat array held in the place module into placed items of a sheet nest.
// PlaceRepeatArray settles the row and column counts, builds one shape per block from the
// candidate's placements, lays the copies as one item per cell, per line or per block, and
// prepends them to the nest. It then books the copies against the quantities and raises the shared
// used extent. Grid arrays may also get parts nested into their holes and gaps. The common-cut
// alignment measures the four corner copies and shifts the placements an item has, so they must be
// complete before it runs.
void TakeCopies(PartType* pt, int32_t n) {
    pt->quantityLeft -= n;
    // A shortfall is drawn from the extra copies: with 5 left, 3 extra and n = 7, quantityLeft
    // reaches -2, so extraLeft drops to 1 and quantityLeft is set back to 0.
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

namespace {

// A full grid plus a partial one: 3 rows of 4 columns with a partial 2 by 1 give 14 copies.
int32_t Copies(const ArrayCounts& c, int k) {
    return c.rows[k] * c.columns[k] + c.partialRows[k] * c.partialColumns[k];
}

int32_t Total(const ArrayCounts& c) {
    int32_t n = 0;
    for (int k = 0; k < 4; ++k) n += Copies(c, k);
    return n;
}

// Grid mode: the lattice's counts, with one more line where the block's
// rectangle still holds it within the quantity. The extra quantity is
// only spent when no other part type could use the strip beside the array.
void GrowGridCounts(const PartType* pt, ArrayCounts* counts) {
    const PlaceModuleState& m = PlaceModule();
    const EngineState& e = Engine();
    const NestParameters& p = e.params;
    ArrayCounts trial = *counts;
    const bool dir2 = e.activeDirection == 2;
    // Empty blocks stay empty; each used one gets a further column in direction 2, else a further
    // row. Only the trial changes until the extent and quantity tests have passed.
    for (int k = 0; k < 4; ++k) {
        if (dir2 && trial.columns[k] > 0) ++trial.columns[k];
        if (!dir2 && trial.rows[k] > 0) ++trial.rows[k];
    }
    NestBox E;
    RepeatArrayExtent(trial, &E);
    double W = m.sheet ? m.sheet->reachWidth : 0, H = m.sheet ? m.sheet->reachLength : 0;
    if (m.bestVariant > 0 && pt->commonCutFlag == 1) {
        const bool both = m.bestVariant >= 2 && m.bestVariant <= 4;
        const int32_t type = p.leadinType;
        // The margin leadinY - beamWidth comes off once or twice: with 12 and 2, a length of 1000
        // leaves 980 for types 12 and 13 or variants 2 to 4, and 990 otherwise.
        H -= (p.leadinY - p.beamWidth) * (type == 12 || type == 13 || both ? 2 : 1);
        if (!(m.sheet && m.sheet->endMark == 62))
            W -= (p.leadinX - p.beamWidth) * (type == 11 || type == 13 || both ? 2 : 1);
    }
    const bool fits = (dir2 && E.width < W + 0.0001) || (!dir2 && E.height < H + 0.0001);
    if (!fits) return;
    const int32_t n = Total(trial);
    const int s = StripHoldsOtherPart(&E);
    // With 10 copies left and 4 extra, a trial of 12 passes only when StripHoldsOtherPart returns
    // 0; a trial of 10 passes either way. The partial lines are not touched.
    if ((s && n <= pt->quantityLeft) || (!s && n <= pt->quantityLeft + pt->extraLeft)) {
        for (int k = 0; k < 4; ++k) {
            counts->rows[k] = trial.rows[k];
            counts->columns[k] = trial.columns[k];
        }
    }
}

void AlignUnder(PlacedItem* item, int32_t type, int32_t rows, int32_t columns, int32_t partialRows,
                int32_t partialColumns) {
    const PlaceModuleState& m = PlaceModule();
    const NestParameters& p = Engine().params;
    AlignArrayForCommonCut(item, type, p.leadinX, p.leadinY, rows, columns, partialRows, partialColumns, m.bestPitchX,
                           m.bestPitchY);
}

PlacedItem* NewArrayItem(NestShape* shape, int32_t copies, double x, double y) {
    PlacedItem* item = MakePlacedItem(shape);
    item->copies = copies;
    item->placements->x = x;
    item->placements->y = y;
    return item;
}

void PrependItem(PlacedItem** list, PlacedItem* item) {
    // Prepending reverses the order of the cells. Variant 4 in PlaceRepeatArray relies on its
    // blocks being reversed alike when it walks them in step.
    item->next = *list;
    *list = item;
}

// The container of a part hole: its spaced outline (the hole less half the
// spacing) when there is one, so the parts' spaced outlines inside it keep
// the spacing from the hole's edge.
const NestPolygon* HoleContainer(const NestHole* h) { return h->spacedOutline ? h->spacedOutline : h->outline; }

// A hole filled ahead of the sheets (part-in-part) carries its nest into
// every copy; only the others are nested here, so no hole gets two nests.
bool HoleTakesParts(const NestHole* h) {
    const NestPolygon* c = HoleContainer(h);
    return !h->nests && c && c->count >= 3;
}

// Grid arrays: parts of the whole run into the holes of every copy of the
// unsplit items. Copies of one item are translations of each other, so a
// hole that took nothing in one copy is not tried again in the others.
PlacedItem* NestIntoArrayHoles(const PartType* pt, PlacedItem* items) {
    PlacedItem* made = nullptr;
    PlaceRunState& run = PlaceRun();
    // For a variant 0 array the counter still holds its item number, as PlaceRepeatArray advances
    // it only at the end. The parts laid in the holes take it as their owner.
    const int32_t owner = run.nextItemNumber;
    for (PlacedItem* it = items; it; it = it->next) {
        if (it->arrayMode != 0 || !it->shape || !it->shape->members) continue;
        const NestPlacement* member = it->shape->members->placements;
        // One flag per hole, in list order, made afresh for each item: another item may be turned
        // or mirrored, so its holes are tried anew.
        std::vector<bool> empty;
        for (const NestHole* h = pt->holes; h; h = h->next) empty.push_back(false);
        for (const NestPlacement* p = it->placements; p; p = p->next) {
            std::size_t index = 0;
            for (const NestHole* h = pt->holes; h; h = h->next, ++index) {
                if (empty[index] || !HoleTakesParts(h)) continue;
                NestPolygon* q = PlaceMemberInItem(pt, HoleContainer(h), member, it->shape, p);
                NestPolygon* q1 = CopyPolygon(q);
                NestPolygon* q2 = CopyPolygon(q);
                // The run's part list takes the place of the sheet's list for this one call and
                // the kept list goes back straight after; later placing on the sheet would
                // otherwise draw on the wrong parts.
                PartRef* kept = run.sheetPartList;
                run.sheetPartList = Engine().runPartList;
                ValueNode zero;
                SheetNest* result = NewSheetNest();
                NestAlongEdges(q, q1, q2, &zero, result);
                run.sheetPartList = kept;
                if (result->items) {
                    for (PlacedItem* h2 = result->items; h2; h2 = h2->next) {
                        h2->owner = owner;
                        h2->inHole = 1;
                    }
                    PrependPlacedItems(&made, result->items);
                    // The parts now hang on made; clearing the pointer keeps FreeSheetNestList
                    // from freeing them with the result.
                    result->items = nullptr;
                } else {
                    empty[index] = true;
                }
                FreeSheetNestList(result);
                FreePolygonList(q);
                FreePolygonList(q1);
                FreePolygonList(q2);
            }
        }
    }
    return made;
}

}  // namespace

// Lays the best array at the origin (0, 0 when null) and adds it to out. The early returns come
// before any item is made or quantity booked. The order of the later steps matters: the gaps are
// filled only after the array's own copies are booked.
void PlaceRepeatArray(PartType* pt, const NestPlacement* origin, SheetNest* out) {
    PlaceModuleState& m = PlaceModule();
    EngineState& e = Engine();
    const NestParameters& prm = e.params;
    const bool grid = e.gridNesting != 0;
    PlaceCandidate* best = m.bestCandidate;
    if (!best || !out || !pt->outline || (!grid && !best->outline)) return;
    ArrayCounts counts;
    if (grid) {
        counts = m.gridSplit;
        GrowGridCounts(pt, &counts);
    } else {
        SizeRepeatArray(std::max(0, pt->quantityLeft), std::max(0, pt->extraLeft), &counts);
    }
    const int32_t variant = m.bestVariant;
    const bool cc = pt->commonCutFlag == 1;
    if (cc) {
        // A common-cut array of a single row (column) cut into rows
        // (columns) shares no cut: it is not placed.
        int32_t lines = 0;
        if (variant == 3) {
            // The lines of all blocks are summed, partial ones included: a main row plus one
            // partial row makes 2 and goes ahead, a lone row makes 1 and stops.
            for (int k = 0; k < 4; ++k) lines += counts.rows[k] + counts.partialRows[k];
            if (lines == 1) return;
        } else if (variant == 2) {
            for (int k = 0; k < 4; ++k) lines += counts.columns[k] + counts.partialColumns[k];
            if (lines == 1) return;
        }
    }
    int32_t n[4] = {};
    for (int k = 0; k < 4; ++k) n[k] = Copies(counts, k);
    const int32_t N = Total(counts);
    if (N <= 0) return;
    NestPlacement R;
    R.angle = m.bestAngleNode ? m.bestAngleNode->value : 0;
    const PolyVertex* v = pt->outline->head;
    // The point all blocks are turned about: the first outline vertex as the candidate places it.
    // With one common pivot the members keep their positions to each other at the best angle.
    PolyVertex pivot;
    if (grid) {
        NestPolygon* c = CopyPolygon(pt->outline);
        if (best->placements) PlacePolygonAbout(c, v, best->placements);
        // Copied by value, because the polygon is freed next. Only x and y may be used from it
        // afterwards; its links are dead.
        pivot = *c->head;
        FreePolygonList(c);
    } else {
        pivot = *best->outline->head;
    }
    const NestBox& B = grid ? m.repeatUnitBoxB : m.repeatUnitBox;
    const double ox = origin ? origin->x : 0, oy = origin ? origin->y : 0;
    const int32_t first = PlaceRun().nextItemNumber;
    const double px = m.bestPitchX, py = m.bestPitchY;
    PlacedItem* blocks[4] = {};
    const NestPlacement* pk = best->placements;
    // The k-th placement of the candidate belongs to block k. Skipping an empty block still
    // advances both, so the pairing holds.
    for (int k = 0; k < 4 && pk; ++k, pk = pk->next) {
        if (n[k] <= 0) continue;
        NestShape* shape = pk->mirrored ? MakeMirroredShape(pt) : MakeItemShape(pt);
        NestPlacement* mp = shape->members->placements;
        CopyPlacement(mp, pk);
        mp->next = nullptr;
        ComposePlacement(mp, &R, v->x, v->y, pivot.x, pivot.y);
        if (shape->outline) PlacePolygonAbout(shape->outline, v, mp);
        UpdateShapeBox(shape);
        if (grid) {
            UpdateShapeBoxA(shape);
            UpdateShapeBoxB(shape);
        }
        // Puts the near corner of the unit's box on the origin, then adds the block's offset:
        // origin 10, B.minX -3 and offset -50 give 10 + 3 - 50 = -37. A negative offset belongs to
        // a block with extra lines ahead of the pattern.
        const double bx = ox - B.minX + m.blockOffsetX[k], by = oy - B.minY + m.blockOffsetY[k];
        const int32_t rows = counts.rows[k], cols = counts.columns[k];
        const int32_t prow = counts.partialRows[k], pcol = counts.partialColumns[k];
        const bool pureMain = rows >= 1 && cols >= 1 && prow == 0 && pcol == 0;
        const bool purePartial = rows == 0 && cols == 0 && prow > 0 && pcol > 0;
        PlacedItem*& list = blocks[k];
        if (variant == 4) {
            // One item per cell; the members of one cell share its number.
            if (k > 0) PlaceRun().nextItemNumber = first;
            const bool main = cols >= 1 && rows >= 1;
            const int32_t ni = main ? cols : pcol, nj = main ? rows : prow;
            // Every member is laid from the offset of block 0, not its own, so members with the
            // same i and j stay in one cell.
            const double cx = ox - B.minX + m.blockOffsetX[0], cy = oy - B.minY + m.blockOffsetY[0];
            for (int32_t i = 0; i < ni; ++i)
                for (int32_t j = 0; j < nj; ++j) {
                    PlacedItem* item = NewArrayItem(DupNestShape(shape), 1, cx + i * px, cy + j * py);
                    // Numbers run up each column: from 10 with 3 rows, cell i = 1, j = 2 gets 10 +
                    // 3 + 2 = 15. The next member starts again at 10, so on an equal grid matching
                    // cells get matching numbers.
                    item->itemNo = PlaceRun().nextItemNumber++;
                    item->arrayMode = 4;
                    if (cc) {
                        item->commonCutType = 13;
                        AlignUnder(item, 13, 1, 1, 1, 1);
                    }
                    PrependItem(&list, item);
                }
            if (cc)
                for (PlacedItem* it = list; it; it = it->next)
                    for (NestPlacement* p = it->placements; p; p = p->next) {
                        p->x += prm.leadinX - prm.beamWidth;
                        p->y += prm.leadinY - prm.beamWidth;
                    }
            FreeNestShape(shape);
        } else if ((variant == 3 || variant == 2) && k == 0 && (pureMain || purePartial)) {
            // One item per column (3) or per row (2).
            const bool columnsOf = variant == 3;
            // A block of 3 rows and 4 columns gives four items of three copies under variant 3,
            // and three items of four copies under variant 2.
            const int32_t lines = columnsOf ? (pureMain ? cols : pcol) : (pureMain ? rows : prow);
            for (int32_t i = 0; i < lines; ++i) {
                const int32_t len = columnsOf ? (pureMain ? rows : prow) : (pureMain ? cols : pcol);
                PlacedItem* item = NewArrayItem(DupNestShape(shape), len, bx + (columnsOf ? i * px : 0),
                                                by + (columnsOf ? 0 : i * py));
                item->itemNo = PlaceRun().nextItemNumber++;
                item->arrayMode = variant;
                // The counts of one line by itself: a column of 3 is 3 by 1 in the main pair with
                // the partial pair 0, or the reverse for a partial block. The expansion and the
                // alignment must get the same four.
                int32_t er, ec, epr, epc;
                if (columnsOf) {
                    er = pureMain ? len : 0, ec = pureMain ? 1 : 0, epr = pureMain ? 0 : len, epc = pureMain ? 0 : 1;
                } else {
                    er = pureMain ? 1 : 0, ec = pureMain ? len : 0, epr = pureMain ? 0 : 1, epc = pureMain ? 0 : len;
                }
                ExpandPlacementGrid(item->placements, er, ec, epr, epc, px, py);
                if (cc) {
                    item->commonCutType = 13;
                    AlignUnder(item, 13, er, ec, epr, epc);
                }
                AppendPlacedItem(&list, item);
            }
            FreeNestShape(shape);
        } else {
            // One item for the block (a first block of rows or columns that
            // also has a partial line stays whole, so no copy is lost).
            PlacedItem* item = NewArrayItem(shape, n[k], bx, by);
            // Blocks laid this way share one number. The counter is not advanced here but once at
            // the end, for grid arrays of variant 0 or 1.
            item->itemNo = PlaceRun().nextItemNumber;
            ExpandPlacementGrid(item->placements, rows, cols, prow, pcol, px, py);
            if (k == 0) {
                item->arrayMode = variant;
                if (variant == 1 && cc) {
                    item->commonCutType = prm.leadinType;
                    AlignUnder(item, prm.leadinType, rows, cols, prow, pcol);
                }
            }
            list = item;
        }
    }
    if (variant == 4) {
        // The members of one cell share one box.
        PlacedItem* it[4] = {blocks[0], blocks[1], blocks[2], blocks[3]};
        // The four lists hold the cells in the same order, so their heads are one cell. The union
        // is finished before any box is written, since the written boxes are the ones being
        // joined.
        while (it[0]) {
            NestBox u = it[0]->extent;
            for (int k = 1; k < 4; ++k)
                if (it[k]) UnionBox(&u, &it[k]->extent, &u);
            for (int k = 0; k < 4; ++k)
                if (it[k]) {
                    CopyBox(&it[k]->extent, &u);
                    it[k] = it[k]->next;
                }
        }
    }
    // Measured now, because FillArrayGaps below may change the counts.
    NestBox E;
    RepeatArrayExtent(counts, &E);
    PlacedItem* items = nullptr;
    for (PlacedItem* b : blocks)
        if (b) AppendPlacedItem(&items, b);
    for (PlacedItem* it = items; it; it = it->next) it->strategy = grid ? 7 : 1;
    // Must come before the items join out: their list would then run on into items placed earlier,
    // and the hole search would visit those too.
    if (grid && N > 1 && pt->holes) PrependPlacedItems(&out->items, NestIntoArrayHoles(pt, items));
    PrependPlacedItems(&out->items, items);
    if (pt->clusterWork2 == 1) {
        NestCluster* c = FindCluster(pt);
        // One copy of a cluster holds all its member placements. A member placed twice in it gives
        // up ten copies for N = 5, taken in two calls.
        for (const PartEntry* me = c->shape ? c->shape->members : nullptr; me; me = me->next)
            for (const NestPlacement* p = me->placements; p; p = p->next) {
                TakeCopies(me->partType, N);
                if (grid) e.progressCount += N;
            }
        if (c->quantity > 0) {
            c->quantityLeft -= N;
            pt->quantityLeft -= N;
        }
        UpdateClusterQtyLeft(Engine().runPartList);
    } else {
        TakeCopies(pt, N);
        if (grid) e.progressCount += N;
    }
    if (grid && N > 1 && variant != 2 && variant != 3 && variant != 4) {
        PlacedItem* gaps = nullptr;
        FillArrayGaps(&counts, blocks[0], blocks[1], &E, &gaps);
        PrependPlacedItems(&out->items, gaps);
    }
    RaiseUsedExtent(E.maxX, E.maxY);
    StoreUsedExtent(out);
    if (grid && variant <= 1) ++PlaceRun().nextItemNumber;
}

// Fills out with pairs, the placed outline at 2c and the placed second outline at 2c + 1. The
// caller frees all eight; without an item, shape or member they are null. The item's first
// placement must be the first copy, since the other corners are reckoned from it.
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
    // The far copies lie one pitch less than the count away: 3 up at pitch 50 gives 100. With one
    // row and one column all four corners coincide.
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

// Boxes are drawn d1 and d2 beyond the first outlines of the corner copies. A shift is how far the
// second outline stays inside the box's left or bottom edge, never negative. Gaps on the right
// side serve only to choose between boxes.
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
            // Heights within 0.0001 count as level and the side decides: seeking lowest left, (2,
            // 0.00005) replaces (5, 0).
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
    // With V1.x = 100 and d1 = 10 the box starts at 90; a second outline starting at 97 gives dx =
    // 7, one starting at 88 gives 0.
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
        // A type without a case leaves the item as it was, but the outlines are still freed below.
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
