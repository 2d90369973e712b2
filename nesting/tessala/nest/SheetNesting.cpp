// The nesting of one sheet (see SheetNesting.h).
#include "nesting/tessala/nest/SheetNesting.h"

#include <algorithm>
#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/general/GeneralRoads.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/SweepUnion.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/SingleTrials.h"
#include "nesting/tessala/nest/SizeLimits.h"
#include "nesting/tessala/pack/BoxFreeArea.h"
#include "nesting/tessala/pack/ClusterParts.h"
#include "nesting/tessala/pack/FreeAreaCut.h"
#include "nesting/tessala/pack/SheetRemainder.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

// Nests one rectangular stock sheet and holds the helpers its passes share. NestOneSheet sets up
// the clamp strips, the current sheet and a starting free area, picks one nesting mode and hands
// back the filled nest. The general passes work on common state: the free polygon in
// Engine().freeArea, the used extent, and the main and filler lists in SheetState(). A pass takes
// the free polygon, leaves a smaller one or null behind, and the following pass tests for null
// before it starts. Part quantities are read from the part types themselves, so the order of the
// passes decides which list gets the copies first.
double Width(const StockSheet* s) { return s->usableX; }
double Length(const StockSheet* s) { return s->usableY; }

// Looks at main quantities only. A result of 0 for the whole run list is the signal on which the
// passes below switch to the second quantities.
int ListHasQuantity(const PartRef* list) {
    for (; list; list = list->next)
        if (list->partType->quantityLeft > 0) return 1;
    return 0;
}

// Counts the second quantity too, so a list can still be worth nesting when ListHasQuantity gives
// 0 for it.
int ListHasAnyQuantity(const PartRef* list) {
    for (; list; list = list->next)
        if (list->partType->quantityLeft > 0 || list->partType->extraLeft > 0) return 1;
    return 0;
}

// Reads the head of the kind 0 shape list. A part type without such a shape gets a shared default
// box, so callers can use the result without a null test.
const NestBox* FirstShapeBox(const PartType* pt) {
    static const NestBox kNone;
    const NestShape* s = pt->shapesByKind[0];
    return s ? &s->box : &kNone;
}

// Works on the whole run list, not just the lists of the sheet. Call it only once no part type of
// the run has main quantity left, as the callers here check first.
void SecondQuantitiesOn() {
    Engine().useSecondQuantity = 1;
    SaveRestoreState(1, Engine().runPartList);
}

PartRef* Ref(PartType* pt) {
    PartRef* r = NewPartRef();
    r->partType = pt;
    return r;
}

// The leftover merged with a strip rectangle (union of the two areas).
void MergeStripIntoLeftover(double x0, double y0, double x1, double y1) {
    EngineState& e = Engine();
    if (!e.freeArea || x1 - x0 <= 0.0001 || y1 - y0 <= 0.0001) return;
    NestBox b;
    SetBox(x0, y0, x1, y1, &b);
    // The strip is turned counterclockwise, opposite to the clockwise leftover, because the merge
    // tells the two apart by their direction.
    NestPolygon* strip = BoxToPolygon(&b);
    if (IsPolygonClockwise(strip)) ReversePolygon(strip);
    // The leftover is clockwise (the region outside its ring), so the merge
    // cuts the strip out of what is occupied.
    NestPolygon* left = e.freeArea;
    e.freeArea = nullptr;
    int status = 0;
    NestPolygon* merged = MergePolygons(&left, &strip, 1, &status);
    NestPolygon* keep = nullptr;
    // The first clockwise ring becomes the new leftover and the others are freed. Each ring is
    // unlinked before that choice, since freeing works on a whole list and would otherwise take
    // the rings behind it along. Without a clockwise ring the leftover ends up null.
    for (NestPolygon* p = merged; p;) {
        NestPolygon* next = p->next;
        p->next = nullptr;
        if (!keep && IsPolygonClockwise(p)) keep = p;
        else FreePolygonList(p);
        p = next;
    }
    e.freeArea = keep;
}

}  // namespace

SheetNestingState& SheetState() {
    static SheetNestingState s;
    return s;
}

// Overwrites the pointers without freeing what they own, so the part lists and clamp points must
// be released before this call.
void ResetSheetNesting() { SheetState() = SheetNestingState{}; }

void FreeSheetLists() {
    SheetNestingState& s = SheetState();
    FreePartRefList(s.mainList);
    FreePartRefList(s.fillerList);
    FreePartRefList(s.spareList);
    s.mainList = s.fillerList = s.spareList = nullptr;
}

