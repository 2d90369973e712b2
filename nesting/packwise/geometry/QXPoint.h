// CQXPoint: the grid nester's 2D point, a plain value. Equality is within
// 1e-9; the point order is tolerant (x decides unless within 0.0001, then y),
// which is not a strict weak order, so it never serves as a container
// comparator (the point maps of LineArrangement use their own index).
#pragma once

namespace packwise {

class CQXPoint {
 public:
  double x = 0.0;
  double y = 0.0;

  CQXPoint() = default;
  CQXPoint(double px, double py) : x(px), y(py) {}

  void Set(double px, double py) {
    x = px;
    y = py;
  }
  CQXPoint Add(const CQXPoint& o) const { return {x + o.x, y + o.y}; }
  CQXPoint Subtract(const CQXPoint& o) const { return {x - o.x, y - o.y}; }
  CQXPoint DivideBy(double s) const { return {x / s, y / s}; }
  void Offset(const CQXPoint& v) {
    x += v.x;
    y += v.y;
  }
  bool IsEqual(const CQXPoint& o) const;
  bool IsNotEqual(const CQXPoint& o) const { return !IsEqual(o); }
  // x decides; y breaks ties within 0.0001.
  bool IsLess(const CQXPoint& b) const;
  double DistanceTo(const CQXPoint& o) const;
  void RotateAbout(const CQXPoint& c, double angle);
  void RotateAboutCosSin(const CQXPoint& c, double cosine, double sine);
};

// The tolerant point order at any tolerance (1e-9 exact keys, 0.0001
// tolerant keys).
bool PointLess(const CQXPoint& a, const CQXPoint& b, double tol);

// A value within rounding noise (below 5e-7) of a multiple of 0.001 becomes
// that multiple exactly; any other value is returned unchanged.
double SnapValue(double v);

}  // namespace packwise
