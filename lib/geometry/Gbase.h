// Gbase: the drawing attributes of a 3D entity (id, line style, width, layer)
// and its optional placement: a per-axis scale and a MatrixT applied, scale
// first, to every point and vector the entity's setters receive. The block
// owns its scale vector and matrix; copies get their own. The attribute
// accessors, SetScale (1 in every component within the scale tolerance
// removes the scale), SetMatrix, ApplyToPoint/ApplyToVector and Dump come
// from the attribute block it shares with Gbase2d
// (detail/PlacedAttributes.h); the 2D conversions are its own.
#pragma once

#include <cstdint>
#include <memory>

#include "lib/geometry/EntityAttributes.h"
#include "lib/geometry/Gbase2d.h"
#include "lib/geometry/MatrixT.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/geometry/detail/PlacedAttributes.h"

class Gbase : public geometry_detail::PlacedAttributes<Point3d, Vector3d, MatrixT> {
public:
    // No id, layer 0, width 0, SOLID, no scale, no matrix.
    Gbase() = default;
    Gbase(std::int32_t id, std::int32_t layer, double width, std::int32_t style, const Vector3d* scale,
          const MatrixT* matrix)
        : PlacedAttributes(id, layer, width, style, scale, matrix) {}

    // Id, style, width and layer of a 2D block; scale and matrix untouched.
    void CopyAttributes(const Gbase2d& other);
    // A 2D block with these four attributes and no scale or matrix.
    Gbase2d ToGbase2d() const;
};
