// Strips of a part list on one sheet (see StripNesting.h).
#include "nesting/tessala/pack/StripNesting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Results.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/nest/SizeLimits.h"
#include "nesting/tessala/pack/AreaBlocks.h"
#include "nesting/tessala/pack/AreaNesting.h"
#include "nesting/tessala/pack/CornerRegions.h"
#include "nesting/tessala/pack/StripCompaction.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

// Extra mode changes which quantities count as open: the tests and resets below then add extraLeft
// to quantityLeft. SetExtraMode switches it.
bool ExtraMode() { return PlaceRun().extraQtyMode != 0; }

bool HasQty(const PartType* pt) {
    return ExtraMode() ? pt->quantityLeft + pt->extraLeft != 0 : pt->quantityLeft != 0;
}

// Len is measured along the strip and Depth across it. A box 300 wide and 100 high has length 300
// and depth 100 in direction 1, and the reverse in direction 2.
double Len(int dir, const NestBox& b) { return dir == 1 ? b.width : b.height; }
double Depth(int dir, const NestBox& b) { return dir == 1 ? b.height : b.width; }

// Counts placements, not entries: a shape holding pt twice gives 2, and a shape without pt gives
// 0.
int32_t MembersOf(const NestShape* s, const PartType* pt) {
    int32_t n = 0;
    for (const PartEntry* e = s->members; e; e = e->next)
        if (e->partType == pt)
            for (const NestPlacement* p = e->placements; p; p = p->next) ++n;
    return n;
}

// Compares the shape's whole demand for a part type with its work count, so a type spread over
// several entries is not passed on partial counts. An entry without a part type refuses the shape.
int ShapeCountsAllow(const NestShape* s) {
    for (const PartEntry* e = s->members; e; e = e->next)
        if (!e->partType || e->partType->workCount < MembersOf(s, e->partType)) return 0;
    return 1;
}

// Takes one from the work count per placement, without a lower bound. Entries must have a part
// type, which ShapeCountsAllow checks beforehand on the building path.
void TakeShapeWorkCount(const NestShape* s) {
    for (const PartEntry* e = s->members; e; e = e->next)
        for (const NestPlacement* p = e->placements; p; p = p->next) --e->partType->workCount;
}

// Applies in area mode unless priorities are ignored there. Part types whose priority number is
// smaller than areaMinPriority are held back.
bool BelowAreaFloor(const PartType* pt) {
    const AreaNestingState& st = AreaNesting();
    return st.areaMode && !st.ignoreAreaPriority && pt->priority < st.areaMinPriority;
}

// A smaller priority number ranks higher, and equal numbers do not block each other. A higher
// ranking part type blocks pt while it has quantity left and either fits w by l or was flagged by
// MarkFittingPartTypes. byWork selects the working counts of a strip under construction instead of
// the open quantities.
bool MoreImportantWaiting(const PartType* pt, double w, double l, bool byWork) {
    for (const PartRef* r = AreaPartList(); r; r = r->next) {
        const PartType* q = r->partType;
        if (q == pt || q->priority >= pt->priority) continue;
        const bool has = byWork ? q->workCount > 0 : (ExtraMode() ? q->quantityLeft + q->extraLeft > 0 : q->quantityLeft > 0);
        if (has && (PartFitsSheet(q, w, l) || q->fitsFreeArea)) return true;
    }
    return false;
}

int CanTurnHalf(const PartType* pt) { return CanRotate180(pt); }

// Says when single shapes may stand in for pairs: the part cannot take a half turn, orderKey2 is 1
// to 4, or the outline fills more than 0.8 of its box. An outline of 85 in a box of 100 qualifies,
// one of 75 does not.
int PreferSingleShapes(const PartType* pt) {
    if (!CanTurnHalf(pt)) return 1;
    if (pt->orderKey2 >= 1 && pt->orderKey2 <= 4) return 1;
    const NestShape* s = pt->shapesByKind[0];
    return s && s->box.area > 0 && pt->outlineArea / s->box.area > 0.8 ? 1 : 0;
}

// Direction 0 asks just whether the box fits w by l. Otherwise the shape must also suit the
// strip's depth: at most a tolerance deeper, and less than an eighth shallower. For depth 800, a
// shape of 701 passes and one of 700 is refused.
int ShapeFitsStripDepth(int dir, const NestShape* s, double w, double l, double depth) {
    const NestBox& b = s->box;
    if (b.height - 0.0001 >= l || b.width - 0.0001 >= w) return 0;
    if (dir == 0) return 1;
    const double d = Depth(dir, b);
    if (d - depth >= 0.0001) return 0;
    if (!(depth - d < 0.125 * depth)) return 0;
    return 1;
}

