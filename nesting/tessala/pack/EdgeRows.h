// Rows of parts laid along the edges of an area: for each edge of the
// boundary polygon (and its longest chord) the area is turned so that the
// edge runs along x, rows are built from the bottom up, each filled from
// the -x end by sliding one copy after another into contact, and the whole
// result is turned back before the next edge. Part types are taken in list
// order, each through its shapes.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// a: the polygon whose edges give the row directions; b: turned and
// restored with the others, otherwise unused; k: the container (every
// placed outline lies inside it). None of them is changed. angles as for
// NestIntoArea. The items go to result (count 1, placedBy 5). obstacles: a
// list of outlines already placed on the sheet (sheet frame) that no copy
// may overlap, as k alone may not show them all.
void NestAlongEdges(const NestPolygon* a, const NestPolygon* b, const NestPolygon* k, const ValueNode* angles,
                    SheetNest* result, const NestPolygon* obstacles = nullptr);

}  // namespace tsl
