// The sheet loop (see SheetLoop.h).
#include "nesting/tessala/nest/SheetLoop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/nest/FlatEnd.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/nest/SizeLimits.h"
#include "nesting/tessala/nest/StockChoice.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

struct LoopState {
    int32_t sheetNumber = 1;
    int32_t somethingNested = 0;
    // On a rationed pass (slack above 0) each sheet gets a share of the
    // small part types.
    double rationSlack = 0;
    // On a large-first pass each sheet gets its share of the largest part
    // type, laid ahead of the others.
    bool largeFirst = false;
    // Grid-mode snapshot.
    struct StockSave {
        StockSheet* stock;
        int32_t quantityLeft;
        SheetNest* nests;
    };
    struct PartSave {
        PartType* pt;
        int32_t quantityLeft, extraLeft;
    };
    struct HoleSave {
        NestHole* hole;
        SheetNest* nests;
    };
    std::vector<StockSave> stocks;
    std::vector<PartSave> parts;
    std::vector<HoleSave> holes;
};

LoopState& Loop() {
    static LoopState s;
    return s;
}

// The first hole of every distinct shape of every part type of the job.
}  // namespace

std::vector<NestHole*> ShapeHoles() {
    std::vector<NestHole*> out;
    auto add = [&](NestShape* s) {
        if (!s) return;
        for (NestHole* h = s->holes; h; h = h->next)
            if (std::find(out.begin(), out.end(), h) == out.end()) out.push_back(h);
    };
    for (PartRef* r = Engine().allParts; r; r = r->next) {
        PartType* pt = r->partType;
        for (NestShape* s : pt->shapesByKind) add(s);
        for (auto& row : pt->pairShapes)
            for (NestShape* s : row) add(s);
        for (NestShape* s : pt->previousShapes) add(s);
    }
    return out;
}

void HoleNestMarks::Take() {
    marks_.clear();
    for (NestHole* h : ShapeHoles()) marks_.push_back({h, h->nests});
    taken_ = Repeats();
}

std::vector<HoleNestMarks::Newer> HoleNestMarks::DetachNewer() {
    std::vector<Newer> out;
    for (const Mark& m : marks_) {
        if (m.hole->nests == m.head) continue;
        SheetNest** at = &m.hole->nests;
        while (*at && *at != m.head) at = &(*at)->next;
        // The older nests are only ever added to in front, never taken off.
        if (*at != m.head) continue;
        SheetNest* newer = m.hole->nests;
        *at = nullptr;
        m.hole->nests = m.head;
        out.push_back({m.hole, newer});
    }
    return out;
}

void HoleNestMarks::Reattach(const std::vector<Newer>& newer) {
    for (const Newer& n : newer) {
        SheetNest** tail = &n.nests->next;
        while (*tail) tail = &(*tail)->next;
        *tail = n.hole->nests;
        n.hole->nests = n.nests;
    }
}

void HoleNestMarks::Free(const std::vector<Newer>& newer) {
    for (const Newer& n : newer) FreeTrialSheetNests(n.nests);
}

std::vector<int32_t> HoleNestMarks::Repeats() const {
    std::vector<int32_t> out;
    for (const Mark& m : marks_)
        for (const SheetNest* n = m.head; n; n = n->next) out.push_back(n->repeat);
    return out;
}

void HoleNestMarks::SetRepeats(const std::vector<int32_t>& repeats) const {
    std::size_t k = 0;
    for (const Mark& m : marks_)
        for (SheetNest* n = m.head; n && k < repeats.size(); n = n->next) n->repeat = repeats[k++];
}

