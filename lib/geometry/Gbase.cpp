// The 2D conversions of 3D attribute blocks.
#include "lib/geometry/Gbase.h"

void Gbase::CopyAttributes(const Gbase2d& other) {
    id_ = other.ID();
    attributes_ = *other.Attributes();
}

Gbase2d Gbase::ToGbase2d() const {
    return Gbase2d(id_, attributes_.layer, attributes_.width, attributes_.style, nullptr, nullptr);
}
