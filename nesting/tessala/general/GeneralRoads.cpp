// The general path of the sheet nesting, run two ways on one snapshot of
// the quantities (see GeneralRoads.h).
#include "nesting/tessala/general/GeneralRoads.h"

#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/general/GeneralPlacement.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/SheetLoop.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/nest/SizeLimits.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

bool ListHasQuantity(const PartRef* list) {
    for (; list; list = list->next)
        if (list->partType->quantityLeft > 0) return true;
    return false;
}

bool ListHasAnyQuantity(const PartRef* list) {
    for (; list; list = list->next)
        if (list->partType->quantityLeft > 0 || list->partType->extraLeft > 0) return true;
    return false;
}

// What one road changes outside its nest.
struct Snapshot {
    struct Counts {
        PartType* pt;
        int32_t quantityLeft, extraLeft, nestedCount, extraCounted;
    };
    std::vector<Counts> parts;
    NestPolygon* freeArea = nullptr;  // owned copy
    NestBox used;
    double fillX = 0, fillY = 0;
    int32_t useSecond = 0;
    int32_t nextItem = 0;
    int32_t progress = 0;

    void Take() {
        EngineState& e = Engine();
        parts.clear();
        for (PartRef* r = e.allParts ? e.allParts : e.runPartList; r; r = r->next)
            if (PartType* pt = r->partType)
                parts.push_back({pt, pt->quantityLeft, pt->extraLeft, pt->nestedCount, pt->extraCounted});
        FreePolygonList(freeArea);
        freeArea = e.freeArea ? CopyPolygon(e.freeArea) : nullptr;
        used = UsedExtent();
        if (const PointNode* fs = SheetState().fillStart) fillX = fs->x, fillY = fs->y;
        useSecond = e.useSecondQuantity;
        nextItem = PlaceRun().nextItemNumber;
        progress = e.progressCount;
    }
    void Put() const {
        EngineState& e = Engine();
        for (const Counts& c : parts) {
            c.pt->quantityLeft = c.quantityLeft;
            c.pt->extraLeft = c.extraLeft;
            c.pt->nestedCount = c.nestedCount;
            c.pt->extraCounted = c.extraCounted;
        }
        FreePolygonList(e.freeArea);
        e.freeArea = freeArea ? CopyPolygon(freeArea) : nullptr;
        UsedExtent() = used;
        if (PointNode* fs = SheetState().fillStart) fs->x = fillX, fs->y = fillY;
        if (e.useSecondQuantity != useSecond) {
            e.useSecondQuantity = useSecond;
            SaveRestoreState(useSecond ? 1 : 0, e.runPartList);
        }
        PlaceRun().nextItemNumber = nextItem;
        e.progressCount = progress;
    }
    ~Snapshot() { FreePolygonList(freeArea); }
};

void FinishRoad(StockSheet* sheet, SheetNest* nest) {
    EngineState& e = Engine();
    NestFillerLists(sheet, nest);
    if (!SheetState().irStockRectPass) {
        NestIntoLeftover(nest);
        if (e.freeArea) {
            FreePolygonList(e.freeArea);
            e.freeArea = nullptr;
        }
    }
}

// The net area of every copy the sheet's items lay: each member placement
// at each placement of its item, so a pair counts both its copies (the
// engine's sheet area counts one copy an item).
double LaidPartArea(const SheetNest* nest) {
    double a = 0;
    for (const PlacedItem* it = nest->items; it; it = it->next) {
        if (!it->shape) continue;
        int32_t placements = 0;
        for (const NestPlacement* ip = it->placements; ip; ip = ip->next) ++placements;
        for (const PartEntry* m = it->shape->members; m; m = m->next)
            if (m->partType)
                for (const NestPlacement* mp = m->placements; mp; mp = mp->next)
                    a += m->partType->netOutlineArea * placements;
    }
    return a;
}

// Placed part area, then the used extent along the nesting direction, then
// the used box: 1 when a is the better sheet.
bool BetterSheet(const StockSheet* sheet, SheetNest* a, SheetNest* b) {
    const double pa = LaidPartArea(a), pb = LaidPartArea(b);
    const double tie = 1e-9 * std::max(1.0, std::max(pa, pb));
    if (pa > pb + tie) return true;
    if (pa < pb - tie) return false;
    NestBox ba, bb;
    GetPlacedItemsBox(a->items, &ba);
    GetPlacedItemsBox(b->items, &bb);
    const bool alongX = SheetNestDirection(sheet) == 2;
    const double la = alongX ? ba.maxX : ba.maxY, lb = alongX ? bb.maxX : bb.maxY;
    if (la < lb - 1e-6) return true;
    if (la > lb + 1e-6) return false;
    return ba.maxX * ba.maxY < bb.maxX * bb.maxY - 1e-6;
}

}  // namespace

void NestGeneralPath(StockSheet* sheet, SheetNest* nest) {
    EngineState& e = Engine();
    SheetNestingState& st = SheetState();
    PlaceRunState& run = PlaceRun();
    PartRef* keptSheetList = run.sheetPartList;

    const bool twoRoads = !e.orderByGroupArea && ListHasAnyQuantity(st.fillerList);
    Snapshot start;
    // The holes of placed items take nests of their own beside the sheet's:
    // the road that is undone gives back those it made.
    HoleNestMarks holes;
    if (twoRoads) {
        start.Take();
        holes.Take();
        SplitSheetSearchTime(1);
    }

    // Road A: the main list, then the strips, fillers and the leftover.
    MarkLongPartPass(1);
    NestLongPartsFirst(sheet, nest);
    MarkLongPartPass(0);
    if (!e.orderByGroupArea && ListHasQuantity(st.mainList)) {
        run.sheetPartList = st.mainList;
        FillSheetWithPartList(st.mainList, sheet, nest);
        run.sheetPartList = keptSheetList;
    }
    if (twoRoads) BoundRoadFill(sheet, true);
    FinishRoad(sheet, nest);
    BoundRoadFill(sheet, false);
    if (!twoRoads) return;

    Snapshot afterA;
    afterA.Take();
    const std::vector<HoleNestMarks::Newer> holesA = holes.DetachNewer();
    const std::vector<int32_t> repeatsA = holes.Repeats();
    holes.PutRepeats();
    start.Put();

    // Road B: the main list and the filler list in one placement, then the
    // same filler and leftover steps for what is left.
    SplitSheetSearchTime(2);
    SheetNest* b = NewSheetNest();
    MarkLongPartPass(1);
    NestLongPartsFirst(sheet, b);
    MarkLongPartPass(0);
    PartRef* both = ConcatPartRefs(CopyPartRefList(st.mainList), CopyPartRefList(st.fillerList));
    if (ListHasAnyQuantity(both)) {
        run.sheetPartList = both;
        FillSheetWithPartList(both, sheet, b);
        run.sheetPartList = keptSheetList;
    }
    FreePartRefList(both);
    FinishRoad(sheet, b);
    SplitSheetSearchTime(0);

    if (BetterSheet(sheet, b, nest)) {
        // B stands: its items replace A's; the engine already holds B's state.
        FreePlacedItemList(nest->items);
        nest->items = b->items;
        b->items = nullptr;
        StoreUsedExtent(nest);
        HoleNestMarks::Free(holesA);
    } else {
        HoleNestMarks::Free(holes.DetachNewer());
        HoleNestMarks::Reattach(holesA);
        holes.SetRepeats(repeatsA);
        afterA.Put();
    }
    FreeSheetNestList(b);
}

}  // namespace tsl