// A setting other than 1 or 2 follows the longer side: 1 advances along y, 2 along x. A sheet 1000
// wide and 2000 long gives 1; a square gives 2, because the length has to exceed the width by the
// tolerance.
int SheetNestDirection(const StockSheet* sheet) {
    const int32_t d = Engine().params.packingDirection;
    if (d == 1) return 1;
    if (d == 2) return 2;
    return Length(sheet) - 0.0001 >= Width(sheet) ? 1 : 2;
}

NestPolygon* SheetRectPolygon(const StockSheet* sheet) {
    NestPolygon* p = NewPolygon();
    const double w = Width(sheet), l = Length(sheet);
    // The corners run (0,0), (0,l), (w,l), (w,0), which is clockwise, the direction a free area
    // must have.
    const double xs[4] = {0, 0, w, w}, ys[4] = {0, l, l, 0};
    for (int i = 0; i < 4; ++i) {
        PolyVertex* v = NewVertex();
        v->x = xs[i];
        v->y = ys[i];
        AppendVertex(p, v);
    }
    // The ring primitives only link: the count is the caller's to keep.
    p->count = 4;
    ComputePolygonArea(p);
    return p;
}

void ResetUsedExtent() { UsedExtent() = NestBox{}; }

// Only the maxima grow; the minima stay where the last reset or assignment put them. Grid nesting
// measures its items with a different box function.
void ExtendUsedExtent(PlacedItem* items) {
    if (!items) return;
    NestBox b;
    if (Engine().gridNesting) GetPlacedItemsBoxA(items, &b);
    else GetPlacedItemsBox(items, &b);
    NestBox& u = UsedExtent();
    SetBox(u.minX, u.minY, std::max(u.maxX, b.maxX), std::max(u.maxY, b.maxY), &u);
}

// Both results are nonzero, so compare the value instead of testing it as a truth value.
int UsedExtentEmpty() {
    const NestBox& u = UsedExtent();
    return std::fabs(u.maxX - u.minX) >= 0.0001 ? 2 : 1;
}

namespace {

int AreaLeft(double x, double y, bool withSecond) {
    double sum = 0;
    const auto& held = SheetState().heldBack;
    for (const PartRef* r = Engine().runPartList; r; r = r->next) {
        const PartType* pt = r->partType;
        int32_t q = withSecond ? pt->quantityLeft + pt->extraLeft : pt->quantityLeft;
        // Held-back copies are added before the quantity test, so a type whose own quantity is 0
        // still counts while the sheet loop keeps copies of it aside.
        for (const auto& [h, n] : held)
            if (h == pt) q += n;
        if (q <= 0 || !PartFitsSheet(pt, x, y)) continue;
        sum += pt->outlineArea * q;
    }
    // On a 1000 by 1000 sheet, fitting parts of 800000 in total give 1040000 after the factor and
    // the result is 1; parts of 700000 give 910000 and the result is 0.
    return x * y < 1.3 * sum ? 1 : 0;
}

}  // namespace

int AreaLeftFittingSheet(double x, double y) { return AreaLeft(x, y, false); }
int TotalAreaLeftFittingSheet(double x, double y) { return AreaLeft(x, y, true); }

int ClampFrameBox(const ClampGroup* g, const NestPlacement* c, const StockSheet* sheet, NestBox* box) {
    if (!g || !c || !sheet) return 0;
    const NestParameters& p = Engine().params;
    const double h = p.partGap / 2;
    // The frame's whole sheet, and where its nesting area begins.
    const double fx = sheet->usableX + p.borderLeft + p.borderRight - p.partGap;
    // This undoes the conversion of the usable size. A side of 1000 with borders of 10 and a gap
    // of 4 has a usable size of 984, and 984 + 20 - 4 is 1000 again. The area's origin then lies
    // at 10 - 2 = 8.
    const double fy = sheet->usableY + p.borderBottom + p.borderTop - p.partGap;
    const double ox = p.borderLeft - h, oy = p.borderBottom - h;
    // The clamp on the host's sheet, and its corners turned into the frame.
    const double hx0 = c->x, hy0 = c->y, hx1 = c->x + g->width, hy1 = c->y + g->height;
    double x0, y0, x1, y1;
    // Corners 2 and 4 are quarter turns that swap the clamp's width and height, corner 3 is a half
    // turn. With corner 2 and fx 1000, a clamp 100 wide and 50 high at (200, 0) covers x 950 to
    // 1000 and y 200 to 300 before the origin is subtracted. The box is not clipped, so it can
    // reach outside the nesting area.
    switch (p.startCorner) {
        case 2: x0 = fx - hy1, x1 = fx - hy0, y0 = hx0, y1 = hx1; break;
        case 3: x0 = fx - hx1, x1 = fx - hx0, y0 = fy - hy1, y1 = fy - hy0; break;
        case 4: x0 = hy0, x1 = hy1, y0 = fy - hx1, y1 = fy - hx0; break;
        default: x0 = hx0, x1 = hx1, y0 = hy0, y1 = hy1; break;
    }
    SetBox(x0 - ox, y0 - oy, x1 - ox, y1 - oy, box);
    return 1;
}

