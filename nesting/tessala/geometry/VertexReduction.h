// Vertex reduction: brings a closed outline held in coordinate arrays down
// to the configured vertex limit by giving up as little area as possible.
// Runs of right-turning corners are replaced by chords and pairs of
// left-turning corners by the meeting point of their neighbouring edges,
// within an area budget that grows step by step; for a counter-clockwise
// outline both only add area outside it, so the result encloses the input.
#pragma once

#include <cstdint>
#include <vector>

#include "nesting/tessala/geometry/Utilities.h"

namespace tsl {

// count: points given in elements 1..count (closed or not). 1 on success with
// the reduced outline in elements 1..count and the closing point at count+1
// (mode 2 may leave several loops separated by marker points, count then
// covering all entries); 0 when more than kVertexLimit vertices remain.
// mode goes on to RemoveLoops (1 outline, 2 holes).
int LimitVertexCount(CoordArrays& a, int32_t* count, int mode);
void ResetVertexLimit();

// LimitVertexCount, and where that fails on a counter-clockwise outline, an
// outline of at most the limit's corners that holds it (its notches filled,
// or a convex bound): the material only grows, so a union or an envelope
// always has an outline to go on with. 0 only for clockwise or degenerate
// input.
int LimitVertexCountContaining(CoordArrays& a, int32_t* count, int mode);

// LimitVertexCount, and where that fails on a clockwise ring (a hole in
// material), the ring with its corners cut one by one, at any cost of area:
// the hole only shrinks, so what is nested in it stays in the true hole.
// Closed as LimitVertexCountContaining leaves it; 0 for a counter-clockwise,
// crossing or degenerate ring, or one that cannot be brought under the limit.
int LimitVertexCountInside(CoordArrays& a, int32_t* count, int mode);

// The points that can give the least or the greatest value of a linear
// function x * c + y * s computed in floating point: the others lie deeper
// inside the convex hull than the rounding of such a value reaches, so the
// extremes over the kept points are the extremes over all, to the last bit.
// The kept points stay in their order; with a non-finite coordinate all stay.
std::vector<XY> ExtremePointCandidates(const std::vector<XY>& points);

}  // namespace tsl
