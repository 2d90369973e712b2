// The envelope of the placed parts in group packing: one counter-clockwise
// polygon covering the border strip outside the sheet's left and bottom
// edges, every placed part and its shadow (the gap between the part and what
// lies to its left and below it), kept within the vertex limit. Also the
// merge of two polygons that retries with small shifts when it fails, and
// the pruning of shallow notches of a group outline.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Adds every placement of every item (in sheet coordinates) to *envelope.
void AddPlacedToEnvelope(NestPolygon** envelope, const PlacedItem* items);
// The envelope contour grown by the part contour (consumed) and its shadow;
// the old envelope contour is consumed.
NestContour* AddShadowToEnvelope(NestContour* envelope, NestContour* part);
void SimplifyEnvelope(NestPolygon* polygon, double tolerance, double angleTolerance);
// A new polygon list (outer polygons first, holes last), or none; the
// inputs are left as they are.
NestPolygon* MergePolygonsRetry(const NestPolygon* first, const NestPolygon* second, int mode);
int PruneConcaveNotches(NestPolygon* polygon);
// The polygon's centroid from the area moments of its edges.
PolyVertex* PolygonCentroid(const NestPolygon* polygon);

}  // namespace tsl
