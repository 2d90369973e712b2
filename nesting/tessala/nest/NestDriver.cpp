// The nest driver (see NestDriver.h).
#include "nesting/tessala/nest/NestDriver.h"

#include <algorithm>
#include <cmath>

#include "nesting/tessala/engine/ControlFiles.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Pool.h"
#include "nesting/tessala/general/GeneralPlacement.h"
#include "nesting/tessala/geometry/ArcApprox.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/PairSearch.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/SystemControl.h"
#include "nesting/tessala/geometry/VertexReduction.h"
#include "nesting/tessala/interface/Conversion.h"
#include "nesting/tessala/engine/ReportFiles.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "nesting/tessala/engine/Results.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/Clusters.h"
#include "nesting/tessala/nest/FinalLayouts.h"
#include "nesting/tessala/nest/IrStockPrep.h"
#include "nesting/tessala/nest/Pairs.h"
#include "nesting/tessala/nest/PartPrep.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/SheetLoop.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/pack/ClusterParts.h"
#include "nesting/tessala/pack/HoleSets.h"
#include "nesting/tessala/pack/ShapeClassing.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/SizeLimits.h"
#include "nesting/tessala/interface/InputStore.h"
#include "nesting/tessala/interface/Progress.h"
#include "nesting/tessala/interface/Settings.h"