namespace {

int AnyMainLeft(const PartRef* list) {
    for (; list; list = list->next)
        if (list->partType->quantityLeft > 0) return 1;
    return 0;
}

int AnySecondLeft(const PartRef* list) {
    for (; list; list = list->next)
        if (list->partType->extraLeft > 0) return 1;
    return 0;
}

int AnyEitherLeft(const PartRef* list) {
    for (; list; list = list->next)
        if (list->partType->quantityLeft > 0 || list->partType->extraLeft > 0) return 1;
    return 0;
}

void SecondQuantityPass(bool on) {
    EngineState& e = Engine();
    e.useSecondQuantity = on ? 1 : 0;
    SaveRestoreState(on ? 1 : 0, e.runPartList);
}

// Area of a part type's real contour (net of holes) for utilisations.
double NetArea(const PartType* pt) { return pt->netContourArea > 0 ? pt->netContourArea : pt->netOutlineArea; }

void IrregularStockPass() {
    EngineState& e = Engine();
    LoopState& L = Loop();
    for (IrStock* s = e.irStocks; s; s = s->next) {
        bool nested = true;
        while (nested && s->quantityLeft != 0 && AnyMainLeft(e.runPartList)) {
            FreeSheetLists();
            nested = NestIrregularStock(s, e.runPartList) != 0;
            if (nested && s->nests) {
                SheetNest* n = s->nests;
                FreeRegionList(n->regions);
                n->regions = nullptr;
                NestIntoItemHoles(2, n->items, &n->regions);
                n->number = L.sheetNumber++;
                L.somethingNested = 1;
                RepeatIrStockNest(s, n);
                const PartType* only = e.runPartList ? e.runPartList->partType : nullptr;
                const bool sizeOk = !e.singlePartType ||
                                    (only && only->outlineArea > 0 &&
                                     s->outlineArea / only->outlineArea * (only->outline ? only->outline->count : 0) <
                                         10000);
                if (Geo().control.otherSheetOption && !e.gridNesting && AnySecondLeft(e.runPartList) && sizeOk) {
                    SecondQuantityPass(true);
                    FillIrStockRemnant(s, n);
                    SecondQuantityPass(false);
                }
            }
        }
    }
    DropExhaustedParts(&e.runPartList);
}

}  // namespace

int32_t& NextSheetNumber() { return Loop().sheetNumber; }
void ResetSheetLoop() { Loop() = LoopState{}; }

int AnyStockLeft(const StockSheet* list) {
    for (; list; list = list->next)
        if (list->quantityLeft > 0) return 1;
    return 0;
}

double FullSheetArea(const StockSheet* s) {
    const NestParameters& p = Engine().params;
    // The usable sizes lie in the nesting frame, which the conversion
    // narrowed by the left and right borders along x whatever the start
    // corner: adding them back gives the sheet the host gave.
    const double x = s->usableX - p.partGap + p.borderLeft + p.borderRight;
    const double y = s->usableY - p.partGap + p.borderBottom + p.borderTop;
    return x * y;
}

namespace {

// Whether two sheets' grains run the same way (a sheet without a grain
// counts as one along x): a layout nested for the grain of one sheet may
// go onto the other.
bool SameGrain(const StockSheet* a, const StockSheet* b) {
    if (!Engine().grainFlag) return true;
    auto grain = [](const StockSheet* s) { return std::fabs(s->grainAngle - kNoGrain) < 0.0001 ? 0 : s->grainAngle; };
    return std::fabs(std::sin(grain(a) - grain(b))) < 0.0001;
}

}  // namespace

StockSheet* ChooseSmallestStock(StockSheet* stock, const SheetNest* nest) {
    if (!nest) return stock;
    const double w = std::fabs(nest->extent.maxX - nest->extent.minX);
    const double h = std::fabs(nest->extent.maxY - nest->extent.minY);
    StockSheet* best = stock;
    double bestArea = stock ? stock->usableX * stock->usableY : -1;
    for (StockSheet* c = Engine().stockSheets; c; c = c->next) {
        if (best && c->priority > best->priority) continue;
        if (c->quantityLeft <= 0 || c->rejected) continue;
        if (stock && !SameGrain(c, stock)) continue;
        if (!(w + 1e-8 < c->usableX || std::fabs(c->usableX - w) < 1e-8)) continue;
        if (!(h + 1e-8 < c->usableY || std::fabs(c->usableY - h) < 1e-8)) continue;
        const double area = c->usableX * c->usableY;
        if (bestArea < -0.0001 || area < bestArea - 0.0001) {
            best = c;
            bestArea = area;
        }
    }
    return best;
}

void SnapshotSheetState() {
    LoopState& L = Loop();
    L.stocks.clear();
    L.parts.clear();
    L.holes.clear();
    for (StockSheet* s = Engine().stockSheets; s; s = s->next) {
        L.stocks.push_back({s, s->quantityLeft, s->nests});
        s->nests = nullptr;
    }
    for (PartRef* r = Engine().allParts; r; r = r->next)
        L.parts.push_back({r->partType, r->partType->quantityLeft, r->partType->extraLeft});
    for (NestHole* h : ShapeHoles()) {
        L.holes.push_back({h, h->nests});
        h->nests = nullptr;
    }
}

