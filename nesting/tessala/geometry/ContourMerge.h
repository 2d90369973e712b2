// The boundary-tracing merge of two closed profiles with arcs, its polygon
// wrapper, the merge of one polygon list against another, and the joining of
// a whole list of polygons into one outline by bridging the gaps between
// them with thin bars. For counter-clockwise operands the merge yields the
// union; a clockwise operand stands for the region outside its ring, so the
// same merge cuts it out.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Merges the first contour of each slot; both slot lists are consumed and
// both slots cleared. keepAll 1 keeps every outer piece (largest first) and
// the holes after them; 0 only the largest outer piece. status 2, or 0 when
// the operands neither cross nor contain one another.
NestContour* MergeContours(NestContour** a, NestContour** b, int keepAll, int* status);
NestPolygon* MergePolygons(NestPolygon** a, NestPolygon** b, int keepAll, int* status);
// Each polygon of `others` in turn merged into every polygon of the list.
void MergePolygonLists(NestPolygon** list, const NestPolygon* others);
// Each polygon of `others` in turn merged into the clockwise area `*area`
// (both taken reversed, so the merge works on the region itself); a merge
// that does not give exactly one polygon leaves the area as it was.
void MergeEachIntoArea(NestPolygon** area, const NestPolygon* others);
// Consumes the list. 1 with the joint outline and the holes that matter
// (descending area); 0 on failure.
int UnionPolygonList(NestPolygon* polygons, NestPolygon** outline, NestPolygon** holes, double maxGap);
// The counter-clockwise bar 0.02 wide joining two points, reaching 0.01
// beyond each.
NestContour* BridgeContour(double fromX, double fromY, double toX, double toY);

}  // namespace tsl
