// The tolerance file quill.tol and the turning of contour arcs into chains
// of straight edges: how many chords an arc gets, on which side of the arc
// the chord points lie (never inside the region on the left of the walk),
// how very short arcs are merged away, and how arcs that are reversed copies
// of each other in two contours get congruent chord points.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// quill.tol in the system folder. A missing file leaves the arc settings
// as they are; a key without its value line is fatal error 340.
void ReadArcSettings();
// SHP_EXPAND: corner angle and bevel factor. A missing file is error 140.
void ReadShapeExpand();
void ResetArcApprox();
void ResetShapeExpand();

// ArcQuarterSegments from the radius and the current stock sheets.
void SetArcSegmentCount(double radius);
// Centre of the counter-clockwise arc from start to end with included angle phi.
void ArcCentre(const ArcVertex* start, const ArcVertex* end, double phi, ArcVertex* centre);
// Appends the chord points of one arc (start included, end excluded).
// direction 1 walks start->end, -1 walks end->start and appends the points
// in start->end order.
void ApproximateArc(const ArcVertex* start, const ArcVertex* end, double bulge, double radius,
                    int direction, NestContour* contour);
// side 1: points on the arc; side 2: points outside it, every edge touching it.
void ArcChordPoints(const ArcVertex* start, const ArcVertex* end, const ArcVertex* centre, int32_t n,
                    int side, int direction, NestContour* contour);
// The contour's ring replaced by straight vertices only.
void ApproximateContour(NestContour* contour);
void ApproximateContourPair(NestContour* first, NestContour* second);
// A twin in the first contour's ring of the arc start->end (start carries the
// bulge): an arc of negated bulge whose ends, once the centres coincide,
// lie on the arc's ends the other way round. 1 with the twin, else 0.
int FindTwinArc(const ArcVertex* start, const ArcVertex* end, ArcVertex* ring, int32_t count,
                ArcVertex** twinStart, ArcVertex** twinEnd, int32_t* index);
// Grid-mode memory of chord counts; -1 when nothing fits.
int32_t FindCachedArcCount(double bulge, double radius);
void CacheArcCount(double bulge, double radius, int32_t count);

}  // namespace tsl
