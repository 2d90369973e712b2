// CQXPolygon: a closed CQXPath without arcs (part boundaries, holes, sheet
// outlines, free regions, no-fit polygons). Engine polygons are
// counterclockwise and do not repeat their first vertex. Edge i of the
// measures below runs from vertex i-1 to vertex i unless a rule names the
// edge i -> i+1.
#pragma once

#include <vector>

#include "nesting/packwise/geometry/QXLine.h"
#include "nesting/packwise/geometry/QXPath.h"
#include "nesting/packwise/geometry/QXRectangle.h"

namespace packwise {

class CQXPolygon : public CQXPath {
 public:
  CQXPolygon() = default;
  CQXPolygon(std::initializer_list<CQXPoint> points) : CQXPath(points) {}

  // Signed area, positive counterclockwise; 0 below three vertices.
  double Area() const;
  // 1 on an edge (0.0001 tolerances), 2 inside, 0 outside.
  int Contains(const CQXPoint& p) const;
  // Appends the lines vertex i-1 -> vertex i for every i (not cleared first).
  void AppendEdgeLines(std::vector<CQXLine>& lines) const;
  // Two non-adjacent edges cross (parallel edges never count).
  bool SelfIntersects() const;
  // Any edge of this polygon meets (or touches) any edge of the other.
  bool EdgesCross(const CQXPolygon& other) const;
  // All other vertices lie on one side of the line vertex k -> k+1.
  bool IsSupportingEdge(int k) const;
  // The same vertices started at another vertex (same direction).
  bool IsSameCyclic(const CQXPolygon& other) const;
  // The order of polygons in sorted lists: fewer vertices first, then the
  // first vertex pair that differs by more than 0.00015 decides. Tolerant,
  // so not a container comparator.
  bool IsLessThan(const CQXPolygon& other) const;
  // Least positive ray parameter at which p + t(a, b) meets the boundary;
  // -1 when there is none.
  double RayDistance(const CQXPoint& p, double a, double b) const;
  double NearestEdgeLineDistance(const CQXPoint& p) const;
  // Vertex a of this polygon can slide along edge b -> b+1 of B from outside.
  bool IsVertexEdgeContact(int a, const CQXPolygon& B, int b) const;
};

CQXPolygon ToPolygon(const CQXRectangle& box);

}  // namespace packwise
