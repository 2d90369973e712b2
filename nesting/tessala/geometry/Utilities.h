// Small services the geometry code shares: polygons as 1-based coordinate
// arrays, distances, the engine's two point-identity tests with their fixed
// tolerances, contour boxes and ring edits, polygon cleaning and the small
// polygon test, contour copies and edge cleaning, the longest edge, and the
// reading of a length written in feet, inches and fractions.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// A polygon as two coordinate arrays indexed from 1; element 0 is free for a
// wrap-around copy, and a closed outline repeats its first point behind its
// last. The arrays grow with the outline: no fixed capacity.
struct CoordArrays {
    std::vector<double> x, y;
    CoordArrays() = default;
    explicit CoordArrays(int32_t size) : x(size, 0.0), y(size, 0.0) {}
    // Makes room for elements 0 .. last (keeps what is there).
    void Ensure(int32_t last) {
        if (static_cast<int32_t>(x.size()) <= last) {
            x.resize(last + 1, 0.0);
            y.resize(last + 1, 0.0);
        }
    }
};

struct XY {
    double x = 0, y = 0;
};

// ---- Coordinate arrays ----------------------------------------------------------

// Elements 1..count from head, head again at count + 1; returns count + 1.
int32_t PolygonToArrays(const NestPolygon* polygon, CoordArrays& a);
void ArraysIntoPolygon(NestPolygon* polygon, const CoordArrays& a);
// A new polygon of elements 1..n-1 (the closing point n is not taken).
NestPolygon* ArraysToPolygon(const CoordArrays& a, int32_t n);
void CopyArrays(CoordArrays& to, const CoordArrays& from, int32_t count);
void GetArraysBox(const CoordArrays& a, int32_t n, NestBox* box);
// The least and greatest of elements 1..n of one coordinate, as the box
// takes them (0 and 0 when n < 1).
void GetArraysRange(const std::vector<double>& v, int32_t n, double* lo, double* hi);
// Kind 1: edge index..index+1 laid along +x from the origin; kind 2: along
// -x ending at the origin; kind 3: turned by the placement's angle.
void AlignArraysToEdge(int kind, CoordArrays& a, int32_t count, int32_t index,
                       NestPlacement* placement);
void RotateArrays(CoordArrays& a, int32_t n, double angle);
// The box of n points turned by cosine c and sine s (x c - y s, x s + y c),
// each extreme as std::min/std::max take it from 1e300/-1e300 point by
// point (NaNs passed over, of equal zeros the first kept).
struct TurnedBox {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
};
TurnedBox TurnedPointsBox(const XY* pts, std::size_t n, double c, double s);

// ---- Distances ------------------------------------------------------------------------

double SquaredDistanceXY(double ax, double ay, double bx, double by);
template <class P, class Q>
double SquaredDistance(const P& p, const Q& q) {
    return SquaredDistanceXY(p.x, p.y, q.x, q.y);
}
double PointDistanceXY(double ax, double ay, double bx, double by);
template <class P, class Q>
double PointDistance(const P& p, const Q& q) {
    return PointDistanceXY(p.x, p.y, q.x, q.y);
}
// Squared distance of p from the line a-b; a line level or upright within
// 1e-8 measures along the other axis only.
// (Inline: the sweep's side tests ask it several times per edge pair.)
inline double SquaredLineDistanceXY(double px, double py, double ax, double ay, double bx, double by) {
    if (std::fabs(ay - by) < 1e-8) return (py - ay) * (py - ay);
    if (std::fabs(ax - bx) < 1e-8) return (px - ax) * (px - ax);
    const double dx = bx - ax, dy = by - ay;
    const double cross = dx * (py - ay) - dy * (px - ax);
    return cross * cross / (dx * dx + dy * dy);
}
template <class P, class A, class B>
double SquaredLineDistance(const P& p, const A& a, const B& b) {
    return SquaredLineDistanceXY(p.x, p.y, a.x, a.y, b.x, b.y);
}
double LineDistanceXY(double px, double py, double ax, double ay, double bx, double by);
// Squared distance of p from the segment a-b: code 1 (nearer a) or 2 (nearer
// b) when p projects beyond an end, else 0. foot: the point of the line
// nearest to p.
double DistanceToSegmentXY(double px, double py, double ax, double ay, double bx, double by,
                           XY* foot, int* code);
