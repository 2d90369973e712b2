// The grid nester's fixed tolerances. They are constants, not settings: the
// same literal values appear in every geometry routine, and the routines'
// tie rules were tuned against exactly these numbers.
#pragma once

namespace packwise {

// Equality of points, zero lengths and areas, straight segments, parallel
// lines, angle snapping.
inline constexpr double kEqualTol = 1e-9;
// Ordering of points, closing a path, sides of points to lines,
// point-on-segment, short edges.
inline constexpr double kOrderTol = 0.0001;
// Contact and turn tests of polygons, offsets and no-fit polygons.
inline constexpr double kContactTol = 0.00015;

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;

}  // namespace packwise