// Rebuilds the strip from nothing for each sheet, since the clamp boxes depend on the sheet's
// size. The stored points are owned here and freed before the struct is overwritten.
void PrepareClampStrips(StockSheet* sheet) {
    SheetNestingState& st = SheetState();
    if (st.haveClampStrip) FreePointList(st.clampStrip.points);
    st.clampStrip = ClampStrip{};
    st.haveClampStrip = 0;
    NestParameters& p = Engine().params;
    const double half = p.partSpacing / 2;
    const double border = ClampSideBorder(p);
    const int32_t corner = p.startCorner;
    // The host's sheet width, along the frame's y for a quarter turn.
    const double hostWidth = corner == 2 || corner == 4
                                 ? sheet->usableY + p.borderBottom + p.borderTop - p.partGap
                                 : sheet->usableX + p.borderLeft + p.borderRight - p.partGap;
    for (const ClampGroup* g = Engine().clampGroups; g; g = g->next) {
        // Only groups whose xstk lies at 0 or at the host's sheet width are considered. They must
        // also be higher than the border less half the part spacing: with a border of 10 and a
        // spacing of 4, a height of 8 is still ignored.
        if (!(std::fabs(g->xstk) < 0.0001 || std::fabs(g->xstk - hostWidth) < 0.0001)) continue;
        // A clamp that stays inside the border takes nothing of the area.
        if (!(g->height > border - half + 0.0001)) continue;
        ClampStrip made;
        for (const NestPlacement* c = g->corners; c; c = c->next) {
            NestBox b;
            if (!ClampFrameBox(g, c, sheet, &b)) continue;
            PointNode* n = NewPointNode();
            n->x = b.minX;
            n->y = b.minY;
            // Each pass overwrites the same width and depth. That is sound because the clamps of a
            // group share one size and one turn, so only their corners differ. The corners are
            // kept ordered along the sheet side the clamps sit on, which is the frame's y for a
            // quarter turn.
            made.width = b.maxX - b.minX;
            made.depth = b.maxY - b.minY;
            if (corner == 2 || corner == 4) InsertPointByY(made.points, n);
            else InsertPointByX(made.points, n);
        }
        // A later clamp that qualifies replaces the strip of an earlier one.
        if (st.haveClampStrip) FreePointList(st.clampStrip.points);
        // The plain struct copy hands the point list to the state; made has no destructor that
        // would free it.
        st.clampStrip = made;
        st.haveClampStrip = 1;
    }
    // Start corners 1 to 4 map to 4, 2, 3 and 1. Entry 0 is only a filler, as values outside 1 to
    // 4 take the fallback.
    static const int32_t kCorner[5] = {4, 4, 2, 3, 1};
    st.clampCorner = corner >= 1 && corner <= 4 ? kCorner[corner] : 4;
}

int LongerThanSheetSide(const PartType* pt, double side) {
    const NestBox* b = FirstShapeBox(pt);
    return side + 0.0001 < std::max(b->width, b->height) ? 1 : 0;
}

// A part counts as long only if its longer side exceeds the sheet's shorter side. It then needs no
// further proof when no listed part can share the sheet's length with it. The list may hold pt
// itself, which is not skipped and can serve as its own companion when two lengths fit.
int IsLongPart(const PartType* pt, const PartRef* list, double a, double b) {
    const double shortSide = std::min(a, b), longSide = std::max(a, b);
    const NestBox* box = FirstShapeBox(pt);
    const double p = std::max(box->width, box->height);
    if (!LongerThanSheetSide(pt, shortSide)) return 0;
    bool companion = false;
    for (const PartRef* r = list; r && !companion; r = r->next) {
        const NestBox* s = FirstShapeBox(r->partType);
        if (s->height < shortSide + 0.0001 && s->width + p < longSide + 0.0001) companion = true;
        else if (s->width < shortSide + 0.0001 && s->height + p < longSide + 0.0001) companion = true;
    }
    if (!companion) return 1;
    double t = 0, z = 0;
    int n = 0;
    for (const PartRef* r = list; r; r = r->next) {
        const NestBox* s = FirstShapeBox(r->partType);
        t += std::max(s->width, s->height);
        z += r->partType->quantityLeft * r->partType->outlineArea;
        ++n;
    }
    // With a companion, one of three signs is enough: the part takes more than half the long side,
    // the remaining area laid across the short side makes a band too short for it, or it is over
    // 1.5 times the mean part length. On a 1000 by 3000 sheet with 1500000 of parts left the band
    // is 1500, times 0.65 is 975, so a part of 1200 is long.
    if (longSide * 0.5 < p || z / shortSide * 0.65 < p || (n > 0 && t / n * 1.5 < p)) return 1;
    return 0;
}

