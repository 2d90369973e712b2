/*
 * Keeps an axis-parallel box that grows point by point, can be mirrored or moved, and can be
 * resized with one corner held in place. The valid flag separates an empty box from one that is a
 * single point at the origin.
 */
#include "nesting/packwise/geometry/QXRectangle.h"

#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

namespace {
bool OddCorner(int corner) { return corner % 2 == 1; }
bool TopCorner(int corner) { return corner > 2; }
}  // namespace

void CQXRectangle::Clear() { *this = CQXRectangle(); }

void CQXRectangle::SetBox(double x0, double y0, double x1, double y1) {
  minX = x0;
  minY = y0;
  maxX = x1;
  maxY = y1;
  valid = 1;
}

void CQXRectangle::Extend(double x, double y) {
  // The first point replaces whatever the coordinates held, so the origin of a cleared box never
  // enters the result.
  if (!valid) {
    SetBox(x, y, x, y);
    return;
  }
  if (x < minX)
    minX = x;
  else if (x > maxX)
    maxX = x;
  if (y < minY)
    minY = y;
  else if (y > maxY)
    maxY = y;
}

void CQXRectangle::Margins(const CQXRectangle& inner, double& left, double& right, double& bottom,
                           double& top) const {
  // A margin is negative on a side where the inner box sticks out.
  left = inner.minX - minX;
  right = maxX - inner.maxX;
  bottom = inner.minY - minY;
  top = maxY - inner.maxY;
}

void CQXRectangle::Mirror(int sx, int sy) {
  if (sx == -1) {
    // Mirroring swaps the roles of the two sides, so both are computed before either is written:
    // [2, 5] becomes [-5, -2].
    const double a = -maxX, b = -minX;
    minX = a;
    maxX = b;
  }
  if (sy == -1) {
    const double a = -maxY, b = -minY;
    minY = a;
    maxY = b;
  }
}

void CQXRectangle::Move(double dx, double dy) {
  minX += dx;
  maxX += dx;
  minY += dy;
  maxY += dy;
}

bool CQXRectangle::ContainsBox(const CQXRectangle& o) const {
  return o.minX + kEqualTol > minX && o.maxX - kEqualTol < maxX && o.minY + kEqualTol > minY &&
         o.maxY - kEqualTol < maxY;
}

void CQXRectangle::SetSizeFromCorner(int corner, double w, double h) {
  // The named corner stays put and the opposite sides move: corner 2 with maxX = 10 and w = 3
  // gives minX = 7.
  if (OddCorner(corner))
    maxX = minX + w;
  else
    minX = maxX - w;
  if (TopCorner(corner))
    minY = maxY - h;
  else
    maxY = minY + h;
}

void CQXRectangle::GrowFromCorner(int corner, double dx, double dy) {
  if (OddCorner(corner))
    maxX += dx;
  else
    minX -= dx;
  if (TopCorner(corner))
    minY -= dy;
  else
    maxY += dy;
}

}  // namespace packwise
