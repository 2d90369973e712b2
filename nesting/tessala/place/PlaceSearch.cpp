// The placement search driver (see PlaceSearch.h): the sequence of
// strategies of one PlacePartType call, the passes and progress of the
// single-part-type nesting, and the sheet-sized shortcut.
#include "nesting/tessala/place/PlaceSearch.h"

#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/interface/Progress.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/place/ArrayPlacement.h"
#include "nesting/tessala/place/ArrayTrial.h"
#include "nesting/tessala/place/Candidates.h"
#include "nesting/tessala/place/NarrowPairs.h"
#include "nesting/tessala/place/Circles.h"
#include "nesting/tessala/place/PlaceState.h"
#include "nesting/tessala/place/detail/UsableSheet.h"
#include "nesting/tessala/place/ShapeSearch.h"
#include "nesting/tessala/place/StripFill.h"
#include "nesting/tessala/place/TwoBlockArray.h"
#include "nesting/tessala/pack/GroupPacking.h"

namespace tsl {
namespace {

// A contour with a single vertex stands for a disc; a missing contour does not.
bool IsCircle(const NestContour* c) { return c && c->count == 1; }

// Leaves bestCandidate and bestAngleNode alone: the grid branch of PlacePartType clears them
// itself, while the other branch relies on ResetPlaceState having run before the call.
void ResetSheetTrial(const StockSheet* sheet) {
    PlaceModuleState& m = PlaceModule();
    m.bestArrayFound = 0;
    m.bestExtentX = m.bestExtentY = 0;
    m.trimTieDir1 = m.trimTieDir2 = 0;
    m.bestPitchX = m.bestPitchY = 0;
    m.bestPartCount = 0;
    m.bestBlockKind = 0;
    for (int k = 0; k < 4; ++k) {
        m.blockCols[k] = m.blockRows[k] = 0;
        m.blockOffsetX[k] = m.blockOffsetY[k] = 0;
    }
    // Twice the sheet area is the starting value that a least-area ranking has to beat: a sheet of
    // 100 by 50 starts at 10000. With an endMark of 62 both fields keep their earlier values.
    if (sheet->endMark != 62) m.trimTieDir3 = m.bestAreaPerPart = 2 * sheet->length * sheet->width;
}

// Tells whether two kind 0 shapes are too large to lie one behind the other along the sheet's
// length, even with the smaller box side that way: a box of 60 by 80 on a length of 100 gives 120
// > 100, hence 1. Without shapes of both kind 0 and kind 2 the answer is 0.
int IsNarrowSheet(const PartType* pt, const StockSheet* sheet) {
    if (!pt->shapesByKind[2] || !pt->shapesByKind[0]) return 0;
    const NestBox& b = pt->shapesByKind[0]->box;
    const double m = std::fmin(b.width, b.height);
    return 2 * m > sheet->length ? 1 : 0;
}

// Counts one unit per shape and angle in each pass, plus the fit angles; a pass whose
// passFullShapes entry is not 1 leaves out the lattice shapes. Two such passes with 10 angles, 6
// shapes (2 of them lattice) and 4 fit angles give 2 * 10 * 4 + 2 * 4 = 88, and 88 + 2 * 41 = 170
// for a narrow sheet.
void ComputeProgressTotals() {
    PlaceModuleState& m = PlaceModule();
    int32_t total = 0;
    for (int i = 0; i < m.passCount && i < 7; ++i)
        total += m.candidateAngleCount *
                 (m.passFullShapes[i] == 1 ? m.candidateShapeCount : m.candidateShapeCount - m.latticeShapeCount);
    total += m.passCount * m.fitAngleCount;
    m.progressTotal = total;
    m.progressTotalNarrow = total + m.passCount * (4 * m.candidateAngleCount + 1);
    const EngineState& e = Engine();
    // The budget comes from MarkProgressBase, which therefore has to run first; 50 units for a
    // total of 200 give a scale of 0.25. A total of zero gives 0 instead of a division by zero.
    if ((e.gridNesting || e.groupPacking) && m.progressBudget > 0)
        m.progressScale = m.progressTotal > 0 ? static_cast<double>(m.progressBudget) / m.progressTotal : 0;
}

// Sheet sizes handed over grown by group packing, measured at their own
// size for the call and put back exactly as they were.
struct GrownSheetSizes {
    StockSheet* sheet;
    double width, length;
    explicit GrownSheetSizes(StockSheet* s) : sheet(s), width(s->width), length(s->length) {
        const PlaceRunState& r = PlaceRun();
        if (!Engine().groupPacking) return;
        // A width handed over as 105 with a growth fraction of 0.05 is measured as 100.
        if (r.rectGrownX) s->width /= 1 + r.rectGrowFraction;
        if (r.rectGrownY) s->length /= 1 + r.rectGrowFraction;
    }
    ~GrownSheetSizes() {
        // Writing back the saved values, instead of multiplying by the growth again, leaves no
        // rounding error in the sheet.
        sheet->width = width;
        sheet->length = length;
    }
};

// Copies bound in clusters are kept out of the call and given back on
// every way out of it.
struct WithheldClusterCopies {
    PartType* pt;
    int32_t held = 0;
    explicit WithheldClusterCopies(PartType* p) : pt(p) {
        if (!IsActiveClusterPart(pt)) held = PartQtyInClusters(pt);
        pt->quantityLeft -= held;
    }
    // Adds the held copies instead of restoring the old quantity, so copies booked during the call
    // stay booked: of 10 copies with 3 held, 7 are visible; after 5 are placed, 2 + 3 = 5 remain.
    ~WithheldClusterCopies() { pt->quantityLeft += held; }
};

// Ties the array origin to one call, so each return of PlacePartType frees it and leaves a null
// pointer, which RepeatArrayExtent reads as an origin of (0, 0).
struct ArrayOriginScope {
    ArrayOriginScope() { PlaceModule().arrayOrigin = NewPlacement(); }
    ~ArrayOriginScope() {
        FreePlacementList(PlaceModule().arrayOrigin);
        PlaceModule().arrayOrigin = nullptr;
    }
};

}  // namespace

PlaceRunState& PlaceRun() {
    static PlaceRunState state;
    return state;
}

PlaceModuleState& PlaceModule() {
    static PlaceModuleState state;
    return state;
}

void PlacePartType(StockSheet* sheet, SheetNest* result) {
    PlaceRunState& run = PlaceRun();
    if (!sheet || !result || !run.sheetPartList || !run.sheetPartList->partType) return;
    // The sheet's grain decides the angles of grain-locked parts on it.
    SetCurrentStockGrain(sheet->grainAngle);
    PartType* pt = run.sheetPartList->partType;
    EngineState& e = Engine();
    PlaceModuleState& m = PlaceModule();
    WithheldClusterCopies withheld(pt);
    // Nothing is left to place once the clustered copies are held back.
    if (pt->quantityLeft <= 0 && (!run.extraQtyMode || pt->extraLeft <= 0)) return;
    place_detail::UsableSheetSizes usable(sheet);
    GrownSheetSizes sizes(sheet);
    if (sheet->freshMark == 0x1111 && PlaceSheetSizedPart(sheet, result)) return;
    // A packing direction of 1 or 2 is taken as it is; any other value follows the sheet:
    // direction 1 when the length exceeds the width by at least 0.0001, else 2. A square sheet
    // therefore gets direction 2.
    if (!e.gridNesting && e.singlePartType) {
        const int32_t d = e.params.packingDirection;
        e.activeDirection = d == 1 ? 1 : d == 2 ? 2 : (sheet->length - 0.0001 >= sheet->width ? 1 : 2);
    }
    // The array sizing reads the sheet limits through this pointer, so it has to be set before the
    // search starts.
    m.sheet = sheet;
    ArrayOriginScope origin;
    if (e.gridNesting || e.groupPacking) {
        // Grid mode keeps the candidate lists while the part type stays the same; group packing
        // rebuilds them on each call.
        if (pt != m.candidatesPartType || e.groupPacking) {
            FreeCandidateLists();
            BuildPlaceCandidates(pt);
            m.candidatesPartType = pt;
        }
        ComputeProgressTotals();
        ResetSheetTrial(sheet);
        // ResetSheetTrial does not clear these two. A candidate left from an earlier call would
        // pass the test after the search and be laid out although nothing fitted.
        m.bestCandidate = nullptr;
        m.bestAngleNode = nullptr;
        // A disc standing for a group of parts (its group outline set in
        // place) lays the group's outline: the circle rows would space
        // larger members by the disc's own radius.
        if (!pt->groupSetActive && IsCircle(pt->outsideContour) && IsCircle(pt->cutContour)) {
            PlaceCircles(sheet, result);
            return;
        }
        FindBestShapePlacement(pt, sheet);
        if (!m.bestCandidate) return;
        if (e.groupPacking) PlaceTwoBlockArray(pt, m.arrayOrigin, result);
        else PlaceRepeatArray(pt, m.arrayOrigin, result);
        return;
    }
    if (IsCircle(pt->outsideContour)) {
        if (!run.quietProgress) ProgressSheetNumber(0, m.stockNumber);
        PlaceCircles(sheet, result);
        return;
    }
    if (!m.candidates) {
        BuildPlaceCandidates(pt);
        ComputeProgressTotals();
    }
    const int narrow = IsNarrowSheet(pt, sheet);
    // The totals cover all passes, so the progress maximum is set once, in the first pass, and
    // later passes count on towards it.
    if (m.currentPass == 1) {
        e.progressCount = 0;
        run.progressMaximum = narrow ? m.progressTotalNarrow : m.progressTotal;
        if (!run.quietProgress) ProgressSheetNumber(run.progressMaximum, m.stockNumber);
    }
    ResetSheetTrial(sheet);
    FindBestShapePlacement(pt, sheet);
    // Runs after the normal search without another reset, so the best-array record still holds
    // that search's result.
    if (narrow) TryNarrowSheetPairs(pt, sheet);
    if (m.bestCandidate) {
        PlaceRepeatArray(pt, m.arrayOrigin, result);
        if (!run.stripRenestActive && run.remainderFill && pt->quantityLeft > 0) {
            // The larger of the two free bands beside the used extent decides whether a strip fill
            // is worth starting. A sheet of 100 by 200 used up to 90 by 195 leaves 10 and 5, so it
            // runs for a smallest part width of 8 but not of 12.
            const double room = std::fmax(sheet->width - UsedExtent().maxX + 0.0001,
                                          sheet->length - UsedExtent().maxY + 0.0001);
            if (room > Geo().limits.smallestPartWidth) {
                e.params.searchStage = 2;
                PlaceInRemainingStrip(pt, m.arrayOrigin, sheet->width, sheet->length, result);
            }
        }
    }
    // The last pass moves the progress to its maximum, whatever count the trials reached.
    if (m.currentPass == m.passCount) {
        e.progressCount = run.progressMaximum;
        if (!run.quietProgress) ProgressStep(e.progressCount);
    }
}

void ResetPlaceState() {
    PlaceModuleState& m = PlaceModule();
    m.bestArrayFound = 0;
    m.bestCandidate = nullptr;
    m.bestAngleNode = nullptr;
    m.bestExtentX = m.bestExtentY = 0;
    m.bestPitchX = m.bestPitchY = 0;
    m.bestPartCount = 0;
    m.bestBlockKind = 0;
    ComputeProgressTotals();
}

void MarkProgressBase(int32_t budget) {
    PlaceModuleState& m = PlaceModule();
    m.progressBudget = budget;
    m.progressBase = Engine().progressCount;
}

// The trials and strips measured earlier are forgotten before the passes are set up. Passes count
// from 1 but passFullShapes from 0, so with a strategyCount of 8 the third and fifth passes take
// the lattice shapes as well.
void InitPlacePasses() {
    ForgetMeasuredTrials();
    ForgetMeasuredStrips();
    PlaceModuleState& m = PlaceModule();
    m.currentPass = 1;
    for (int32_t& f : m.passFullShapes) f = 0;
    const int32_t ext = Engine().params.strategyCount;
    if (ext == 8) {
        m.passCount = 5;
        m.passFullShapes[2] = m.passFullShapes[4] = 1;
    } else if (ext == 3) {
        m.passCount = 2;
    } else {
        m.passCount = 1;
    }
}

void NextStockNumber() { ++PlaceModule().stockNumber; }

void SetPlacePass(int32_t pass) { PlaceModule().currentPass = pass; }

int32_t PlacePassCount() { return PlaceModule().passCount; }

void ResetPlacementGlobals() {
    ForgetMeasuredTrials();
    PlaceModule() = PlaceModuleState();
    PlaceRun() = PlaceRunState();
    ResetRemainderFillState();
    RegroupPending() = 1;
    GroupRect() = GroupRectState();
}

// Turns a copy of the outline back by the reference angle and compares its area with that of its
// box: a difference below 0.01 means a rectangle lying square to the axes. Its box must then match
// the sheet, straight or turned, within 0.0001 on both sides. The working copy is freed whether or
// not the part was placed.
int32_t PlaceSheetSizedPart(StockSheet* sheet, SheetNest* result) {
    const PlaceRunState& run = PlaceRun();
    if (!run.sheetPartList || !run.sheetPartList->partType) return 0;
    PartType* pt = run.sheetPartList->partType;
    if (!pt->outline || pt->outline->count < 3) return 0;
    const EngineState& e = Engine();
    NestPolygon* p = CopyPolygon(pt->outline);
    // Taken by value, because the polygon's own vertices are rewritten by the rotations below.
    const PolyVertex pivot = *p->head;
    RotatePolygon(p, &pivot, -pt->referenceAngle);
    ComputePolygonArea(p);
    NestBox b;
    GetPolygonBox(p, &b);
    int32_t placed = 0;
    if (std::fabs(p->area - b.area) < 0.01) {
        double a = -pt->referenceAngle;
        bool fits = std::fabs(b.width - sheet->width) < 0.0001 && std::fabs(b.height - sheet->length) < 0.0001;
        if (!fits && CanRotate90(pt) && std::fabs(b.width - sheet->length) < 0.0001 &&
            std::fabs(b.height - sheet->width) < 0.0001) {
            a += M_PI / 2;
            // The angle a is the full turn from the original outline, so the coordinates are reset
            // first; otherwise the earlier turn would be counted twice.
            CopyPolygonCoords(p, pt->outline);
            RotatePolygon(p, &pivot, a);
            GetPolygonBox(p, &b);
            fits = true;
        }
        if (fits) {
            NestShape* s = MakeItemShape(pt);
            s->members->placements->angle = a;
            if (s->outline) RotatePolygon(s->outline, s->outline->head, a);
            UpdateShapeBox(s);
            if (e.gridNesting) {
                UpdateShapeBoxA(s);
                UpdateShapeBoxB(s);
            }
            PlacedItem* item = MakePlacedItem(s);
            // Moves the lower left corner of the turned box to the sheet's origin.
            item->placements->x = -b.minX;
            item->placements->y = -b.minY;
            item->itemNo = PlaceRun().nextItemNumber;
            item->copies = 1;
            item->strategy = e.groupPacking ? 6 : e.gridNesting ? 7 : 1;
            // The ordinary quantity is used up first, and only then the second one.
            if (pt->quantityLeft >= 1) --pt->quantityLeft;
            else --pt->extraLeft;
            AppendPlacedItem(&result->items, item);
            RaiseUsedExtent(b.width, b.height);
            StoreUsedExtent(result);
            ++PlaceRun().nextItemNumber;
            placed = 1;
        }
    }
    FreePolygonList(p);
    return placed;
}

// The outline is a copy, so a caller may turn it, as PlaceSheetSizedPart does, without changing
// the part type. A part type without an outline gives a shape without one.
NestShape* MakeItemShape(PartType* pt) {
    NestShape* s = NewNestShape();
    s->kind = 0;
    s->members = MakePartEntry(pt, 1, NewPlacement());
    s->outline = pt->outline ? CopyPolygon(pt->outline) : nullptr;
    if (s->outline) ComputePolygonArea(s->outline);
    return s;
}

NestShape* MakeMirroredShape(PartType* pt) {
    NestShape* s = NewNestShape();
    s->kind = 0;
    NestPlacement* p = NewPlacement();
    p->mirrored = 1;
    s->members = MakePartEntry(pt, 1, p);
    // Without a mirrored outline the plain one is used, while the placement stays marked as
    // mirrored.
    const NestPolygon* o = pt->mirroredOutline ? pt->mirroredOutline : pt->outline;
    s->outline = o ? CopyPolygon(o) : nullptr;
    if (s->outline) ComputePolygonArea(s->outline);
    return s;
}

}  // namespace tsl
