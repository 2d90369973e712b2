// CQXRectangle: the grid nester's axis-parallel box (bounding boxes, free
// rectangles of a sheet, clamp obstacles, usable sheet areas). A cleared box
// is invalid until it holds a point or is set. Corners are numbered 1 lower
// left, 2 lower right, 3 upper left, 4 upper right: an odd corner lies on
// the left edge, a corner above 2 on the top edge.
#pragma once

#include <cstdint>

namespace packwise {

class CQXRectangle {
 public:
  double minX = 0.0;
  double minY = 0.0;
  double maxX = 0.0;
  double maxY = 0.0;
  int32_t valid = 0;

  void Clear();
  void SetBox(double x0, double y0, double x1, double y1);
  double GetMinX() const { return minX; }
  double GetMinY() const { return minY; }
  double GetMaxX() const { return maxX; }
  double GetMaxY() const { return maxY; }
  double Width() const { return maxX - minX; }
  double Height() const { return maxY - minY; }
  double BoxArea() const { return Width() * Height(); }
  void Extend(double x, double y);
  void Margins(const CQXRectangle& inner, double& left, double& right, double& bottom, double& top) const;
  // sx or sy of -1 mirrors that axis about 0; any other value leaves it.
  void Mirror(int sx, int sy);
  void Move(double dx, double dy);
  // The other box lies inside this one (1e-9 slack on every side).
  bool ContainsBox(const CQXRectangle& other) const;
  void SetSizeFromCorner(int corner, double w, double h);
  void GrowFromCorner(int corner, double dx, double dy);
};

}  // namespace packwise
