// Group packing of a sheet (see GroupPacking.h).
#include "nesting/tessala/pack/GroupPacking.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/Envelope.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/interface/Progress.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/ShapeGroups.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/pack/AreaNesting.h"
#include "nesting/tessala/pack/ClusterParts.h"
#include "nesting/tessala/pack/FreeAreaCut.h"
#include "nesting/tessala/pack/GridNesting.h"
#include "nesting/tessala/pack/GroupRefinement.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/TwoBlockArray.h"

namespace tsl {
namespace {

// Works on a copy because ComputePolygonArea writes its result into the polygon, and the caller's
// one is const. A null polygon counts as area 0, so a part type without an outline adds nothing to
// a sum.
double Area(const NestPolygon* p) {
    if (!p) return 0;
    NestPolygon* c = CopyPolygon(p);
    ComputePolygonArea(c);
    const double a = c->area;
    FreePolygonList(c);
    return a;
}

NestBox BoxOf(const NestPolygon* p) {
    NestBox b;
    GetPolygonBox(p, &b);
    return b;
}

NestBox Box(double x0, double y0, double x1, double y1) {
    NestBox b;
    SetBox(x0, y0, x1, y1, &b);
    return b;
}

BoxNode* Node(const NestBox& b) {
    BoxNode* n = NewBoxNode();
    n->box = b;
    return n;
}

// Walks to the end, so the order of the calls is the order of the list. The list takes over the
// node and whatever hangs on its next pointer.
void Append(BoxNode** list, BoxNode* n) {
    while (*list) list = &(*list)->next;
    *list = n;
}

// Makes a list entry that points at the shared part type. Freeing such a list leaves the part
// types alone, which BringLargeGroupsForward relies on when it frees the old list and goes on
// using its part types.
PartRef* Ref(PartType* pt) {
    PartRef* r = NewPartRef();
    r->partType = pt;
    return r;
}

bool AnyLeft(const PartRef* parts) {
    for (const PartRef* r = parts; r; r = r->next)
        if (r->partType->quantityLeft > 0) return true;
    return false;
}

// Returns 0 for an empty list, which makes the loops over the ids 1 to the result run zero times.
int32_t LargestGroupId(const PartRef* parts) {
    int32_t g = 0;
    for (const PartRef* r = parts; r; r = r->next) g = std::max(g, r->partType->groupNumber);
    return g;
}

// The longer side of the part's single shape (its outline's box).
double LongSide(const PartType* pt) {
    const NestBox b = BoxOf(pt->outline);
    return std::fmax(b.width, b.height);
}
double ShortSide(const PartType* pt) {
    const NestBox b = BoxOf(pt->outline);
    return std::fmin(b.width, b.height);
}

// Forms groups and keeps the plain angles: the group offsets go to the
// group outline set's angles.
void FormPartGroups(PartRef* list) {
    // The grouping has to run first, because it supplies the offset that the loop below takes out
    // of the plain angles. The group angles get the offset back: with a reference angle of 90 and
    // an offset of 30, referenceAngle becomes 60 and groupBaseAngle 90.
    AssignShapeGroups(list);
    for (PartRef* r = list; r; r = r->next) {
        PartType* pt = r->partType;
        if (!pt->outline) continue;
        pt->referenceAngle -= pt->groupAngleOffset;
        pt->preferredAngle -= pt->groupAngleOffset;
        pt->groupBaseAngle = pt->referenceAngle + pt->groupAngleOffset;
        pt->groupPreferredAngle = pt->preferredAngle + pt->groupAngleOffset;
    }
}

// Makes the shapes anew from the group outline for the part types that have one. The old shapes
// are freed before the outlines are swapped, and the swap is undone right after the new ones are
// made, so the part type leaves with its own outline in place. The one-entry list lives on the
// stack and must not outlast the call.
void RebuildGroupShapes(PartRef* list) {
    for (PartRef* r = list; r; r = r->next) {
        if (!r->partType->groupOutline) continue;
        FreePartTypeShapes(r->partType);
        SwapToSecondOutline(r->partType);
        PartRef one;
        one.partType = r->partType;
        InitSingleShapes(&one);
        SwapBackSecondOutline(r->partType);
    }
}

// The sheet's sizes grown for the call and put back exactly.
struct GrownSheet {
    StockSheet* s;
    double x, y, w, l;
    // Member initialisers run before the body, so x and y hold the sizes from before the growth.
    // The destructor writes these copies back instead of subtracting 0.0025, since adding and then
    // subtracting can leave a rounding difference. It also undoes any change made to width and
    // length in the meantime.
    explicit GrownSheet(StockSheet* sheet) : s(sheet), x(sheet->usableX), y(sheet->usableY), w(sheet->width), l(sheet->length) {
        s->usableX += 0.0025;
        s->usableY += 0.0025;
    }
    ~GrownSheet() {
        s->usableX = x;
        s->usableY = y;
        s->width = w;
        s->length = l;
    }
};

// The envelope less the rectangle (its largest piece).
void CutRectFromEnvelope(NestPolygon** envelope, const NestBox& rect) {
    if (!*envelope) return;
    NestPolygon* a = CopyPolygon(*envelope);
    // The two outlines go into the merge with opposite turning senses, the envelope clockwise and
    // the rectangle counter-clockwise. FreePieces uses the same pairing with the roles exchanged.
    if (!IsPolygonClockwise(a)) ReversePolygon(a);
    NestPolygon* b = BoxToPolygon(&rect);
    if (IsPolygonClockwise(b)) ReversePolygon(b);
    int status = 0;
    NestPolygon* m = MergePolygons(&a, &b, 0, &status);
    FreePolygonList(a);
    FreePolygonList(b);
    if (!m) {
        // Apart: nothing of the envelope lies in the rectangle.
        if (status == 0) return;
        ReportError(652, "202");
    }
    // The merge can return several pieces. The head of the list is kept and the others are freed,
    // so the envelope stays one polygon. It is turned counter-clockwise, the sense in which
    // MakeBorderEnvelope first builds it.
    FreePolygonList(m->next);
    m->next = nullptr;
    if (IsPolygonClockwise(m)) ReversePolygon(m);
    FreePolygonList(*envelope);
    *envelope = m;
}

// The clockwise pieces of `box` that the envelope leaves free.
NestPolygon* FreePieces(const NestBox& box, const NestPolygon* envelope) {
    // The box is the clockwise side here and the envelope the counter-clockwise one. Without an
    // envelope the whole box comes back as one piece. The caller owns the returned list, which is
    // null when nothing is free.
    NestPolygon* a = BoxToPolygon(&box);
    if (!IsPolygonClockwise(a)) ReversePolygon(a);
    if (!envelope) return a;
    NestPolygon* b = CopyPolygon(envelope);
    if (IsPolygonClockwise(b)) ReversePolygon(b);
    int status = 0;
    NestPolygon* m = MergePolygons(&a, &b, 1, &status);
    FreePolygonList(b);
    if (!m) {
        if (status == 0) return a;  // the envelope does not reach the box
        FreePolygonList(a);
        return nullptr;
    }
    FreePolygonList(a);
    NestPolygon* out = nullptr;
    for (NestPolygon* p = m; p;) {
        NestPolygon* next = p->next;
        p->next = nullptr;
        // Clockwise results are the free areas. Polygons with the other turning sense are freed
        // here, so callers can take the turning sense of the list for granted.
        if (IsPolygonClockwise(p)) AppendPolygon(&out, p);
        else FreePolygonList(p);
        p = next;
    }
    return out;
}

// Nests the part list into each free piece; the items (sheet frame) go in
// front of *items.
void NestPieces(NestPolygon* pieces, PartRef* parts, PlacedItem** items) {
    // Takes over the pieces and frees them one after the other. The run's part list is replaced
    // for the duration and put back at the end, because the nesting calls read their parts from
    // there and not from an argument.
    PlaceRunState& run = PlaceRun();
    PartRef* kept = run.sheetPartList;
    run.sheetPartList = parts;
    SizeLimits& g = Geo().limits;
    for (NestPolygon* p = pieces; p;) {
        NestPolygon* next = p->next;
        p->next = nullptr;
        ComputePolygonArea(p);
        // A piece no larger than the smallest part can hold none, so it is dropped before the
        // costly nesting. The area must be computed first, since the merge result is not assumed
        // to carry it.
        if (p->area <= g.smallestPartArea - 0.0001 || p->count < 3) {
            FreePolygonList(p);
            p = next;
            continue;
        }
        ValueNode* angles = NewValueNode();
        SheetNest* nest = nullptr;
        NestPolygon* area = p;
        // NestIntoArea gets the address of the pointer and may change it, so what is freed
        // afterwards is whatever `area` points to then, not `p`.
        NestIntoArea(&area, -1, angles, &nest);
        FreePolygonList(area);
        FreeValueList(angles);
        for (SheetNest* n = nest; n; n = n->next) {
            PrependPlacedItems(items, n->items);
            // The items now belong to the caller's list. Without clearing the pointer, freeing the
            // nest list would free them as well.
            n->items = nullptr;
        }
        FreeSheetNestList(nest);
        p = next;
    }
    run.sheetPartList = kept;
}

// The counts of a part type as they stood before a search, which books its placements directly on
// the part type.
struct SavedCounts {
    PartType* pt = nullptr;
    int32_t q = 0, e = 0;
};

// Places K (for its group when it stands for one) on the temporary sheet;
// the placements come back split and sorted, in the rectangle's frame.
int32_t SearchGroup(PartType* K, PartRef* parts, StockSheet* tmp, PlacedItem** placed, bool* forGroup,
                    bool markProgress = true) {
    // Leaves run.sheetPartList pointing at the local `one`, so the caller has to set the list
    // again directly after the call, before anything reads it. FillRectWithGroup does so after
    // both of its calls.
    PlaceRunState& run = PlaceRun();
    PartRef one;
    one.partType = K;
    run.sheetPartList = &one;
    const int32_t N = GroupQuantityLeft(K->groupNumber, parts);
    const int32_t E = GroupExtraLeft(K->groupNumber, parts);
    *forGroup = !(K->quantityLeft == N && K->extraLeft == E);
    // When K stands for others, it carries the counts of the whole group during the search. With 3
    // of K and 5 of another member left, N is 8. If the search leaves 2, P is 6 and K goes back to
    // 3. The 6 copies are then not booked on any member yet, which is the caller's task. When K is
    // alone, its reduced counts stay as the search left them.
    SavedCounts saved{K, K->quantityLeft, K->extraLeft};
    if (*forGroup) {
        K->quantityLeft = N;
        K->extraLeft = E;
        SwapToSecondOutline(K);
    }
    if (markProgress) MarkProgressBase(std::max(1, N));
    ResetPlaceState();
    SheetNest* nest = NewSheetNest();
    PlacePartType(tmp, nest);
    // Has to be read before the counts are put back below. It holds in both cases, because K
    // starts the search with N copies either way.
    const int32_t P = N - K->quantityLeft;
    if (nest->items) {
        SplitPlacedShapes(&nest->items);
        SortPlacedItems(&nest->items);
    }
    *placed = nest->items;
    nest->items = nullptr;
    FreeSheetNestList(nest);
    if (*forGroup) {
        K->quantityLeft = saved.q;
        K->extraLeft = saved.e;
        SwapBackSecondOutline(K);
    }
    return P;
}

void ShiftItems(PlacedItem* items, double dx, double dy) {
    for (PlacedItem* it = items; it; it = it->next)
        for (NestPlacement* p = it->placements; p; p = p->next) {
            p->x += dx;
            p->y += dy;
        }
}

// A member of K's group with quantity enough for every placed item of the
// group: one of priority 0 at once (it fails the search when short), else
// the one with most left.
PartType* FindMemberForCount(PartRef* parts, const PlacedItem* placed, const PartType* K) {
    // Counts the placed items whose first member belongs to K's group. With 5 such items and
    // members of priority 1 having 4 and 7 left, the second is returned. If the most any one has
    // is 4, the result is null and the copies must be shared out among the members.
    int32_t i = 0;
    for (const PlacedItem* it = placed; it; it = it->next)
        if (it->shape && it->shape->members && it->shape->members->partType &&
            it->shape->members->partType->groupNumber == K->groupNumber)
            ++i;
    PartType* most = nullptr;
    for (PartRef* r = parts; r; r = r->next) {
        PartType* m = r->partType;
        if (m->groupNumber != K->groupNumber) continue;
        if (m->priority == 0) return m->quantityLeft >= i ? m : nullptr;
        if (!most || m->quantityLeft > most->quantityLeft) most = m;
    }
    return most && most->quantityLeft >= i ? most : nullptr;
}

// Fills one free rectangle; see the header's outline of group packing.
void FillRectWithGroup(PartRef* parts, StockSheet* sheet, BoxNode* rect, BoxNode* rest, PlacedItem** placedOut,
                       NestPolygon** envelope, BoxNode** newRects) {
    PlaceRunState& run = PlaceRun();
    GroupRectState& gr = GroupRect();
    const SystemControl& ctl = Geo().control;
    const double sizeX = sheet->usableX, sizeY = sheet->usableY;
    // The rectangle before any growth. The search works on the grown one through the reference
    // `r`, while single placement, compaction and the final cutting go by R0.
    const NestBox R0 = rect->box;
    // The rectangle must be clear of the envelope before anything is placed in it, because the
    // envelope is what later steps treat as occupied. The placed items are added to it again
    // further down.
    CutRectFromEnvelope(envelope, R0);
    PartRef* keptList = run.sheetPartList;
    StockSheet* tmp = NewStockSheet();
    tmp->grainAngle = sheet->grainAngle;
    tmp->freshMark = 0;
    NestBox& r = rect->box;
    gr.atSheetRight = std::fabs(r.maxX - sizeX) < 0.0001 ? 1 : 0;
    gr.atSheetTop = std::fabs(r.maxY - sizeY) < 0.0001 ? 1 : 0;
    const double grow = ctl.groupStretch;
    run.rectGrowFraction = grow;
    run.rectGrownX = run.rectGrownY = 0;
    // The rectangle may stretch into its neighbour, but not up to or past the sheet's edge. With a
    // groupStretch of 0.1, a rectangle from 0 to 100 on a sheet 200 wide is searched as 0 to 110.
    // On a sheet 105 wide it stays at 100.
    if (grow > 0 && !gr.atSheetRight && r.maxX + grow * r.width < sizeX) {
        run.rectGrownX = 1;
        r.maxX += grow * r.width;
    }
    if (grow > 0 && !gr.atSheetTop && r.maxY + grow * r.height < sizeY) {
        run.rectGrownY = 1;
        r.maxY += grow * r.height;
    }
    // Moving maxX and maxY leaves the stored width, height and area behind. Setting the box again
    // brings them into line before the temporary sheet takes its size from them.
    SetBox(r.minX, r.minY, r.maxX, r.maxY, &r);
    tmp->width = tmp->usableX = r.width;
    tmp->length = tmp->usableY = r.height;
    PlacedItem* placed = nullptr;
    bool done = false;
    const bool holdsSmallest = BoxFitsSmallestPart(r, 0) != 0;
    // When not even the smallest part fits, the group search is skipped and one attempt with a
    // single part is made, provided both sides exceed 0.002.
    if (!holdsSmallest) {
        if (r.width > 0.002 && r.height > 0.002) PlaceSingleBest(parts, R0, &placed, *envelope, keptList);
        done = true;
    }
    if (!done) {
        PartRef* candidates = OrderGroupsForRect(parts, r, sheet);
        BringLargeGroupsForward(&candidates);
        bool any = false;
        // Goes through the groups in order of preference until one has placed something. A group
        // whose search comes back empty is passed over, and if that happens to all of them, the
        // single placement after the loop has the last try.
        for (PartRef* c = candidates; c && !any && !done; c = c->next) {
            PartType* K = c->partType;
            if (GroupQuantityLeft(K->groupNumber, parts) == 0 || !GroupFitsRect(r, K)) continue;
            if (GroupQuantityLeft(K->groupNumber, parts) == 1) {
                const NestBox kb = BoxOf(K->outline);
                // The last copy of a group whose outline nearly fills its box leaves no waste
                // worth a search. With a box of 5000, an outline of 4950 and a smallest part of
                // 80, the waste of 50 lies below 80 and the part is placed directly. If that
                // fails, the normal search follows.
                if (kb.area - Area(K->outline) < Geo().limits.smallestPartArea) {
                    PartRef one;
                    one.partType = K;
                    PlaceSingleBest(&one, R0, &placed, *envelope, keptList);
                    if (placed) {
                        done = true;
                        break;
                    }
                }
            }
            bool forGroup = false;
            int32_t groupCount = GroupQuantityLeft(K->groupNumber, parts);
            PlacedItem* got = nullptr;
            const SavedCounts before{K, K->quantityLeft, K->extraLeft};
            int32_t P = SearchGroup(K, parts, tmp, &got, &forGroup);
            run.sheetPartList = keptList;
            if (!got) continue;
            any = true;
            // The search used a sheet with its origin at the rectangle's lower left corner. The
            // shift carries the placements into the sheet's frame, in which the envelope and the
            // other rectangles are given.
            ShiftItems(got, r.minX, r.minY);
            bool betterTaken = false;
            if (OnlySingleSheetsLeft()) {
                // Second look on the last sheets: when a larger group would
                // not find room in what this block leaves, it takes the
                // rectangle instead.
                NestBox blk;
                GetPlacedItemsBox(got, &blk);
                const double w = blk.width, h = blk.height;
                BoxNode* boxes = nullptr;
                // The larger leftover keeps its full length. For a rectangle of 100 x 60 and a
                // block of 80 x 30, the area above is 30 * 80 = 2400 and the one on the right 30 *
                // 20 = 600, so the piece above becomes 100 x 30 and the one on the right 20 x 30.
                if ((r.height - h) * w >= h * (r.width - w)) {
                    Append(&boxes, Node(Box(blk.maxX, r.minY, r.maxX, blk.maxY)));
                    Append(&boxes, Node(Box(r.minX, blk.maxY, r.maxX, r.maxY)));
                } else {
                    Append(&boxes, Node(Box(r.minX, blk.maxY, blk.maxX, r.maxY)));
                    Append(&boxes, Node(Box(blk.maxX, r.minY, r.maxX, r.maxY)));
                }
                // The waiting rectangles are copied, so freeing `boxes` does not touch the
                // caller's list.
                for (const BoxNode* n = rest; n; n = n->next) Append(&boxes, Node(n->box));
                PartRef* G = FindBetterGroupForRest(r, parts, K, boxes);
                FreeBoxList(boxes);
                if (G) {
                    // The first result is given up, so its parts must become available again.
                    // SearchGroup has already reset K when it stood for a group; otherwise its
                    // counts are put back here. Items that belong to other part types are returned
                    // one by one.
                    if (!forGroup) {
                        K->quantityLeft = before.q;
                        K->extraLeft = before.e;
                    }
                    for (PlacedItem* it = got; it; it = it->next) {
                        const PartType* owner =
                            it->shape && it->shape->members ? it->shape->members->partType : nullptr;
                        if (owner != K) ReturnItemQuantity(it);
                    }
                    FreePlacedShapeItems(got);
                    got = nullptr;
                    K = G->partType;
                    groupCount = GroupQuantityLeft(K->groupNumber, parts);
                    gr.atSheetRight = std::fabs(R0.maxX - sizeX) < 0.0001 ? 1 : 0;
                    gr.atSheetTop = std::fabs(R0.maxY - sizeY) < 0.0001 ? 1 : 0;
                    // The progress base stays as the first search set it. The new K may stand for
                    // a group again, so `forGroup` is overwritten and has to be read afresh from
                    // here on.
                    P = SearchGroup(K, parts, tmp, &got, &forGroup, false);
                    run.sheetPartList = keptList;
                    betterTaken = true;
                    if (!got) {
                        PlaceSingleBest(parts, R0, &placed, *envelope, keptList);
                        break;
                    }
                    ShiftItems(got, r.minX, r.minY);
                }
            }
            int32_t items = 0;
            for (PlacedItem* it = got; it; it = it->next) ++items;
            // Worth asking only if K stood for a group and more than one copy was placed. Null
            // means the copies have to be spread over several members.
            PartType* alone = forGroup && P > 1 ? FindMemberForCount(parts, got, K) : nullptr;
            if ((P > 1 || (P == 1 && groupCount == 1 && items > 1)) && alone) {
                // One member can take every copy: it is placed alone on its
                // own outline, which packs tighter than the group outline.
                FreePlacedShapeItems(got);
                // The discarded copies were never booked, because SearchGroup put K's counts back.
                // The new search runs on the member itself, so its placements reduce that member's
                // own quantity and need no assignment afterwards.
                got = nullptr;
                PartRef one;
                one.partType = alone;
                run.sheetPartList = &one;
                MarkProgressBase(std::max(1, alone->quantityLeft));
                ResetPlaceState();
                SheetNest* nest = NewSheetNest();
                PlacePartType(tmp, nest);
                got = nest->items;
                nest->items = nullptr;
                FreeSheetNestList(nest);
                run.sheetPartList = keptList;
                if (got) {
                    SplitPlacedShapes(&got);
                    SortPlacedItems(&got);
                    ShiftItems(got, r.minX, r.minY);
                    SlideGroupIntoCorner(got, *envelope);
                    if (!ctl.groupOption) {
                        CompactPlacements(got, *envelope, R0);
                        CompactPlacements(got, *envelope, R0);
                    }
                }
                placed = got;
            } else if (P > 1 || (P == 1 && groupCount == 1 && items > 1)) {
                // The search for a group left the members' counts untouched. AssignGroupPlacements
                // has to hand the P copies to real members before they are moved or entered into
                // the envelope.
                if (forGroup) {
                    PartRef one;
                    one.partType = K;
                    run.sheetPartList = &one;
                    AssignGroupPlacements(parts, &got, P);
                    run.sheetPartList = keptList;
                }
                SlideGroupIntoCorner(got, *envelope);
                // Copies placed on the group outline are compacted in any case, since that outline
                // is not their own. Copies placed on their own outline are left as they are when
                // groupOption is set.
                if (!(ctl.groupOption && !forGroup)) {
                    CompactPlacements(got, *envelope, R0);
                    CompactPlacements(got, *envelope, R0);
                }
                placed = got;
            } else if (P == 1) {
                if (forGroup) {
                    PartRef one;
                    one.partType = K;
                    run.sheetPartList = &one;
                    AssignGroupPlacements(parts, &got, 1);
                    run.sheetPartList = keptList;
                }
                placed = got;
                PartType* only = got && got->shape && got->shape->members ? got->shape->members->partType : K;
                // A single copy seldom justifies the rectangle, so PlaceSingleBest gets it
                // together with the candidates. If it was the last of its group or came from the
                // second look, the choice is limited to that part type; otherwise the whole part
                // list takes part.
                if (groupCount == 1 || betterTaken) {
                    PartRef one;
                    one.partType = only;
                    PlaceSingleBest(&one, R0, &placed, *envelope, keptList);
                } else {
                    PlaceSingleBest(parts, R0, &placed, *envelope, keptList);
                }
            } else {
                // Placed copies that booked nothing: given up.
                FreePlacedShapeItems(got);
                placed = nullptr;
                PlaceSingleBest(parts, R0, &placed, *envelope, keptList);
            }
        }
        if (!any && !done) PlaceSingleBest(parts, R0, &placed, *envelope, keptList);
        FreePartRefList(candidates);
    }
    // Back to the size before the growth, so that the overrun is measured against the true
    // rectangle and not against the stretched one.
    rect->box = R0;
    NestBox block;
    GetPlacedItemsBox(placed, &block);
    // With nothing placed, no new rectangles are returned and this one is given up. That keeps the
    // loop in GroupPackSheet from meeting the same rectangle again.
    if (placed) {
        Engine().progressCount += CountPlacedParts(placed);
        ProgressStep(Engine().progressCount);
        AddPlacedToEnvelope(envelope, placed);
        ReversePlacedItems(&placed);
        run.sheetPartList = parts;
        // A stretched search can leave the block beyond the true rectangle. The neighbours are
        // then moved out of the way, and the strips opened up beside the overrun are nested from
        // the whole part list.
        if (block.maxX > R0.maxX + 0.0001 || block.maxY > R0.maxY + 0.0001) {
            BoxNode* strips = nullptr;
            NestBox grown = rect->box;
            ExtendRectsForOverflow(&grown, &strips, rest, std::fmax(0.0, block.maxX - R0.maxX),
                                   std::fmax(0.0, block.maxY - R0.maxY));
            rect->box = grown;
            PlacedItem* more = nullptr;
            for (BoxNode* s = strips; s; s = s->next) NestPieces(FreePieces(s->box, *envelope), parts, &more);
            FreeBoxList(strips);
            if (more) {
                SplitPlacedShapes(&more);
                SortPlacedItems(&more);
                // The items from the strips are compacted before they enter the envelope, since
                // the envelope keeps the outline it is given and would not follow a later move.
                // `block` is not measured again, so the cuts below go by the main block alone.
                CompactPlacements(more, *envelope, rect->box);
                AddPlacedToEnvelope(envelope, more);
                PrependPlacedItems(&placed, more);
            }
        }
        run.sheetPartList = keptList;
        const NestBox& B = rect->box;
        const double x2 = block.maxX, y2 = block.maxY;
        // Sliding into the corner can carry the block completely out of the rectangle. The
        // rectangle is then still free and is returned whole.
        if (x2 < B.minX || y2 < B.minY) {
            Append(newRects, Node(B));
        } else {
            const int32_t fill = gr.fillDirection;
            auto add = [&](double a, double b, double c, double d) {
                // Slivers of 0.01 or less are not worth a rectangle. The gap of 0.0015 left beside
                // the block lies within the 0.0016 by which ExtendRectsForOverflow recognises
                // touching neighbours.
                if (c - a > 0.01 && d - b > 0.01) Append(newRects, Node(Box(a, b, c, d)));
            };
            // Direction 3 gives the full length to the larger leftover. For a rectangle of 100 x
            // 60 and a block reaching 70 x 40, the top counts 20 * 70 = 1400 and the right side 30
            // * 40 = 1200. So the right piece ends at the block's height and the top one spans all
            // 100. The order counts too: the caller fills the first piece next and may stretch the
            // last.
            const bool rightFirst =
                fill == 1 || (fill == 3 && (B.maxY - y2) * (x2 - B.minX) >= (B.maxX - x2) * (y2 - B.minY));
            if (rightFirst) {
                if (B.maxX - x2 > 0.01 && y2 - B.minY > 0.01) add(x2 + 0.0015, B.minY, B.maxX, y2);
                if (B.maxY - y2 > 0.01) add(B.minX, y2 + 0.0015, B.maxX, B.maxY);
            } else {
                if (B.maxY - y2 > 0.01 && x2 - B.minX > 0.01) add(B.minX, y2 + 0.0015, x2, B.maxY);
                if (B.maxX - x2 > 0.01) add(x2 + 0.0015, B.minY, B.maxX, B.maxY);
            }
        }
    }
    *placedOut = placed;
    FreeStockSheetList(tmp);
    run.sheetPartList = keptList;
}

// The search nests on the sheet grown by its slack, so that a part which
// fits to within rounding is kept; small steps between placements can add
// up until an item lies in that slack. Each item that reaches beyond `limit`
// on the axis (0 x, 1 y) is pushed back by its overrun and pushes on the
// items in its way towards the origin: an item whose box lies behind the
// pusher's goes only as far as the boxes would meet, one whose outline the
// moved pusher would cross goes as far as the pusher. When the pushes would
// carry an item past the origin, nothing is moved.
bool ItemsCross(const PlacedItem* a, double da, const PlacedItem* b, double db, int axis) {
    // An item without a shape cannot be compared, so it counts as crossing and gets pushed along.
    if (!a->shape || !b->shape) return true;
    for (const NestPlacement* pa = a->placements; pa; pa = pa->next)
        for (const NestPlacement* pb = b->placements; pb; pb = pb->next) {
            // The test works on copies moved by the trial distances; the real placements stay put
            // until the whole set of pushes is known to work.
            NestPlacement qa = *pa, qb = *pb;
            (axis == 0 ? qa.x : qa.y) -= da;
            (axis == 0 ? qb.x : qb.y) -= db;
            if (ShapesOverlap(a->shape, &qa, b->shape, &qb)) return true;
        }
    return false;
}

bool PullItemInside(PlacedItem* items, std::size_t seed, int axis, double limit) {
    std::vector<PlacedItem*> list;
    std::vector<NestBox> box;
    for (PlacedItem* it = items; it; it = it->next) {
        NestBox b;
        GetPlacedItemBox(it, &b);
        list.push_back(it);
        box.push_back(b);
    }
    const std::size_t n = list.size();
    const double eps = 1e-7;
    auto lo = [&](const NestBox& b) { return axis == 0 ? b.minX : b.minY; };
    auto hi = [&](const NestBox& b) { return axis == 0 ? b.maxX : b.maxY; };
    auto crossLo = [&](const NestBox& b) { return axis == 0 ? b.minY : b.minX; };
    auto crossHi = [&](const NestBox& b) { return axis == 0 ? b.maxY : b.maxX; };
    std::vector<double> d(n, 0.0);
    if (seed >= n || hi(box[seed]) <= limit) return true;
    // d holds how far each item is to move towards the origin. With a limit of 100 and a seed
    // reaching 100.002, its distance is 0.002. No other item can receive more than its pusher, so
    // the seed's distance is the upper bound for all.
    d[seed] = hi(box[seed]) - limit;
    // Relax until no pusher asks more of an item (each pass only raises d).
    for (std::size_t pass = 0;; ++pass) {
        if (pass > 4 * n) return false;
        bool changed = false;
        for (std::size_t m = 0; m < n; ++m) {
            if (d[m] <= 0) continue;
            for (std::size_t j = 0; j < n; ++j) {
                // An item that already moves at least as far as the pusher cannot be caught by it.
                // The next test drops items that do not share the pusher's band on the other axis,
                // as they can pass each other freely.
                if (j == m || d[j] >= d[m]) continue;
                if (!(crossLo(box[j]) < crossHi(box[m]) - eps && crossLo(box[m]) < crossHi(box[j]) - eps)) continue;
                const double mLo = lo(box[m]) - d[m], jHi = hi(box[j]) - d[j];
                if (jHi <= mLo + eps || lo(box[j]) - d[j] >= hi(box[m]) - d[m] - eps) continue;
                double need = d[m];
                // An item wholly behind the pusher moves just far enough for the boxes to touch.
                // If the pusher spans 60 to 100.002 and moves 0.002, its lower side comes to
                // 59.998, and an item ending at 59.999 has to move 0.001. Interlocking boxes say
                // nothing, so there the real outlines decide.
                if (hi(box[j]) <= lo(box[m]) + eps) need = hi(box[j]) - mLo;
                else if (!ItemsCross(list[m], d[m], list[j], d[j], axis)) continue;
                // Raises below 1e-12 are ignored, so rounding cannot keep the passes going. The
                // limit of 4n passes ends the search in any other case, with the item reported as
                // stuck.
                if (need > d[j] + 1e-12) {
                    d[j] = std::fmin(need, d[m]);
                    changed = true;
                }
            }
        }
        if (!changed) break;
    }
    // Checked for all items before the first one is moved, so a failed attempt leaves the layout
    // as it was.
    for (std::size_t i = 0; i < n; ++i)
        if (d[i] > 0 && lo(box[i]) - d[i] < -1e-9) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (d[i] <= 0) continue;
        PlacedItem* next = list[i]->next;
        // The item is cut from the chain during the call, so its shift cannot reach the items
        // behind it, which have distances of their own.
        list[i]->next = nullptr;
        MovePlacedItem(list[i], axis == 0 ? -d[i] : 0, axis == 0 ? 0 : -d[i]);
        list[i]->next = next;
    }
    return true;
}

// Every item brought inside (0..limitX, 0..limitY); an item that cannot be
// pushed in without crossing another is taken off and its parts given back
// to be nested elsewhere.
void PullItemsInside(PlacedItem** items, double limitX, double limitY) {
    for (int axis = 0; axis < 2; ++axis) {
        const double limit = axis == 0 ? limitX : limitY;
        std::size_t k = 0;
        for (PlacedItem** at = items; *at;) {
            // k is the position of *at in the list and must match the order in which
            // PullItemInside collects the items. After a removal it stays the same, because the
            // next item moves up into that place. Pushes go towards the origin, so items already
            // inside the limit stay inside.
            if (PullItemInside(*items, k, axis, limit)) {
                at = &(*at)->next;
                ++k;
                continue;
            }
            PlacedItem* gone = *at;
            *at = gone->next;
            gone->next = nullptr;
            // The quantities are read from the item, so they have to be given back before it is
            // freed.
            ReturnItemQuantity(gone);
            FreePlacedItemList(gone);
        }
    }
}

}  // namespace

