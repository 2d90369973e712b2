// The export library's geometry: the kernel built on doubles (a part's
// fields are floats, what is worked out from them is not), the
// geometry list, the importer's space and the segment ring, compared
// against fixed tolerances that nothing in the library changes (the import
// library's build reads live, settable ones instead).
#pragma once

#include "exchange/floatgeom/GeomList.h"
#include "exchange/floatgeom/Kernel.h"
#include "exchange/floatgeom/Seg2dRing.h"
#include "exchange/floatgeom/Segments.h"
#include "exchange/floatgeom/Space.h"

namespace cadwriter {

struct ExportPolicy {
    static float KernelCoord() { return 0.0001f; }          // point, vector and radius compares
    static float KernelCoordSq() { return 0.00000001f; }    // unit-length tests
    static float KernelAngle() { return 0.000017453292f; }  // 0.001 degree
    static float ImportCoord() { return 0.001f; }           // the list's widths and planarity
    static float ImportAngle() { return 0.001047f; }        // zero turns of a rotation by angles
    static float ImportCurve() { return 0.05f; }
};

using Point2d = floatgeom::Point2dT<double, ExportPolicy>;
using Point3d = floatgeom::Point3dT<double, ExportPolicy>;
using Vector3d = floatgeom::Vector3dT<double, ExportPolicy>;
using Line3d = floatgeom::Line3dT<double, ExportPolicy>;
using Arc3d = floatgeom::Arc3dT<double, ExportPolicy>;
using Space = floatgeom::SpaceT<double, ExportPolicy>;
using GeomElem = floatgeom::GeomElemT<double, ExportPolicy>;
using GeomList = floatgeom::GeomListT<double, ExportPolicy>;
using Line2d = floatgeom::Line2dT<double, ExportPolicy>;
using Arc2d = floatgeom::Arc2dT<double, ExportPolicy>;
using Seg2dRing = floatgeom::Seg2dRingT<double, ExportPolicy>;

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2 * kPi;

inline Vector3d Unit3d(const Vector3d& v) { return floatgeom::Unit3dT(v); }
// Angle between two vectors, 0 to pi: atan2 of |a x b| and the dot product
// of their unit vectors.
inline double Angle3d(const Vector3d& a, const Vector3d& b) {
    const Vector3d ua = Unit3d(a), ub = Unit3d(b);
    return std::atan2(floatgeom::Cross3dT<double, ExportPolicy>(ua, ub).Length(), floatgeom::Dot3dT<double>(ua, ub));
}

}  // namespace cadwriter