// The shapes of a strip class with their grain slots.
template <class Fn>
void ForEachClassShape(PartType* pt, int cls, Fn&& fn) {
    // Only shapes whose members stand at angles their part types allow.
    auto usable = [](const NestShape* s) { return s && s->outline && ShapeAllowsAngle(s, 0); };
    // Class 0 walks the two single shapes, classes 2 and 4 the six pair slots each, and another
    // class, such as -1, visits nothing. The walk ends as soon as fn returns true, so fn returns
    // false to see the remaining shapes.
    if (cls == 0) {
        for (int i = 0; i < 2; ++i)
            if (usable(pt->shapesByKind[i]) && fn(pt->shapesByKind[i], i)) return;
    } else if (cls == 2 || cls == 4) {
        for (int j = 0; j < 6; ++j)
            if (usable(pt->pairShapes[cls][j]) && fn(pt->pairShapes[cls][j], j)) return;
    }
}

// Gives the first member that differs from pt, or null when the shape holds pt alone.
PartType* PartnerOf(const NestShape* s, const PartType* pt) {
    for (const PartEntry* e = s->members; e; e = e->next)
        if (e->partType != pt) return e->partType;
    return nullptr;
}

// Tries the classes in the order 2, 4, 0 and reports the first with a shape that passes the grain
// and depth tests. Whether the counts cover a particular shape is left to PickStripShape and
// BuildStripForPartType. On failure *cls stays -1.
int FindStripShapeClass(int dir, PartType* pt, double w, double l, double depth, int* cls) {
    *cls = -1;
    if (pt->workCount <= 0 || BelowAreaFloor(pt) || MoreImportantWaiting(pt, w, l, true)) return 0;
    auto fits = [&](NestShape* s, int slot) {
        return ShapeGrainAllows(s, slot) && ShapeFitsStripDepth(dir, s, w, l, depth);
    };
    bool found = false;
    // A class 2 shape is considered from two open parts upward.
    if (pt->workCount > 1) {
        // The assignment inside the return both records the hit and ends the walk, so found is
        // true exactly when some shape passed.
        ForEachClassShape(pt, 2, [&](NestShape* s, int slot) { return found = fits(s, slot); });
        if (found) return *cls = 2, 1;
    }
    // The first class 4 shape present names the partner, whose state is then checked once for the
    // whole class.
    NestShape* four = nullptr;
    for (int j = 0; j < 6 && !four; ++j) four = pt->pairShapes[4][j];
    if (four) {
        PartType* q = PartnerOf(four, pt);
        // The partner has to pass the same count, floor and priority tests as pt, because laying
        // the shape uses up parts of both types.
        if (q && q->workCount > 0 && !BelowAreaFloor(q) && !MoreImportantWaiting(q, w, l, true)) {
            ForEachClassShape(pt, 4, [&](NestShape* s, int slot) { return found = fits(s, slot); });
            if (found) return *cls = 4, 1;
        }
    }
    if (PreferSingleShapes(pt)) {
        ForEachClassShape(pt, 0, [&](NestShape* s, int slot) { return found = fits(s, slot); });
        if (found) return *cls = 0, 1;
    }
    return 0;
}

// Looks for the part type that opens the next strip. Null means either that the list ran out or
// that the search was broken off because a higher ranking part type must go first.
PartRef* PickStripPartType(PartRef* start, double w, double l, int* cls) {
    const AreaNestingState& st = AreaNesting();
    for (PartRef* r = start; r; r = r->next) {
        PartType* pt = r->partType;
        if (!HasQty(pt) || BelowAreaFloor(pt)) continue;
        if (MoreImportantWaiting(pt, w, l, false)) return nullptr;
        // No strip exists yet, so direction 0 and depth 0 are passed and the depth test is
        // skipped.
        if (FindStripShapeClass(0, pt, w, l, 0, cls)) return r;
        if (st.areaMode && st.checkAreaFit && !CheckPartAgainstFreeArea(pt, r->next, st.areaPolygon)) return nullptr;
    }
    return nullptr;
}

// With boxForFixed, a single shape that cannot take a half turn counts with its whole box, since
// no turned neighbour can use the space around it. A part of 60 in a box of 100 then counts as
// 100. A source contour with a count of 1 is exempt and counts by its part area.
double ItemPartArea(const PlacedItem* it, bool boxForFixed) {
    const NestShape* s = it->shape;
    if (boxForFixed && s->kind == 0 && s->members && s->members->partType) {
        const PartType* pt = s->members->partType;
        const bool circle = pt->sourceContours && pt->sourceContours->count == 1;
        if (!circle && !CanTurnHalf(pt)) return s->box.area;
    }
    return ShapePartArea(s);
}

