// The two-block array of group packing (see TwoBlockArray.h).
#include "nesting/tessala/place/TwoBlockArray.h"

#include <algorithm>
#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/pack/ContactSlides.h"
#include "nesting/tessala/place/ArrayGaps.h"
#include "nesting/tessala/place/ArrayPlacement.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/PlaceState.h"
#include "nesting/tessala/place/RepeatArray.h"

namespace tsl {

// Lays out the best array of the placement search as up to two placed items, one per member of the
// candidate. PlaceTwoBlockArray sizes the blocks, has the pitches tightened, expands each block
// into a grid of placements, books the quantities and then fills the gaps. Candidate, angle,
// pitches and block offsets are read from the shared state behind PlaceModule(), so the search
// must have left its best array there first. Tightening writes the lowered pitches back to that
// same state, which is how they reach the grids.
GroupRectState& GroupRect() {
    static GroupRectState state;
    return state;
}

namespace {

int32_t Copies(const ArrayCounts& c, int k) {
    // The full grid plus the partial one: 3 rows of 4 columns and a partial 1 by 2 give 14 copies.
    return c.rows[k] * c.columns[k] + c.partialRows[k] * c.partialColumns[k];
}

// A copy of the part's outline placed by the candidate's k-th member and
// turned by the array angle about the candidate outline's first corner.
NestPolygon* UnitCopy(const PartType* pt, int k) {
    const PlaceModuleState& m = PlaceModule();
    const NestPlacement* pk = m.bestCandidate->placements;
    for (int i = 0; i < k && pk; ++i) pk = pk->next;
    NestPolygon* c = CopyPolygon(pt->outline);
    // A candidate with k or fewer members leaves pk null, and the copy then keeps the position of
    // the part's own outline.
    if (pk) PlacePolygonAbout(c, pt->outline->head, pk);
    const double a = m.bestAngleNode ? m.bestAngleNode->value : 0;
    if (m.bestCandidate->outline && std::fabs(a) > 1e-12) RotatePolygon(c, m.bestCandidate->outline->head, a);
    return c;
}

// Copies of a polygon list joined into one list (the inputs stay).
NestPolygon* Moved(const NestPolygon* list, double dx, double dy) {
    NestPolygon* out = nullptr;
    for (const NestPolygon* p = list; p; p = p->next) {
        NestPolygon* c = CopyPolygon(p);
        // Each copy is appended on its own, so it must not carry a link to the rest of a list.
        c->next = nullptr;
        MovePolygon(c, dx, dy);
        AppendPolygon(&out, c);
    }
    return out;
}

// The slide of `moving` toward -x (or -y) against `fixed`, within limit;
// lowers *pitch by it when it is positive.
void Lower(NestPolygon* fixed, NestPolygon* moving, bool alongX, double* pitch) {
    double d = 0;
    // A pitch of 100 with a measured slide of 60 falls only to 50, so one call never takes more
    // than half and a positive pitch stays positive.
    const double limit = 0.5 * *pitch;
    const int ok = alongX ? ListSlideDistanceX(fixed, nullptr, nullptr, moving, &d, limit, 1)
                          : ListSlideDistanceY(fixed, nullptr, nullptr, moving, &d, limit, 1);
    if (ok && d > 0) *pitch -= std::fmin(d, limit);
}

}  // namespace

void TightenArrayPitches(PartType* pt, int32_t rows1, int32_t rows2, int32_t columns1, int32_t columns2) {
    PlaceModuleState& m = PlaceModule();
    if (!Engine().groupPacking || Engine().params.searchStage != 1) return;
    if (!m.bestCandidate || !pt->outline) return;
    const bool two = m.bestBlockKind == 2;
    if (m.bestBlockKind != 0 && !two) return;
    if (two && !(m.bestCandidate->placements && m.bestCandidate->placements->next)) return;
    // Axis 0 runs first: x with the rows laid first, else y.
    const bool rowFirst = m.bestRowFirst != 0;
    // These point into the shared state, so lowering through them changes the pitches the caller
    // lays the grids with.
    double* pFirst = rowFirst ? &m.bestPitchX : &m.bestPitchY;
    double* pSecond = rowFirst ? &m.bestPitchY : &m.bestPitchX;
    const int32_t along1 = rowFirst ? columns1 : rows1, along2 = rowFirst ? columns2 : rows2;
    const int32_t across1 = rowFirst ? rows1 : columns1, across2 = rowFirst ? rows2 : columns2;
    const double unitSize = rowFirst ? m.repeatUnitBox.width : m.repeatUnitBox.height;
    if (!(*pFirst > 0) || !(*pSecond > 0)) return;
    // Enough first-axis copies to span the unit box, with a tenth to spare: size 250 at pitch 100
    // gives 2.75, cut to 2, plus 1 makes 3.
    int32_t count = static_cast<int32_t>(unitSize / *pFirst * 1.1) + 1;
    count = std::max(count, 1);
    auto shift = [&](double first, double second, double* dx, double* dy) {
        *dx = rowFirst ? first : second;
        *dy = rowFirst ? second : first;
    };
    NestPolygon* unit = UnitCopy(pt, 0);
    // With two members the unit is both outlines in one list, so each slide moves them together
    // and keeps their relative position.
    if (two) {
        NestPolygon* u2 = UnitCopy(pt, 1);
        unit->next = u2;
    }
    // A pitch is only measured where the array has neighbours along that axis; for two blocks both
    // must have them.
    const bool firstStep = two ? (along1 >= 2 && along2 > 1) : along1 >= 2;
    if (firstStep) {
        double dx, dy;
        shift(*pFirst, 0, &dx, &dy);
        NestPolygon* moved = Moved(unit, dx, dy);
        Lower(unit, moved, rowFirst, pFirst);
        FreePolygonList(moved);
    }
    const bool secondStep = two ? (across1 >= 2 && across2 >= 2) : across1 >= 2;
    if (secondStep) {
        // A single block never needs a longer line than it has copies along the first axis.
        const int32_t n = two ? count : std::min(count, along1);
        NestPolygon* fixed = nullptr;
        NestPolygon* moving = nullptr;
        for (int32_t i = 1; i <= n; ++i) {
            double dx, dy;
            // The line is spaced by the first pitch as already lowered, so the first slide has to
            // come before this one.
            shift((i - 1) * *pFirst, 0, &dx, &dy);
            NestPolygon* f = Moved(unit, dx, dy);
            shift((i - 1) * *pFirst, *pSecond, &dx, &dy);
            NestPolygon* g = Moved(unit, dx, dy);
            AppendPolygon(&fixed, f);
            AppendPolygon(&moving, g);
        }
        // Whole lines are slid rather than single units, because a unit can also meet the diagonal
        // neighbours in the next line.
        Lower(fixed, moving, !rowFirst, pSecond);
        FreePolygonList(fixed);
        FreePolygonList(moving);
    }
    FreePolygonList(unit);
}

void PlaceTwoBlockArray(PartType* pt, const NestPlacement* origin, SheetNest* out) {
    PlaceModuleState& m = PlaceModule();
    EngineState& e = Engine();
    PlaceCandidate* best = m.bestCandidate;
    if (!best || !out || !pt->outline || !best->outline) return;
    ArrayCounts counts;
    SizeRepeatArray(std::max(0, pt->quantityLeft), std::max(0, pt->extraLeft), &counts);
    // Only blocks 1 and 2 exist here.
    for (int k = 2; k < 4; ++k) counts.rows[k] = counts.columns[k] = counts.partialRows[k] = counts.partialColumns[k] = 0;
    // The totals are fixed before tightening, which gets the counts by value; smaller pitches pack
    // the same copies closer and add none.
    const int32_t total1 = Copies(counts, 0), total2 = Copies(counts, 1);
    if (e.groupPacking && e.params.searchStage == 1)
        TightenArrayPitches(pt, counts.rows[0], counts.rows[1], counts.columns[0], counts.columns[1]);
    NestPlacement R;
    R.angle = m.bestAngleNode ? m.bestAngleNode->value : 0;
    const PolyVertex* v = pt->outline->head;
    const PolyVertex pivot = *best->outline->head;
    const double ox = origin ? origin->x : 0, oy = origin ? origin->y : 0;
    const NestBox& B = m.repeatUnitBox;
    PlacedItem* blocks[2] = {};
    const int32_t totals[2] = {total1, total2};
    const NestPlacement* pk = best->placements;
    for (int k = 0; k < 2 && pk; ++k, pk = pk->next) {
        // An empty block gets no item, yet the loop still steps pk on, so block 2 keeps the second
        // member.
        if (totals[k] <= 0) continue;
        NestShape* shape = MakeItemShape(pt);
        NestPlacement* mp = shape->members->placements;
        CopyPlacement(mp, pk);
        mp->next = nullptr;
        ComposePlacement(mp, &R, v->x, v->y, pivot.x, pivot.y);
        // The outline is turned and moved by the composed placement, so this follows
        // ComposePlacement and precedes the box update.
        if (shape->outline) PlacePolygonAbout(shape->outline, v, mp);
        UpdateShapeBox(shape);
        PlacedItem* item = MakePlacedItem(shape);
        item->copies = totals[k];
        // Both blocks get the same number, as the counter only advances once at the end of the
        // layout.
        item->itemNo = PlaceRun().nextItemNumber;
        item->strategy = 6;
        // Subtracting the box minimum brings the unit box's corner to the origin: origin 100,
        // minimum -20 and block offset 30 give 150. It is set before the grid is expanded from
        // this placement.
        item->placements->x = ox - B.minX + m.blockOffsetX[k];
        item->placements->y = oy - B.minY + m.blockOffsetY[k];
        ExpandPlacementGrid(item->placements, counts.rows[k], counts.columns[k], counts.partialRows[k],
                            counts.partialColumns[k], m.bestPitchX, m.bestPitchY);
        blocks[k] = item;
    }
    // Block 1 ends up first.
    for (int k = 1; k >= 0; --k)
        if (blocks[k]) {
            blocks[k]->next = out->items;
            out->items = blocks[k];
        }
    // Copies beyond the quantity are taken from the extras: 10 left, 5 extra and 14 laid leave 0
    // and 1.
    pt->quantityLeft -= total1 + total2;
    if (pt->quantityLeft < 0) {
        pt->extraLeft += pt->quantityLeft;
        pt->quantityLeft = 0;
    }
    NestBox E;
    RepeatArrayExtent(counts, &E);
    // A lone copy has no gaps between copies to fill.
    if (e.params.searchStage == 1 && total1 + total2 > 1) {
        PlacedItem* gaps = nullptr;
        FillArrayGaps(&counts, blocks[0], blocks[1], &E, &gaps);
        PrependPlacedItems(&out->items, gaps);
    }
    RaiseUsedExtent(E.maxX, E.maxY);
    StoreUsedExtent(out);
    ++PlaceRun().nextItemNumber;
}

}  // namespace tsl
