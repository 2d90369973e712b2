// The exported C functions of libTessala.so: thin wrappers that copy the
// host's arguments, run the body on the right thread behind the export
// boundary, and hand the results back into the host's buffers.
#include "nesting/tessala/Tessala.h"

#include <cstring>
#include <functional>
#include <string>

#include "nesting/tessala/engine/EngineFiles.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "nesting/tessala/interface/InputStore.h"
#include "nesting/tessala/interface/Inquiries.h"
#include "nesting/tessala/interface/Progress.h"
#include "nesting/tessala/interface/Settings.h"
#include "nesting/tessala/interface/TslReader.h"
#include "nesting/tessala/interface/Worker.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"

using namespace tsl;

namespace {

// Seven characters and the terminator: NGetVersion copies eight bytes, and as the host passes no
// length, its buffer must hold at least that many.
constexpr const char* kVersionText = "1.0.0.0";

// A null pointer becomes an empty string. The wrappers call this before they hand work over, so a
// body reads the copy and not the host's memory.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// An input call: refused after an abort, else run on the caller's thread.
int32_t InputCall(const std::function<void()>& body) {
    // The store stays as it is after an abort. In these wrappers the mark is cleared by NInitNest
    // and NEndNest, so one of them has to come before input is taken again.
    if (EngineAborted()) return AbortedCode();
    return RunOnCaller(body);
}

// The exported setters return nothing, so the result of RunOnCaller is dropped, and after an abort
// the setting simply keeps its value.
void Setter(const std::function<void()>& body) {
    if (EngineAborted()) return;
    RunOnCaller(body);
}

// An inquiry whose answer is a count: 0 after an abort or a failed body.
int32_t CountInquiry(const std::function<int32_t()>& body) {
    // Zero rather than AbortedCode(), because the host would read a code as a number of sheets or
    // parts.
    if (EngineAborted()) return 0;
    int32_t value = 0;
    // The body writes to a local through a reference, so the value may be read only after
    // RunOnWorkerThread has returned. Any result but -1 turns the answer into 0, even if the body
    // had already set a value.
    const int32_t result = RunOnWorkerThread([&] { value = body(); });
    return result == -1 ? value : 0;
}

// An inquiry with out-values: the body fills its slots and says whether it
// found the sheet or part; the host's variables are written only then.
bool SlotInquiry(const std::function<bool()>& body) {
    if (EngineAborted()) return false;
    bool found = false;
    // Both conditions count: a body that fails after filling some slots gives a result other than
    // -1, and the caller then leaves the host's variables alone.
    const int32_t result = RunOnWorkerThread([&] { found = body(); });
    return result == -1 && found;
}

// The engine's path goes through MapPath before the editor gets it. The value returned is that of
// WinExec, so the dump calls answer with the start of the editor and not with an engine result
// code.
int32_t StartEditor(const std::string& dumpPath) {
    return static_cast<int32_t>(
        win::WinExec({"NOTEPAD.EXE", plat::MapPath(dumpPath).string()}, 1));
}

}  // namespace