// Starts at 1, so the first rectangle forms the groups of all parts. After that GroupPackSheet
// just renumbers, until the flag is set again through the returned reference. The value is shared
// by all calls.
int32_t& RegroupPending() {
    static int32_t pending = 1;
    return pending;
}

NestPolygon* MakeBorderEnvelope(double sizeX, double sizeY) {
    // The envelope starts as an L-shaped band outside the sheet, along its left and lower edges,
    // so that the first parts have something to lean on. Its thickness is a fifth of the smallest
    // part width but at least 1: a width of 20 gives 4, a width of 3 gives 1.
    // smallestPartWidthAtStart must therefore be set beforehand.
    const double t = std::fmax(1.0, 0.2 * Geo().limits.smallestPartWidthAtStart);
    NestPolygon* p = NewPolygon();
    const double xy[6][2] = {{0, sizeY}, {-t, sizeY}, {-t, -t}, {sizeX, -t}, {sizeX, 0}, {0, 0}};
    for (const auto& c : xy) {
        PolyVertex* v = NewVertex();
        v->x = c[0];
        v->y = c[1];
        AppendVertex(p, v);
    }
    p->count = 6;
    ComputePolygonArea(p);
    return p;
}

int32_t GroupQuantityLeft(int32_t id, const PartRef* parts) {
    int32_t n = 0;
    for (const PartRef* r = parts; r; r = r->next)
        if (r->partType->groupNumber == id) n += r->partType->quantityLeft;
    return n;
}