// A remainder beside the strip too narrow for the smallest part is charged to the strip. With l
// 1000, depth 950 and a smallest width of 80, the 50 left over is lost, so the whole w by l is the
// base. In extra mode the base stays the strip's own rectangle.
double StripDenominator(int dir, double w, double l, double depth) {
    const double side = Geo().limits.smallestPartWidth;
    const double beside = dir == 1 ? l - depth : w - depth;
    if (beside < side && !ExtraMode()) return w * l;
    return dir == 1 ? w * depth : depth * l;
}

// Main score of a trial strip: counted area over the area the strip is charged with, or 0 when
// that base is not positive.
double StripFillRatio(int dir, const PlacedItem* strip, double w, double l, double depth) {
    double a = 0;
    for (const PlacedItem* it = strip; it; it = it->next) a += ItemPartArea(it, true);
    const double den = StripDenominator(dir, w, l, depth);
    return den > 0 ? a / den : 0;
}

// Measured against the whole usable sheet rather than the strip, so a longer strip scores higher
// at equal density. BuildStripForPartType uses it to settle near ties. Without a current sheet it
// is 0.
double StripSheetShare(const PlacedItem* strip) {
    double a = 0;
    for (const PlacedItem* it = strip; it; it = it->next) a += ItemPartArea(it, true);
    const StockSheet* s = Engine().currentSheet;
    const double den = s ? s->usableX * s->usableY : 0;
    return den > 0 ? a / den : 0;
}

// Unlike StripFillRatio, this counts the area inside the shape outlines, not the sum of the part
// areas.
double StripDepthRatio(int dir, const PlacedItem* strip, double w, double l, double depth) {
    double a = 0;
    for (const PlacedItem* it = strip; it; it = it->next) {
        const NestShape* s = it->shape;
        const PartType* pt = s->members ? s->members->partType : nullptr;
        if (s->kind == 0 && pt && !CanTurnHalf(pt)) a += s->box.area;
        else if (s->outline) a += std::fabs(PolygonSignedArea2(s->outline)) / 2;
    }
    const double den = StripDenominator(dir, w, l, depth);
    return den > 0 ? a / den : 0;
}

double ShapeFillRatio(const NestShape* s) { return s->box.area > 0.0001 ? ShapePartArea(s) / s->box.area : 0; }

// Weighs a sparse strip by its largest part. If another open part type of equal or higher rank has
// more than half that part's area, the strip is kept only when its largest part covers over a
// fifth of w by l. With a largest part of 100 and a rival of 60, w by l must be below 500. Without
// such a rival it is kept.
int StripWorthKeeping(const PlacedItem* strip, double w, double l) {
    const PartType* largest = nullptr;
    for (const PlacedItem* it = strip; it; it = it->next)
        for (const PartEntry* e = it->shape->members; e; e = e->next)
            if (e->partType && (!largest || e->partType->outlineArea > largest->outlineArea)) largest = e->partType;
    if (!largest) return 1;
    for (const PartRef* r = AreaPartList(); r; r = r->next) {
        const PartType* q = r->partType;
        if (q == largest || !HasQty(q) || q->priority > largest->priority) continue;
        if (q->outlineArea * 2 > largest->outlineArea) return largest->outlineArea > 0.2 * w * l ? 1 : 0;
    }
    return 1;
}

// The copies share the item's shape and go directly behind it, so anything that followed the item
// stays behind the copies.
void DuplicateStripItem(PlacedItem* item, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        PlacedItem* c = MakePlacedItem(item->shape);
        c->next = item->next;
        item->next = c;
    }
}

// Books the item on the working counts and repeats it along the strip.
void RepeatStripItem(int dir, PlacedItem* item, PartType* pt, int cls, NestShape* s, double* w, double* l) {
    const double one = Len(dir, s->box);
    // A reference to the caller's w or l: the subtractions below shorten the caller's remaining
    // room.
    double& room = dir == 1 ? *w : *l;
    // These classes are laid once per call. ExtendStrip comes back to the part type with fresh
    // checks as long as room and counts last.
    if (cls == 0 || cls == 4) {
        TakeShapeWorkCount(s);
        room -= one;
        return;
    }
    // Worked case: 7 parts open, 2 per shape, room 1000, length 300. Available is 3 and fit is 3,
    // so three shapes are taken, leaving one part and a room of 100.
    const int32_t per = std::max<int32_t>(1, MembersOf(s, pt));
    const int32_t available = pt->workCount / per;
    // An open-ended strip's room is a sentinel far beyond any int count:
    // as many fit as there are.
    const double fits = one > 0 ? room / one : 1;
    // At least one is taken, because the shape has already passed a fit test with tolerance: a
    // room of 299.99995 for a length of 300 would truncate to 0. The room can therefore end
    // slightly below zero.
    const int32_t fit = fits >= static_cast<double>(INT32_MAX) ? INT32_MAX : std::max<int32_t>(1, static_cast<int32_t>(fits));
    const int32_t taken = std::max<int32_t>(1, std::min(available, fit));
    for (int32_t i = 0; i < taken; ++i) TakeShapeWorkCount(s);
    room -= taken * one;
    if (taken > 1) DuplicateStripItem(item, taken - 1);
}

