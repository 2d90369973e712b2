// The flat pattern's segments and the fixed tolerances PartCommit compares
// them with: 0.0001 for coordinates, radii and slopes, 1e-8 for squared
// distances taken as zero. Every comparison is strict.
#pragma once
#include <memory>
#include <vector>

#include "lib/geometry/Arc2d.h"
#include "lib/geometry/Line2d.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Seg2d.h"
#include "lib/geometry/Vector2d.h"

namespace partbridge {

inline constexpr double kCoordTol = 0.0001;
inline constexpr double kZeroTol = 1e-8;
inline constexpr double kSweepTol = 0.005;

using FlatSegs = std::vector<std::unique_ptr<Seg2d>>;

std::unique_ptr<Seg2d> CloneSeg(const Seg2d& s);
bool IsArc(const Seg2d& s);
bool IsLine(const Seg2d& s);
const Arc2d& AsArc(const Seg2d& s);
const Line2d& AsLine(const Seg2d& s);

bool Near(double a, double b, double tol = kCoordTol);
bool SamePoint(const Point2d& a, const Point2d& b);
// Neither vector zero, and their unit vectors equal or opposite.
bool Parallel(const Vector2d& a, const Vector2d& b);
bool Perpendicular(const Vector2d& a, const Vector2d& b);
// Same type; lines with end points paired (directly or crosswise) within a
// squared distance of 1e-8; arcs with the same centre and radius and their
// ends paired the same way.
bool SegmentsCoincide(const Seg2d& a, const Seg2d& b);
// A clockwise half circle: sweep -pi within 0.0001 / radius.
bool IsHalfCircle(const Arc2d& a);
double Dist(const Point2d& a, const Point2d& b);

}  // namespace partbridge