int32_t GroupExtraLeft(int32_t id, const PartRef* parts) {
    int32_t n = 0;
    for (const PartRef* r = parts; r; r = r->next)
        if (r->partType->groupNumber == id) n += r->partType->extraLeft;
    return n;
}

void RegroupAllParts(PartRef* parts) {
    // Forming the groups comes first, since the shapes are rebuilt from the group outlines.
    FormPartGroups(parts);
    RebuildGroupShapes(parts);
}

// Renumbers the groups without gaps from 1. Intact groups come first in order of appearance, then
// the groups formed anew from members of broken ones, and last the used-up part types, each with a
// number of its own. Kept groups 4, 4, 7 become 1, 1, 2; two newly formed groups become 3 and 4,
// and the first used-up part type gets 5.
void RenumberGroups(PartRef* parts) {
    std::vector<PartType*> Q, Z, S;
    for (PartRef* r = parts; r; r = r->next) (r->partType->quantityLeft > 0 ? Q : Z).push_back(r->partType);
    // Groups that lost members are formed anew among those left.
    std::vector<int32_t> broken;
    for (PartType* z : Z) broken.push_back(z->groupNumber);
    std::vector<PartType*> keep;
    for (PartType* q : Q) {
        if (std::find(broken.begin(), broken.end(), q->groupNumber) != broken.end()) S.push_back(q);
        else keep.push_back(q);
    }
    std::vector<int32_t> seen;
    for (PartType* q : keep) {
        auto at = std::find(seen.begin(), seen.end(), q->groupNumber);
        if (at == seen.end()) {
            seen.push_back(q->groupNumber);
            at = seen.end() - 1;
        }
        // New numbers are written as negatives first, so during this pass they cannot be mistaken
        // for an old number, which is positive. The loop below turns them round.
        q->groupNumber = -static_cast<int32_t>(at - seen.begin()) - 1;
    }
    for (PartType* q : keep) q->groupNumber = -q->groupNumber;
    int32_t next = static_cast<int32_t>(seen.size());
    if (!S.empty()) {
        PartRef* list = nullptr;
        PartRef** tail = &list;
        for (PartType* s : S) {
            *tail = Ref(s);
            tail = &(*tail)->next;
        }
        // Grouping this partial list numbers its groups independently of the kept ones. Adding
        // `next` afterwards moves them behind, and `most` is taken before that shift, so the count
        // goes on without overlap.
        FormPartGroups(list);
        RebuildGroupShapes(list);
        int32_t most = 0;
        for (PartType* s : S) {
            if (s->groupNumber <= 0) ReportError(652, "GROUP_ID1");
            most = std::max(most, s->groupNumber);
            s->groupNumber += next;
        }
        next += most;
        FreePartRefList(list);
    }
    for (PartType* z : Z) z->groupNumber = ++next;
}

