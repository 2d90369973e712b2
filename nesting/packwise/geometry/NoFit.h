// No-fit polygons and unions. The no-fit polygon of A and B is the outline
// of {a - b : a in A, b in B}: B moved by v overlaps A exactly when v lies
// inside it, and touches A on its boundary. It is assembled from the
// translation paths of every vertex-edge contact and traced; where the trace
// fails its area check, convex hulls stand in. Unions are outer envelopes,
// with the convex hull as fallback.
#pragma once

#include <vector>

#include "nesting/packwise/geometry/QXPolygon.h"

namespace packwise {

// With check set, a trace that jumped or whose area is below the
// Brunn-Minkowski bound (sqrt(area A) + sqrt(area B))^2 is replaced by the
// no-fit polygon of the two convex hulls.
void NoFitPolygon(const CQXPolygon& A, const CQXPolygon& B, CQXPolygon& out, bool check);
// Union of NoFitPolygon(A1, B2) and NoFitPolygon(A2, B1), both checked and
// lightly simplified: the contacts of a pair of parts with another pair.
void NoFitPair(const CQXPolygon& A1, const CQXPolygon& A2, const CQXPolygon& B1, const CQXPolygon& B2,
               CQXPolygon& out);
void UnionOfTwo(const CQXPolygon& A, const CQXPolygon& B, CQXPolygon& out);
void UnionOfMany(const std::vector<CQXPolygon>& list, CQXPolygon& out);

}  // namespace packwise