void RestoreSheetState() {
    LoopState& L = Loop();
    for (auto& s : L.stocks) {
        s.stock->quantityLeft = s.quantityLeft;
        FreeTrialSheetNests(s.stock->nests);
        s.stock->nests = s.nests;
    }
    for (auto& p : L.parts) {
        p.pt->quantityLeft = p.quantityLeft;
        p.pt->extraLeft = p.extraLeft;
    }
    for (auto& h : L.holes) {
        FreeTrialSheetNests(h.hole->nests);
        h.hole->nests = h.nests;
    }
    L.stocks.clear();
    L.parts.clear();
    L.holes.clear();
}

void CommitSheetState() {
    LoopState& L = Loop();
    for (auto& s : L.stocks) JoinSheetNests(&s.stock->nests, s.nests);
    for (auto& h : L.holes) JoinSheetNests(&h.hole->nests, h.nests);
    L.stocks.clear();
    L.parts.clear();
    L.holes.clear();
}

double SheetUtilisation(const StockSheet* stock) {
    double nested = 0;
    for (const auto& p : Loop().parts) {
        const int32_t n = p.quantityLeft + p.extraLeft - p.pt->quantityLeft - p.pt->extraLeft;
        if (n <= 0) continue;
        nested += n * NetArea(p.pt);
        for (const NestHole* h = p.pt->holes; h; h = h->next) {
            // The nests of copies placed on earlier sheets come first.
            int32_t skip = p.pt->quantity + p.pt->extraQuantity - p.quantityLeft - p.extraLeft;
            int32_t take = n;
            for (const SheetNest* hn = h->nests; hn && take > 0; hn = hn->next) {
                int32_t r = hn->repeat;
                const int32_t skipped = std::min(skip, r);
                skip -= skipped;
                r -= skipped;
                const int32_t used = std::min(take, r);
                take -= used;
                if (used > 0) nested += used * SheetNestPartArea(hn);
            }
        }
    }
    const double full = FullSheetArea(stock);
    return full > 0 ? nested / full : 0;
}

