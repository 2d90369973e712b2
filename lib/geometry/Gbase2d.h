// Gbase2d: the flange-plane twin of Gbase, with a 2D scale and a MatrixP;
// its members come from the attribute block both share
// (detail/PlacedAttributes.h). Unlike the 3D twin, SetScale compares with 1
// by the space tolerance.
#pragma once

#include <cstdint>
#include <memory>

#include "lib/geometry/EntityAttributes.h"
#include "lib/geometry/MatrixP.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Vector2d.h"
#include "lib/geometry/detail/PlacedAttributes.h"

class Gbase2d : public geometry_detail::PlacedAttributes<Point2d, Vector2d, MatrixP> {
public:
    Gbase2d() = default;
    Gbase2d(std::int32_t id, std::int32_t layer, double width, std::int32_t style, const Vector2d* scale,
            const MatrixP* matrix)
        : PlacedAttributes(id, layer, width, style, scale, matrix) {}
};
