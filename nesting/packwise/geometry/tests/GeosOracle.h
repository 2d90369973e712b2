// GEOS as an independent judge of the property tests (never used by the
// geometry itself): areas of unions, intersections and differences, and
// distances between polygons.
#pragma once

#include <memory>
#include <vector>

#include "nesting/packwise/geometry/QXPolygon.h"

namespace packwise::test {

class Geos {
 public:
  Geos();
  ~Geos();
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;

  // Opaque polygon handle owned by the oracle's context.
  class Shape;
  using ShapePtr = std::shared_ptr<Shape>;

  ShapePtr Polygon(const CQXPolygon& p);
  // The straight line string from a to b.
  ShapePtr Segment(const CQXPoint& a, const CQXPoint& b);
  ShapePtr Union(const ShapePtr& a, const ShapePtr& b);
  ShapePtr UnionAll(const std::vector<ShapePtr>& shapes);
  ShapePtr Intersection(const ShapePtr& a, const ShapePtr& b);
  ShapePtr Difference(const ShapePtr& a, const ShapePtr& b);
  // The outward buffer with round joins (quadSegs segments per quarter).
  ShapePtr Buffer(const ShapePtr& a, double width, int quadSegs = 64);
  // The union with every hole filled.
  ShapePtr Filled(const ShapePtr& a);
  double Area(const ShapePtr& a);
  double Distance(const ShapePtr& a, const ShapePtr& b);
  // Distance from a point to the shape's boundary.
  double BoundaryDistance(const ShapePtr& a, const CQXPoint& p);
  ShapePtr Boundary(const ShapePtr& a);
  // Distance from a point to the shape (0 inside).
  double PointDistance(const ShapePtr& a, const CQXPoint& p);
  bool IsValid(const ShapePtr& a);

 private:
  ShapePtr Wrap(void* g);
  void* ctx_;
};

}  // namespace packwise::test
