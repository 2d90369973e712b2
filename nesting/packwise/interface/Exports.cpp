// The QX_ exports over the engine's process-wide objects (created on the
// first call, never while the library loads).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "nesting/packwise/PackWise.h"
#include "nesting/packwise/engine/GridSettings.h"
#include "nesting/packwise/engine/NestManager.h"
#include "nesting/packwise/engine/NestRun.h"
#include "nesting/packwise/geometry/Tolerances.h"

// Flat C functions through which a host describes a nesting job, runs it and reads the layouts
// back. They work on the process's one CQXNestManager and one CQXGridSettings, so there is no job
// handle: what one call stores, later calls see. A host sets options, adds stock and parts, calls
// QX_StartNest, queries the layouts and finishes with QX_EndNest. Sheets, grids and parts are
// numbered from 1 for the host but from 0 in the engine's lists. C linkage keeps the names plain,
// so dlsym can find them.
#define QX_EXPORT __attribute__((visibility("default")))

using packwise::CQXGridSettings;
using packwise::CQXNestedSheet;
using packwise::CQXNestManager;

namespace {

CQXNestManager& M() { return CQXNestManager::Instance(); }

// Copies a text into a host buffer of QX_TEXT_BUFFER_SIZE bytes.
void CopyText(char* out, const std::string& text) {
  // A null buffer means the host does not want this text, so the inquiry functions can pass their
  // text pointers on unchecked.
  if (!out) return;
  // One byte is kept for the terminator: a longer text is cut to QX_TEXT_BUFFER_SIZE - 1
  // characters and still ends in a zero.
  const std::size_t n = std::min<std::size_t>(text.size(), QX_TEXT_BUFFER_SIZE - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Turns the host's sheet number into a layout: 1 is the first entry, while 0, negatives and
// numbers past the end give null, which callers must test. The pointer reaches into the manager's
// list, so it must not be kept beyond a call that changes the list.
const CQXNestedSheet* Sheet(int32_t sheet) {
  const auto& list = M().nestedSheets;
  if (sheet < 1 || static_cast<std::size_t>(sheet) > list.size()) return nullptr;
  return &list[static_cast<std::size_t>(sheet - 1)];
}

// The stock's sizes of a layout (x, y) and its name.
void StockOf(const CQXNestedSheet& s, double& x, double& y, std::string& name) {
  const CQXNestManager& m = M();
  // The index counts from 0 and has a meaning only together with the irregular flag, which picks
  // the list it points into. It is not range-checked here.
  const auto i = static_cast<std::size_t>(s.stockIndex);
  if (s.irregular) {
    x = m.irStocks[i].sizeX;
    y = m.irStocks[i].sizeY;
    name = m.irStocks[i].name;
  } else {
    x = m.stockSheets[i].sizeX;
    y = m.stockSheets[i].sizeY;
    // Rectangular stock has no name to report; clearing the string keeps a caller's earlier
    // content out of the result.
    name.clear();
  }
}

// Copies in one placed grid, for example 3 columns by 2 rows gives 6. The product is 32-bit;
// callers that add up many grids widen it.
int32_t Copies(const packwise::CQXGridPlacement& p) { return p.grid.columns * p.grid.rows; }

}  // namespace

extern "C" {

// ---- Job -------------------------------------------------------------------

QX_EXPORT int32_t QX_InitNest(int32_t, int32_t) {
  M();
  CQXGridSettings::Instance().ReadAll();
  // This -1 is the normal result, not an error; hosts must not test it the way they test the
  // inquiry functions, where -1 means failure.
  return -1;
}
QX_EXPORT int32_t QX_StartNest(int32_t, int32_t) { return packwise::StartNest(M()); }
QX_EXPORT int32_t QX_EndNest() {
  M().EndNest();
  return -1;
}

// ---- Machine and sheet settings ---------------------------------------------

QX_EXPORT int32_t QX_SetMachineType(int32_t type) { return M().machineType = type; }
// Only the value 1 switches this on; 2 stores 0. QX_SetIncludeBeamWidth differs, as any nonzero
// value there stores 1. The value returned is the one stored, not the one passed.
QX_EXPORT int32_t QX_SetCommonPunch(int32_t flag) { return M().commonPunch = flag == 1 ? 1 : 0; }
QX_EXPORT int32_t QX_SetBeamWidth(double w) {
  M().beamWidth = w;
  return 0;
}
QX_EXPORT int32_t QX_SetIncludeBeamWidth(int32_t flag) { return M().includeBeamWidth = flag != 0 ? 1 : 0; }
QX_EXPORT int32_t QX_SetTolerance(double t) {
  M().tolerance = t;
  return 0;
}
QX_EXPORT int32_t QX_SetUtlLowLimit(double u) {
  M().utlLowLimit = u;
  return 0;
}
QX_EXPORT int32_t QX_SetNestAroundClamp(int32_t flag) { return M().nestAroundClamps = flag == 1 ? 1 : 0; }
QX_EXPORT int32_t QX_SetNestIrStockFirst(int32_t flag) { return M().irStockFirst = flag == 1 ? 1 : 0; }
QX_EXPORT int32_t QX_SetMaxCuttingTravel(double x, double y) {
  M().cuttingTravelX = x;
  M().cuttingTravelY = y;
  return 0;
}
QX_EXPORT int32_t QX_SetSheetInfo(int32_t corner, int32_t direction, int32_t partInPart, double gap, double left,
                                  double right, double bottom, double top, int32_t unusedInt, double unusedReal,
                                  int32_t commonPunchSheet) {
  // Replaces the whole sheet record by position, so this order has to match the order of the
  // record's fields, and no value from an earlier call survives.
  M().sheet = {corner, direction, partInPart, gap, left, right, bottom, top, unusedInt, unusedReal,
               commonPunchSheet};
  return 0;
}

// ---- Grid settings ------------------------------------------------------------

QX_EXPORT int32_t QX_SetGridFirst(int32_t v) { auto& s = CQXGridSettings::Instance(); return s.Set(s.gridFirst, v); }
QX_EXPORT int32_t QX_SetArcAccuate(double v) { auto& s = CQXGridSettings::Instance(); return s.Set(s.arcAccuate, v); }
QX_EXPORT int32_t QX_SetRotateAngleStep(double v) {
  auto& s = CQXGridSettings::Instance();
  return s.Set(s.rotateAngleStep, v);
}
QX_EXPORT int32_t QX_SetPolySmoothRate(double v) {
  auto& s = CQXGridSettings::Instance();
  return s.Set(s.polygonSmoothRate, v);
}
QX_EXPORT int32_t QX_SetFillGridSpace(int32_t v) {
  auto& s = CQXGridSettings::Instance();
  return s.Set(s.fillGridSpace, v);
}
QX_EXPORT int32_t QX_SetMakePartRectangle(int32_t v) {
  auto& s = CQXGridSettings::Instance();
  return s.Set(s.makePartRectangle, v);
}
QX_EXPORT int32_t QX_GetGridFirst() { return CQXGridSettings::Instance().gridFirst.value; }
QX_EXPORT double QX_GetArcAccuate() { return CQXGridSettings::Instance().arcAccuate.value; }
QX_EXPORT double QX_GetRotateAngleStep() { return CQXGridSettings::Instance().rotateAngleStep.value; }
QX_EXPORT double QX_GetPolySmoothRate() { return CQXGridSettings::Instance().polygonSmoothRate.value; }
// Returns a double although the setter takes an integer; the host must declare it so, since the
// two types come back in different registers on common platforms.
QX_EXPORT double QX_GetFillGridSpace() { return CQXGridSettings::Instance().fillGridSpace.value; }
QX_EXPORT int32_t QX_GetMakePartRectangle() { return CQXGridSettings::Instance().makePartRectangle.value; }

// ---- Input ----------------------------------------------------------------------

QX_EXPORT int32_t QX_AddStockSheet(int32_t q, double sy, double sx, int32_t n, double g) {
  return M().AddStockSheet(q, sy, sx, n, g);
}
QX_EXPORT int32_t QX_AddIrStockSheet(const char* name, int32_t q, int32_t n, double g) {
  return M().AddIrStockSheet(name, q, n, g);
}
QX_EXPORT int32_t QX_EndIrStockSheet() {
  M().EndIrStockSheet();
  return 0;
}
QX_EXPORT int32_t QX_AddClamp(double x1, double y1, double x2, double y2) {
  M().AddClamp(x1, y1, x2, y2);
  return 0;
}
QX_EXPORT int32_t QX_AddTool(int32_t t) {
  M().AddTool(t);
  return 0;
}
QX_EXPORT int32_t QX_EndTool() {
  M().EndTool();
  return 0;
}
// Returns 0 in every case, so the host learns nothing here about how the manager took the part,
// unlike the stock, line and arc calls, which pass on its result.
QX_EXPORT int32_t QX_AddPart(const char* name, int32_t q, int32_t q2, int32_t angleCount, const double* angles,
                             int32_t commonCutType, int32_t priority, double grain, int32_t mirror) {
  M().AddPart(name, q, q2, angleCount, angles, commonCutType, priority, grain, mirror);
  return 0;
}
QX_EXPORT int32_t QX_EndPart() {
  M().EndPart();
  return 0;
}
QX_EXPORT void QX_AddToolhit(int32_t t) { M().AddToolhit(t); }
QX_EXPORT void QX_AddToolLocation(double x, double y, double a) { M().AddToolLocation(x, y, a); }
QX_EXPORT int32_t QX_EndToolhit() {
  M().EndToolhit();
  return 0;
}
QX_EXPORT int32_t QX_AddLeadin() {
  M().AddLeadin();
  return 0;
}
QX_EXPORT int32_t QX_EndLeadin() {
  M().EndLeadin();
  return 0;
}
// A line is a start point and an extent, not two end points: (20, 0, 0, 10) runs from (20, 0) to
// (20, 10). The call names no owner, so its place in the sequence of calls matters.
QX_EXPORT int32_t QX_AddLine(double x, double y, double dx, double dy, int32_t type) {
  return M().AddLine(x, y, dx, dy, type);
}
QX_EXPORT int32_t QX_AddArc(double cx, double cy, double r, double start, double sweep, int32_t type) {
  return M().AddArc(cx, cy, r, start, sweep, type);
}

// ---- Results ----------------------------------------------------------------------

QX_EXPORT int32_t QX_GetTotalSheetNo() { return static_cast<int32_t>(M().nestedSheets.size()); }

QX_EXPORT int32_t QX_GetSheetRepeatNo(int32_t sheet) {
  const CQXNestedSheet* s = Sheet(sheet);
  return s ? s->repeat : 0;
}

// Reports a single zone for any existing sheet and writes only the stock's x size; the last
// argument is ignored. An unknown sheet gives 0 and leaves size untouched.
QX_EXPORT int32_t QX_GetTotalZone(int32_t sheet, double* size, int32_t) {
  const CQXNestedSheet* s = Sheet(sheet);
  if (!s) return 0;
  double x = 0, y = 0;
  std::string name;
  StockOf(*s, x, y, name);
  if (size) *size = x;
  return 1;
}

QX_EXPORT int32_t QX_GetTotalGridNo(int32_t sheet) {
  const CQXNestedSheet* s = Sheet(sheet);
  return s ? static_cast<int32_t>(s->placements.size()) : 0;
}

// Writes one grid as a text line: the part's name, position, angle, pitches, columns, rows and a
// closing 0. Returns 1, or 0 with the buffer untouched when a number is out of range or the buffer
// is null.
QX_EXPORT int32_t QX_GetGridData(int32_t sheet, int32_t grid, char* line) {
  const CQXNestedSheet* s = Sheet(sheet);
  if (!s || !line || grid < 1 || static_cast<std::size_t>(grid) > s->placements.size()) return 0;
  const packwise::CQXGridPlacement& p = s->placements[static_cast<std::size_t>(grid - 1)];
  const packwise::CQXGrid& g = p.grid;
  char numbers[QX_TEXT_BUFFER_SIZE];
  // The engine keeps angles in radians and the host reads degrees, so 0.5 is written as 28.647890.
  const int len = std::snprintf(numbers, sizeof numbers, " %f %f %f %f %f %d %d %d\n", g.posX, g.posY,
                                g.angle * 180.0 / packwise::kPi, g.pitchX, g.pitchY, g.columns, g.rows, 0);
  std::string name = M().parts[static_cast<std::size_t>(p.part)].name;
  // The nine numbers always fit; a name that would not is shortened.
  const std::size_t room = QX_TEXT_BUFFER_SIZE - 1 - static_cast<std::size_t>(std::max(0, len));
  // CopyText cuts from the end, which would lose the numbers, so the name gives way first.
  if (name.size() > room) name.resize(room);
  CopyText(line, name + numbers);
  return 1;
}

// Describes one layout as laid once; the areas are not multiplied by its repeat count. Each output
// pointer may be null.
QX_EXPORT int32_t QX_InqNestedSheet(int32_t sheet, char* stockName, double* sizeX, double* sizeY, int32_t* kinds,
                                    double* partArea, double* netArea, double* usedX, double* usedY) {
  const CQXNestedSheet* s = Sheet(sheet);
  if (!s) return -1;
  double x = 0, y = 0;
  std::string name;
  StockOf(*s, x, y, name);
  std::set<int32_t> seen;
  double area = 0, net = 0;
  for (const auto& p : s->placements) {
    seen.insert(p.part);
    const auto& part = M().parts[static_cast<std::size_t>(p.part)];
    // A part of area 200 in a 3 by 2 grid adds 1200.
    area += part.area * Copies(p);
    net += part.netArea * Copies(p);
  }
  CopyText(stockName, name);
  if (sizeX) *sizeX = x;
  if (sizeY) *sizeY = y;
  if (kinds) *kinds = static_cast<int32_t>(seen.size());
  if (partArea) *partArea = area;
  if (netArea) *netArea = net;
  // The used size is reported as the full stock size, not as the extent of the placed parts.
  if (usedX) *usedX = x;
  if (usedY) *usedY = y;
  return 0;
}

// Kinds are numbered by first appearance among the sheet's placements: with parts 4, 2, 4, 7, kind
// 2 is part 2 and kind 3 is part 7. A kind beyond the last gives -1.
QX_EXPORT int32_t QX_InqNestedPart(int32_t sheet, int32_t kind, int32_t* nested, int32_t* ordered, char* name) {
  const CQXNestedSheet* s = Sheet(sheet);
  if (!s || kind < 1) return -1;
  std::set<int32_t> seen;
  int32_t part = -1;
  // Only a part not seen before enlarges the set, so its size reaches kind exactly at that kind's
  // first placement.
  for (const auto& p : s->placements)
    if (seen.insert(p.part).second && static_cast<int32_t>(seen.size()) == kind) {
      part = p.part;
      break;
    }
  if (part < 0) return -1;
  int64_t count = 0;
  for (const auto& p : s->placements)
    if (p.part == part) count += Copies(p);
  const auto& rec = M().parts[static_cast<std::size_t>(part)];
  // Counts all repeats of the layout: 6 copies on a sheet cut 3 times give 18.
  if (nested) *nested = static_cast<int32_t>(count * s->repeat);
  if (ordered) *ordered = rec.quantity;
  CopyText(name, rec.name);
  return 0;
}

QX_EXPORT int32_t QX_InqTotalPartNoInJob() { return static_cast<int32_t>(M().parts.size()); }

QX_EXPORT int32_t QX_InqTotalNestedPartNoInJob(int32_t part, int32_t* nested, int32_t* ordered, char* name) {
  const auto& parts = M().parts;
  if (part < 1 || static_cast<std::size_t>(part) > parts.size()) return -1;
  // Summed in 64 bits over all layouts and their repeats, then narrowed for the host. A part
  // placed nowhere succeeds with 0.
  int64_t count = 0;
  for (const CQXNestedSheet& s : M().nestedSheets)
    for (const auto& p : s.placements)
      if (p.part == part - 1) count += static_cast<int64_t>(Copies(p)) * s.repeat;
  const auto& rec = parts[static_cast<std::size_t>(part - 1)];
  if (nested) *nested = static_cast<int32_t>(count);
  if (ordered) *ordered = rec.quantity;
  CopyText(name, rec.name);
  return 0;
}

// Meant to be called twice: capacity -1 returns the number of points, then a call with arrays of
// that size fills them. Returns -2 for a null or unknown name and -1, with nothing written, for
// arrays too small or null. Of parts sharing a name, the first added to the list answers.
QX_EXPORT int32_t QX_GetExpandedPartBoundary(const char* name, int32_t capacity, double* xs, double* ys) {
  if (!name) return -2;
  for (const auto& part : M().parts) {
    if (part.name != name) continue;
    const auto n = static_cast<int32_t>(part.boundary.size());
    if (capacity == -1) return n;
    if (capacity < n || !xs || !ys) return -1;
    for (int32_t i = 0; i < n; ++i) {
      xs[i] = part.boundary[static_cast<std::size_t>(i)].x;
      ys[i] = part.boundary[static_cast<std::size_t>(i)].y;
    }
    return n;
  }
  return -2;
}

// ---- Accepted and ignored ---------------------------------------------------------

QX_EXPORT int32_t QX_GetVersion(int32_t) { return 0; }
QX_EXPORT int32_t QX_SetDebugMode(int32_t) { return 0; }
QX_EXPORT int32_t QX_SetFlatEnd(int32_t) { return 0; }
QX_EXPORT int32_t QX_SetIntermediateFileFlag(int32_t) { return 0; }
QX_EXPORT int32_t QX_SetCommonCut(int32_t, int32_t, double, double) { return 0; }
QX_EXPORT int32_t QX_SetIrStockEdgeAllowance(double) { return 0; }
QX_EXPORT void QX_AddCluster(const char*, int32_t, int32_t) {}
QX_EXPORT void QX_AddClusterToCluster(const char*, const char*, int32_t, double, double, double) {}
QX_EXPORT void QX_EndCluster() {}
QX_EXPORT void QX_SetMinPartInPartHoleSize(double) {}
QX_EXPORT void QX_SetNestExtension(int32_t) {}
QX_EXPORT int32_t QX_AddPartToCluster(const char*, const char*, int32_t, double, double, double) { return 0; }
QX_EXPORT int32_t QX_CheckInput() { return 0; }
QX_EXPORT int32_t QX_CheckSetting() { return 0; }
QX_EXPORT int32_t QX_EndPartToCluster() { return 0; }
QX_EXPORT int32_t QX_ReadTsl(int32_t) { return 1; }

}  // extern "C"
