// The output devices' own curve approximation: an elliptical arc or a closed
// ellipse given in pixels becomes a polyline whose chord count follows from
// the major semi-axis, or one line when the curve is too small to bend.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/window/IntPair.h"

namespace window_detail {

struct CurvePlan {
    enum Kind { Nothing, Line, Polyline };
    Kind kind = Nothing;
    // Line: from, to. Polyline: the start pixel, then the end of every chord.
    std::vector<IntPoint> points;
    int Chords() const { return kind == Polyline ? static_cast<int>(points.size()) - 1 : 0; }
};

// Pixel truncation toward zero, held inside the 32-bit range (NaN gives 0).
std::int32_t TruncPixel(double v);

// Counter-clockwise from (sx, sy) to (ex, ey) about (cx, cy); (ax, ay) is
// the direction of the minor axis, minor and major the semi-axes.
CurvePlan PlanArc(double cx, double cy, double sx, double sy, double ex, double ey, double ax, double ay,
                  double minor, double major);
// Closed, starting and ending at (px, py).
CurvePlan PlanEllipse(double cx, double cy, double px, double py, double ax, double ay, double minor, double major);

}  // namespace window_detail
