/*
 * Builds a transform from the axes of an extrusion direction, and separately tests a direction for
 * lying on z.
 */
#include "exchange/cadreader/readers/BuildExtrusionTransform.h"

#include <cmath>

#include "lib/dxfformat/DxfFormat.h"

namespace cadreader {

std::unique_ptr<floatgeom::Transform3d> BuildExtrusionTransform(float nx, float ny, float nz) {
    auto t = std::make_unique<floatgeom::Transform3d>();
    float ax[3], ay[3], az[3];
    if (!dxfformat::ArbitraryAxes<float>(nx, ny, nz, ax, ay, az)) return t;
    // Passed component by component: x of all three axes, then y, then z.
    t->Set(ax[0], ay[0], az[0], ax[1], ay[1], az[1], ax[2], ay[2], az[2], 0, 0, 0, 0);
    return t;
}

bool IsAlongZ(float nx, float ny, float nz) {
    if (std::fabs(nx) >= 1e-6f || std::fabs(ny) >= 1e-6f) return false;
    // Nothing is normalised, so (0, 0, 2) fails; -1 passes although its frame turns x to -x.
    return std::fabs(nz - 1) < 1e-6f || std::fabs(nz + 1) < 1e-6f || std::fabs(nz) < 1e-6f;
}

}  // namespace cadreader
