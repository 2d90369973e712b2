// Test jobs sent through the QX_ exports, and an independent validator that
// rebuilds every nested copy from the grid lines and the outlines the test
// sent, then judges the layout with GEOS.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "nesting/packwise/geometry/QXPolygon.h"

namespace packwise::test {

struct TestPart {
  std::string name;
  CQXPolygon outline;              // counterclockwise, in the part's own coordinates
  std::vector<CQXPolygon> holes;  // counterclockwise
  double circleR = 0;             // > 0: a disc about the origin sent as one arc
  int quantity = 1, second = 0;
  std::vector<double> angles;     // empty: free rotation
  int priority = 1;
  double grain = -999;
};

// Sends the outline (and holes) of a part as lines through QX_AddLine.
void SendPolygon(const CQXPolygon& p, int type = 1);
void SendPart(const TestPart& part);

CQXPolygon Rect(double x0, double y0, double x1, double y1);
CQXPolygon Circle(double cx, double cy, double r, int n = 64);

struct GridLine {
  std::string name;
  double x = 0, y = 0, angle = 0, pitchX = 0, pitchY = 0;
  int columns = 0, rows = 0, zero = -1;
};
bool ParseGridLine(const char* text, GridLine& g);

struct SheetSpec {
  double sizeX = 0, sizeY = 0;  // rectangular stock
  CQXPolygon outline;           // irregular stock (empty for rectangular)
  std::vector<CQXPolygon> holes;
};

struct ValidationInput {
  std::map<std::string, TestPart> parts;
  std::vector<SheetSpec> rectStocks, irStocks;  // in the order added
  double gap = 0;
  double marginLeft = 0, marginRight = 0, marginBottom = 0, marginTop = 0;
  std::vector<CQXPolygon> clamps;  // obstacles (only when nested around)
};

struct ValidationResult {
  std::vector<std::string> faults;
  int sheets = 0;
  std::map<std::string, int> nested;  // per part over all sheets with repeats
  // Every copy of every layout (sheet -> polygons in sheet coordinates).
  std::vector<std::vector<CQXPolygon>> copies;
};

// Reads every layout back through the inquiries and checks it.
ValidationResult Validate(const ValidationInput& in);

// A whole job as text, one record a line: settings, machine, sheet, stock
// and clamp lines, and irstock / part blocks of L (line) and A (arc)
// segments sent as they stand, with the outline (and holes) the validator
// judges by, up to "end"; '#' starts a comment. Every setting is sent
// through the exports; the validator's input is filled. False with a
// message for text it cannot read.
bool SendJob(const std::string& text, ValidationInput& in, std::string& error);
// The text of a job file in the source tree (relative to its root).
std::string ReadSourceFile(const std::string& path);

}  // namespace packwise::test
