// The primitives on the engine's ring types: ring and list maintenance of
// NestPolygon, moves, turns and placement, mirroring, boxes and box tests,
// areas and orientation of polygons and contours, copies and conversions.
//
// Conventions of all geometry code: coordinates are doubles in the host's
// drawing unit, angles radians counter-clockwise in a y-up frame; values
// within 0.0001 of each other count as equal; the sign of the area gives the
// orientation (positive counter-clockwise) while the `area` fields hold the
// absolute value. A counter-clockwise ring stands for the region inside it,
// a clockwise one for the region outside it (a hole, the free area of a
// sheet). The ring primitives only link: callers keep `count` right.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// ---- Ring and list maintenance ----------------------------------------------

// Links v before head (it becomes the last corner); count unchanged.
void AppendVertex(NestPolygon* polygon, PolyVertex* v);
// Links v before head and makes it the head; count unchanged.
void PrependVertex(NestPolygon* polygon, PolyVertex* v);
// Links the open chain first..last between the last corner and head.
void SpliceVerticesAtEnd(NestPolygon* polygon, PolyVertex* first, PolyVertex* last);
// Reverses the corner order in place; the old last corner becomes head.
void ReversePolygon(NestPolygon* polygon);
void PushPolygon(NestPolygon** list, NestPolygon* polygon);
void AppendPolygon(NestPolygon** list, NestPolygon* polygon);
// Descending `area`; a polygon follows every polygon of equal area.
NestPolygon* InsertPolygonByArea(NestPolygon* list, NestPolygon* polygon);
NestPolygon* InsertPolygonsByArea(NestPolygon* list, NestPolygon* more);
PolyVertex* DupVertex(const PolyVertex* v);
void CopyVertexCoords(PolyVertex* to, const PolyVertex* from);

// ---- Moves, turns, placement ------------------------------------------------------

void MovePolygon(NestPolygon* polygon, double dx, double dy);
NestPolygon* MovePolygonX(NestPolygon* polygon, double d);
NestPolygon* MovePolygonY(NestPolygon* polygon, double d);
void RotatePolygonOrigin(NestPolygon* polygon, double angle);
// The pivot is read before any vertex moves: a corner of the polygon may be it.
void RotatePolygon(NestPolygon* polygon, const PolyVertex* pivot, double angle);
void RotatePolygonXY(NestPolygon* polygon, double px, double py, double angle);
void RotateVertex(PolyVertex* v, const PolyVertex* pivot, double angle);
// Turns about the polygon's head when |angle| > 0.0001, then moves.
void PlacePolygon(NestPolygon* polygon, const NestPlacement* placement);
void PlacePolygonAbout(NestPolygon* polygon, const PolyVertex* pivot,
                       const NestPlacement* placement);
// A new polygon reflected about x = reference.x with its corner order
// reversed, so it keeps the input's orientation. Any vertex count.
NestPolygon* MirrorPolygon(const NestPolygon* polygon, const PolyVertex* reference);
void RotateContourOrigin(NestContour* contour, double angle);
void RotateContour(NestContour* contour, double px, double py, double angle);

// ---- Boxes --------------------------------------------------------------------------

void SetBox(double minX, double minY, double maxX, double maxY, NestBox* box);
void CopyBox(NestBox* to, const NestBox* from);
void UnionBox(const NestBox* a, const NestBox* b, NestBox* result);
void GetPolygonBox(const NestPolygon* polygon, NestBox* box);
void GetPolygonListBox(const NestPolygon* list, NestBox* box);
// Corners from head: (maxX,minY), (maxX,maxY), (minX,maxY), (minX,minY).
NestPolygon* BoxToPolygon(const NestBox* box);
double MaxVertexX(const NestPolygon* polygon);
double MaxVertexY(const NestPolygon* polygon);
int BoxFitsInBox(const NestBox* a, const NestBox* b);
int BoxFitsEitherWay(const NestBox* a, const NestBox* b);
int BoxesApart(const NestBox* a, const NestBox* b);
int BoxesOverlap(const NestBox* a, const NestBox* b);

// ---- Areas and orientation -------------------------------------------------------

// Twice the signed area (positive counter-clockwise).
double PolygonSignedArea2(const NestPolygon* polygon);
void ComputePolygonArea(NestPolygon* polygon);
void ComputePolygonListAreas(NestPolygon* list);
int IsPolygonClockwise(const NestPolygon* polygon);  // absent: 652 "P-4"
double ContourSignedArea(const NestContour* contour);
void ComputeContourArea(NestContour* contour);
int IsContourClockwise(NestContour* contour);
int ContourAreaOrientation(NestContour* contour);  // a circle gives 0
double ArcSegmentArea(const ArcVertex* v, const ArcVertex* next);
double SegmentAngle(const PolyVertex* a, const PolyVertex* b);
double SegmentAngleMirrored(const PolyVertex* a, const PolyVertex* b);

// ---- Copies and conversions ---------------------------------------------------------

NestPolygon* CopyPolygon(const NestPolygon* polygon);  // "P-2" absent, "P14" < 3 vertices
void CopyPolygonCoords(NestPolygon* to, const NestPolygon* from);  // "P-3"
NestContour* PolygonToContour(const NestPolygon* polygon);
NestContour* PolygonToContourCCW(const NestPolygon* polygon);

}  // namespace tsl