double GroupScore(int32_t id, const PartRef* parts, const NestBox& rect, const StockSheet* sheet) {
    double T = 0;
    int32_t pmax = 0;
    for (const PartRef* r = parts; r; r = r->next) {
        const PartType* pt = r->partType;
        // The power 1.75 favours few large parts over many small ones of the same total area. One
        // part of area 16 counts 128, sixteen parts of area 1 count 16 together. T, the sum over
        // all parts, is the unit for the surcharges below.
        T += std::pow(Area(pt->groupOutline ? pt->groupOutline : pt->outline), 1.75) * std::max(0, pt->quantityLeft);
        pmax = std::max(pmax, pt->priority);
    }
    int32_t N = 0, p = 0;
    double a = 0;
    bool longFlag = false, tooLong = false, large = false;
    const double sheetShort = std::fmin(sheet->usableX, sheet->usableY);
    const double rectLong = std::fmax(rect.width, rect.height);
    for (const PartRef* r = parts; r; r = r->next) {
        const PartType* pt = r->partType;
        if (pt->groupNumber != id) continue;
        N += pt->quantityLeft;
        a = Area(pt->groupOutline ? pt->groupOutline : pt->outline);
        p = pt->priority;
        const NestBox b = BoxOf(pt->outline);
        const double L = std::fmax(b.width, b.height), s = std::fmin(b.width, b.height);
        longFlag = longFlag || L > sheetShort;
        tooLong = tooLong || L > rectLong;
        // Two copies side by side fit the sheet in neither orientation.
        const double X = sheet->usableX, Y = sheet->usableY;
        const bool two = (2 * b.width <= X && b.height <= Y) || (b.width <= X && 2 * b.height <= Y) ||
                         (2 * b.height <= X && b.width <= Y) || (b.height <= X && 2 * b.width <= Y);
        (void)s;
        large = large || !two;
    }
    double W = 0;
    if (N >= 1 && !tooLong && a > 0) {
        // Estimates by area alone how many copies the rectangle takes, limited to what is left. A
        // rectangle of 6000 and an area of 1000 give 6, which becomes 4 when N is 4. The guard on
        // N also keeps the range of the clamp valid.
        int32_t k = static_cast<int32_t>(rect.width * rect.height / a);
        k = std::clamp(k, 1, N);
        W = std::pow(a, 1.75) * k;
    }
    // The surcharges are multiples of T. As long as the members share one area, the plain score
    // cannot exceed T, so groups that are hard to place come ahead of merely well-filling ones,
    // and a step in priority outweighs both together. A group that scores nothing is returned
    // before the priority counts, so urgency alone does not make it a candidate.
    if (large) W += T;
    if (longFlag) W += 2 * T;
    return W <= 0.0001 ? W : W + 4.0 * (pmax - p) * T;
}