namespace {

// The small part types are what fills the room beside the large parts. A
// sheet that takes them all leaves the large parts of the last sheets with
// nothing to fill their bands (a sheet of large parts alone), so on the
// rationed passes each sheet is offered a share of every small type: its
// share of the sheets still to come, times the pass's slack; the last sheet
// gets all. Two slacks are tried, each also with each sheet's share of the
// largest type laid first (below). Which pass suits a job depends on how its
// parts fit the bands, and the sheet counts move in whole sheets.
constexpr double kSmallPartShare = 0.25;  // of the largest part area left
constexpr double kRationFill = 0.8;  // the utilisation the sheets to come are counted at

struct PassKind {
    double slack;     // 0: no ration of the small types
    bool largeFirst;  // each sheet's share of the largest type first
};
constexpr PassKind kPasses[] = {{0, false}, {3, false}, {3, true}, {2, true}};

struct Ration {
    PartType* pt;
    int32_t held;
};

// Sheets of this stock the parts left would fill at kRationFill.
double SheetsToCome(const StockSheet* stock) {
    double left = 0;
    for (const PartRef* r = Engine().runPartList; r; r = r->next)
        left += r->partType->outlineArea * std::max(0, r->partType->quantityLeft);
    const double area = stock->usableX * stock->usableY;
    return area > 0 ? left / (area * kRationFill) : 0;
}

double LargestPartAreaLeft() {
    double largest = 0;
    for (const PartRef* r = Engine().runPartList; r; r = r->next)
        if (r->partType->quantityLeft > 0) largest = std::max(largest, r->partType->outlineArea);
    return largest;
}

bool IsSmallPart(const PartType* pt, double largest) {
    return pt->quantityLeft > 1 && pt->outlineArea <= kSmallPartShare * largest;
}

// Lowers the quantities of the small part types to this sheet's share; the
// copies held back are returned for the caller to put back.
std::vector<Ration> RationSmallParts(const StockSheet* stock, double slack) {
    std::vector<Ration> held;
    const double sheets = SheetsToCome(stock);
    if (sheets <= 1) return held;
    const double largest = LargestPartAreaLeft();
    for (PartRef* r = Engine().runPartList; r; r = r->next) {
        PartType* pt = r->partType;
        if (!IsSmallPart(pt, largest)) continue;
        const int32_t offer =
            std::max<int32_t>(1, static_cast<int32_t>(std::ceil(pt->quantityLeft / sheets * slack)));
        if (offer >= pt->quantityLeft) continue;
        held.push_back({pt, pt->quantityLeft - offer});
        pt->quantityLeft = offer;
    }
    return held;
}

// The largest parts are the ones no later sheet can fit around: a sheet
// that may leave them out fills up with the handier types and the last
// sheets get the large parts alone (two 3000 x 2260 parts on a 4900 sheet:
// 48 %). On a large-first pass each sheet is offered its share of the
// sheets still to come of every type within kLargeShare of the largest copy
// area, laid ahead of the other types.
constexpr double kLargeShare = 0.9;

struct Lead {
    PartType* pt;
    int32_t priority;
};

std::vector<Ration> RationLargeParts(const StockSheet* stock, std::vector<Lead>* leads) {
    std::vector<Ration> held;
    const double sheets = SheetsToCome(stock);
    const double largest = LargestPartAreaLeft();
    int32_t first = 0;
    bool any = false;
    for (const PartRef* r = Engine().runPartList; r; r = r->next) {
        first = any ? std::min(first, r->partType->priority) : r->partType->priority;
        any = true;
    }
    for (PartRef* r = Engine().runPartList; r; r = r->next) {
        PartType* pt = r->partType;
        if (pt->quantityLeft <= 0 || pt->outlineArea < kLargeShare * largest) continue;
        leads->push_back({pt, pt->priority});
        pt->priority = first - 1;
        if (sheets <= 1) continue;
        const int32_t offer = std::max<int32_t>(1, static_cast<int32_t>(std::ceil(pt->quantityLeft / sheets)));
        if (offer >= pt->quantityLeft) continue;
        held.push_back({pt, pt->quantityLeft - offer});
        pt->quantityLeft = offer;
    }
    return held;
}

// Puts the copies held back from a sheet back when it goes, and the
// priorities a large-first sheet moved; while it lives the sheet nesting
// counts the held copies as area left.
class HeldCopies {
public:
    HeldCopies(std::vector<Ration> held, std::vector<Lead> leads) : held_(std::move(held)), leads_(std::move(leads)) {
        for (const Ration& r : held_) SheetState().heldBack.push_back({r.pt, r.held});
    }
    ~HeldCopies() {
        for (const Ration& r : held_) r.pt->quantityLeft += r.held;
        for (const Lead& l : leads_) l.pt->priority = l.priority;
        SheetState().heldBack.clear();
    }
    HeldCopies(const HeldCopies&) = delete;
    HeldCopies& operator=(const HeldCopies&) = delete;

private:
    std::vector<Ration> held_;
    std::vector<Lead> leads_;
};

// The rations of one sheet (both count the sheets to come on the whole of
// what is left: the small types first, the large ones after).
HeldCopies RationSheet(const StockSheet* stock) {
    const LoopState& L = Loop();
    std::vector<Lead> leads;
    std::vector<Ration> held;
    if (L.rationSlack > 0) held = RationSmallParts(stock, L.rationSlack);
    if (L.largeFirst) {
        for (const Ration& r : held) r.pt->quantityLeft += r.held;
        const std::vector<Ration> large = RationLargeParts(stock, &leads);
        for (const Ration& r : held) r.pt->quantityLeft -= r.held;
        held.insert(held.end(), large.begin(), large.end());
    }
    return HeldCopies(std::move(held), std::move(leads));
}

// The rationed passes run beside the plain one on runs of plain sheets with
// small part types and more than a sheet and a half of parts; the pass
// choice can then undo every change a pass makes.
bool RationedPassApplies() {
    const EngineState& e = Engine();
    if (e.gridNesting || e.groupPacking || e.singlePartType || e.irStocks || e.clusters || e.clampGroups) return false;
    if (!e.stockSheets || e.stockSheets->next) return false;
    for (const PartRef* r = e.allParts; r; r = r->next)
        if (r->partType->extraQuantity > 0 || r->partType->holes) return false;
    if (SheetsToCome(e.stockSheets) < 1.5) return false;
    const double largest = LargestPartAreaLeft();
    for (const PartRef* r = e.runPartList; r; r = r->next)
        if (IsSmallPart(r->partType, largest)) return true;
    return false;
}

// One pass over the stock (steps 3 to 9 of the loop).
void SheetPass() {
    EngineState& e = Engine();
    LoopState& L = Loop();
    SheetNestingState& st = SheetState();
    StockSheet* previous = nullptr;
    StockSheet* lastNested = nullptr;
    if (e.singlePartType) ResetStockStates();
    const bool irFirst = e.params.regularSheetsFirst == 0 && e.irStocks;
    if (irFirst) IrregularStockPass();
    PartRef* restoreCopy = e.runPartList ? CopyPartRefList(e.runPartList) : nullptr;

    SheetLoopState choice;
    choice.current = e.stockSheets;
    const double lowLimit = e.params.utlLowLimit;
    while (AnyStockLeft(e.stockSheets) && AnyMainLeft(e.runPartList) && choice.current) {
        StockSheet* stock = ChooseNextStock(&e.runPartList, &choice);
        if (!stock) break;
        if (stock != previous || choice.partsReturned) {
            FreeSheetLists();
            SplitPartsForSheet(stock, e.runPartList);
            previous = stock;
            choice.partsReturned = false;
        }
        ResetUsedExtent();
        FreePolygonList(e.freeArea);
        e.freeArea = nullptr;
        if (e.gridNesting) SnapshotSheetState();
        st.fillStart->x = st.fillStart->y = 0;
        SheetResult result;
        SheetNest* nest = nullptr;
        {
            // The copies held back are there again for the repeats and the
            // next sheet, and after a stop during the sheet.
            const HeldCopies held = RationSheet(stock);
            nest = NestOneSheet(stock, nullptr, &result);
        }
        StoreUsedExtent(nest);
        if (nest->items && nest->extent.maxX <= 0 && nest->extent.maxY <= 0) {
            NestBox b;
            GetPlacedItemsBox(nest->items, &b);
            nest->extent = b;
        }
        if (result.nested != 1) {
            if (e.gridNesting) RestoreSheetState();
            FreeSheetNestList(nest);
            if (e.singlePartType) stock->state = 2;
            else stock->state2 = 2;
            continue;
        }
        StockSheet* target = ChooseSmallestStock(stock, nest);
        if (e.gridNesting) {
            if (SheetUtilisation(target) < lowLimit) {
                target->rejected = 1;
                FreeTrialSheetNests(nest);
                RestoreSheetState();
                continue;
            }
            CommitSheetState();
        }
        L.somethingNested = 1;
        PushSheetNest(&target->nests, nest);
        FreeRegionList(nest->regions);
        nest->regions = nullptr;
        NestIntoItemHoles(2, nest->items, &nest->regions);
        nest->number = L.sheetNumber++;
        --target->quantityLeft;
        RepeatSheetNest(target, nest);
        if (nest->items) {
            NestBox b;
            if (e.gridNesting) GetPlacedItemsBoxA(nest->items, &b);
            else GetPlacedItemsBox(nest->items, &b);
            nest->extent = b;
        }
        const PartType* only = e.runPartList ? e.runPartList->partType : nullptr;
        bool fillerOk = Geo().control.otherSheetOption && !e.gridNesting;
        if (fillerOk) {
            if (e.clampGroups) fillerOk = AnyEitherLeft(e.runPartList);
            else fillerOk = AnySecondLeft(e.runPartList);
        }
        if (fillerOk && e.singlePartType && !e.clampGroups) {
            const double per = only && only->outlineArea > 0 ? target->usableY / only->outlineArea : 1e32;
            fillerOk = per * target->usableX * (only && only->outline ? only->outline->count : 0) <= 10000 &&
                       e.params.strategyCount == 3;
        }
        if (fillerOk) {
            SecondQuantityPass(true);
            FillSheetRemnant(target, target->nests, e.groupPacking);
            SecondQuantityPass(false);
        }
        lastNested = target;
        DropExhaustedParts(&e.runPartList);
    }
    if (e.params.flatEnd && lastNested) FlatEndTrim(lastNested);
    if (restoreCopy) {
        DropExhaustedParts(&restoreCopy);
        FreePartRefList(e.runPartList);
        e.runPartList = restoreCopy;
    }
    if (!irFirst) IrregularStockPass();
}

// What a pass achieved, for the choice between the passes.
struct PassMeasure {
    double nestedArea = 0, chargedArea = 0, ratio = 0, boxArea = 0;
    int32_t sheets = 0;  // the repeats included
};

PassMeasure MeasurePass() {
    const EngineState& e = Engine();
    PassMeasure m;
    for (const PartRef* r = e.allParts; r; r = r->next)
        m.nestedArea += (r->partType->quantity - r->partType->quantityLeft) * r->partType->outlineArea;
    for (const StockSheet* s = e.stockSheets; s; s = s->next)
        for (const SheetNest* n = s->nests; n; n = n->next) {
            m.chargedArea += FlatEndArea(s, n);  // the repeats included
            m.sheets += n->repeat;
            m.boxArea += std::fabs((n->extent.maxX - n->extent.minX) * (n->extent.maxY - n->extent.minY)) * n->repeat;
        }
    m.ratio = m.chargedArea > 0.0001 ? m.nestedArea / m.chargedArea : 0;
    return m;
}

// More part area nested, then fewer sheets, then more nested per charged
// area. The charged area alone cannot rank the sheet counts: once every part
// is nested each sheet whose used extent leaves a flat end is charged to
// that extent only, so a pass with a sheet more of thinly used sheets can
// come out cheaper.
bool FirstPassBetter(const PassMeasure& a, const PassMeasure& b) {
    if (a.nestedArea > b.nestedArea + 0.0001) return true;
    if (std::fabs(a.nestedArea - b.nestedArea) > 0.0001) return false;
    if (a.sheets != b.sheets) return a.sheets < b.sheets;
    if (a.ratio > b.ratio + 0.0001) return true;
    if (std::fabs(a.ratio - b.ratio) > 0.0001) return false;
    return a.boxArea + 0.0001 < b.boxArea;
}

struct PassResult {
    std::vector<std::pair<StockSheet*, SheetNest*>> sheetNests;
    std::vector<std::pair<IrStock*, SheetNest*>> irNests;
    std::vector<std::pair<NestHole*, SheetNest*>> holeNests;
    std::vector<LoopState::PartSave> parts;
    std::vector<LoopState::StockSave> stocks;
};

// Sets the nests and quantities of a pass aside (the lists become empty).
PassResult TakePass() {
    PassResult p;
    EngineState& e = Engine();
    for (StockSheet* s = e.stockSheets; s; s = s->next) {
        p.sheetNests.push_back({s, s->nests});
        p.stocks.push_back({s, s->quantityLeft, nullptr});
        s->nests = nullptr;
    }
    for (IrStock* s = e.irStocks; s; s = s->next) {
        p.irNests.push_back({s, s->nests});
        s->nests = nullptr;
    }
    // The loop set the earlier hole nests aside: what the holes hold now
    // is the pass's own.
    for (NestHole* h : ShapeHoles()) {
        p.holeNests.push_back({h, h->nests});
        h->nests = nullptr;
    }
    for (PartRef* r = e.allParts; r; r = r->next)
        p.parts.push_back({r->partType, r->partType->quantityLeft, r->partType->extraLeft});
    return p;
}

void GiveBackPass(const PassResult& p) {
    for (const auto& [s, n] : p.sheetNests) {
        FreeTrialSheetNests(s->nests);
        s->nests = n;
    }
    for (const auto& [s, n] : p.irNests) {
        FreeTrialSheetNests(s->nests);
        s->nests = n;
    }
    for (const auto& [h, n] : p.holeNests) {
        FreeTrialSheetNests(h->nests);
        h->nests = n;
    }
    for (const auto& q : p.parts) {
        q.pt->quantityLeft = q.quantityLeft;
        q.pt->extraLeft = q.extraLeft;
    }
    for (const auto& q : p.stocks) q.stock->quantityLeft = q.quantityLeft;
}

// The marks the stock choice leaves on the stock sheets.
struct StockMarks {
    StockSheet* stock;
    int32_t state, state2, rejected;
};

std::vector<StockMarks> TakeStockMarks() {
    std::vector<StockMarks> out;
    for (StockSheet* s = Engine().stockSheets; s; s = s->next) out.push_back({s, s->state, s->state2, s->rejected});
    return out;
}

void PutStockMarks(const std::vector<StockMarks>& marks) {
    for (const StockMarks& m : marks) {
        m.stock->state = m.state;
        m.stock->state2 = m.state2;
        m.stock->rejected = m.rejected;
    }
}

void FreePass(const PassResult& p) {
    for (const auto& [s, n] : p.sheetNests) FreeTrialSheetNests(n);
    for (const auto& [s, n] : p.irNests) FreeTrialSheetNests(n);
    for (const auto& [h, n] : p.holeNests) FreeTrialSheetNests(n);
}

// A finished pass set aside with what it leaves in the loop.
struct PassAside {
    PassResult result;
    std::vector<StockMarks> marks;
    PartRef* runList = nullptr;
    int32_t sheetNumber = 1, nextItem = 1;
    PassMeasure measure;
};

}  // namespace