// Length alone is not enough: the part must also be compact, already be on the main list, or have
// several copies and a compact kind 1 shape. It reads the current main list, so call it before
// that list is replaced.
int IsLongPartCandidate(const PartType* pt, const StockSheet* sheet) {
    if (!IsLongPart(pt, Engine().runPartList, Width(sheet), Length(sheet))) return 0;
    if (pt->BoxLike || FillsHullBeyond(pt->outline, 0.8)) return 1;
    for (const PartRef* r = SheetState().mainList; r; r = r->next)
        if (r->partType == pt) return 1;
    const NestShape* second = pt->shapesByKind[1];
    if (pt->quantityLeft > 1 && second && second->outline && FillsHullBeyond(second->outline, 0.8)) return 1;
    return 0;
}

void SplitPartsForSheet(StockSheet* sheet, PartRef* list) {
    if (!sheet) ReportError(652, "S1");
    SheetNestingState& st = SheetState();
    const bool byGroup = Engine().orderByGroupArea != 0;
    // This frees the nodes of the previous lists, so the list passed in must not be one of them. A
    // caller that wants to keep the old lists has to clear the state's pointers first.
    FreeSheetLists();
    PartRef* longList = nullptr;
    PartRef** mainTail = &st.mainList;
    PartRef** fillerTail = &st.fillerList;
    PartRef** longTail = &longList;
    const double w = Width(sheet), l = Length(sheet), shortSide = std::min(w, l);
    for (const PartRef* r = list; r; r = r->next) {
        PartType* pt = r->partType;
        if (pt->quantityLeft + pt->extraLeft == 0) continue;
        PartRef* node = Ref(pt);
        const NestBox* b = FirstShapeBox(pt);
        const double bw = b->width, bh = b->height, a = b->area;
        // The size of two copies laid together along their shorter side: a part 300 wide and 200
        // high gives 300 by 400.
        const double dw = bh >= bw ? 2 * bw : bw, dh = bh >= bw ? bh : 2 * bh;
        PartRef*** tail;
        // Without group ordering, a part whose pair fits the sheet in neither orientation goes to
        // the main list. So does a sizeable part when the sheet's length is under twice the pair's
        // smaller side. On a 1000 by 2000 sheet a 600 by 1100 part has a 1200 by 1100 pair and
        // becomes a main part, while a 600 by 550 part has a 600 by 1100 pair and becomes filler.
        if (byGroup && LongerThanSheetSide(pt, shortSide)) tail = &longTail;
        else if ((w < dw || l < dh) && (l < dw || w < dh)) tail = &mainTail;
        else if (2 * a * 6 > shortSide * shortSide && l < 2 * std::min(dw, dh)) tail = &mainTail;
        else if (!LongerThanSheetSide(pt, shortSide)) tail = &fillerTail;
        else tail = &longTail;
        **tail = node;
        *tail = &node->next;
    }
    if (longList) {
        // Long parts go in front of the main list when ordering by group area, otherwise in front
        // of the fillers. Their tail points at the last next field, so the join needs no walk.
        if (byGroup) {
            *longTail = st.mainList;
            st.mainList = longList;
        } else {
            *longTail = st.fillerList;
            st.fillerList = longList;
        }
    }
    if (st.mainList) {
        SmallestMainPartSideOf(st.mainList);
        // The main parts are offered again ahead of the fillers. Fresh nodes are needed because
        // each list frees its own.
        if (byGroup) st.fillerList = ConcatPartRefs(CopyPartRefList(st.mainList), st.fillerList);
    }
    // Sorting comes after the joins so that the nodes put in front are ranked with the rest.
    SortPartRefsByPriority(&st.mainList);
    SortPartRefsByPriority(&st.fillerList);
}

