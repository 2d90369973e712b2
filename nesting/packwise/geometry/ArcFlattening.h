// Arcs to straight pieces by a chord tolerance, ordered segment lists to
// counterclockwise polygons, and unordered segment lists chained into one
// closed outline or into closed loops. The chord tolerance (the grid
// settings' arc accuracy for the engine, PolyExpand's own accuracy) is
// always an argument: the geometry reads no setting.
#pragma once

#include <vector>

#include "nesting/packwise/geometry/QXLineArc.h"
#include "nesting/packwise/geometry/QXPolygon.h"

namespace packwise {

// No flattening makes more pieces than this, whatever the tolerance.
inline constexpr int kMaxArcPieces = 100000;

// Appends the segment's start and inner vertices (and its end when withEnd).
// Type != 0 puts convex arcs of a counterclockwise outline outside the true
// arc and concave ones inside; type 0 the opposite.
void FlattenArc(const CQXLineArc& segment, double e, CQXPolygon& polygon, bool withEnd);
// The same with the enclosing choice for every arc.
void FlattenArcOutside(const CQXLineArc& segment, double e, CQXPolygon& polygon, bool withEnd);
void ArcToLines(const CQXLineArc& segment, double e, std::vector<CQXLine>& lines);

// Orients the list counterclockwise (in place) and flattens it into the
// polygon, normalised.
void SegmentsToPolygon(std::vector<CQXLineArc>& segments, CQXPolygon& polygon, double arcAccuracy);
void HullOfSegments(const std::vector<CQXLineArc>& segments, CQXPolygon& polygon, double arcAccuracy);
// One closed outline from segment 0 through the nearest free ends within t;
// the hull of the flattened segments when a chain cannot be continued.
void ChainOutline(const std::vector<CQXLineArc>& segments, CQXPolygon& polygon, double t, double arcAccuracy);
// Every closed loop of the list (the first open chain of four or more
// segments is closed by a straight segment); loops of fewer than 3 vertices
// are dropped.
void ChainLoops(const std::vector<CQXLineArc>& segments, std::vector<CQXPolygon>& loops, double t,
                double arcAccuracy);

}  // namespace packwise