// Picks the shape whose depth comes closest to the strip's without exceeding it beyond the
// tolerance. The caller's *cls changes to 0 when the second round falls back to single shapes, so
// RepeatStripItem books by the class really used.
NestShape* PickStripShape(int dir, PartType* pt, int* cls, double w, double l, double depth) {
    for (int round = 0; round < 2; ++round) {
        NestShape* best = nullptr;
        double bestDiff = 1e10, bestRatio = 0;
        ForEachClassShape(pt, *cls, [&](NestShape* s, int slot) {
            if (!ShapeGrainAllows(s, slot) || !ShapeCountsAllow(s)) return false;
            if (s->box.height > l + 0.0001 || s->box.width > w + 0.0001) return false;
            const double size = Depth(dir, s->box);
            if (!(size < depth || std::fabs(size - depth) <= 0.0001)) return false;
            const double diff = std::fabs(depth - size), ratio = ShapeFillRatio(s);
            // Depth differences within 5 percent of the best count as equal, and the better filled
            // box wins. With a best difference of 20, one of 20.5 is near and wins on fill, while
            // one of 25 loses. The starting value 1e10 lets the first usable shape in.
            const bool near = std::fabs(diff - bestDiff) <= 0.05 * bestDiff;
            if ((!near && diff < bestDiff - 0.0001) || (near && ratio > bestRatio + 0.0001)) {
                best = s;
                bestDiff = diff;
                bestRatio = ratio;
            }
            return false;
        });
        if (best || *cls == 0 || !PreferSingleShapes(pt)) return best;
        *cls = 0;
    }
    return nullptr;
}

// Appends shapes behind the strip until the room or the list is used up. The work counts must
// already be reduced by what the strip holds, otherwise parts would be planned twice.
void ExtendStrip(int dir, PlacedItem* strip, PartRef* list, double w, double l, double* depth) {
    // Shapes are tested against the depth at entry, not the growing *depth, so tolerances cannot
    // add up from item to item.
    const double fixed = *depth;
    PlacedItem* last = strip;
    while (last && last->next) last = last->next;
    // r moves on only when its part type no longer offers a class. After a success the same type
    // is tried again with the reduced counts and room.
    for (PartRef* r = list; r;) {
        if (Geo().limits.smallestPartWidth > (dir == 1 ? w : l)) return;
        PartType* pt = r->partType;
        int cls = -1;
        if (!FindStripShapeClass(dir, pt, w, l, fixed, &cls)) {
            r = r->next;
            continue;
        }
        NestShape* s = PickStripShape(dir, pt, &cls, w, l, fixed);
        if (!s) return;
        *depth = std::max(*depth, Depth(dir, s->box));
        PlacedItem* it = MakePlacedItem(s);
        if (last) last->next = it;
        last = it;
        const double before = dir == 1 ? w : l;
        // This may insert copies behind the new item, so last has to run to the real end before
        // the next append.
        RepeatStripItem(dir, it, pt, cls, s, &w, &l);
        while (last->next) last = last->next;
        if ((dir == 1 ? w : l) >= before) return;  // nothing taken: no progress
    }
}

// Opens a trial strip with each usable shape of the class, extends it from the list and keeps the
// best one. The result belongs to the caller. It is null, with zero depth and ratios, when no
// trial scored.
PlacedItem* BuildStripForPartType(int dir, PartRef* list, PartType* pt, int cls, double w, double l, double* depthOut,
                                  double* fillOut, double* depthRatioOut) {
    PlacedItem* best = nullptr;
    double bestFill = 0, bestShare = 0, bestDepth = 0;
    for (int round = 0; round < 2; ++round) {
        ForEachClassShape(pt, cls, [&](NestShape* s, int slot) {
            if (!ShapeGrainAllows(s, slot) || !ShapeCountsAllow(s)) return false;
            if (s->box.height - 0.0001 > l || s->box.width - 0.0001 > w) return false;
            double rw = w, rl = l;
            double depth = Depth(dir, s->box);
            PlacedItem* strip = MakePlacedItem(s);
            RepeatStripItem(dir, strip, pt, cls, s, &rw, &rl);
            ExtendStrip(dir, strip, list, rw, rl, &depth);
            const double g = StripFillRatio(dir, strip, w, l, depth), h = StripSheetShare(strip);
            bool wins;
            // Fills within 1 percent of the best are a tie settled by sheet share: against 0.80, a
            // fill of 0.805 is a tie and 0.82 wins outright. While the best is still 0 this test
            // fails, so the first strip needs just a positive fill.
            if (std::fabs(g - bestFill) < 0.01 * bestFill) wins = h > bestShare + 0.0001;
            else wins = g > bestFill + 0.0001;
            if (wins) {
                FreePlacedItemList(best);
                best = strip;
                bestFill = g;
                bestShare = h;
                bestDepth = depth;
            } else {
                FreePlacedItemList(strip);
            }
            // The trial has drawn down the work counts. Without the reset the next shape would be
            // judged with parts missing.
            ResetWorkCounts(AreaPartList());
            return false;
        });
        if (best || cls == 0 || !PreferSingleShapes(pt)) break;
        cls = 0;
    }
    *depthOut = bestDepth;
    *fillOut = bestFill;
    *depthRatioOut = best ? StripDepthRatio(dir, best, w, l, bestDepth) : 0;
    return best;
}

