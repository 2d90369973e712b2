// PolyExpand: grows a flat part's outline of lines and arcs outward, each
// segment by its own distance, and hands back the grown outline as one
// closed counterclockwise polygon of points. Plain C exports under their
// bare names (libPolyExpand.so); all state is one process-wide expander,
// used from one thread at a time.
//
// Calling order for one part: Reset; optionally the three setters; the
// boundary through AddLine/AddArc in any order and direction;
// GetExpandedPolygon(0, 0, 0) for the point count n; GetExpandedPolygon(cap
// >= n, xs, ys) for the points; GetLastErrorCode to learn why a count is 0.
// The caller owns xs and ys (at least n doubles each); the library keeps its
// copy until the next computation or Reset.
//
// Error codes: 0 none (also after a successful computation), 1 a chain end
// with no segment end within the connect tolerance + 0.0001, 2 no segments,
// -1 a failure inside the computation (GetExpandedPolygon then returns 0
// and computes again on the next call).
#pragma once

#include <cstdint>

extern "C" {

// Empties the outline and the result; the settings keep their values.
bool Reset();
// A straight segment from (x0, y0) to (x0 + dx, y0 + dy), grown by offset.
// Shorter than 0.0001 in both dx and dy: ignored.
void AddLine(double x0, double y0, double dx, double dy, double offset);
// A circular segment about (cx, cy) from startAngle turning by sweep
// (radians, counterclockwise positive); a full circle becomes two halves.
void AddArc(double cx, double cy, double radius, double startAngle, double sweep, double offset);
// Chord error of flattened arcs and the gap below which corners are mitred
// (default 0.005). A value of 0 or below, or not finite, is ignored.
void SetArcAccuracy(double accuracy);
// Largest gap between segment ends that chaining bridges (default 0.005).
void SetConnectTolerance(double tolerance);
// > 0: a corner between two distances is rounded with the smaller one
// (default); <= 0: with the larger one.
void SetConnOffsetLineType(int32_t type);
// capacity 0: the point count; capacity below the count: 0, nothing copied;
// otherwise the points are copied and their count returned.
int32_t GetExpandedPolygon(int32_t capacity, double* xs, double* ys);
int32_t GetLastErrorCode();

}  // extern "C"
