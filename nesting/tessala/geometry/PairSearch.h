// The pair arrangement search of the part preparation: two copies of one
// part outline, the second at each keyed offset (optionally with candidate
// rotations), pushed together; the arrangement whose bounding box has the
// smallest area wins. Outlines are handled as 1-based coordinate arrays.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/geometry/Utilities.h"

namespace tsl {

// A candidate offset of the second copy: key 0 same orientation, 1 turned by
// 180 degrees. None when the list of that key has a point within 1e-8 (for
// key 0 also of the opposite offset, which gives the same pair).
PointNode* AddKeyedPoint(int key, double x, double y);
void ClearKeyedPoints();
void ResetKeyedPoints();
int32_t KeyedPointCount(int key);

// The best pair of the two copies a and b (loaded into both sweeps, a as
// operand 1). found is set to 1 on every call; the best pair's arrays and
// box stay in the result buffers (PairResult).
void FindBestPairArrangement(NestSweep* sweepY, NestSweep* sweepX, NestPolygon* a, NestPolygon* b, NestBox* box,
                             int* found, int32_t count, int32_t mode, PartType* partType);
struct PairResultBuffers {
    CoordArrays first, second;
    int32_t count = 0;
    NestBox box;
    int found = 0;
};
const PairResultBuffers& PairResult();

// Replaces the arrays by their convex hull when the hull has fewer points.
void ConvexHullArrays(CoordArrays& a, int32_t* count);
void HullEdgeAngles(PartType* pt, const CoordArrays& a, int32_t count, double* angles, int32_t* n, int32_t capacity);
// Sorts the angles and fills each gap that holds whole steps of the part
// type's anyAngleStep with evenly spaced angles (none for a step of 0.0001
// or less, or no part type). At most `capacity` angles are kept.
void RefineCandidateAngles(const PartType* pt, double* angles, int32_t* n, int32_t capacity);
void PairHullEdgeAngles(PartType* pt, const CoordArrays& a, int32_t count, double* angles, int32_t* n, int32_t capacity);
// 0 when the copies overlap, else 1 with b pushed against a.
int CompactPair(NestSweep* sweepY, NestSweep* sweepX, NestPolygon* a, NestPolygon* b, CoordArrays& ca,
                CoordArrays& cb, int32_t count);

}  // namespace tsl