bool ExtraQtyWanted(int savedMode, double w, double l) {
    return FillerOnlyForSheet(savedMode == 1 ? 1 : 0, AreaPartList(), w, l) != 0;
}

// The flag and the saved state are switched together, so mode changes here go through this
// function.
void SetExtraMode(int mode) {
    PlaceRun().extraQtyMode = mode;
    SaveRestoreState(mode, Engine().runPartList);
}

// Lays strips along the shorter side: 1000 by 2000 gives direction 1. A square gives 2.
int DirectionFor(double w, double l) { return l - 0.0001 >= w ? 1 : 2; }

}  // namespace

// Adds the outline area once per placement, so a pair of one part type counts it twice. A null
// shape gives 0.
double ShapePartArea(const NestShape* s) {
    if (!s) return 0;
    double a = 0;
    for (const PartEntry* e = s->members; e; e = e->next)
        if (e->partType)
            for (const NestPlacement* p = e->placements; p; p = p->next) a += e->partType->outlineArea;
    return a;
}

// Work counts are scratch values for planning, and the open quantities are the source they are
// refilled from. Call this after a trial has used them.
void ResetWorkCounts(PartRef* list) {
    const bool extra = ExtraMode();
    for (PartRef* r = list; r; r = r->next)
        r->partType->workCount = r->partType->quantityLeft + (extra ? r->partType->extraLeft : 0);
    for (NestCluster* c = Engine().clusters; c; c = c->next)
        if (c->quantity > 0) c->workCount = c->quantityLeft;
}

// Chooses an opening part type, builds a strip for each permitted direction, drops sparse ones and
// extends the winner. With areaFlag and outside extra mode, a second pass over the list accepts
// the strips the first pass dropped. The caller owns the result, and no open quantity is booked
// here.
PlacedItem* BuildStrip(PartRef* list, double w, double l, int* direction, int areaFlag) {
    const AreaNestingState& st = AreaNesting();
    PartRef* start = list;
    bool second = false;
    while (true) {
        // The list ran out because the strips of its last candidates were dropped.
        if (!start) {
            if (!areaFlag || ExtraMode() || second) return nullptr;
            second = true;
            start = list;
        }
        ResetWorkCounts(AreaPartList());
        int cls = -1;
        PartRef* chosen = PickStripPartType(start, w, l, &cls);
        if (!chosen) {
            if (!areaFlag || ExtraMode() || second) return nullptr;
            second = true;
            start = list;
            continue;
        }
        PlacedItem* strips[3] = {};
        double depth[3] = {}, fill[3] = {}, ratio[3] = {};
        for (int d = 1; d <= 2; ++d) {
            if (!(st.fillDirection == d || st.fillDirection == 3)) continue;
            // The whole list is passed, not start, so part types already passed over as openers
            // can still fill up the strip.
            strips[d] = BuildStripForPartType(d, list, chosen->partType, cls, w, l, &depth[d], &fill[d], &ratio[d]);
            ResetWorkCounts(AreaPartList());
        }
        // A strip is dropped when its fill is below 0.5, its outline ratio is below 0.618 and
        // StripWorthKeeping refuses it. One of these in its favour saves it.
        if (!second)
            for (int d = 1; d <= 2; ++d)
                if (strips[d] && fill[d] < 0.5 && ratio[d] < 0.618 && !StripWorthKeeping(strips[d], w, l)) {
                    FreePlacedItemList(strips[d]);
                    strips[d] = nullptr;
                }
        if (!strips[1] && !strips[2]) {
            start = start->next;
            continue;
        }
        int win = strips[1] ? 1 : 2;
        if (strips[1] && strips[2]) {
            const StockSheet* s = Engine().currentSheet;
            const bool tall = s && s->usableY - 0.0001 >= s->usableX;
            // The direction along the sheet's shorter side gets a lead of 0.05. Fills of 0.70 and
            // 0.73 still give direction 1 on a tall sheet, and 0.73 against 0.70 still gives 2 on
            // other sheets.
            if (tall) win = fill[1] + 0.05 > fill[2] ? 1 : 2;
            else win = fill[1] < fill[2] + 0.05 ? 2 : 1;
            FreePlacedItemList(strips[3 - win]);
        }
        PlacedItem* strip = strips[win];
        // The trials ended with reset counts, so the winner's items are booked again before it is
        // extended.
        ResetWorkCounts(AreaPartList());
        double dep = 0;
        for (PlacedItem* it = strip; it; it = it->next) {
            TakeShapeWorkCount(it->shape);
            dep = std::max(dep, Depth(win, it->shape->box));
        }
        // The open-ended room supplies more items than the boxes alone would allow. CompactStrip
        // packs them by true shape and frees those that do not fit the sheet.
        ExtendStrip(win, strip, list, 1e32, 1e32, &dep);
        ResetWorkCounts(AreaPartList());
        *direction = win;
        return strip;
    }
}

