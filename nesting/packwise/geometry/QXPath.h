// CQXPath: the grid nester's chain of points, the vertex list of every
// polygon. It is the growable array of its points; the cyclic accessors take
// the index modulo the count. A closed path does not repeat its first point.
#pragma once

#include <cstddef>
#include <vector>

#include "nesting/packwise/geometry/QXPoint.h"
#include "nesting/packwise/geometry/QXRectangle.h"

namespace packwise {

class CQXPath : public std::vector<CQXPoint> {
 public:
  bool closed = false;

  CQXPath() = default;
  CQXPath(std::initializer_list<CQXPoint> points) : std::vector<CQXPoint>(points) {}
  CQXPath(const CQXPath&) = default;
  CQXPath& operator=(const CQXPath&) = default;
  virtual ~CQXPath() = default;

  // Rotation about a centre; a cosine or sine below 1e-9 in magnitude counts
  // as 0, so quarter turns give exact coordinates.
  virtual void RotateCosSin(const CQXPoint& centre, double cosine, double sine);

  int Count() const { return static_cast<int>(size()); }
  // Point i mod n; the path must not be empty.
  const CQXPoint& GetPoint(int i) const { return (*this)[static_cast<std::size_t>(i) % size()]; }
  void Rotate(const CQXPoint& centre, double angle);
  void Translate(const CQXPoint& v);
  void Reverse();
  // Direction angles in [0, 2pi) of the edge i -> i+1 and of i-1 -> i.
  double EdgeAngle(int i) const;
  double InEdgeAngle(int i) const;
  // The edge i -> i+1 turned clockwise by 90 degrees, not normalised:
  // outward for a counterclockwise path.
  void EdgeNormal(int i, double& nx, double& ny) const;
  void GetBoundingBox(CQXRectangle& box) const;
  double Diameter() const;
  // Drops a last point that returns to the first (within 0.0001) and marks
  // the path closed; refuses paths of at most 2 points or a box area of at
  // most 0.0001.
  bool Close();
  // Orientation from the turn at the least vertex of the point order.
  bool IsCounterclockwise() const;
  void Normalise();
};

}  // namespace packwise