PartRef* OrderGroupsForRect(PartRef* parts, const NestBox& rect, const StockSheet* sheet) {
    const int32_t G = LargestGroupId(parts);
    std::vector<double> score(static_cast<std::size_t>(G) + 1, 0);
    for (int32_t g = 1; g <= G; ++g) score[static_cast<std::size_t>(g)] = GroupScore(g, parts, rect, sheet);
    PartRef* out = nullptr;
    PartRef** tail = &out;
    for (int32_t i = 0; i < G; ++i) {
        // Takes the best remaining score in each round and sets it to 0. Scores within 0.0001
        // count as equal and leave the lower group number in front. Groups with no score get no
        // entry, and a group is represented by its first part in the list.
        int32_t best = 1;
        for (int32_t g = 2; g <= G; ++g)
            if (score[static_cast<std::size_t>(g)] > score[static_cast<std::size_t>(best)] + 0.0001) best = g;
        const double s = score[static_cast<std::size_t>(best)];
        score[static_cast<std::size_t>(best)] = 0;
        if (s <= 0.0001) continue;
        for (PartRef* r = parts; r; r = r->next)
            if (r->partType->groupNumber == best) {
                *tail = Ref(r->partType);
                tail = &(*tail)->next;
                break;
            }
    }
    return out;
}

