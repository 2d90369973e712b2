// What the dimension kinds write with: the entities of a dimension's DXF
// block, and the small plane routines that build dimension lines; and where
// a text's font output point lies on the screen (the view's side of the
// kinds is DimScreen).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "lib/geometry/Box2d.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Vector2d.h"

namespace outwriter {

class DimRecord;

// ---- screen ----------------------------------------------------------------
// The escapement of a text at `angle` (tenths of a degree, single
// precision) and the offset of its output point from (x, y) for a font of
// height t: screen (y down from the client top) or print mode (y up).
struct FontPlacement {
    int escapement = 0;
    int dx = 0, dy = 0;
};
FontPlacement FontTextPlacement(float angle, int t, bool print);

// ---- plane routines -----------------------------------------------------------
double DimDirectionAngle(const Point2d& a, const Point2d& b);
double DimVectorAngle(const Vector2d& v);
Point2d DimFrameToWorld(const Point2d& origin, const Vector2d& direction, const Point2d& local);
// barb, tip, barb.
void DimArrowCorners(const Point2d& tip, double size, const Vector2d& direction, Point2d corners[3]);

// Outcode of a point against a box: 8 left, 4 right, 2 below, 1 above
// (against the box grown by d on every side).
int DimOutcode(const Point2d& p, const Box2d& box);
int DimOutcodeMargin(const Point2d& p, const Box2d& box, double d);
// One Cohen-Sutherland pass on p and q (changed in place): 0 inside, -1
// outside, else 1 (p moved), 2 (q moved) or 3 (both).
int DimClipSegment(Point2d& p, Point2d& q, const Box2d& box);
// The trim the kinds use: p stays; when the segment runs from outside into
// the box, q becomes the point where it enters.
int DimClipToBox(const Point2d& p, Point2d& q, const Box2d& box);

// The parts of a circle inside a box as (from, to) angle pairs running
// counter-clockwise, from 0 up (a part through 0 ends beyond 2 pi). 0 and
// no pairs when the circle lies inside the box, a negative number (the
// negated outcode of the centre, or -255) when it does not meet it; else
// the number of angles (two per part).
int DimCircleBoxCrossings(const Point2d& centre, const Box2d& box, double radius, std::vector<double>* pairs);
// The parts of the arc from start to end (end may pass 2 pi) inside the
// box, as increasing (from, to) pairs; the result as above, -255 for an arc
// that passes outside the box only.
int DimArcInsideBox(const Point2d& centre, const Box2d& box, double radius, double start, double end,
                    std::vector<double>* pairs);
// The signed angle of the direction into (-pi, pi].
double DimNormalizeAngle(double angle);

// ---- DXF --------------------------------------------------------------------------
// Each returns 1, or 0 when a write fails.
int DxfWriteSolid(std::FILE* f);
int DxfWriteLine(std::FILE* f);
int DxfWritePointPair(std::FILE* f, const Point2d& a, const Point2d& b, int codeA, int codeB);
int DxfWriteSegment(std::FILE* f, const Point2d& p, const Point2d& q);
int DxfWriteText(std::FILE* f, const DimRecord& r, const Point2d& first, const Point2d& second, const std::string& text);
int DxfWriteArc(std::FILE* f);
// Centre, radius and the two angles (radians, written in degrees).
int DxfWriteArcBody(std::FILE* f, const Point2d& centre, double radius, double start, double end);
// The SOLID's corners of an arrow (the caller writes the SOLID head).
int DxfWriteArrow(std::FILE* f, const Point2d& tip, double size, const Vector2d& direction);
// The rotation the next text of an ordinate-in-x dimension is written with;
// every text written resets it to 0.
void SetNextTextRotation(double degrees);

// The width of a dimension text: characters times two thirds of the height.
double DimTextWidth(const std::string& text, double height);

}  // namespace outwriter
