// Shape groups of the group packing: freely turning part types of one shape
// class, close size classes and equal priority whose outlines, suitably
// turned, nearly cover each other share a group number and one common
// outline that covers every member (each member turned by its group angle
// offset about its centroid and moved onto the group's centroid).
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Numbers 1, 2, ... for every part type of the list; each part type's
// reference and preferred angles grow by its group angle offset.
void AssignShapeGroups(PartRef* list);
// 1 when b, turned by *angle about its centroid and moved onto a's, nearly
// covers a and is nearly covered by it.
int ShapeSimilarity(const NestPolygon* a, const NestPolygon* b, const PolyVertex* ca, const PolyVertex* cb,
                    double* angle);
// The union of a and of b turned by `angle` about cb and moved onto ca
// (its outside only); none when they do not merge.
NestPolygon* ShapeUnionAt(const NestPolygon* a, const NestPolygon* b, const PolyVertex* ca, const PolyVertex* cb,
                          double angle);
void FarthestVertexPair(const NestPolygon* polygon, const PolyVertex** u, const PolyVertex** v);
// Direction from the centroid to the farther vertex of the farthest pair.
double PrincipalAngle(const NestPolygon* polygon, const PolyVertex* centroid);

}  // namespace tsl