void BringLargeGroupsForward(PartRef** list) {
    std::vector<PartType*> old, made;
    for (PartRef* r = *list; r; r = r->next) old.push_back(r->partType);
    // A part already moved forward must not be listed again when its own turn comes.
    auto in = [&](PartType* p) { return std::find(made.begin(), made.end(), p) != made.end(); };
    for (std::size_t i = 0; i < old.size(); ++i) {
        PartType* A = old[i];
        if (in(A)) continue;
        // A later part moves ahead of A when even its short side is more than twice A's long side.
        // With A 30 long, a part 70 wide on its short side goes first, one of 60 does not.
        // Otherwise the order by score is kept.
        for (std::size_t j = i + 1; j < old.size(); ++j)
            if (!in(old[j]) && ShortSide(old[j]) > 2 * LongSide(A)) made.push_back(old[j]);
        made.push_back(A);
    }
    FreePartRefList(*list);
    PartRef* out = nullptr;
    PartRef** tail = &out;
    for (PartType* p : made) {
        *tail = Ref(p);
        tail = &(*tail)->next;
    }
    *list = out;
}

// A quick exclusion by area and by the shorter side. The longer side is not compared, so a yes
// does not promise a fit: a box of 150 x 10 passes for a rectangle of 100 x 20. The search itself
// decides. Without an outline the answer is no.
int GroupFitsRect(const NestBox& rect, const PartType* pt) {
    const NestPolygon* g = pt->groupOutline ? pt->groupOutline : pt->outline;
    if (!g) return 0;
    if (rect.width * rect.height + 0.0001 < Area(g)) return 0;
    NestPolygon* c = CopyPolygon(g);
    RotatePolygon(c, c->head, -pt->groupBaseAngle);
    const NestBox b = BoxOf(c);
    FreePolygonList(c);
    return std::fmin(rect.width, rect.height) >= std::fmin(b.width, b.height) - 0.0001 ? 1 : 0;
}