PassAside SetPassAside() {
    PassAside p;
    p.measure = MeasurePass();
    p.result = TakePass();
    p.marks = TakeStockMarks();
    p.runList = Engine().runPartList;
    Engine().runPartList = nullptr;
    p.sheetNumber = Loop().sheetNumber;
    p.nextItem = PlaceRun().nextItemNumber;
    return p;
}

// The plain pass, then the rationed passes, each from the same start and
// for an even share of the run's search time; the best stays (the
// earlier on a tie), the others are undone.
void RationedPasses(const PartRef* savedRunList, const std::vector<LoopState::PartSave>& savedQuantities,
                    const std::vector<LoopState::StockSave>& savedStocks) {
    EngineState& e = Engine();
    LoopState& L = Loop();
    SystemControl& control = Geo().control;
    const double timeLimit = control.placeTimeLimit;
    const int32_t firstNumber = L.sheetNumber, firstItem = PlaceRun().nextItemNumber;
    const std::vector<StockMarks> firstMarks = TakeStockMarks();
    PassAside best;
    bool haveBest = false;
    constexpr std::size_t kCount = sizeof kPasses / sizeof kPasses[0];
    for (std::size_t i = 0; i < kCount; ++i) {
        if (i > 0) {
            for (const auto& q : savedQuantities) {
                q.pt->quantityLeft = q.quantityLeft;
                q.pt->extraLeft = q.extraLeft;
            }
            for (const auto& q : savedStocks) q.stock->quantityLeft = q.quantityLeft;
            PutStockMarks(firstMarks);
            FreePartRefList(e.runPartList);
            e.runPartList = CopyPartRefList(savedRunList);
            L.sheetNumber = firstNumber;
            PlaceRun().nextItemNumber = firstItem;
        }
        if (timeLimit > 0) control.placeTimeLimit = timeLimit * static_cast<double>(i + 1) / kCount;
        L.rationSlack = kPasses[i].slack;
        L.largeFirst = kPasses[i].largeFirst;
        SheetPass();
        L.rationSlack = 0;
        L.largeFirst = false;
        if (haveBest && !FirstPassBetter(MeasurePass(), best.measure)) {
            FreePass(TakePass());
            continue;
        }
        if (haveBest) {
            FreePass(best.result);
            FreePartRefList(best.runList);
        }
        best = SetPassAside();
        haveBest = true;
    }
    control.placeTimeLimit = timeLimit;
    GiveBackPass(best.result);
    PutStockMarks(best.marks);
    FreePartRefList(e.runPartList);
    e.runPartList = best.runList;
    L.sheetNumber = best.sheetNumber;
    PlaceRun().nextItemNumber = best.nextItem;
}