extern "C" {

// ---- Job ----------------------------------------------------------------------

int32_t NInitNest(const char* systemDirectory, const char* workDirectory) {
    // Cleared before anything else and without asking EngineAborted(), which lets a host start
    // again after an aborted job.
    ClearAborted();
    const std::string sys = Text(systemDirectory);
    const std::string work = Text(workDirectory);
    // Set before the worker starts: done afterwards, it would overwrite a result that the body had
    // stored.
    SetApiResult(-1);
    return RunOnWorkerThread([&] { InitNestWorker(sys, work); });
}

// Gets its answer from ApiResult() once the run is over, whichever of the two ways the run took:
// under the progress front end, or directly on the worker thread.
int32_t NStartNest(TslErrorCallback callback, int32_t showProgress) {
    if (EngineAborted()) return AbortedCode();
    // Result and stop request are both reset before the run, so that neither an error nor a stop
    // left from an earlier run is taken for one of this run.
    SetApiResult(-1);
    ClearStopRequest();
    ProgressFrontEnd* front = CurrentProgressFrontEnd();
    bool ran = false;
    // The run's own result is not passed on: a run that completes answers
    // -1 even when it warned (parts left, a sheet size rejected); only the
    // abort path of a fatal error or a stop changes the answer.
    if (showProgress != 0 && front) {
        // The run object is local to this block, so Wait() has to come before the block ends.
        // Begun() is asked after that, when it can no longer change from no to yes behind the
        // check below, which would nest the job twice.
        GuardedNestRun run([] { RunNest(); });
        front->RunModal(run);
        run.Wait();
        ran = run.Begun();
    }
    // No dialog asked for, none attached, or it could not be shown.
    if (!ran) RunOnWorkerThread([] { RunNest(); });
    const int32_t result = ApiResult();
    // Only positive codes reach the callback: a result of -1 or 0 is just returned. The call is
    // made from the host's own thread, after the run.
    if (result > 0 && callback) callback(result);
    return result;
}

// Clears the mark first and never refuses, so a job can be ended after an abort as well.
int32_t NEndNest(void) {
    ClearAborted();
    return RunOnWorkerThread([] { EndNestWorker(); });
}

int32_t NReadTsl(const char* path) {
    if (EngineAborted()) return AbortedCode();
    // Copied on the caller's thread, then captured by reference; this holds because
    // RunOnWorkerThread returns only when the body is done.
    const std::string p = Text(path);
    SetApiResult(-1);
    return RunOnWorkerThread([&] { ReadTslFile(p); });
}

void NGetVersion(char* buffer) {
    // The added one takes the terminator along; a null buffer is ignored.
    if (buffer) std::memcpy(buffer, kVersionText, std::strlen(kVersionText) + 1);
}

// ---- Settings -----------------------------------------------------------------

void NSetFlatEnd(int32_t flag) { Setter([=] { SetFlatEnd(flag); }); }
void NSetCommonPunch(int32_t flag) { Setter([=] { SetCommonPunch(flag); }); }
void NSetCommonCut(int32_t flag, int32_t leadinType, double leadinX, double leadinY) {
    Setter([=] { SetCommonCut(flag, leadinType, leadinX, leadinY); });
}
void NSetMachineType(int32_t machineType) { Setter([=] { SetMachineType(machineType); }); }
void NSetSheetInfo(int32_t startCorner, int32_t direction, int32_t partInPart, double partSpacing,
                   double leftBorder, double rightBorder, double bottomBorder, double topBorder,
                   int32_t pair, double pairRatio, int32_t gridOption) {
    // Eleven values pass through in the declared order. Integers and doubles convert into each
    // other silently, so two swapped arguments would still compile.
    Setter([=] {
        SetSheetInfo(startCorner, direction, partInPart, partSpacing, leftBorder, rightBorder,
                     bottomBorder, topBorder, pair, pairRatio, gridOption);
    });
}
void NSetTolerance(double tolerance) { Setter([=] { SetTolerance(tolerance); }); }
void NSetBeamWidth(double beamWidth) { Setter([=] { SetBeamWidth(beamWidth); }); }
void NSetIntermediateFileFlag(int32_t flag) { Setter([=] { SetIntermediateFileFlag(flag); }); }
void NSetMaxCuttingTravel(double travelX, double travelY) {
    Setter([=] { SetMaxCuttingTravel(travelX, travelY); });
}
void NSetNestAroundClamp(int32_t flag) { Setter([=] { SetNestAroundClamp(flag); }); }
void NSetUtlLowLimit(double limit) { Setter([=] { SetUtlLowLimit(limit); }); }
void NSetNestIrStockFirst(int32_t flag) { Setter([=] { SetNestIrStockFirst(flag); }); }
void NSetIrStockEdgeAllowance(double allowance) {
    Setter([=] { SetIrStockEdgeAllowance(allowance); });
}
void NSetMinPartInPartHoleSize(double size) { Setter([=] { SetMinPartInPartHoleSize(size); }); }
void NSetNestExtension(int32_t flag) { Setter([=] { SetNestExtension(flag); }); }
void NSetDebugMode(int32_t flag) { Setter([=] { SetDebugMode(flag); }); }

// ---- Input --------------------------------------------------------------------

int32_t NAddStockSheet(int32_t quantity, double ySize, double xSize, int32_t priority,
                       double grainDirection) {
    // The y size comes before the x size, here as in the store's function; both are doubles, so
    // the compiler would not notice an exchange.
    return InputCall([=] { AddStockSheet(quantity, ySize, xSize, priority, grainDirection); });
}
int32_t NAddIrStockSheet(const char* name, int32_t quantity, int32_t priority,
                         double grainDirection) {
    const std::string n = Text(name);
    // A null name reaches the store as an empty one, for which no record is opened. Capturing n by
    // reference is enough, since the body runs before InputCall returns.
    return InputCall([&] { AddIrStockSheet(n.c_str(), quantity, priority, grainDirection); });
}
int32_t NEndIrStockSheet(void) { return InputCall([] { EndIrStockSheet(); }); }
int32_t NAddClamp(double xmin, double ymin, double xmax, double ymax, double xstk) {
    return InputCall([=] { AddClamp(xmin, ymin, xmax, ymax, xstk); });
}
int32_t NAddTool(int32_t toolNumber) { return InputCall([=] { AddTool(toolNumber); }); }
int32_t NEndTool(void) { return InputCall([] { EndTool(); }); }
int32_t NAddPart(const char* name, int32_t quantity, int32_t fillerQuantity, int32_t angleCount,
                 const double* angles, int32_t commonCutType, int32_t priority,
                 double grainDirection, int32_t mirror) {
    const std::string n = Text(name);
    // The name is copied here but the angles are not: the host's array must hold angleCount values
    // until the call returns. AddPart copies them into an array of its own.
    return InputCall([&] {
        AddPart(n.c_str(), quantity, fillerQuantity, angleCount, angles, commonCutType, priority,
                grainDirection, mirror);
    });
}
int32_t NEndPart(void) { return InputCall([] { EndPart(); }); }
int32_t NAddCluster(const char* name, int32_t clusterType, int32_t quantity) {
    const std::string n = Text(name);
    return InputCall([&] { AddCluster(n.c_str(), clusterType, quantity); });
}
int32_t NAddPartToCluster(const char* clusterName, const char* partName, int32_t count, double x,
                          double y, double angle) {
    const std::string c = Text(clusterName);
    const std::string p = Text(partName);
    return InputCall([&] { AddPartToCluster(c.c_str(), p.c_str(), count, x, y, angle); });
}
int32_t NAddClusterToCluster(const char*, const char*, int32_t, double, double, double) {
    return InputCall([] {});
}
int32_t NEndCluster(void) { return InputCall([] { EndCluster(); }); }
int32_t NAddToolhit(int32_t toolNumber) { return InputCall([=] { AddToolhit(toolNumber); }); }
int32_t NAddToolLocation(double x, double y, double angle) {
    return InputCall([=] { AddToolLocation(x, y, angle); });
}
int32_t NEndToolhit(void) { return InputCall([] { EndToolhit(); }); }
int32_t NAddLeadin(void) { return InputCall([] { AddLeadin(); }); }
int32_t NEndLeadin(void) { return InputCall([] { EndLeadin(); }); }
int32_t NAddLine(double startX, double startY, double offsetX, double offsetY,
                 int32_t boundaryCode) {
    return InputCall([=] { AddLine(startX, startY, offsetX, offsetY, boundaryCode); });
}
int32_t NAddArc(double centreX, double centreY, double radius, double startAngle,
                double sweepAngle, int32_t boundaryCode) {
    return InputCall([=] { AddArc(centreX, centreY, radius, startAngle, sweepAngle, boundaryCode); });
}

// ---- Dumps --------------------------------------------------------------------

int32_t NCheckSetting(void) {
    // Answers 0 after an abort, unlike the input calls, which answer AbortedCode().
    if (EngineAborted()) return 0;
    std::string path;
    RunOnCaller([&] { WriteSettingDump(path); });
    return StartEditor(path);
}

int32_t NCheckInput(void) {
    if (EngineAborted()) return 0;
    std::string path;
    // The dump is written on the caller's thread, as the input calls are, so it shows what the
    // calls before it left. The body fills path, which is why the editor is started afterwards.
    RunOnCaller([&] { WriteInputDump(path); });
    return StartEditor(path);
}

// ---- Inquiries ----------------------------------------------------------------

int32_t NGetTotalSheetNo(void) { return CountInquiry([] { return TotalLayouts(); }); }

int32_t NGetSheetRepeatNo(int32_t sheet) {
    return CountInquiry([=] { return LayoutRepeat(sheet); });
}

int32_t NGetTotalZone(int32_t sheet, double* zones, int32_t maximum) {
    if (!zones || maximum < 1) return 0;
    double slot[TSL_ZONE_MAX];
    const int32_t count = CountInquiry([&] { return LayoutZones(sheet, slot, maximum); });
    // Copied only after the inquiry has come back: a failed one has count 0 and leaves the host's
    // array untouched.
    for (int32_t i = 0; i < count; ++i) zones[i] = slot[i];
    return count;
}

int32_t NGetTotalGridNo(int32_t sheet) {
    return CountInquiry([=] { return LayoutGridCount(sheet); });
}

// Answers 1 if the grid was found, else 0. With a null text the host can ask just for that.
int32_t NGetGridData(int32_t sheet, int32_t grid, char* text) {
    std::string slot;
    if (!SlotInquiry([&] { return LayoutGridText(sheet, grid, slot); })) return 0;
    // The host passes no length, so its buffer must hold TSL_TEXT_BUFFER_SIZE bytes; the same
    // holds for the names in the inquiries below.
    if (text) CopyCut(text, TSL_TEXT_BUFFER_SIZE, slot);
    return 1;
}

int32_t NInqNestedSheet(int32_t sheet, char* stockName, double* xExtent, double* yExtent,
                        int32_t* partCount, double* contourArea, double* netContourArea,
                        double* usedWidth, double* usedHeight) {
    // The worker fills this local record, and the host's variables are written from it on the
    // host's own thread. Each out pointer may be null if the value is not wanted.
    NestedSheetInfo info;
    if (!SlotInquiry([&] { return NestedSheet(sheet, info); })) return 0;
    if (stockName) CopyCut(stockName, TSL_TEXT_BUFFER_SIZE, info.stockName);
    if (xExtent) *xExtent = info.xExtent;
    if (yExtent) *yExtent = info.yExtent;
    if (partCount) *partCount = info.partCount;
    if (contourArea) *contourArea = info.contourArea;
    if (netContourArea) *netContourArea = info.netContourArea;
    if (usedWidth) *usedWidth = info.usedWidth;
    if (usedHeight) *usedHeight = info.usedHeight;
    return 1;
}

int32_t NInqNestedPart(int32_t sheet, int32_t part, int32_t* placementCount,
                       int32_t* requiredQuantity, char* partName) {
    int32_t placements = 0, required = 0;
    std::string name;
    // Zero means that the sheet or part was not found or the inquiry failed; the locals are then
    // dropped and the host keeps its old values.
    if (!SlotInquiry([&] { return NestedPart(sheet, part, placements, required, name); })) return 0;
    if (placementCount) *placementCount = placements;
    if (requiredQuantity) *requiredQuantity = required;
    if (partName) CopyCut(partName, TSL_TEXT_BUFFER_SIZE, name);
    return 1;
}

int32_t NInqTotalPartNoInJob(void) { return CountInquiry([] { return TotalPartTypes(); }); }

int32_t NInqTotalNestedPartNoInJob(int32_t part, int32_t* nestedCount, int32_t* requiredQuantity,
                                   char* partName) {
    int32_t nested = 0, required = 0;
    std::string name;
    // Asks by part alone, over the job instead of one sheet, with the same rule for the out-values
    // as NInqNestedPart.
    if (!SlotInquiry([&] { return TotalNestedPart(part, nested, required, name); })) return 0;
    if (nestedCount) *nestedCount = nested;
    if (requiredQuantity) *requiredQuantity = required;
    if (partName) CopyCut(partName, TSL_TEXT_BUFFER_SIZE, name);
    return 1;
}

}  // extern "C"