// Nudges the shared start point itself, and the moved position stays even when the result is 0. A
// coordinate at 0 is left there, so a point on a sheet edge slides along that edge instead of
// leaving it.
int StartPointInLeftover(double limit, double step) {
    const NestPolygon* left = Engine().freeArea;
    PointNode* p = SheetState().fillStart;
    if (!left || !p) return 0;
    for (int k = 1; !PointInPolygonXY(left, p->x, p->y) && step * k < limit; ++k) {
        if (p->x > 0.0001) p->x += step;
        if (p->y > 0.0001) p->y += step;
    }
    return PointInPolygonXY(left, p->x, p->y) ? 1 : 0;
}

// Unlinks the polygon that has a vertex at the sheet's far corner and makes it the free area; the
// rest of the list stays with the caller. The old free area is overwritten, not freed, so the
// caller must have disposed of it already.
void TakeCornerPolygon(StockSheet* sheet, NestPolygon** list) {
    EngineState& e = Engine();
    NestPolygon** at = list;
    for (; *at; at = &(*at)->next)
        if (FindVertexAt(*at, Width(sheet), Length(sheet))) break;
    if (!*at) {
        e.freeArea = nullptr;
        return;
    }
    NestPolygon* p = *at;
    *at = p->next;
    p->next = nullptr;
    e.freeArea = p;
}

void NestFillerLists(StockSheet* sheet, SheetNest* nest) {
    EngineState& e = Engine();
    SheetNestingState& st = SheetState();
    PartRef* lastMain = nullptr;
    for (PartRef* r = st.mainList; r; r = r->next) lastMain = r;
    PartRef* combined = st.fillerList;
    if (lastMain) {
        // The two lists are chained for the time of this call only. The link is cut again at the
        // end; otherwise freeing the main list would run on into the filler nodes, which are freed
        // separately.
        lastMain->next = st.fillerList;
        combined = st.mainList;
    }
    if (ListHasAnyQuantity(combined) && e.freeArea) {
        if (!ListHasQuantity(e.runPartList)) SecondQuantitiesOn();
        NestPolygon* placed = nullptr;
        NestPartListOnSheet(combined, sheet, nest, 0, -1, &placed);
        FreePolygonList(placed);
    }
    if (ListHasAnyQuantity(combined) && e.freeArea) {
        ExtendUsedExtent(nest->items);
        // Outside a corner pass, sliding against the leftover is switched off just for the filler
        // search and must be switched on again for later passes.
        if (!st.cornerPass) st.slideAgainstLeftover = 0;
        if (!ListHasQuantity(e.runPartList)) SecondQuantitiesOn();
        NestFillerParts(combined, sheet, nest);
        if (!st.cornerPass) st.slideAgainstLeftover = 1;
    }
    if (lastMain) lastMain->next = nullptr;
}

// Uses up the free area on every path. The polygon goes to a region or is freed, and the global
// pointer is null afterwards.
void NestIntoLeftover(SheetNest* nest) {
    EngineState& e = Engine();
    if (!e.freeArea) return;
    const StockSheet* sheet = e.currentSheet;
    if (e.params.flatEnd && nest && sheet && !ListHasQuantity(e.runPartList) && nest->items) {
        NestBox box;
        GetPlacedItemsBox(nest->items, &box);
        const int32_t nd = e.params.packingDirection;
        const bool rows = nd == 1 || (nd == 3 && Length(sheet) - 0.0001 > Width(sheet));
        const double ratio = Geo().control.flatEndRatio;
        // The band beyond the items is merged in only while they leave more than the given share
        // of the sheet unused. With a ratio of 0.2 and a length of 2000, items ending at 1500
        // qualify (0.8 against 0.75), items ending at 1700 do not.
        if (rows && 1 - ratio > box.maxY / Length(sheet))
            MergeStripIntoLeftover(0, box.maxY, Width(sheet), Length(sheet));
        else if (!rows && 1 - ratio > box.maxX / Width(sheet))
            MergeStripIntoLeftover(box.maxX, 0, Width(sheet), Length(sheet));
    }
    if (ListHasAnyQuantity(e.runPartList)) {
        if (!ListHasQuantity(e.runPartList)) SecondQuantitiesOn();
        NestRegion* region = NewRegion();
        region->kind = 3;
        region->polygons = e.freeArea;
        e.freeArea = nullptr;
        NestIntoRegions(&region, nest);
    } else {
        FreePolygonList(e.freeArea);
    }
    e.freeArea = nullptr;
    // The extent is replaced by the box of all items here, not extended as in ExtendUsedExtent.
    if (nest) {
        NestBox b;
        GetPlacedItemsBox(nest->items, &b);
        UsedExtent() = b;
    }
}