void NestSheetLoop() {
    EngineState& e = Engine();
    SheetNestingState& st = SheetState();
    SaveRestoreState(1, e.runPartList);
    PreNestPartHoles();
    SaveRestoreState(0, e.runPartList);

    PartRef* savedRunList = CopyPartRefList(e.runPartList);
    std::vector<LoopState::PartSave> savedQuantities;
    for (PartRef* r = e.allParts; r; r = r->next)
        savedQuantities.push_back({r->partType, r->partType->quantityLeft, r->partType->extraLeft});
    std::vector<LoopState::StockSave> savedStocks;
    for (StockSheet* s = e.stockSheets; s; s = s->next) savedStocks.push_back({s, s->quantityLeft, nullptr});
    std::vector<LoopState::HoleSave> asideHoles;
    for (NestHole* h : ShapeHoles()) {
        asideHoles.push_back({h, h->nests});
        h->nests = nullptr;
    }
    st.fillStart = NewPointNode();

    // Group packing decided by the driver, but not forced, gets a second
    // pass with it on against a first one without; the better one stays.
    const SystemControl& c = Geo().control;
    const bool forced = c.groupPackingForced != 0 || c.groupPackingMode == 2;
    const bool twoPasses = e.groupPacking && !forced;
    if (twoPasses) e.groupPacking = 0;
    // A pass gives back what it booked into the holes of part types it
    // leaves off: the other pass starts from the bookings as they were.
    const std::vector<std::pair<SheetNest*, int32_t>> savedBookings = TakeHoleNestRepeats();
    if (!twoPasses && RationedPassApplies()) RationedPasses(savedRunList, savedQuantities, savedStocks);
    else SheetPass();
    if (twoPasses) {
        const PassMeasure first = MeasurePass();
        const PassResult kept = TakePass();
        const std::vector<std::pair<SheetNest*, int32_t>> firstBookings = TakeHoleNestRepeats();
        PutHoleNestRepeats(savedBookings);
        for (const auto& q : savedQuantities) {
            q.pt->quantityLeft = q.quantityLeft;
            q.pt->extraLeft = q.extraLeft;
        }
        for (const auto& q : savedStocks) {
            q.stock->quantityLeft = q.quantityLeft;
            q.stock->state = q.stock->state2 = 1;
        }
        FreePartRefList(e.runPartList);
        e.runPartList = CopyPartRefList(savedRunList);
        e.groupPacking = 1;
        ProgressPlan(1, 13);
        SheetPass();
        const PassMeasure second = MeasurePass();
        if (FirstPassBetter(first, second)) {
            GiveBackPass(kept);
            PutHoleNestRepeats(firstBookings);
            e.groupPacking = 0;
        } else {
            FreePass(kept);
        }
    }

    for (auto& h : asideHoles) JoinSheetNests(&h.hole->nests, h.nests);
    FreePartRefList(savedRunList);
    FreePointList(st.fillStart);
    st.fillStart = nullptr;
    FreeSheetLists();
}