// Tests single shapes, unturned, at a limited set of corner points. A cleared flag therefore means
// no fit was found at these points, not that none exists. Without a free area the flags stay 0.
void MarkFittingPartTypes(SheetNest* nest, PartRef* list) {
    for (PartRef* r = list; r; r = r->next) r->partType->fitsFreeArea = 0;
    NestPolygon* f = Engine().freeArea;
    if (!f) return;
    NestBox fb;
    GetPolygonBox(f, &fb);
    ComputePolygonArea(f);
    std::vector<std::pair<double, double>> points;
    if (PointNode* p = SheetState().fillStart) points.push_back({p->x, p->y});
    // Candidate corners are the upper left and lower right of the used extent, and below those of
    // the placed items, where the next part could rest against existing ones.
    const NestBox& u = UsedExtent();
    points.push_back({u.minX, u.maxY});
    points.push_back({u.maxX, u.minY});
    if (nest)
        for (const PlacedItem* it = nest->items; it; it = it->next)
            for (const NestPlacement* p = it->placements; p; p = p->next) {
                NestBox b;
                GetPlacedShapeBox(&b, it->shape, p);
                points.push_back({b.minX, b.maxY});
                points.push_back({b.maxX, b.minY});
            }
    for (PartRef* r = list; r; r = r->next) {
        PartType* pt = r->partType;
        if (ExtraMode() && (pt->quantityLeft < 1 && pt->quantityLeft + pt->extraLeft < 1)) continue;
        // The area and box comparisons are cheap and spare the polygon test for hopeless
        // candidates.
        if (f->area + 0.0001 < pt->outlineArea) continue;
        for (int k = 0; k < 2 && !pt->fitsFreeArea; ++k) {
            NestShape* s = pt->shapesByKind[k];
            if (!s || !s->outline) continue;
            for (const auto& [x, y] : points) {
                NestPlacement at;
                // Puts the box's lower corner a hair inside the point, clear of the edge. With
                // minX -5 and a point at 100, at.x is 105.0001 and the box starts at 100.0001.
                at.x = x + 0.0001 - s->box.minX;
                at.y = y + 0.0001 - s->box.minY;
                NestBox b = s->box;
                b.minX += at.x, b.maxX += at.x, b.minY += at.y, b.maxY += at.y;
                if (b.minX < fb.minX - 0.0001 || b.maxX > fb.maxX + 0.0001 || b.minY < fb.minY - 0.0001 ||
                    b.maxY > fb.maxY + 0.0001)
                    continue;
                // The outline belongs to the shape and is needed again, so a copy is moved.
                NestPolygon* o = CopyPolygon(s->outline);
                MovePolygon(o, at.x, at.y);
                const int in = ContainsAllVertices(f, o);
                FreePolygonList(o);
                if (in) {
                    pt->fitsFreeArea = 1;
                    break;
                }
            }
        }
    }
}

// Lays the boxes end to end from x, y. Subtracting the box minimum puts the box, not the shape's
// origin, at the running position: with minX 2 and x 100, p->x is 98, and a width of 50 puts the
// next item at 150.
void LayStripItems(int direction, PlacedItem* strip, double x, double y) {
    for (PlacedItem* it = strip; it; it = it->next) {
        NestPlacement* p = it->placements;
        p->x = x - it->shape->box.minX;
        p->y = y - it->shape->box.minY;
        p->angle = 0;
        if (direction == 1) x += it->shape->box.width;
        else y += it->shape->box.height;
    }
}

// Tells whether the strip just placed could be placed once more: its compacted box must fit the
// remaining room and the open quantities must cover it. Extras are not counted.
int StripRepeatable(const PlacedItem* strip, const PartRef* list, double w, double l) {
    NestBox b;
    GetPlacedItemsBox(strip, &b);
    if (b.width > w + 0.0001 || b.height > l + 0.0001) return 0;
    for (const PartRef* r = list; r; r = r->next) {
        // Demand is summed over the whole strip, so three items with two members each need six
        // open parts.
        int32_t n = 0;
        for (const PlacedItem* it = strip; it; it = it->next) {
            int32_t places = 0;
            for (const NestPlacement* p = it->placements; p; p = p->next) ++places;
            n += MembersOf(it->shape, r->partType) * places;
        }
        if (r->partType->quantityLeft < n) return 0;
    }
    return 1;
}

