// Ring edits of the polygon sweep and the polygon code: linking a vertex in
// at its place along an edge, splitting a polygon along a chord that closes
// a gap, and the sliver test of the pieces such a split leaves.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Links n between a and b at its place along a->b, after any vertices
// already inserted there that lie before it.
void InsertVertexBetween(PolyVertex* a, PolyVertex* b, PolyVertex* n);
void InsertVertexAfter(PolyVertex* a, PolyVertex* n);
void LinkVertexBetween(PolyVertex* n, PolyVertex* a, PolyVertex* b);
// Splits *polygon along the chord r-q when that closes a gap; the result
// list replaces *polygon (the counter-clockwise piece first). The caller
// counts the pieces through the list.
void SplitPolygonAtChord(NestPolygon** polygon, PolyVertex* q, PolyVertex* r);
// 1 for a degenerate polygon: under three vertices, or a triangle with one
// (quadrilateral with two) short axis-parallel edges.
int IsSliverPolygon(const NestPolygon* polygon);

}  // namespace tsl
