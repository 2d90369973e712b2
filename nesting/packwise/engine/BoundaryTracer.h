// The boundary of a region minus an outline that lies inside it, touching
// its boundary at most: both polygons' vertices go into an event list, a
// vertical line sweeps them in x order to find where an edge of the region
// and an edge of the outline touch, edges are split there and linked so
// that a walk arriving at a contact on one polygon goes on along the other,
// and all pieces are walked into closed loops. The region runs
// counterclockwise and the outline is turned clockwise, so switching at
// every contact yields the region with the outline cut away.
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

  std::vector<int> active;  // pieces cut by the sweep line, top first
  std::vector<CQXTraceEdge> pieces;
  std::vector<CQXTraceEvent> vertices;
  std::vector<std::vector<int>> lowerOf, upperOf;  // per vertex
  std::vector<std::string> errors;

 private:
  void BuildPieces(const CQXPolygon& R, const CQXPolygon& O);
  void Sweep(CQXEventPoint& events);
  void Walk(std::vector<CQXRegion>& out);
  int Compare(int e, int f, double x) const;
  int Neighbour(int e, bool above) const;
  std::vector<CQXPoint> Intersect(int e, int f) const;
  void Test(int e, CQXEventPoint& events);
  void Contact(int e, int f, const CQXPoint& X, CQXEventPoint& events);
  void Insert(int e);
  void MarkContact(int vertex);
  int Split(int e, const CQXPoint& X, int vertex);
  void SetEnds(CQXTraceEdge& p);
  double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
};

// 0: the region was replaced by its pieces; -1: the cut left the region
// unchanged; -2: no single containing region, or the cut gave nothing.
signed char SubtractFromRegions(std::vector<CQXPolygon>& regions, const CQXPolygon& outline);
// Appends the outer polygons of the pieces of region minus outline.
void RegionMinus(const CQXPolygon& region, const CQXPolygon& outline, std::vector<CQXPolygon>& pieces);

}  // namespace packwise