void NestBestSheetSingle() {
    EngineState& e = Engine();
    LoopState& L = Loop();
    SheetNestingState& st = SheetState();
    if (!e.runPartList) return;
    PartType* pt = e.runPartList->partType;
    bool ownStart = false;
    if (!st.fillStart) {
        st.fillStart = NewPointNode();
        ownStart = true;
    }
    StockSheet* lastNested = nullptr;
    ResetStockStates();
    auto usable = [](const StockSheet* s) { return s->state == 1 && !s->rejected && s->quantityLeft > 0; };
    while (AnyStockLeft(e.stockSheets) && pt->quantityLeft > 0) {
        bool any = false;
        for (StockSheet* s = e.stockSheets; s; s = s->next) any = any || usable(s);
        if (!any) break;
        const int32_t q = pt->quantityLeft, q2 = pt->extraLeft, n1 = pt->nestedCount, n2 = pt->extraCounted;
        SheetNest* best = nullptr;
        StockSheet* bestStock = nullptr;
        double bestUse = 0;
        bool bestAll = false;
        for (StockSheet* s = e.stockSheets; s; s = s->next) {
            if (!usable(s)) continue;
            ResetUsedExtent();
            FreePolygonList(e.freeArea);
            e.freeArea = nullptr;
            st.fillStart->x = st.fillStart->y = 0;
            pt->quantityLeft = q;
            pt->extraLeft = q2;
            pt->nestedCount = n1;
            pt->extraCounted = n2;
            FreeSheetLists();
            SplitPartsForSheet(s, e.runPartList);
            SheetResult result;
            SheetNest* nest = NestOneSheet(s, nullptr, &result);
            StoreUsedExtent(nest);
            if (result.nested != 1) {
                FreeTrialSheetNests(nest);
                s->state = 2;
                continue;
            }
            const int32_t n = CountPlacedParts(nest->items);
            const double full = FullSheetArea(s);
            const double use = full > 0 ? n * NetArea(pt) / full : 0;
            if (use < e.params.utlLowLimit) {
                s->rejected = 1;
                FreeTrialSheetNests(nest);
                continue;
            }
            const bool all = n >= q;
            bool wins = !best;
            if (best) {
                if (s->priority < bestStock->priority) wins = true;
                else if (s->priority == bestStock->priority)
                    wins = (!bestAll && all) || (bestAll && all && use > bestUse) || (!bestAll && !all && use > bestUse);
            }
            if (wins) {
                if (best) FreeTrialSheetNests(best);
                best = nest;
                bestStock = s;
                bestUse = use;
                bestAll = all;
            } else {
                FreeTrialSheetNests(nest);
            }
        }
        if (!best) {
            pt->quantityLeft = q;
            pt->extraLeft = q2;
            pt->nestedCount = n1;
            pt->extraCounted = n2;
            continue;
        }
        L.somethingNested = 1;
        const int32_t n = CountPlacedParts(best->items);
        if (best->items) {
            NestBox b;
            GetPlacedItemsBox(best->items, &b);
            best->extent = b;
        }
        PushSheetNest(&bestStock->nests, best);
        best->number = L.sheetNumber++;
        --bestStock->quantityLeft;
        if (n <= q) {
            pt->quantityLeft = q - n;
            pt->extraLeft = q2;
        } else {
            pt->quantityLeft = 0;
            pt->extraLeft = q2 - (n - q);
        }
        RepeatSheetNest(bestStock, best);
        DropExhaustedParts(&e.runPartList);
        lastNested = bestStock;
        if (!e.runPartList) break;
    }
    if (e.params.flatEnd && lastNested) FlatEndTrim(lastNested);
    FreeSheetLists();
    if (ownStart) {
        FreePointList(st.fillStart);
        st.fillStart = nullptr;
    }
}

}  // namespace tsl
