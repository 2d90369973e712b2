// Line soups back to polygons: offsetting, simplification, no-fit polygons,
// unions and swept areas all end with a set of directed lines that overlap
// and cross. NodeLines splits every line where another crosses it;
// TraceOuterBoundary walks the outer boundary (the sharpest right turn at
// every point, from the least point looking west); ExtractLoops and
// TraceLoopFrom walk closed loops (the sharpest left turn).
#pragma once

#include <vector>

#include "nesting/packwise/geometry/QXLine.h"
#include "nesting/packwise/geometry/QXPolygon.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

// How the outer-boundary trace keys its points and what it checks. The
// defaults are the grid nester's; PolyExpand keys points exactly, leaves the
// line count to its caller and searches the nearest point onward from the
// one found. Lines shorter than `shortestLine` stay out of the walk: with
// exact keys that must be no more than the key tolerance, or a left-out
// line of a few 1e-9 (a corner's connecting line) leaves a gap the walk
// cannot cross where the next point sorts before the one reached.
struct TraceOptions {
  double keyTolerance = kOrderTol;
  bool checkLineCount = true;
  bool nearestFromFound = false;
  double shortestLine = 1e-6;
};

inline constexpr TraceOptions kPolyExpandTrace{kEqualTol, false, true, kEqualTol};

enum class TraceOutcome {
  Clean,        // closed without a jump
  Jumped,       // closed, but had to jump over a gap to the nearest point
  DeadEnd,      // no point at or after the point reached: the walk cannot go on
  TooFewLines,  // fewer than 3 lines (only with the line count check)
};

// Splits every line at its crossings with the others (parameters strictly
// inside (1e-9, 0.999999999)); lines keep their direction, collinear lines
// are not split against each other. The result is in left-end order.
void NodeLines(std::vector<CQXLine>& lines);

// The outer boundary of the lines into the polygon; true when the walk
// closed without a jump. Fewer than 3 lines leave the polygon unchanged.
bool TraceOuterBoundary(const std::vector<CQXLine>& lines, CQXPolygon& polygon);
TraceOutcome TraceOuter(const std::vector<CQXLine>& lines, CQXPolygon& polygon, const TraceOptions& options);

// Appends every counterclockwise closed loop; with removeVisited, the points
// of a found loop's walk leave the map with all their lines.
void ExtractLoops(const std::vector<CQXLine>& lines, std::vector<CQXPolygon>& loops, bool removeVisited);

// The loop reached from a line's start point; true when the walk returned to
// a point it passed (the polygon is set only for a counterclockwise loop).
bool TraceLoopFrom(const std::vector<CQXLine>& lines, const CQXPoint& start, CQXPolygon& polygon);

}  // namespace packwise
