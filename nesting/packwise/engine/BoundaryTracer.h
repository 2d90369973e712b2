// The boundary of a region minus an outline that lies inside it, touching
// its boundary at most: both polygons' edges are split where a vertex of the
// other lies on them (and where they cross), edges that the two polygons
// share running opposite ways cancel, the region's edges inside the outline
// and the outline's edges outside the region drop out, and what is left is
// walked into closed loops, turning at every point to the first edge met
// clockwise from the way back. The region runs counterclockwise and the
// outline is turned clockwise, so the loops hold the region with the
// outline cut away, one loop per piece where pieces only touch, however
// many vertices the outline shares with the region.
#pragma once

#include <string>
#include <vector>

#include "nesting/packwise/geometry/QXPolygon.h"

namespace packwise {

// An outer polygon and its holes.
struct CQXRegion {
  CQXPolygon outer;
  std::vector<CQXPolygon> holes;
};

struct CQXTraceEvent {
  double x = 0.0, y = 0.0;
  int contact = 0;
  int vertex = 0;  // region 0..a-1, outline a..a+b-1, then split points
};

class CQXEventPoint {
 public:
  virtual ~CQXEventPoint() = default;
  void Build(const CQXPolygon& region, const CQXPolygon& outline);
  bool Pop(CQXTraceEvent& e);
  bool Peek(CQXTraceEvent& e) const;
  void Add(const CQXTraceEvent& e) { events.push_back(e); }
  void Sort();
  void Unique();

  std::vector<CQXTraceEvent> events;
  double maxX = 0.0, minX = 999999999.9, maxY = 0.0, minY = 999999999.9;
};

struct CQXTraceEdge {
  int number = 0;
  CQXTraceEvent lo, hi;  // end points in point order
  int polygon = 0;       // 0 region, 1 outline
  CQXTraceEvent start, end;  // as walked; end.contact: the piece ends at a contact
  int successor = -1;
  int switchSuccessor = -1;
  bool visited = false;
  bool coincident = false;
};

class CQXTraceLine {
 public:
  virtual ~CQXTraceLine() = default;
  // Empties the output; the loops go into it. Errors stay in `errors`.
  void Trace(const CQXPolygon& region, const CQXPolygon& outline, std::vector<CQXRegion>& out);

  std::vector<CQXTraceEdge> pieces;  // the edges that bound the loops
  std::vector<std::string> errors;

 private:
  void SetEnds(CQXTraceEdge& p);
};

// 0: the region was replaced by its pieces; -1: the cut left the region
// unchanged; -2: no single containing region, or the cut gave nothing.
signed char SubtractFromRegions(std::vector<CQXPolygon>& regions, const CQXPolygon& outline);
// Appends the outer polygons of the pieces of region minus outline.
void RegionMinus(const CQXPolygon& region, const CQXPolygon& outline, std::vector<CQXPolygon>& pieces);

}  // namespace packwise