void NestLeftoverStrip(StockSheet* sheet, SheetNest* nest, int d) {
    EngineState& e = Engine();
    if (!e.freeArea) return;
    NestBox box;
    GetPolygonBox(e.freeArea, &box);
    ComputePolygonArea(e.freeArea);
    // A leftover that fills over 99.9 percent of its box is already a rectangle and has no side
    // pieces to nest separately.
    if (box.area > 0 && e.freeArea->area / box.area > 0.999) return;
    NestPolygon* kept = CopyPolygon(e.freeArea);
    const NestBox& u = UsedExtent();
    NestBox strip;
    // The strip runs from the used extent to the far corner over the full cross side. With
    // direction 1, a 1000 by 2000 sheet used up to y 1200 gives (0, 1200) to (1000, 2000).
    if (d == 2) SetBox(u.maxX, 0, Width(sheet), Length(sheet), &strip);
    else SetBox(0, u.maxY, Width(sheet), Length(sheet), &strip);
    NestRegion* regions = nullptr;
    if (strip.area > 0.0001) {
        NestPolygon* s = BoxToPolygon(&strip);
        if (IsPolygonClockwise(s)) ReversePolygon(s);
        NestPolygon* left = CopyPolygon(e.freeArea);
        int status = 0;
        NestPolygon* pieces = MergePolygons(&left, &s, 1, &status);
        for (NestPolygon* p = pieces; p;) {
            NestPolygon* next = p->next;
            p->next = nullptr;
            if (IsPolygonClockwise(p)) {
                NestRegion* r = NewRegion();
                r->kind = 3;
                r->polygons = p;
                // Ordered by the piece's position along the strip.
                NestBox pb;
                GetPolygonBox(p, &pb);
                // Sorted insertion by lower edge, so the pieces are nested from the sheet's start
                // outwards; pieces with equal edges keep their order.
                NestRegion** at = &regions;
                while (*at) {
                    NestBox ob;
                    GetPolygonBox((*at)->polygons, &ob);
                    if ((d == 2 ? ob.minX : ob.minY) > (d == 2 ? pb.minX : pb.minY)) break;
                    at = &(*at)->next;
                }
                r->next = *at;
                *at = r;
            } else {
                FreePolygonList(p);
            }
            p = next;
        }
    }
    FreePolygonList(e.freeArea);
    e.freeArea = nullptr;
    if (strip.area > 0.0001) {
        e.freeArea = BoxToPolygon(&strip);
        if (!IsPolygonClockwise(e.freeArea)) ReversePolygon(e.freeArea);
    }
    // With no piece to nest, the saved copy goes back in place of the strip rectangle, so the
    // caller sees the leftover unchanged.
    if (!regions) {
        FreePolygonList(e.freeArea);
        e.freeArea = kept;
        return;
    }
    Geo().limits.leftoverStripRunning = 1;
    SheetNest* made = NewSheetNest();
    NestPolygon* placed = nullptr;
    NestRegionList(&regions, made, &placed);
    // The merge takes the nest over.
    if (made->items) MergeSheetNestInto(nest, made);
    else FreeSheetNestList(made);
    MergeEachIntoArea(&e.freeArea, placed);
    if (placed && e.freeArea) {
        SizeLimits& g = Geo().limits;
        const double narrow = g.narrowLimit;
        // The narrow limit is shared by the whole geometry code, so it is halved for this one
        // simplification and restored straight after it.
        g.narrowLimit = g.halfNarrowLimit;
        NestPolygon* pieces = SimplifyPolygon(e.freeArea, 1);
        g.narrowLimit = narrow;
        e.freeArea = nullptr;
        TakeCornerPolygon(sheet, &pieces);
        FreePolygonList(pieces);
    }
    FreePolygonList(placed);
    FreePolygonList(kept);
    Geo().limits.leftoverStripRunning = 0;
}