// Makes room for a block that reaches dx or dy beyond its rectangle. Strips are added for overruns
// wider than the smallest part, the waiting rectangles are changed in place, and the rectangle
// itself grows last, since its old edge is needed for the comparison.
void ExtendRectsForOverflow(NestBox* rect, BoxNode** strips, BoxNode* rest, double dx, double dy) {
    const double spw = Geo().limits.smallestPartWidth;
    if (dx > 0.0001) {
        if (dx > spw) {
            const double top = dy > 0 ? rect->maxY : std::fmax(rect->minY, rect->maxY + dy);
            Append(strips, Node(Box(rect->maxX, 0, rect->maxX + dx, top)));
        }
        for (BoxNode* n = rest; n; n = n->next) {
            NestBox& b = n->box;
            double x0 = b.minX, x1 = b.maxX;
            // An edge that lies on the rectangle's right side moves along with it. With the side
            // at 50 and dx 3, a neighbour starting at 50.0015 then starts at 53.0015, and one
            // above that ends at 50 then ends at 53. A neighbour narrower than the overrun shrinks
            // to width 0.
            if (std::fabs(x0 - rect->maxX) < 0.0016) x0 += dx;
            if (std::fabs(x1 - rect->maxX) < 0.0016) x1 += dx;
            if (x0 > x1) x1 = x0;
            SetBox(x0, b.minY, x1, b.maxY, &b);
        }
        SetBox(rect->minX, rect->minY, rect->maxX + dx, rect->maxY, rect);
    }
    if (dy > 0.0001) {
        if (dy > spw) {
            // The rectangle has already been widened by dx here, so the upper strip includes the
            // corner where both overruns meet, while the right strip stops at the old top.
            const double right = dx > 0 ? rect->maxX : std::fmax(rect->minX, rect->maxX + dx);
            Append(strips, Node(Box(0, rect->maxY, right, rect->maxY + dy)));
        }
        for (BoxNode* n = rest; n; n = n->next) {
            NestBox& b = n->box;
            double y0 = b.minY, y1 = b.maxY;
            if (std::fabs(y0 - rect->maxY) < 0.0016) y0 += dy;
            if (std::fabs(y1 - rect->maxY) < 0.0016) y1 += dy;
            if (y0 > y1) y1 = y0;
            SetBox(b.minX, y0, b.maxX, y1, &b);
        }
        SetBox(rect->minX, rect->minY, rect->maxX, rect->maxY + dy, rect);
    }
}

// Looks for a larger group that would be left without room if `part` took the rectangle. It must
// fit the rectangle, have more copies left than the other boxes hold, and not rank behind `part`
// in priority. The one with the largest area wins. The result points into `parts` and must not be
// freed.
PartRef* FindBetterGroupForRest(const NestBox& rect, PartRef* parts, const PartType* part, const BoxNode* boxes) {
    if (!part) return nullptr;
    const double own = Area(part->groupOutline ? part->groupOutline : part->outline);
    PartRef* best = nullptr;
    double bestArea = 0;
    const int32_t last = LargestGroupId(parts);
    for (int32_t id = 1; id <= last; ++id) {
        PartRef* rep = nullptr;
        for (PartRef* r = parts; r && !rep; r = r->next)
            if (r->partType->groupNumber == id) rep = r;
        if (!rep) continue;
        const PartType* R = rep->partType;
        const int32_t count = GroupQuantityLeft(id, parts);
        if (count <= 0) continue;
        const NestPolygon* g = R->groupOutline ? R->groupOutline : R->outline;
        if (!g || g->count < 3) continue;
        NestPolygon* c = CopyPolygon(g);
        RotatePolygon(c, c->head, -(R->groupBaseAngle + R->groupAngleOffset));
        const NestBox b = BoxOf(c);
        FreePolygonList(c);
        const double w = b.width, h = b.height;
        if (w <= 0 || h <= 0) continue;
        // Copies of the box in whole rows, the better way round.
        auto held = [&](const NestBox& box) {
            // For a box of 100 x 60 and a part of 30 x 25, one way gives 2 rows of 3, the other 2
            // rows of 4, so 8 copies count. Mixed orientations are not considered.
            const double a = std::floor(box.height / h) * std::floor(box.width / w);
            const double t = std::floor(box.height / w) * std::floor(box.width / h);
            return static_cast<int64_t>(std::fmax(0.0, std::fmax(a, t)));
        };
        int64_t rest = 0;
        for (const BoxNode* n = boxes; n; n = n->next) rest += held(n->box);
        const double area = Area(g);
        if (area <= own + 0.0001 || rest >= count || R->groupNumber == part->groupNumber || held(rect) <= 0 ||
            part->priority < R->priority)
            continue;
        if (!best || area > bestArea) {
            best = rep;
            bestArea = area;
        }
    }
    return best;
}

// Also true for an empty list of stock sheets.
int OnlySingleSheetsLeft() {
    for (const StockSheet* s = Engine().stockSheets; s; s = s->next)
        if (s->quantityLeft > 1) return 0;
    return 1;
}

