// Array patterns: the grid nester places parts only as rectangular arrays
// of copies of one part at one angle (or of head-to-tail pairs, the second
// copy turned by half a turn), with fixed pitches in x and y. CQXBaseGrid
// describes a pattern, CQXGrid a pattern placed on a sheet, CQXShape an
// outline with further polygons (holes of a part; the boundary and holes of
// an irregular sheet).
#pragma once

#include <cstdint>
#include <vector>

#include "nesting/packwise/geometry/QXGoodObjList.h"
#include "nesting/packwise/geometry/QXPolygon.h"

namespace packwise {

class CQXBaseGrid {
 public:
  double angle = 0.0;
  double width = 0.0;   // of one cell's content (a pair: both copies)
  double height = 0.0;
  double pitchX = 0.0;
  double pitchY = 0.0;
  int32_t isPair = 0;
  CQXPoint pairOffset;  // second copy's reference point from the first's, rotated
  double boxMinX = 0.0;  // cell box corner relative to the first copy's reference point
  double boxMinY = 0.0;
  // Common-punch patterns: how far the cell box reaches beyond the part's own box.
  double marginLeft = 0.0, marginRight = 0.0, marginBottom = 0.0, marginTop = 0.0;

  CQXBaseGrid() = default;
  CQXBaseGrid(double a, double w, double h, double px, double py, double bx, double by)
      : angle(a), width(w), height(h), pitchX(px), pitchY(py), boxMinX(bx), boxMinY(by) {}
  CQXBaseGrid(const CQXBaseGrid&) = default;
  CQXBaseGrid& operator=(const CQXBaseGrid&) = default;
  virtual ~CQXBaseGrid() = default;

  double BlockWidth(int columns) const { return (columns - 1) * pitchX + width; }
  double BlockHeight(int rows) const { return (rows - 1) * pitchY + height; }
  // The first copy's reference point of cell (i, j) in a block whose lower
  // left corner is P.
  CQXPoint CellOrigin(const CQXPoint& P, int i, int j) const {
    return {P.x + i * pitchX - boxMinX, P.y + j * pitchY - boxMinY};
  }
  int PartCount(int columns, int rows) const { return columns * rows * (isPair ? 2 : 1); }
};

class CQXGrid : public CQXBaseGrid {
 public:
  // The block's lower left corner while the placer works; the first copy's
  // reference point after ToOriginPosition.
  double posX = 0.0;
  double posY = 0.0;
  int32_t columns = 0;
  int32_t rows = 0;

  CQXGrid() = default;
  explicit CQXGrid(const CQXBaseGrid& g) : CQXBaseGrid(g) {}
  CQXGrid(const CQXBaseGrid& g, double x, double y, int32_t c, int32_t r)
      : CQXBaseGrid(g), posX(x), posY(y), columns(c), rows(r) {}
  void ToOriginPosition() {
    posX -= boxMinX;
    posY -= boxMinY;
  }
};

struct CQXGridPlacement {
  int32_t part = 0;  // index in the job's part list
  CQXGrid grid;
  CQXGridPlacement() = default;
  CQXGridPlacement(int32_t index, const CQXBaseGrid& g, const CQXPoint& corner, int32_t c, int32_t r)
      : part(index), grid(g, corner.x, corner.y, c, r) {}
};

class CQXShape : public CQXPolygon {
 public:
  // Holes of a part's outline; for an irregular sheet entry 0 is its outer
  // boundary and the rest its holes.
  std::vector<CQXPolygon> polygons;

  CQXShape() = default;
  explicit CQXShape(const CQXPolygon& outline) : CQXPolygon(outline) {}
};

// The per-part pattern list: a pattern no smaller than another in width,
// height and both pitches is refused; angles, offsets and margins play no
// part, so of two equal patterns only the first added stays.
template <>
class CQXGoodObjList<CQXBaseGrid> : public std::list<CQXBaseGrid> {
 public:
  virtual bool Add(const CQXBaseGrid& v);
};

}  // namespace packwise