void NestLongPartsFirst(StockSheet* sheet, SheetNest* nest) {
    EngineState& e = Engine();
    SheetNestingState& st = SheetState();
    // The sheet's own lists are set aside because the split below frees and rebuilds whatever the
    // state points to. Clearing the pointers before the split is what keeps these nodes alive.
    PartRef* keptMain = st.mainList;
    PartRef* keptFiller = st.fillerList;
    PartRef* keptSpare = st.spareList;
    PartRef* candidates = nullptr;
    PartRef** tail = &candidates;
    auto listed = [&](const PartType* pt) {
        for (const PartRef* r = candidates; r; r = r->next)
            if (r->partType == pt) return true;
        return false;
    };
    auto add = [&](PartType* pt) {
        if (listed(pt)) return;
        *tail = Ref(pt);
        tail = &(*tail)->next;
    };
    for (PartRef* r = keptMain; r; r = r->next) {
        if (!IsLongPartCandidate(r->partType, sheet)) continue;
        // A long main part brings along all main parts listed before it, so it does not overtake
        // them. With A, B, C on the main list and only C long, the candidates are A, B, C; long
        // fillers are added alone.
        for (PartRef* b = keptMain; b != r; b = b->next) add(b->partType);
        add(r->partType);
    }
    for (PartRef* r = keptFiller; r; r = r->next)
        if (IsLongPartCandidate(r->partType, sheet)) add(r->partType);
    if (candidates) {
        double need = 0;
        for (const PartRef* r = e.runPartList; r; r = r->next)
            need += r->partType->outlineArea * r->partType->quantityLeft;
        need = need * 1.3 / (Width(sheet) * Length(sheet));
        // The separate pass is dropped when the job needs more than three sheets and more than
        // three are in stock. Parts of 2500000 on sheets of 1000000 need 3.25, so ten sheets in
        // stock skip the pass and two do not. The state's lists are still untouched at this
        // return.
        if (std::min(need, static_cast<double>(sheet->quantityLeft)) > 3) {
            FreePartRefList(candidates);
            return;
        }
        st.mainList = st.fillerList = st.spareList = nullptr;
        SplitPartsForSheet(sheet, candidates);
        // With group ordering the main parts are already copied into the filler list, so the
        // separate main fill is left out.
        if (!e.orderByGroupArea && ListHasQuantity(st.mainList)) FillSheetWithPartList(st.mainList, sheet, nest);
        NestFillerLists(sheet, nest);
        FreeSheetLists();
        FreePartRefList(candidates);
    }
    for (PlacedItem* it = nest->items; it; it = it->next) it->strategy = 21;
    st.mainList = keptMain;
    st.fillerList = keptFiller;
    st.spareList = keptSpare;
    // The split measured this value on the candidates only, so it is taken again from the restored
    // main list.
    if (st.mainList) SmallestMainPartSideOf(st.mainList);
    if (nest->items) {
        ExtendUsedExtent(nest->items);
        const int d = SheetNestDirection(sheet);
        const double side = Geo().limits.smallestPartSide;
        const NestBox& u = UsedExtent();
        PointNode* fs = st.fillStart;
        if (d == 2) {
            // If the room beside the long parts is narrower than the smallest part side, the next
            // pass starts beyond them, otherwise next to them. With a length of 1000, items up to
            // y 850 and a smallest side of 200, the 150 left is too little and the start moves to
            // (maxX, 0). The other branch does the same with the axes swapped.
            if (side - 0.0001 > Length(sheet) - u.maxY) {
                NestLeftoverStrip(sheet, nest, 2);
                if (fs) fs->x = u.maxX, fs->y = 0;
            } else if (fs) {
                fs->x = 0, fs->y = u.maxY;
            }
        } else {
            if (side - 0.0001 > Width(sheet) - u.maxX) {
                NestLeftoverStrip(sheet, nest, 1);
                if (fs) fs->x = 0, fs->y = u.maxY;
            } else if (fs) {
                fs->x = u.maxX, fs->y = 0;
            }
        }
        // When even a tiny nudge does not bring the start point into the leftover, later passes
        // could not start from it, so the leftover is nested as a region at once.
        if (e.freeArea && !st.irStockRectPass && !StartPointInLeftover(0.011, 0.0005)) {
            NestIntoLeftover(nest);
            e.freeArea = nullptr;
        }
    }
    ExtendUsedExtent(nest->items);
}

