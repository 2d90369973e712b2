// The nest driver (see NestDriver.h).
#include "nesting/tessala/nest/NestDriver.h"

#include "nesting/tessala/engine/ControlFiles.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Pool.h"
#include "nesting/tessala/geometry/ArcApprox.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/PairSearch.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/SystemControl.h"
#include "nesting/tessala/geometry/VertexReduction.h"
#include "nesting/tessala/interface/Conversion.h"
#include "nesting/tessala/nest/Clusters.h"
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

void FinishResults() {
    const EngineState& e = Engine();
    bool anyLayout = false;
    bool rejected = false;
    for (const StockSheet* s = e.stockSheets; s; s = s->next) {
        if (s->layouts) anyLayout = true;
        if (s->rejected) rejected = true;
    }
    for (const IrStock* s = e.irStocks; s; s = s->next)
        if (s->layouts) anyLayout = true;
    if (!anyLayout) ReportError(rejected ? 205 : 201, "");
    // The transformation of the layouts into the host's frame joins here.
}

int32_t RunNest() {
    EngineState& e = Engine();
    if (e.stockSheets || e.runPartList) return e.resultCode;
    ProgressSheetNumber(0, 0);
    ApplySettings();
    const TimeStamp jobStart = NowStamp();
    TimeStamp phase = jobStart;
    auto logPhase = [&phase]() {
        const TimeStamp now = NowStamp();
        LogElapsed(now, phase);
        phase = now;
    };

    PrepareNestInput();
    logPhase();

    // Shapes, part order, clusters, the sheet loop and the final layouts
    // join here; until then the run places nothing.

    if (!e.singlePartType) {
        ProgressStep(e.progressCount);
        ++e.progressCount;
    }
    logPhase();
    (void)FormatElapsed(NowStamp(), jobStart);
    ProgressStep(e.progressTotal);
    if (e.params.gridOption == 0) e.gridMode = 1;

    FinishResults();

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
    // The layout counters come here once the layout steps exist.
    ResetKeyedPoints();
    ResetSweepState();
    ResetNestLimits();
    SetClusterTrialNester(nullptr);
    SetCurrentStockGrain(kNoGrain);
    // Then the filler, the placement search and the remnant nesting, in
    // that order, once they exist.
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