namespace tsl {
namespace {

// Directories are kept in 260-byte buffers together with their separator.
constexpr std::size_t kDirectoryMax = 259;

std::string CheckedDirectory(std::string dir, int32_t error) {
    AppendSeparator(dir);
    // A ".." component would lead out of the folder the host named (and, for
    // drive paths, out of the suite's root folder).
    if (dir.size() > kDirectoryMax || HasParentComponent(dir)) ReportError(error, dir);
    return dir;
}

}  // namespace

int32_t InitNestWorker(const std::string& systemDirectory, const std::string& workDirectory) {
    FreeHeapList();
    ResetEngine();
    ResetSettings();
    ResetInputStore();
    // A host may start a job after a run it never ended: the modules must
    // not keep lists of the pool just freed.
    ResetNestModules();
    EngineState& e = Engine();
    e.engineFileName = kEngineFileName;
    e.gridMode = 1;
    e.initialised = 1;
    SetEngineDefaults();
    const std::string sys = CheckedDirectory(systemDirectory, 141);
    const std::string work = CheckedDirectory(workDirectory, 150);
    ReadControlFiles(sys, work);
    ReadEngineMessages(kEngineCode);
    ReadFileFormatMessages("SDVJ");
    return 1;
}

void PrepareNestInput() {
    EngineState& e = Engine();
    NestParameters& p = e.params;
    CloseOpenRecords();
    if (Input().irStocks) {
        p.gridOption = 0;
        p.partGap = p.machineType == 1 ? 2 * p.beamWidth + p.partSpacing : p.partSpacing;
    }
    std::string path;
    WriteInputDump(path);
    // The outlines of tools, parts and irregular stocks, the grain checks and
    // the intermediate files of the input.
    PrepareInputOutlines();

    // Every job reads its own control files, so a change between two jobs
    // of one process is seen by the second; what a file leaves out keeps
    // the defaults of the reset at NInitNest. quill.sys comes first; the
    // arcs of the conversion below need the arc settings of quill.tol.
    LoadSystemControl();
    ReadShapeExpand();
    ReadArcSettings();
    WriteSettingDump(path);
    if (p.startCorner == 2 || p.startCorner == 4) {
        if (p.packingDirection == 1) p.packingDirection = 2;
        else if (p.packingDirection == 2) p.packingDirection = 1;
    }
    // The stored input becomes part types, stock lists and clusters.
    ConvertInput();
}

namespace {

// A copy of the part type's gap outline, or none.
NestPolygon* GapCopy(const NestPolygon* gap) { return gap ? CopyPolygon(gap) : nullptr; }

// Outside grid mode a part is nested by its gap outline (the cut outline
// widened by half the part gap) throughout: the outline and its derived
// copies become that outline, the mirrored outline follows it, and the
// cluster members are re-anchored on the new first corner.
void UseGapOutlines() {
    EngineState& e = Engine();
    for (PartRef* r = e.allParts; r; r = r->next) {
        PartType* pt = r->partType;
        if (!pt->outline || !pt->spacedOutline) continue;
        NestPolygon* old = pt->outline;
        pt->outline = CopyPolygon(pt->spacedOutline);
        ComputePolygonArea(pt->outline);
        PolyVertex pivot;
        pivot.x = pt->pivotX;
        pivot.y = pt->pivotY;
        FreePolygonList(pt->mirroredOutline);
        pt->mirroredOutline = MirrorPolygon(pt->outline, &pivot);
        FreePolygonList(pt->cutOutline);
        pt->cutOutline = CopyPolygon(pt->spacedOutline);
        for (NestCluster* c = e.clusters; c; c = c->next) {
            if (!c->shape) continue;
            for (PartEntry* m = c->shape->members; m; m = m->next) {
                if (!m->partType || !EqualsNoCase(m->partType->name, pt->name)) continue;
                // The member keeps its place: the placement that put the old
                // first corner there now names the new one.
                const PolyVertex* a = old->head;
                const PolyVertex* b = pt->outline->head;
                for (NestPlacement* pl = m->placements; pl; pl = pl->next) {
                    const double c0 = std::cos(pl->angle), s0 = std::sin(pl->angle);
                    const double dx = b->x - a->x, dy = b->y - a->y;
                    pl->x += dx * c0 - dy * s0 - dx;
                    pl->y += dx * s0 + dy * c0 - dy;
                }
            }
        }
        for (NestHole* h = pt->holes; h; h = h->next) {
            if (!h->outline) continue;
            NestPolygon* gap = GapCopy(h->spacedOutline);
            FreePolygonList(h->outline);
            FreePolygonList(h->cutOutline);
            h->outline = gap;
            h->cutOutline = GapCopy(gap);
        }
        FreePolygonList(old);
    }
    for (NestCluster* c = e.clusters; c; c = c->next) {
        if (!c->shape) continue;
        UpdateShapeBox(c->shape);
        UpdateShapeBoxA(c->shape);
        UpdateShapeBoxB(c->shape);
    }
}

int32_t CountRunParts() {
    int32_t n = 0;
    for (const PartRef* r = Engine().runPartList; r; r = r->next) ++n;
    return n;
}

// Group packing as quill.sys asks for it: forced, or automatic when the
// groups are few against the parts left.
void DecideGroupPacking() {
    EngineState& e = Engine();
    const SystemControl& c = Geo().control;
    if (c.groupPackingMode == 0 || e.gridNesting) return;
    if (c.groupPackingForced || c.groupPackingMode == 2) {
        e.groupPacking = 1;
        return;
    }
    int32_t top = 0, left = 0;
    for (const PartRef* r = e.runPartList; r; r = r->next) {
        top = std::max(top, r->partType->groupNumber);
        left += r->partType->quantityLeft;
    }
    if (top <= c.groupLimit && top * c.groupRatio - 0.0001 < left) e.groupPacking = 1;
}

// The one-sheet nesting of an automatic cluster's trial rectangle: the run
// list split for it, a fresh fill start, the nest handed back (the cluster
// building frees it).
SheetNest* ClusterTrialSheet(StockSheet* sheet) {
    EngineState& e = Engine();
    SheetNestingState& st = SheetState();
    FreePointList(st.fillStart);
    st.fillStart = NewPointNode();
    FreePolygonList(e.freeArea);
    e.freeArea = nullptr;
    FreeSheetLists();
    SplitPartsForSheet(sheet, e.runPartList);
    SheetResult result;
    SheetNest* nest = NestOneSheet(sheet, nullptr, &result);
    FreeSheetLists();
    return nest;
}

bool UsesBestSheetStrategy() {
    const EngineState& e = Engine();
    if (!e.singlePartType || e.clusters || e.gridNesting || e.groupPacking) return false;
    int32_t sizes = 0;
    for (const StockSheet* s = e.stockSheets; s; s = s->next) ++sizes;
    return sizes > 1;
}

}  // namespace

void BuildLayouts() {
    ExpandRepeatedSheetNests();
    if (Engine().gridNesting) RenumberItemRuns();
    LayoutsFromSheetNests();
    SplitAllLayoutEntries();
    ExpandRepeatedLayouts();
    GiveBackUnusedHoleSets();
    if (Engine().identicalPartsMerged) DistributeCongruentParts();
    CountLayouts();
}

namespace {
ShapesReadyHook gShapesReady = nullptr;
}  // namespace

void SetShapesReadyHook(ShapesReadyHook hook) { gShapesReady = hook; }

void ResetLayoutCounters() {
    Counts() = LayoutCounts{};
    ResetHoleSetUses();
    ResetClusterParts();
}

int32_t RunNest() {
    EngineState& e = Engine();
    if (e.stockSheets || e.runPartList) return e.resultCode;
    ProgressSheetNumber(0, 0);
    ApplySettings();
    MarkRunBegan();
    const TimeStamp jobStart = NowStamp();
    TimeStamp phase = jobStart;
    auto logPhase = [&phase]() {
        const TimeStamp now = NowStamp();
        LogElapsed(now, phase);
        phase = now;
    };

    PrepareNestInput();
    logPhase();

    const NestParameters& p = e.params;
    e.gridNesting = p.gridOption != 0 ? 1 : 0;
    if (!e.gridNesting) {
        e.gridMode = 0;
        UseGapOutlines();
    }
    e.singlePartType = CountRunParts() == 1 ? 1 : 0;

    int32_t irHoles = 0;
    for (const IrStock* s = e.irStocks; s; s = s->next)
        for (const NestPolygon* q = s->outline ? s->outline->next : nullptr; q; q = q->next) ++irHoles;
    if (irHoles > 50) ProgressSheetNumber(irHoles, 0);
    PrepareIrStocks();
    if (irHoles > 50) ProgressSheetNumber(0, 0);

    if (!(e.singlePartType && !e.gridNesting)) ProgressPlan(1, 13);
    if (!e.gridNesting) {
        SimplifyPartOutlines(e.runPartList);
        e.runPartList = MergeIdenticalParts(e.runPartList);
        e.singlePartType = CountRunParts() == 1 ? 1 : 0;
    }
    e.groupPacking = 0;

    InitSingleShapes(e.runPartList);
    SizeLimits& g = Geo().limits;
    SaveRestoreState(2, e.runPartList);
    ComputeSizeLimits(e.runPartList);
    g.narrowLimit = g.smallestPartSide / 2;
    SaveRestoreState(1, e.runPartList);
    g.narrowLimitAll = g.narrowLimit;
    DropUnusableHoles(e.runPartList);
    SaveRestoreState(0, e.runPartList);
    g.narrowLimit = g.smallestPartSide / 2;

    BuildSelfPairShapes(e.runPartList);
    if (!e.gridNesting) BuildQuadShapes(e.runPartList);
    ReadShapeDatabase(e.runPartList);
    DecideGroupPacking();

    SetOrderByGroupArea(e.runPartList);
    UsePreferredAngleShapes(e.runPartList);
    if (!e.singlePartType) e.runPartList = RemoveUnfittingParts(e.runPartList);
    logPhase();
    if (!e.singlePartType) {
        SortPartRefsByOrder(&e.runPartList);
        e.runPartList = e.orderByGroupArea ? OrderPartsByPriorityGroupArea(e.runPartList)
                                           : OrderPartsByPriorityArea(e.runPartList);
    }
    e.runPartListCopy = CopyPartRefList(e.runPartList);
    BuildTwoPartShapes(e.runPartList);
    SetShapeSearchOrder(e.runPartList);
    BuildPairShapes(e.runPartList);

    if (e.grainFlag) {
        for (PartRef* r = e.runPartList; r; r = r->next) {
            PartType* pt = r->partType;
            if (pt->grainAngle == kNoGrain && !pt->grainLocked) continue;
            ValueNode* v = NewValueNode();
            v->value = 1.570796326794897;
            AppendAngleNode(&pt->angles, v);
            pt->angleMode = 7;
        }
    }
    AddTurnedShapes(e.runPartList);
    if (e.grainFlag) {
        for (PartRef* r = e.runPartList; r; r = r->next) {
            PartType* pt = r->partType;
            if (pt->grainAngle == kNoGrain && !pt->grainLocked) continue;
            FreeAngleList(pt->angles);
            pt->angles = nullptr;
            for (double a : {0.0, 3.141592653589793}) {
                ValueNode* v = NewValueNode();
                v->value = a;
                AppendAngleNode(&pt->angles, v);
            }
            pt->angleMode = 5;
            pt->grainLocked = 1;
        }
    }
    logPhase();

    ComputeSizeLimits(e.runPartList);
    // Grid nesting keeps members apart on their derived outlines.
    if (e.gridNesting) RebuildGridShapes(e.runPartList);
    SetClusterTrialNester(ClusterTrialSheet);
    BuildClusters();
    FreePointList(SheetState().fillStart);
    SheetState().fillStart = nullptr;
    AddTurnedClusterShapes();
    if (gShapesReady) gShapesReady(e.runPartList);
    if (UsesBestSheetStrategy()) NestBestSheetSingle();
    else NestSheetLoop();
    GiveBackUnusedHoleNests();
    BuildLayouts();

    if (!e.singlePartType) {
        ProgressStep(e.progressCount);
        ++e.progressCount;
    }
    logPhase();
    (void)FormatElapsed(NowStamp(), jobStart);
    ProgressStep(e.progressTotal);
    if (p.gridOption == 0) e.gridMode = 1;

    FinishResults();
    MergeAllLayoutEntries();
    if (p.intermediateFiles) {
        if (ContainsNoCase(e.jobName, "$REM")) RenumberRemnantLayouts();
        else {
            RenumberSheetLayouts();
            RenumberIrStockLayouts();
        }
        WriteSummaryFile();
        WriteSymFile();
        WriteSgdFile();
        if (AnyPartLeft(e.allParts)) {
            bool rejected = false;
            for (const StockSheet* s = e.stockSheets; s; s = s->next)
                if (s->quantityLeft > 0 && s->rejected) rejected = true;
            ReportWarning(rejected ? 402 : 400, "");
        }
    }

    logPhase();
    LogElapsed(NowStamp(), jobStart);
    FinishNest(-1);
    return e.resultCode;
}

void EndNestWorker() {
    FreeHeapList();
    ResetEngine();
    ResetSettings();
    ResetInputStore();
    ResetNestModules();
}

void ResetNestModules() {
    ResetArcApprox();
    ResetShapeExpand();
    ResetVertexLimit();
    ResetSimplifyLists();
    ResetSweepPass();
    ResetKeyedPoints();
    ResetSweepState();
    ResetNestLimits();
    SetClusterTrialNester(nullptr);
    SetCurrentStockGrain(kNoGrain);
    ResetLayoutCounters();
    ResetSheetNesting();
    ResetSheetLoop();
    ResetPlacementGlobals();
    ResetRemnantModule();
    ResetRemnantCounters();
    ResetRemnantWork();
    ResetRemnantValues();
}

void SetProgressWindow(ProgressSink* sink) { Engine().progressWindow = sink; }

void ProgressPlan(int32_t kind, int32_t stage) {
    EngineState& e = Engine();
    e.progressTotal = 0;
    e.progressCount = 0;
    e.progressStage = stage;
    if (kind == 1) {
        int32_t total = 3;
        for (const PartRef* r = e.runPartList; r; r = r->next)
            if (r->partType) total += r->partType->quantityLeft + 4;
        e.progressTotal = total;
    }
    ProgressSheetNumber(e.progressTotal, 0);
}

void ProgressStep(int32_t step) { ProgressValue(step); }

}  // namespace tsl
