// The job model of the grid nester: everything the host tells the engine
// about one job (settings, stock, clamps, tools, parts with outlines, tool
// hits and lead-ins), the records still open between an Add and its End,
// and the per-part lists and results that a nest run fills. One
// CQXNestManager per process, created on the first export call.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "nesting/packwise/engine/ArrayPatterns.h"
#include "nesting/packwise/geometry/QXLineArc.h"
#include "nesting/packwise/geometry/QXPolygon.h"
#include "nesting/packwise/geometry/QXRectangle.h"

namespace packwise {

// The eleven values of QX_SetSheetInfo, in argument order.
struct CQXSheetInfo {
  int32_t startCorner = 0;  // 1 lower left, 2 lower right, 3 upper left, 4 upper right
  int32_t direction = 0;    // 1 along x, otherwise along y (the flat end)
  int32_t partInPart = 0;
  double gap = 0.0;
  double marginLeft = 0.0, marginRight = 0.0, marginBottom = 0.0, marginTop = 0.0;
  int32_t unusedInt = 0;
  double unusedReal = 0.0;
  int32_t commonPunchSheet = 0;
};

struct CQXStockSheet {
  int32_t quantity = 0;
  double sizeY = 0.0, sizeX = 0.0;
  int32_t unused = 0;
  double grainAngle = 0.0;
};

struct CQXIrStock {
  int32_t quantity = 0;
  double sizeY = 0.0, sizeX = 0.0;  // of the outline's box, set by the run
  int32_t unused = 0;
  double grainAngle = 0.0;
  CQXShape shape;  // polygons[0]: the outline; the rest: holes
  std::string name;
};

class CQXPart {
 public:
  // After completion one shape: the outer outline, its polygons the cavities.
  std::vector<CQXShape> shapes;
  std::string name;  // at most 255 characters
  int32_t quantity = 0, secondQuantity = 0;
  std::set<double> angles;  // radians
  int32_t priority = 0;
  double grainAngle = 0.0;
  uint8_t mirror = 0, freeRotation = 0, hasLeadins = 0, hasToolHits = 0;
  std::vector<CQXPolygon> toolHits, leadins;
  CQXPolygon boundary;  // the polygon the engine nests
  int32_t commonCutType = 0;
  double area = 0.0, netArea = 0.0;
  // Holes found by completion before they become cavities.
  std::vector<CQXPolygon> holes;
};

struct CQXHitLocation {
  double x = 0.0, y = 0.0, angle = 0.0;
};

struct CQXToolLibrary {
  std::map<int32_t, CQXPolygon> tools;
  int32_t hitTool = 0;
  std::vector<CQXHitLocation> locations;
};

// One recorded layout and the arrays on it.
struct CQXNestedSheet {
  int32_t stockIndex = 0;
  int32_t irregular = 0;
  int32_t repeat = 1;
  std::vector<CQXGridPlacement> placements;
};

// Grain code of a grain angle: 0 none, 1 along x, 2 along y.
int32_t GrainCode(double grainAngle);

class CQXNestData {
 public:
  std::vector<CQXStockSheet> stockSheets;
  std::vector<CQXIrStock> irStocks;
  std::vector<CQXRectangle> clamps;
  std::vector<CQXPart> parts;
  std::vector<std::map<double, CQXRectangle>> angleBoxes;
  std::vector<CQXGoodObjList<CQXBaseGrid>> pairGrids;
  std::vector<CQXGoodObjList<CQXBaseGrid>> singleGrids;
  std::vector<CQXNestedSheet> nestedSheets;
  int32_t machineType = 1;
  int32_t commonPunch = 0;
  double beamWidth = 0.0;
  int32_t nestAroundClamps = 0;
  double utlLowLimit = 0.0;
  double cuttingTravelX = 0.0, cuttingTravelY = 0.0;
  double tolerance = 0.0;
  int32_t irStockFirst = 0;
  CQXSheetInfo sheet;
  uint8_t includeBeamWidth = 0;

  bool CommonPunchMode() const { return commonPunch == 1 && machineType != 1 && sheet.commonPunchSheet == 1; }
};

class CQXNestManager : public CQXNestData {
 public:
  // The process-wide engine, created on first use.
  static CQXNestManager& Instance();

  int32_t AddStockSheet(int32_t q, double sy, double sx, int32_t n, double grain);
  int32_t AddIrStockSheet(const char* name, int32_t q, int32_t n, double grain);
  void EndIrStockSheet();
  void AddClamp(double x1, double y1, double x2, double y2);
  void AddTool(int32_t t);
  void EndTool();
  void AddPart(const char* name, int32_t q, int32_t q2, int32_t angleCount, const double* angles,
               int32_t commonCutType, int32_t priority, double grain, int32_t mirror);
  void EndPart();  // PartCompletion.cpp
  void AddToolhit(int32_t t);
  void AddToolLocation(double x, double y, double a);
  void EndToolhit();
  void AddLeadin();
  void EndLeadin();
  int32_t AddLine(double x, double y, double dx, double dy, int32_t type);
  int32_t AddArc(double cx, double cy, double r, double start, double sweep, int32_t type);
  void EndNest();

  // The open-record block.
  std::unique_ptr<CQXToolLibrary> toolLibrary;
  int32_t currentTool = 0;
  std::unique_ptr<CQXPart> openPart;
  std::unique_ptr<CQXIrStock> openIrStock;
  std::unique_ptr<std::vector<CQXLineArc>> segments;
  std::unique_ptr<std::vector<CQXLineArc>> leadinSegments;
  int32_t lastStockGrain = 0;
};

// Completion of one part (message boxes for refused ones); the part is
// appended to data.parts when it passes. Exposed for the tests.
void CompletePart(CQXNestData& data, CQXPart& part, std::vector<CQXLineArc>& segments);

// The message box of a refused part (no owner, OK only).
void ShowPartMessage(const std::string& text);

}  // namespace packwise