template <class P, class A, class B>
double DistanceToSegment(const P& p, const A& a, const B& b, XY* foot, int* code) {
    return DistanceToSegmentXY(p.x, p.y, a.x, a.y, b.x, b.y, foot, code);
}

// ---- Point identity -----------------------------------------------------------------

// Within 0.0002 per axis and 4e-8 squared.
int SamePointXY(double ax, double ay, double x, double y);
template <class V>
int SamePoint(const V& v, double x, double y) {
    return SamePointXY(v.x, v.y, x, y);
}
// Within 0.00021 per axis and 4.41e-8 squared: the polygon operations' test.
inline int SamePointLooseXY(double ax, double ay, double bx, double by) {
    const double dx = std::fabs(ax - bx), dy = std::fabs(ay - by);
    return (dx <= 0.00021 && dy <= 0.00021 && dx * dx + dy * dy < 4.41e-8) ? 1 : 0;
}
template <class P, class Q>
int SamePointLoose(const P& p, const Q& q) {
    return SamePointLooseXY(p.x, p.y, q.x, q.y);
}
int SamePointWithinXY(double ax, double ay, double bx, double by, double t);

// ---- Contours ---------------------------------------------------------------------------

void GetContourBox(const NestContour* contour, NestBox* box);
void ArcBox(const ArcVertex* v, const ArcVertex* w, NestBox* box);
int AngleInSweep(double start, double end, double angle);
void MoveContour(NestContour* contour, double dx, double dy);
void PrependArcVertex(NestContour* contour, ArcVertex* v);
void AppendArcVertex(NestContour* contour, ArcVertex* v);
void PushContour(NestContour** list, NestContour* contour);
void AppendContourList(NestContour** list, NestContour* more);
// Each vertex takes the negated bulge of its former predecessor; the head
// stays. A circle negates its radius.
void ReverseContour(NestContour* contour);
void ReverseContourPrev(NestContour* contour);
void CloseAndOrientContours(int kind, NestContour* list);
// Deep copy, area recomputed.
NestContour* CopyContour(const NestContour* contour);
// Copies the vertex values into a contour of the same count ("AP-1").
void CopyContourCoords(NestContour* to, const NestContour* from);
// A polygon of the contour's vertex positions (arcs dropped), area computed.
NestPolygon* ContourToPolygon(const NestContour* contour);
// x, y, bulge and the five 32-bit values; dst keeps its links.
void CopyArcVertex(ArcVertex* dst, const ArcVertex* src);
ArcVertex* DupArcVertex(const ArcVertex* src);
ArcVertex* DupArcVertexStraight(const ArcVertex* src);
// The edge from v is shorter than limit (0.000199 when not positive).
int IsShortEdge(const ArcVertex* v, double limit);
int EdgesContinue(const ArcVertex* v, const ArcVertex* next);
// Removes vertices whose edge continues into the next one (two arcs of one
// circle join; two half circles of one circle become a one-vertex circle),
// then, with four or more left, vertices of a vanishing triangle.
void JoinContinuingEdges(NestContour* contour);

// ---- Polygon cleaning and size ----------------------------------------------------

// Removes vertices at their predecessor's point, then degenerate corners;
// fewer than three left: 652 "PR0" / "PR1". Returns 1.
int RemoveRedundantVertices(NestPolygon* polygon);
void RemoveRedundantVerticesList(NestPolygon* list);
int HasDuplicateVertex(const NestPolygon* polygon);
// Least box side over 36 orientations below 0.9 * NarrowLimit, or area below
// SmallestPartArea.
int IsSmallPolygon(const NestPolygon* polygon);
// The first vertex at (x, y) by SamePoint, or none.
PolyVertex* FindVertexAt(const NestPolygon* polygon, double x, double y);
// The start of the longest edge; among equal lengths the lowest, then the
// leftmost midpoint.
PolyVertex* LongestEdge(const NestPolygon* polygon);
// Before the first polygon whose box min x is greater by more than 0.0001,
// or equal within 0.0001 with a min y greater by more than 0.0001.
NestPolygon* InsertPolygonByBoxX(NestPolygon* list, NestPolygon* polygon);
NestPolygon* InsertPolygonByBoxY(NestPolygon* list, NestPolygon* polygon);

// Feet, inches and fractions: 5' (60), 5'6 (66), 3/4, 1-1/2, 2'6-1/2 (30.5).
void ParseDimensionText(const std::string& text, double* value);
// Digits with at most one point (an empty text counts).
int IsNumberText(const std::string& text);

}  // namespace tsl