namespace {

// After the single-part trials: when copies are left and the band beyond
// the used extent can still take one, the free area is rebuilt from the
// boxes of every placed copy and the remainder is filled (pair blocks,
// then the leftover).
void FillSingleTypeRemainder(StockSheet* sheet, SheetNest* nest) {
    EngineState& e = Engine();
    PartType* pt = e.runPartList ? e.runPartList->partType : nullptr;
    if (!pt || pt->quantityLeft <= 0 || !nest || !nest->items) return;
    const double w = Width(sheet), l = Length(sheet);
    // The direction follows the sheet's proportions alone; the packing direction setting is not
    // consulted.
    const int d = l - 0.0001 >= w ? 1 : 2;
    NestBox used;
    GetPlacedItemsBox(nest->items, &used);
    const double room = d == 1 ? l - used.maxY : w - used.maxX;
    if (room < Geo().limits.smallestPartSide - 0.0001) return;
    NestBox whole;
    SetBox(0, 0, w, l, &whole);
    BoxNode* boxes = nullptr;
    for (const PlacedItem* it = nest->items; it; it = it->next)
        for (const NestPlacement* p = it->placements; p; p = p->next) {
            BoxNode* b = NewBoxNode();
            GetPlacedShapeBox(&b->box, it->shape, p);
            b->next = boxes;
            boxes = b;
        }
    NestPolygon* pieces = BoxFreeAreaWithoutIslands(&whole, boxes, d);
    FreeBoxList(boxes);
    FreePolygonList(e.freeArea);
    TakeFreeAreaPiece(sheet, &pieces);
    FreePolygonList(pieces);
    if (!e.freeArea) return;
    PointNode* fs = SheetState().fillStart;
    if (fs) {
        fs->x = d == 1 ? 0 : used.maxX;
        fs->y = d == 1 ? used.maxY : 0;
    }
    UsedExtent() = used;
    PlaceRunState& run = PlaceRun();
    PartRef* kept = run.sheetPartList;
    run.sheetPartList = e.runPartList;
    FillSheetRemainder(e.runPartList, sheet, nest);
    // What the corner regions left goes to the free-area nesting as well.
    if (e.freeArea) NestIntoLeftover(nest);
    run.sheetPartList = kept;
    // The free area must end as null: NestOneSheet starts from the full rectangle only when it
    // finds none.
    FreePolygonList(e.freeArea);
    e.freeArea = nullptr;
    ExtendUsedExtent(nest->items);
    StoreUsedExtent(nest);
}

}  // namespace

// Grid nesting takes precedence over group packing, and that over the single-type trials. Every
// branch leaves through finish, which puts the previous sheet part list back. Both out and result
// may be null.
SheetNest* NestOneSheet(StockSheet* sheet, SheetNest** out, SheetResult* result) {
    EngineState& e = Engine();
    SheetNestingState& st = SheetState();
    PrepareClampStrips(sheet);
    e.currentSheet = sheet;
    SetCurrentStockGrain(sheet->grainAngle);
    // Taken before anything is placed, so it describes the job as it stands at the start of this
    // sheet.
    st.areaLeftFitting = AreaLeftFittingSheet(Width(sheet), Length(sheet));
    SheetNest* nest = NewSheetNest();
    // A free area set by the caller is kept, which lets a sheet be nested into less than its full
    // rectangle.
    if (!e.freeArea) e.freeArea = SheetRectPolygon(sheet);
    PlaceRunState& run = PlaceRun();
    PartRef* keptSheetList = run.sheetPartList;
    auto finish = [&](SheetNest* n) {
        run.sheetPartList = keptSheetList;
        if (result) result->nested = n && n->items ? 1 : 0;
        if (out) *out = n;
        return n;
    };

    if (e.gridNesting) {
        PartRef* keptRun = nullptr;
        PartRef* combined = e.runPartList;
        const bool clusters = e.clusters != nullptr;
        if (clusters) {
            keptRun = e.runPartList;
            run.sheetPartList = e.runPartList;
            MakeClusterPartTypes();
            for (PartRef* r = e.runPartList; r; r = r->next) {
                // The clusters are parked while their wrapped part types are nested in their
                // place, and come back from savedClusters after the run list pointer is restored.
                // The combined list consists of copied nodes, so freeing it leaves the run list
                // intact.
                r->partType->savedClusters = r->partType->clusters;
                r->partType->clusters = nullptr;
            }
            combined = ConcatPartRefs(CopyPartRefList(e.runPartList), CopyPartRefList(ClusterPartTypes()));
        }
        run.sheetPartList = combined;
        GridNestStock(combined, sheet, nest);
        if (clusters) {
            if (nest->items) UnwrapClusterPartTypes(&nest->items);
            // An empty sheet unwraps nothing, but the next sheet wraps again.
            else ClusterWrapState() = 1;
            FreePartRefList(combined);
            e.runPartList = keptRun;
            for (PartRef* r = e.runPartList; r; r = r->next) {
                r->partType->clusters = r->partType->savedClusters;
                r->partType->savedClusters = nullptr;
            }
        }
        return finish(nest);
    }
    if (e.groupPacking) {
        run.sheetPartList = e.runPartList;
        GroupPackSheet(e.runPartList, sheet, nest);
        return finish(nest);
    }
    if (e.singlePartType) {
        // The trials build and return a nest of their own, so the one prepared above is dropped.
        FreeSheetNestList(nest);
        SheetNest* made = NestSinglePartType(sheet);
        FillSingleTypeRemainder(sheet, made);
        return finish(made);
    }
    NestGeneralPath(sheet, nest);
    return finish(nest);
}

}  // namespace tsl
