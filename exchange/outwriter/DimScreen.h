// DimScreen: where a dimension kind draws when it is shown rather than
// written. A kind's operation computes its lines, arcs, arrows and text once
// and hands them either to a screen or to its DXF block; the screen on a
// view window (ViewDimScreen) lives with the exporter's view, so that the
// writers, and every program that only writes, need no window layer.
#pragma once

#include <string>

#include "lib/geometry/Point2d.h"
#include "lib/geometry/Vector2d.h"

namespace outwriter {

class DimScreen {
public:
    virtual ~DimScreen() = default;

    virtual void Line(const Point2d& p, const Point2d& q) = 0;
    // An open arrowhead: its two barbs from the tip against `direction`.
    virtual void Arrow(const Point2d& tip, double size, const Vector2d& direction) = 0;
    // A text of `height` whose characters are widthFactor * height wide,
    // from `position` at `angle` (radians, counter-clockwise).
    virtual void Text(const std::string& text, double widthFactor, double height, const Point2d& position,
                      double angle) = 0;
    // The arc about `centre` from `start` through `sweep` (radians).
    virtual void Arc(const Point2d& centre, double radius, double start, double sweep) = 0;
};

}  // namespace outwriter
