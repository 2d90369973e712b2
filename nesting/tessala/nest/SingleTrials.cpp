// The single-part-type trials (see SingleTrials.h).
#include "nesting/tessala/nest/SingleTrials.h"

#include <algorithm>
#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/pack/ClusterParts.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

// Fills a sheet with copies of the one part type at the head of the run list by running a series
// of placement searches and keeping the best nest. The strategy count, the part's angle mode and
// whether it is a circle decide which searches run. Each numbered trial starts from the same saved
// quantities, sets the search switches, places parts and is ranked against the best so far; the
// loser is freed. The general placement may compete last, after which the used extent and the part
// counters are set from the winner. An installed search replaces the built-in ones, and a trace
// hook is told of each numbered trial.
TrialTraceHook gTraceHook = nullptr;
TrialSearch gSearch = nullptr;

struct Counters {
    int32_t quantityLeft, extraLeft, nested, extraNested;
};

Counters SaveCounters(const PartType* pt) {
    return {pt->quantityLeft, pt->extraLeft, pt->nestedCount, pt->extraCounted};
}

void RestoreCounters(PartType* pt, const Counters& c) {
    pt->quantityLeft = c.quantityLeft;
    pt->extraLeft = c.extraLeft;
    pt->nestedCount = c.nested;
    pt->extraCounted = c.extraNested;
}

// Adds the first placement's angle to that of the shape's first member, which gives the angle on
// the sheet. The nest must hold an item; the caller checks this.
double FirstItemAngle(const SheetNest* n) {
    const PlacedItem* it = n->items;
    double a = it->placements ? it->placements->angle : 0;
    const PartEntry* m = it->shape ? it->shape->members : nullptr;
    if (m && m->placements) a += m->placements->angle;
    return a;
}

// The sine of twice the angle vanishes at every quarter turn, so one test covers all four
// directions, with a tolerance of about 0.001 radians.
bool AxisAligned(double angle) { return std::fabs(std::sin(2 * angle)) < 0.002; }

}  // namespace

void SetTrialTraceHook(TrialTraceHook hook) { gTraceHook = hook; }
void SetTrialSearch(TrialSearch search) { gSearch = search; }

// Here a is the part count of the best nest and b that of the trial. The count decides first; on a
// tie the trial must be more compact, weighted 0.9 on the box area and 0.1 on its extent in the
// nesting direction. The bar is 1, lowered to 0.9 if only the best is axis-aligned and raised to
// 1.1 if only the trial is. A trial at 0.95 of both measures wins at 1 but loses at 0.9. An exact
// tie keeps the earlier nest.
int IsBetterTrial(int d, int32_t a, int32_t b, const SheetNest* best, const SheetNest* trial) {
    double x = 1;
    if (best && trial && best->items && trial->items) {
        const bool bestAxis = AxisAligned(FirstItemAngle(best));
        const bool newAxis = AxisAligned(FirstItemAngle(trial));
        if (bestAxis && !newAxis) x = 0.9;
        else if (!bestAxis && newAxis) x = 1.1;
    }
    if (b > a) return 1;
    if (b < a) return 0;
    if ((d != 1 && d != 2) || !best || !trial || !best->items || !trial->items) return 0;
    NestBox bb, nb;
    GetPlacedItemsBox(best->items, &bb);
    GetPlacedItemsBox(trial->items, &nb);
    const double bestSide = d == 1 ? bb.height : bb.width;
    const double newSide = d == 1 ? nb.height : nb.width;
    if (bestSide <= 0 || bb.area <= 0) return 0;
    const double r = 0.1 * (newSide / bestSide) + 0.9 * (nb.area / bb.area);
    return r < x ? 1 : 0;
}

