// Shape classing by a coarse raster of the outline: the outline is snapped
// to a 16 x 16 raster, the raster folded into 4 x 4 blocks (a block is set
// when 6 of its 16 cells are), and the 16 block flags make a pattern code.
// The size class says how far the part fills the block pattern; the shape
// type is looked up in the shape catalogue database.shp (pattern code,
// shape type), and the part's preferred angle is turned so that it lies as
// the catalogue's pattern lies.
//
// The size class is kept in a part type's orderKey1, the shape type in
// orderKey2. Work arrays are sized from the vertex count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/Utilities.h"

namespace tsl {

using BlockPattern = int32_t[4][4];

struct CellOutline {
    std::vector<int32_t> x, y;  // n points and two closing copies
    int32_t n = 0;
};

void OutlineArraysAtAngle(const PartType* pt, CoordArrays& a, int32_t* n);
double RasterCellSize(CoordArrays& a, int32_t n);  // 652 "C3" without extent
CellOutline SnapOutlineToCells(double cell, CoordArrays& a, int32_t n);  // 652 "P-C1"
void DropCollinearCells(CellOutline& c);
int32_t RoundHalfUp(double x);
int32_t TurnSign(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy);
// raster[row][column], 16 x 16, row 0 the lowest.
void FillShapeRaster(const CellOutline& c, int32_t raster[16][16]);
void BlockFlags(const int32_t raster[16][16], BlockPattern pattern);
uint32_t PatternCode(const BlockPattern pattern);
uint32_t RasterCode(double cell, CoordArrays& a, int32_t n, BlockPattern pattern);
int32_t SizeClassOf(uint32_t code);
void PatternExtent(const BlockPattern pattern, int32_t* rows, int32_t* columns);
void PatternOrientationCodes(double cell, CoordArrays& a, int32_t n, uint32_t codes[8]);
// codes and types 1-based with n entries (ascending codes).
int32_t LookupShapeType(const uint32_t* codes, const int32_t* types, int32_t n, uint32_t code);
int KeepsTypeWhenMirrored(int32_t type);

void ClassifyShapeSizes(PartRef* list);
void ClassifyShapeTypes(PartRef* list, const uint32_t* codes, const int32_t* types, int32_t n);

// database.shp from the system folder (141 when missing, 652 "C2" over 400
// entries), then both classings of the list.
void ReadShapeDatabase(PartRef* list);

// The shape catalogue as shipped: the canonical codes of reference outlines
// of every shape type and of their mirror images.
std::string GenerateShapeCatalogue();

}  // namespace tsl
