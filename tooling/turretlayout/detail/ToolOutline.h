// The arc routine of the tool outlines, reachable for tests.
#pragma once

namespace turret::detail {

enum class ArcKind { None, Ellipse, GdiArc, Polyline };

// Draws the arc into the view; how it was drawn, and for a polyline its
// number of segments.
ArcKind DrawToolArc(float cx, float cy, float r, double start, double sweep, int* segments);
// Forgets the remembered rectangle corners.
void ResetToolOutlineCache();

}  // namespace turret::detail