SheetNest* NestSinglePartType(StockSheet* sheet) {
    EngineState& e = Engine();
    PlaceRunState& run = PlaceRun();
    if (!e.runPartList) return NewSheetNest();
    PartType* pt = e.runPartList->partType;
    const int32_t nd = e.params.packingDirection;
    const int d = nd != 3 ? nd : (sheet->usableY - 0.0001 >= sheet->usableX ? 1 : 2);
    InitPlacePasses();
    NextStockNumber();
    const Counters saved = SaveCounters(pt);
    PartRef* keptList = run.sheetPartList;
    run.sheetPartList = e.runPartList;

    // An empty nest with count 0 opens the contest, so a trial that places nothing cannot replace
    // it and the result is not null.
    SheetNest* best = NewSheetNest();
    int32_t bestCount = 0;
    NestBox bestBox;
    int32_t v = 1;
    int32_t current = 1;  // the variant the search runs with
    const int32_t count = e.params.strategyCount;
    const bool full = count == 3 || count == 8;
    const bool ext = count == 8;
    const bool circle = IsCirclePart(pt) != 0;
    const bool anyAngle = pt->angleMode == 8;

    // Moves to the next search variant and records it for the trace. With a count of 3 the stages
    // use variants 1 and 2; with 8, trial 7 runs on variant 4 and the later ones on 5.
    auto nextVariant = [&]() {
        current = v;
        SetPlacePass(v++);
    };
    auto stage = [&](int32_t s) {
        e.params.searchStage = s;
        e.params.stageSwitch = 1;
        run.remainderFill = 1;
    };
    // One trial: switches (-1 leaves one as it is), the search, the ranking.
    auto trial = [&](int32_t number, int32_t family, int32_t wide, int32_t second, int32_t marked, bool lattice,
                     bool stripRefill) {
        ResetUsedExtent();
        RestoreCounters(pt, saved);
        if (family >= 0) run.flaggedCandidatesOnly = family;
        if (wide >= 0) run.tryStackAngle = wide;
        if (second >= 0) run.stackAngleOnly = second;
        if (marked >= 0) run.stripLatticeAllowed = marked;
        ResetPlaceState();
        SheetNest* t = NewSheetNest();
        if (gSearch) gSearch(number, lattice, sheet, t);
        else if (lattice) PlaceLatticeAnyAngle(sheet, t);
        else PlacePartType(sheet, t);
        if (stripRefill && t->items) {
            NestBox box;
            GetPlacedItemsBox(t->items, &box);
            // The strips reach from the far edges of the placed block (its
            // maxima, so that a block not starting at the origin is never
            // overlapped by a strip).
            const double bw = box.maxX, bh = box.maxY;
            const double w = sheet->usableX, l = sheet->usableY;
            struct Strip {
                double x, y, w, l;
            };
            // The two strips cover the rest of the sheet without overlapping; the direction
            // decides which one gets the far corner. For direction 1, a 900 by 1500 block on a
            // 1000 by 2000 sheet leaves 100 by 1500 at (900, 0) and 1000 by 500 at (0, 1500).
            Strip strips[2];
            if (d == 2) {
                strips[0] = {0, bh, bw, l - bh};
                strips[1] = {bw, 0, w - bw, l};
            } else {
                strips[0] = {bw, 0, w - bw, bh};
                strips[1] = {0, bh, w, l - bh};
            }
            const double side = Geo().limits.smallestPartSide;
            for (const Strip& s : strips) {
                if (!(s.w > side && s.l > side && pt->quantityLeft > 0)) continue;
                // The search takes its room from the sheet, so the sheet is shrunk to the strip
                // and must get its real size back before anything else reads it. The parts come
                // out relative to the strip and are then moved to its corner.
                sheet->usableX = s.w;
                sheet->usableY = s.l;
                ResetPlaceState();
                SheetNest* more = NewSheetNest();
                if (gSearch) gSearch(number, false, sheet, more);
                else PlacePartType(sheet, more);
                sheet->usableX = w;
                sheet->usableY = l;
                MovePlacedItem(more->items, s.x, s.y);
                PrependPlacedItems(&t->items, more->items);
                // The items now belong to the trial's nest; without this, freeing the helper nest
                // would take them along.
                more->items = nullptr;
                FreeSheetNestList(more);
            }
            run.stripRenestActive = 0;
        }
        const int32_t n = CountPlacedParts(t->items);
        if (gTraceHook) {
            TrialTrace tr;
            tr.trial = number;
            tr.variant = current;
            tr.stage = e.params.searchStage;
            tr.family = family;
            tr.wide = wide;
            tr.second = second;
            tr.marked = marked;
            tr.count = n;
            gTraceHook(tr);
        }
        if (IsBetterTrial(d, bestCount, n, best, t)) {
            FreeTrialSheetNests(best);
            best = t;
            bestCount = n;
            if (stripRefill) GetPlacedItemsBox(t->items, &bestBox);
            else bestBox = UsedExtent();
            // Falls back to measuring the items when the search left the used extent without a
            // width.
            if (bestBox.maxX <= 0 && t->items) GetPlacedItemsBox(t->items, &bestBox);
        } else {
            FreeTrialSheetNests(t);
        }
    };
    auto done = [&]() {
        run.sheetPartList = keptList;
        return best;
    };

    if (full) {
        stage(1);
        nextVariant();
        trial(1, 0, 0, -1, 0, false, false);
        if (circle) return done();
    }
    if (ext) {
        nextVariant();
        trial(2, 0, 0, -1, 1, false, false);
    }
    if (full) trial(3, 0, 1, 1, 0, false, false);
    if (ext) {
        trial(4, 0, 1, 1, 1, false, false);
        nextVariant();
        trial(5, 1, 0, -1, 1, false, false);
        trial(6, 1, 1, 1, 1, false, false);
    }
    if (full) {
        stage(2);
        nextVariant();
    }
    trial(7, 0, 1, 0, -1, false, false);
    if (circle) return done();
    if (ext) {
        current = v;
        SetPlacePass(v);
        trial(8, 1, 1, 0, -1, false, false);
    }
    if (count != 1 && anyAngle) trial(9, 0, 1, 0, -1, true, false);
    if (ext && anyAngle) trial(10, 1, 1, 0, -1, true, false);
    if (!run.stripRenestActive) {
        // The flag marks the strip refill as running, so a call made while it is set skips this
        // trial.
        run.stripRenestActive = 1;
        trial(11, 0, 1, 0, 0, false, true);
        run.stripRenestActive = 0;
    }
    if (full && GeneralPlacementBuilt() && pt->quantityLeft <= 1000) {
        // General placement of the one part type; its counters are not
        // restored first.
        ResetUsedExtent();
        SheetNestingState& st = SheetState();
        SheetNest* t = NewSheetNest();
        if (!e.orderByGroupArea && st.mainList) FillSheetWithPartList(st.mainList, sheet, t);
        NestFillerLists(sheet, t);
        NestIntoLeftover(t);
        const int32_t n = CountPlacedParts(t->items);
        if (IsBetterTrial(d, bestCount, n, best, t)) {
            FreeTrialSheetNests(best);
            best = t;
            bestCount = n;
            GetPlacedItemsBox(t->items, &bestBox);
        } else {
            FreeTrialSheetNests(t);
        }
    }
    UsedExtent() = bestBox;
    const int32_t q = saved.quantityLeft, q2 = saved.extraLeft, b = bestCount;
    // The live counters hold what the last trial left, not the winner, so they are computed anew
    // from the saved ones. With 10 main and 4 extra copies and a best count of 12, no main copies
    // and 2 extra ones remain, and the nested counts rise by 10 and 2.
    pt->quantityLeft = std::max(q - b, 0);
    pt->extraLeft = q2 - std::max(b - q, 0);
    pt->nestedCount = saved.nested + std::min(q, b);
    pt->extraCounted = saved.extraNested + std::max(b - q, 0);
    return done();
}

}  // namespace tsl
