// What the dimension kinds draw and write with: on the screen lines, open
// arrowheads and texts in the dimension pen through a view (and a text as a
// rotated font), in DXF the entities of a dimension's block; and the small
// plane routines that build dimension lines.
#pragma once

#include <cstdio>
#include <string>

#include "lib/geometry/Point2d.h"
#include "lib/geometry/Vector2d.h"
#include "lib/window/View3dWindow.h"
#include "platform/win/WinDefs.h"

namespace outwriter {

class DimRecord;

// ---- screen ----------------------------------------------------------------
void DimScreenLine(View3dWindow& w, const Point2d& p, const Point2d& q);
void DimScreenArrow(View3dWindow& w, const Point2d& tip, double size, const Vector2d& direction);
void DimScreenText(View3dWindow& w, const std::string& text, double widthFactor, double height, const Point2d& position,
                   double angle);
// The escapement of a text at `angle` (tenths of a degree, single
// precision) and the offset of its output point from (x, y) for a font of
// height t: screen (y down from the client top) or print mode (y up).
struct FontPlacement {
    int escapement = 0;
    int dx = 0, dy = 0;
};
FontPlacement FontTextPlacement(float angle, int t, bool print);
void DrawFontText(win::HWND window, const std::string& text, int x, int y, int height, int width, float angle,
                  bool print);

// ---- plane routines -----------------------------------------------------------
double DimDirectionAngle(const Point2d& a, const Point2d& b);
double DimVectorAngle(const Vector2d& v);
Point2d DimFrameToWorld(const Point2d& origin, const Vector2d& direction, const Point2d& local);
// barb, tip, barb.
void DimArrowCorners(const Point2d& tip, double size, const Vector2d& direction, Point2d corners[3]);

// ---- DXF --------------------------------------------------------------------------
// Each returns 1, or 0 when a write fails.
int DxfWriteSolid(std::FILE* f);
int DxfWriteLine(std::FILE* f);
int DxfWritePointPair(std::FILE* f, const Point2d& a, const Point2d& b, int codeA, int codeB);
int DxfWriteSegment(std::FILE* f, const Point2d& p, const Point2d& q);
int DxfWriteText(std::FILE* f, const DimRecord& r, const Point2d& first, const Point2d& second, const std::string& text);

// The width of a dimension text: characters times two thirds of the height.
double DimTextWidth(const std::string& text, double height);

}  // namespace outwriter