// Fills the sheet rectangle by rectangle. `current` is the one being filled and `rest` holds those
// waiting, newest first. Each round updates the groups, lets FillRectWithGroup place a block and
// puts the leftover rectangles in front. What remains free in the end is nested as irregular
// pieces. The changed limits and run values are put back at the end.
void GroupPackSheet(PartRef* parts, StockSheet* sheet, SheetNest* result) {
    if (!parts || !sheet || !result) return;
    EngineState& e = Engine();
    SizeLimits& lim = Geo().limits;
    PlaceRunState& run = PlaceRun();
    GroupRectState& gr = GroupRect();
    GrownSheet grown(sheet);
    // Read after the growth, so both sizes include the slack of 0.0025 that is taken off again
    // before the items are pulled inside.
    const double sizeX = sheet->usableX, sizeY = sheet->usableY;
    const double keptWidth = lim.smallestPartWidth;
    lim.smallestPartWidthAtStart = keptWidth;
    const NestBox keptUsed = UsedExtent();
    const double keptGrow = run.rectGrowFraction;
    run.remainderFill = 0;
    NestPolygon* envelope = MakeBorderEnvelope(sizeX, sizeY);
    const int32_t dir = e.params.packingDirection;
    // Direction 3 leaves the choice of cut to each rectangle and works without bands. Otherwise a
    // setting of 1 or 2 applies, and failing that, a sheet wider than high gets 2 and any other
    // gets 1.
    if (AreaLeftFittingSheet(sizeX, sizeY)) gr.fillDirection = 3;
    else gr.fillDirection = dir == 1 ? 1 : dir == 2 ? 2 : (sizeY < sizeX ? 2 : 1);
    PlacedItem* collected = nullptr;
    BoxNode* current = Node(Box(0, 0, sizeX, sizeY));
    BoxNode* rest = nullptr;
    while (current) {
        const int32_t bandDir = gr.fillDirection;
        // A rectangle touching the lower edge (direction 2) or the left edge (direction 1) opens a
        // new band. Rectangles inside a band are cut the other way round, which is why the
        // direction is flipped for them and restored after filling.
        const bool bandStart = (bandDir == 2 && current->box.minY < 0.0001) || (bandDir == 1 && current->box.minX < 0.0001);
        if (!bandStart && bandDir != 3) gr.fillDirection = bandDir == 1 ? 2 : 1;
        if (bandStart) {
            double A = 0, needX = 0, needY = 0, longRow = 0, longCol = 0;
            for (PartRef* r = parts; r; r = r->next) {
                PartType* pt = r->partType;
                if (pt->quantityLeft <= 0 || !pt->outline) continue;
                A += pt->quantityLeft * Area(pt->groupOutline ? pt->groupOutline : pt->outline);
                double nx, ny, lr, lc;
                if (pt->angleMode == 8) {
                    const NestBox b = pt->shapesByKind[0] ? pt->shapesByKind[0]->box : BoxOf(pt->outline);
                    const double L = std::fmax(b.width, b.height), S = std::fmin(b.width, b.height);
                    // A part that can stand upright needs just its short side across the band.
                    // With sides of 80 and 30, a sheet height of 100 gives nx = 30, while a height
                    // of 60 forces the part to lie and gives 80.
                    nx = (L >= sizeY ? L : S) + 0.0001;
                    ny = (L >= sizeX ? L : S) + 0.0001;
                    lr = lc = L;
                } else {
                    double wMin = 1e300, wMax = 0, hMin = 1e300, hMax = 0;
                    for (const ValueNode* a = pt->angles; a; a = a->next) {
                        NestPolygon* c = CopyPolygon(pt->outline);
                        RotatePolygon(c, c->head, a->value);
                        const NestBox b = BoxOf(c);
                        FreePolygonList(c);
                        wMin = std::fmin(wMin, b.width);
                        wMax = std::fmax(wMax, b.width);
                        hMin = std::fmin(hMin, b.height);
                        hMax = std::fmax(hMax, b.height);
                    }
                    // Without listed angles the loop above sets nothing, and the outline's box as
                    // it stands is used.
                    if (wMax == 0) {
                        const NestBox b = BoxOf(pt->outline);
                        wMin = wMax = b.width;
                        hMin = hMax = b.height;
                    }
                    nx = sizeY > hMax ? wMin : wMax;
                    ny = sizeX > wMax ? hMin : hMax;
                    lr = wMax;
                    lc = hMax;
                }
                needX = std::fmax(needX, nx);
                needY = std::fmax(needY, ny);
                longRow = std::fmax(longRow, lr);
                longCol = std::fmax(longCol, lc);
            }
            needX += 0.0025;
            needY += 0.0025;
            longRow += 0.0025;
            longCol += 0.0025;
            NestBox& b = current->box;
            if (bandDir == 1) {
                // The band is deep enough for the most demanding part and has at least twice the
                // area of all parts left. With a remaining area of 3000 on a width of 200, the
                // second term gives 30, that is a band of 6000.
                double band = std::fmax(needY, 2 * A / sizeX);
                if (longRow > sizeX) band = std::fmax(band, longRow);
                if (b.height > band) {
                    // The area beyond the band becomes the one waiting rectangle, in place of
                    // those that were waiting.
                    FreeBoxList(rest);
                    rest = Node(Box(0, b.minY + band, sizeX, sizeY));
                    SetBox(0, b.minY, sizeX, b.minY + band, &b);
                }
            } else if (bandDir == 2) {
                double band = std::fmax(needX, 2 * A / sizeY);
                if (longCol > sizeY) band = std::fmax(band, longCol);
                if (b.width > band) {
                    FreeBoxList(rest);
                    rest = Node(Box(b.minX + band, 0, sizeX, sizeY));
                    SetBox(b.minX, 0, b.minX + band, sizeY, &b);
                }
            }
        }
        e.params.searchStage = 1;
        if (RegroupPending()) {
            RegroupAllParts(parts);
            RegroupPending() = 0;
        } else {
            // Earlier rounds may have used up part types, so the numbers are brought up to date
            // before the groups are ordered by them.
            RenumberGroups(parts);
        }
        lim.smallestPartWidth = SmallestWidthLeft(0);
        // A value this large means that no part was found; the width from the start then stays in
        // force.
        if (lim.smallestPartWidth >= 1e31) lim.smallestPartWidth = keptWidth;
        PlacedItem* placed = nullptr;
        BoxNode* made = nullptr;
        FillRectWithGroup(parts, sheet, current, rest, &placed, &envelope, &made);
        gr.fillDirection = bandDir;
        FreeBoxList(current);
        current = nullptr;
        if (made) {
            BoxNode* last = made;
            while (last->next) last = last->next;
            BoxNode* R = rest;
            // The end of a band and the untouched area behind it are joined, so the next band
            // starts right at the last block. On a sheet 200 wide, with a band to 50 and a block
            // to 40, the piece from 40.0015 to 50 grows to 200 and the waiting one is dropped.
            const bool stretch = R && !R->next &&
                                 ((bandDir == 2 && last->box.minY < 0.0001 && R->box.minY < 0.0001) ||
                                  (bandDir == 1 && last->box.minX < 0.0001 && R->box.minX < 0.0001));
            if (stretch) {
                SetBox(last->box.minX, last->box.minY, sizeX, sizeY, &last->box);
                FreeBoxList(rest);
                rest = nullptr;
            }
            last->next = rest;
            rest = made;
        }
        PrependPlacedItems(&collected, placed);
        const double small = 0.25 * lim.smallestPartWidth;
        // Rectangles narrower than a quarter of the smallest width are dropped from the front;
        // with a width of 20 that means below 5. Those further back are checked when their turn
        // comes.
        while (rest && (rest->box.width < small || rest->box.height < small)) {
            BoxNode* n = rest;
            rest = rest->next;
            n->next = nullptr;
            FreeBoxList(n);
        }
        if (rest) {
            current = rest;
            rest = rest->next;
            current->next = nullptr;
        }
        if (!AnyLeft(parts)) break;
    }
    FreeBoxList(current);
    FreeBoxList(rest);
    if (AnyLeft(parts) && envelope) {
        const double keptNarrow = lim.narrowLimit;
        // The narrow limit is halved while the leftover pieces are simplified and nested, and put
        // back directly afterwards.
        lim.narrowLimit = lim.halfNarrowLimit;
        NestPolygon* pieces = FreePieces(Box(0, 0, sizeX, sizeY), envelope);
        NestPolygon* simple = nullptr;
        for (NestPolygon* p = pieces; p;) {
            NestPolygon* next = p->next;
            p->next = nullptr;
            NestPolygon* s = SimplifyPolygon(p, 1);
            for (NestPolygon* q = s; q;) {
                NestPolygon* qn = q->next;
                q->next = nullptr;
                if (q->count >= 3 && IsPolygonClockwise(q)) AppendPolygon(&simple, q);
                else FreePolygonList(q);
                q = qn;
            }
            p = next;
        }
        NestPieces(simple, parts, &collected);
        lim.narrowLimit = keptNarrow;
    }
    FreePolygonList(envelope);
    UsedExtent() = keptUsed;
    PrependPlacedItems(&result->items, collected);
    // The layout lies on the sheet itself, without the search's slack.
    PullItemsInside(&result->items, sizeX - 0.0025, sizeY - 0.0025);
    NestBox all;
    // Measured after the pull, which can move items and take some off, so the extent matches the
    // final layout.
    GetPlacedItemsBox(result->items, &all);
    UsedExtent() = all;
    result->extent = all;
    lim.smallestPartWidth = keptWidth;
    run.rectGrowFraction = keptGrow;
    run.rectGrownX = run.rectGrownY = 0;
}

}  // namespace tsl