// Repeats one cycle: build a strip, compact it, fill its holes and gaps, then move the corner.
// Without areaFlag it continues in the engine's free area from the fill start. With areaFlag it
// works on a fresh rectangle of the sheet, puts the engine state back afterwards and hands the
// unused pieces to leftovers.
void NestPartListOnSheet(PartRef* list, StockSheet* sheet, SheetNest* nest, int32_t areaFlag, int32_t,
                         NestPolygon** leftovers) {
    EngineState& e = Engine();
    AreaNestingState& st = AreaNesting();
    SheetNestingState& ss = SheetState();
    if (!list || !sheet || !nest) return;
    const double W = sheet->usableX, L = sheet->usableY;
    if (!areaFlag && e.freeArea && ss.fillStart && !PointInPolygonXY(e.freeArea, ss.fillStart->x, ss.fillStart->y))
        return;
    const int32_t savedExtra = PlaceRun().extraQtyMode;
    // Ordinary quantities come first. Extras are brought in below once no strip can be built from
    // them, and the caller's mode is put back on exit.
    SetExtraMode(0);
    double cx = 0, cy = 0, fw = W, fl = L;
    const NestBox& used = UsedExtent();
    if (!areaFlag && used.maxX - used.minX >= 0.0001 && ss.fillStart) {
        cx = ss.fillStart->x;
        cy = ss.fillStart->y;
        fw = W - cx;
        fl = L - cy;
    }
    NestPolygon* keptFree = nullptr;
    StockSheet* keptSheet = e.currentSheet;
    const int32_t keptCut = e.sweepCutMode;
    // A copy, not a reference, because the extent itself is cleared below for the fresh sheet.
    const NestBox keptUsed = UsedExtent();
    const int32_t keptDirection = st.fillDirection;
    if (areaFlag) {
        if (leftovers) *leftovers = nullptr;
        keptFree = e.freeArea;
        e.freeArea = SheetRectPolygon(sheet);
        e.currentSheet = sheet;
        e.sweepCutMode = 1;
        UsedExtent() = NestBox{};
    } else if (!e.freeArea) {
        // Nothing but the extra mode has been changed on this path, so nothing else needs
        // restoring.
        SetExtraMode(savedExtra);
        return;
    }
    // Strip directions.
    bool overfill = st.partsOverfillSheet != 0;
    if (areaFlag) overfill = AreaLeftFittingSheet(fw, fl) != 0;
    if (overfill) {
        // Direction 3 makes BuildStrip try both directions and compare them.
        st.fillDirection = 3;
    } else {
        const int32_t nd = e.params.packingDirection;
        if (nd == 1) st.fillDirection = 1;
        else if (nd == 2) st.fillDirection = 2;
        else if (nd == 3) st.fillDirection = DirectionFor(W, L);
    }
    // Must run before BuildStrip, whose priority test reads the flags set here.
    MarkFittingPartTypes(nest, AreaPartList());
    int dir = 1;
    PlacedItem* strip = BuildStrip(list, fw, fl, &dir, areaFlag);
    if (!strip && ExtraQtyWanted(savedExtra, fw, fl)) {
        if (areaFlag && TotalAreaLeftFittingSheet(fw, fl)) st.fillDirection = 3;
        SetExtraMode(1);
        strip = BuildStrip(list, fw, fl, &dir, areaFlag);
    }
    bool anyStrip = strip != nullptr;
    int guard = 0;
    while (strip && ++guard < 10000) {
        // Kept from before laying and compaction, which move and may free items, so the same strip
        // can be used again further down.
        PlacedItem* asBuilt = DupPlacedItemList(strip);
        LayStripItems(dir, strip, cx, cy);
        NestRegion* regions = nullptr;
        CompactStrip(sheet, dir, &strip, &regions, areaFlag);
        NestBox sb;
        GetPlacedItemsBox(strip, &sb);
        const double farX = std::max(0.0, sb.maxX), farY = std::max(0.0, sb.maxY);
        if (strip) {
            NestBox& u = UsedExtent();
            SetBox(u.minX, u.minY, std::max(u.maxX, farX), std::max(u.maxY, farY), &u);
        }
        NestIntoItemHoles(1, strip, &regions);
        // The strip itself is handed to nest next. This copy serves the later test for repeating
        // it and shows whether anything was kept.
        PlacedItem* compacted = DupPlacedItemList(strip);
        ReversePlacedItems(&strip);
        for (PlacedItem* it = strip; it; it = it->next) it->strategy = areaFlag ? 96 : 3;
        PrependPlacedItems(&nest->items, strip);
        // The items now belong to nest. The loop ends here unless a new strip is assigned below.
        strip = nullptr;
        // Gaps touching the sheet's edge go to leftovers instead of being filled here, while inner
        // gaps stay in the list for NestIntoRegions.
        if (areaFlag) {
            NestRegion** at = &regions;
            while (*at) {
                NestRegion* r = *at;
                bool border = false;
                if (r->kind == 3 && r->polygons) {
                    PolyVertex* v = r->polygons->head;
                    for (int32_t i = 0; i < r->polygons->count && !border; ++i, v = v->next)
                        border = std::fabs(v->x) < 0.0001 || std::fabs(v->y) < 0.0001 || std::fabs(v->x - W) < 0.0001 ||
                                 std::fabs(v->y - L) < 0.0001;
                }
                if (border) {
                    *at = r->next;
                    r->next = nullptr;
                    // Copied because the region is freed next.
                    if (leftovers) PushPolygon(leftovers, CopyPolygon(r->polygons));
                    FreeRegionList(r);
                } else {
                    at = &r->next;
                }
            }
        }
        if (regions) {
            regions->priority = st.areaMinPriority;
            NestIntoRegions(&regions, nest);
        }
        const bool gone = e.freeArea == nullptr;
        // The next corner.
        const double sx = cx, sy = cy;
        // The corner moves across the strip to its far side and does not go back. On a 1000 by
        // 2000 sheet, a strip along x reaching y 400 moves it from 0, 0 to 0, 400, leaving 1000 by
        // 1600.
        if (dir == 1) {
            cx = sx;
            cy = std::max(sy, farY);
            fl = L - cy;
            fw = W - cx;
        } else {
            cy = sy;
            cx = std::max(sx, farX);
            fw = W - cx;
            fl = L - cy;
        }
        const NestBox& u = UsedExtent();
        // Everything placed lies before this x, so the space is open from y 0 and the full length
        // is available. The next test does the same for y.
        if (cx > u.maxX + 0.0001) {
            cy = 0;
            fl = L;
        }
        if (cy > u.maxY + 0.0001) {
            cx = 0;
            fw = W;
        }
        const double side = Geo().limits.smallestPartWidth;
        // Ends when the free area is used up, when either remaining side is no larger than the
        // smallest part, or when the strip leaves no usable margin on both far sides.
        bool stop = gone || side >= fw || side >= fl || (W - farX <= side && L - farY <= side);
        if (!stop && !areaFlag) {
            // The jagged edge beside the strip is nested before the next one.
            PointNode c;
            c.x = cx;
            c.y = cy;
            // May move the corner through c and use up the free area, so the room and the stop
            // condition are taken anew afterwards.
            NestCornerRegions(dir, &c, sheet, nest, 0);
            cx = c.x;
            cy = c.y;
            fw = W - cx;
            fl = L - cy;
            stop = e.freeArea == nullptr;
        }
        // Nothing of the strip was kept: the corner and the quantities are
        // as they were, so the strip would come out the same again and again.
        if (!compacted) stop = true;
        if (!stop && (AnyPartLeft(AreaPartList()) || (ExtraMode() && AnyFillerQtyLeft(AreaPartList())))) {
            if (StripRepeatable(compacted, list, fw, fl)) {
                strip = asBuilt;
                // Ownership has passed to strip, and clearing the pointer keeps the cleanup below
                // from freeing it.
                asBuilt = nullptr;
            } else {
                // The free area has shrunk since the flags were set, so they are renewed before
                // the next build.
                MarkFittingPartTypes(nest, AreaPartList());
                strip = BuildStrip(list, fw, fl, &dir, areaFlag);
                if (!strip && !ExtraMode() && ExtraQtyWanted(savedExtra, fw, fl)) {
                    SetExtraMode(1);
                    MarkFittingPartTypes(nest, AreaPartList());
                    strip = BuildStrip(list, fw, fl, &dir, areaFlag);
                }
            }
        }
        FreePlacedItemList(asBuilt);
        FreePlacedItemList(compacted);
    }
    // The corner reached is stored as the fill start, where a later call continues.
    if (!areaFlag) {
        if (ss.fillStart) {
            ss.fillStart->x = cx;
            ss.fillStart->y = cy;
        }
    } else {
        // The remaining free area passes to leftovers if at least one strip was built. Otherwise
        // it is freed before the saved one takes its place.
        if (e.freeArea && anyStrip && leftovers) PushPolygon(leftovers, e.freeArea);
        else FreePolygonList(e.freeArea);
        e.freeArea = keptFree;
        e.currentSheet = keptSheet;
        e.sweepCutMode = keptCut;
        UsedExtent() = keptUsed;
        st.fillDirection = keptDirection;
    }
    SetExtraMode(savedExtra);
}

}  // namespace tsl
